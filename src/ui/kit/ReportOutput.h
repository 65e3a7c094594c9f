#pragma once

#include "services/PrintFormatResolver.h"
#include "services/PrintLayout.h"
#include "ui/kit/PrintTable.h"

#include <QString>

#include <functional>

class QTableView;
class QWidget;

namespace meddesk {

class Connection;
class DataGrid;
class PrintRenderer;

// What a report window gives its printing and export part.
class ReportOutputHooks {
public:
    // The title of the export and of the grid's print.
    virtual QString outputTitle() const = 0;
    // What the print format is handed: the rows and the print variables.
    virtual PrintData printData() const = 0;
    // The grid's print where the user has no format file: title, page header and footer, paper.
    virtual PrintTableSpec gridPrint() const = 0;

protected:
    ~ReportOutputHooks() = default;
};

// The printing and export part of a report window (the frame's and those built beside it): the
// print format of its code (the registry "BB" row for the logged-in user), resolved at opening and
// again after 格式[&G]; 导出 writes the grid to a workbook; 打印 prints through the format, else
// previews the grid's print.
class ReportOutput {
public:
    using Preview = std::function<void(QWidget *parent, const QString &title, const PrintRenderer &pages)>;

    ReportOutput(QWidget &owner, ReportOutputHooks &hooks, QString printCode);

    // The format again; a registry that cannot be read throws.
    void resolveFormat(Connection *db);
    // At opening: a registry that cannot be read leaves the window without a format.
    void resolveQuietly(Connection *db);
    // 格式[&G]: the format chooser for the code, then the format again (a failure told).
    void setUpFormat(Connection *db);
    // 导出: the grid to a workbook under the title, the wait cursor lifted for the file dialog.
    void exportGrid(DataGrid *grid) const;
    // 打印: through the format, previewed when it asks for it, else printed at once; without a
    // format file the grid's print, previewed under `previewTitle`.
    void print(const QTableView &grid, const QString &previewTitle);
    // Prints `data` through the format; false, with nothing done, without a format file.
    bool printThroughFormat(const PrintData &data, const QString &title) const;

    const QString &printCode() const { return m_code; }
    const ResolvedPrintFormat &format() const { return m_format; }
    // The last print through the quick table: tests read what it was given.
    const PrintTableSpec &lastTablePrint() const { return m_lastTablePrint; }

    // Where a preview goes: the print-preview dialog by default; tests write the pages to a file.
    static Preview setPreview(Preview preview);
    // Pages of a resolved format: shown where previews go, or printed at once followed by
    // "打印完成！".
    static void printPages(QWidget *parent, const QString &title, const PrintRenderer &pages, bool preview);

private:
    QWidget &m_owner;
    ReportOutputHooks &m_hooks;
    QString m_code;
    ResolvedPrintFormat m_format;
    PrintTableSpec m_lastTablePrint;
};

} // namespace meddesk
