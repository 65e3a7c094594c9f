#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintLayout.h"
#include "services/PrintVariables.h"

#include <QImage>
#include <functional>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPrinter;
class QPagedPaintDevice;
class QWidget;

namespace meddesk {

class Connection;

// Paints a laid-out print with QPainter onto any paint device: a printer, the print-preview
// dialog's printer, a PDF writer or an image. Positions are millimetres from the paper's
// corner; the painter's device resolution turns them into dots.
class PrintRenderer {
public:
    // Images named by file are looked for in `imageFolder` (the format file's folder).
    explicit PrintRenderer(PrintLayout layout, QString imageFolder = {});

    const PrintLayout &layout() const { return m_layout; }
    int pageCount() const { return static_cast<int>(m_layout.pages.size()); }

    // One page onto a painter whose device starts at the paper's corner.
    void paintPage(QPainter &painter, int page) const;
    // Paper size and orientation, no margins (the format carries its own).
    void preparePrinter(QPrinter &printer) const;
    // Every page (or those of the printer's page range) onto the printer.
    void print(QPrinter &printer) const;
    // Every page into a PDF file; false with the reason when it cannot be written.
    bool writePdf(const QString &path, QString *error = nullptr) const;
    // One page as a picture at `dpi` dots per inch, on white.
    QImage pageImage(int page, double dpi = 96) const;

    // The texts of a page that do not show whole in their boxes at the size they are drawn with
    // (after shrinking), on a device of `dpi` dots per inch.
    QStringList cutTexts(int page, double dpi = 300) const;

    // The Qt print-preview dialog over the pages; printing from it prints them. True when it was
    // printed from the preview (the dialog accepted), false when it was only closed.
    bool preview(QWidget *parent, const QString &title) const;

private:
    void paintPages(QPainter &painter, QPagedPaintDevice &device, int from, int to) const;

    PrintLayout m_layout;
    QString m_imageFolder;
};

// Reads a format file and lays it out with the data; a file that cannot be read shows its
// error (caption "提示：") and gives nullopt.
std::optional<PrintRenderer> RenderPrintFile(const QString &path, const PrintData &data, int rowsPerPage = 0);

// Prints a document with the format resolved for it: the program's own format with a preview
// when the preview flag is set, else straight to the default printer with the copies; any
// other file as a receipt, once per copy. Nothing happens without a file. False when it
// did not print (the reason was shown). `own` answers the variables it knows before the
// document variables (kNoAnswer for the others). `printed`, when given, tells whether pages went
// to a printer: a preview closed without printing is no failure but printed nothing.
bool PrintDocument(QWidget *parent, Connection &db, const ResolvedPrintFormat &format, const RowSet &header,
                   const RowSet &lines, const QString &title, const Decimal &total, const PrintContext &ctx,
                   const std::function<QString(const QString &name, int line)> &own = {}, bool *printed = nullptr);

} // namespace meddesk
