#pragma once

#include "base/RowSet.h"
#include "services/PrintVariables.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;
class IniFile;

// A receipt format (".kqf"): INI text with the sections
//   [Public]  XPPort (the port: "LPT1", "LPT2", "LPT3", another port named in the settings, or
//             "驱动" for a print queue), XPPrinter (with "驱动": the queue, used only when such a
//             queue is installed), KH_BT / KH_BW (blank lines before the header and after the
//             footer; the printer feeds the value + 1), QZ_Auto ("1" cut the paper),
//             QX_Auto ("1" open the cash drawer);
//   [Title]   Count, T0 .. Tn-1: header lines, printed once;
//   [Data]    Count, D0 .. Dn-1: body lines, printed once per document line;
//   [Footer]  Count, F0 .. Fn-1: footer lines, printed once.
// Files are read as UTF-8 or, when they are not valid UTF-8, in the Chinese code page
// (GB18030); they are written as UTF-8.
struct ReceiptFormat {
    QString port = QStringLiteral("LPT1");
    QString printer;
    QString blankBefore = QStringLiteral("0"); // as written; an unreadable value counts as 0
    QString blankAfter = QStringLiteral("0");
    bool cutPaper = false;
    bool openDrawer = false;
    QStringList title;
    QStringList data;
    QStringList footer;

    // Throws ServiceError when the file cannot be read.
    static ReceiptFormat load(const QString &path);
    static ReceiptFormat parse(const QByteArray &bytes);
    // Writes what the editor keeps: the port, blank lines, cut and drawer flags and the three
    // sections (a hand-written XPPrinter is not kept). Throws ServiceError.
    void save(const QString &path) const;
    QByteArray toText() const;
};

// The port that names a print queue.
inline const QString kDriverPort = QStringLiteral("驱动");

// Text in the printer's Chinese code page (GB18030) and back.
QByteArray ToPrinterBytes(const QString &text);
QString FromChineseCodePage(const QByteArray &bytes);

// The width of a text in printer columns: one for an ASCII character, two for any other (the
// bytes it takes in the Chinese code page).
int DisplayWidth(QStringView text);

// The text padded or cut to `width` columns: "L" text then blanks, cut to its first width
// columns; any other alignment blanks then text, cut to its last width columns. A wide
// character that would be split is replaced by a blank. Width 0 or less leaves it unchanged.
QString PadToWidth(const QString &text, int width, const QString &alignment);

// Expands the variables of receipt templates for one document.
class ReceiptExpander {
public:
    ReceiptExpander(Connection &db, const RowSet &header, const RowSet &lines, const PrintContext &ctx);

    // The template with every variable (between the separators, "name" or "name,width")
    // replaced by its value. The search goes on after each value, so a value holding
    // separators is printed as it is; a name that is not a receipt variable is kept with its
    // separators; an opening separator without a closing one keeps the rest unchanged.
    QString expand(const QString &line, int row);

    // A receipt variable's value and whether it is a number (right-aligned), or nullopt for a
    // name that is not one.
    struct Value {
        QString text;
        bool number = false;
    };
    std::optional<Value> value(const QString &name, int row);

private:
    QVariant header(const QString &column) const;
    QVariant line(int row, const QString &column) const;
    const RowSet &partner();

    Connection &m_db;
    RowSet m_header;
    RowSet m_lines;
    PrintContext m_ctx;
    std::optional<RowSet> m_partner;
};

// ExpandReceiptLine (header, lines, template) for the line `row`.
QString ExpandReceiptLine(Connection &db, const RowSet &header, const RowSet &lines, int row, const QString &line,
                          const PrintContext &ctx);

// The whole byte stream of one receipt: FS & (1C 26), KH_BT + 1 empty lines, the header lines,
// the body lines for every document line, the footer lines, KH_BW + 1 empty lines, ESC i
// (1B 69) when the paper is cut, ESC p 0 (1B 70 00 19 FA) when the drawer opens, FS . (1C 2E).
// Every line ends with CR LF. Text is in the Chinese code page.
QByteArray ReceiptBytes(Connection &db, const RowSet &header, const RowSet &lines, const ReceiptFormat &format,
                        const PrintContext &ctx);

// Where a receipt goes. A port is only ever a device named in the settings (section Receipt
// of Default.ini: LPT1, LPT2, LPT3 and other port names mapped to device files, by default
// /dev/lp0, /dev/lp1, /dev/lp2); "驱动" is a print queue: the format's XPPrinter when such a
// queue is installed, else Receipt/Queue of the settings, else the default queue.
struct ReceiptTarget {
    bool queue = false;
    QString device;     // port: the device file
    QString queueName;  // queue: empty for the default queue
};

// Resolves the port; throws ServiceError "未能打开" + port + "端口！" for a port the settings do
// not name. `installedQueues` lists the queues of this computer.
ReceiptTarget ResolveReceiptTarget(const ReceiptFormat &format, const IniFile &settings,
                                   const QStringList &installedQueues);
// The print queues of this computer (lpstat); empty when there is none or no print system.
QStringList InstalledPrintQueues();

// PrintReceipt (header, lines, receipt format): prints one receipt. A port that cannot be
// opened or a missing print system shows "打印失败！原因：" and the reason (caption "提示") and
// sends nothing; the answer is then false. Errors while filling the lines propagate.
bool PrintReceipt(Connection &db, const RowSet &header, const RowSet &lines, const ReceiptFormat &format,
                  const PrintContext &ctx, const IniFile &settings);

} // namespace meddesk
