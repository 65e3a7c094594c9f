/*
 * Resolves the print format of a report code, and exports or prints the report's grid. The format
 * is stored in the object by the resolve methods and read by printing, so a format must be
 * resolved before a print can use it. Printing tries the format first and falls back to a table
 * laid out from the grid. Previews go through one replaceable function shared by the whole
 * process.
 */
#include "ui/kit/ReportOutput.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>

namespace meddesk {

namespace {

// The function-local static is built on first use and returned by reference, so setPreview can
// replace it in place.
ReportOutput::Preview &previewSlot()
{
    static ReportOutput::Preview preview = [](QWidget *parent, const QString &title, const PrintRenderer &pages) {
        pages.preview(parent, title);
    };
    return preview;
}

} // namespace

// Owner and hooks are kept as references and must outlive this object; the hooks are called only
// when exporting or printing.
ReportOutput::ReportOutput(QWidget &owner, ReportOutputHooks &hooks, QString printCode)
    : m_owner(owner), m_hooks(hooks), m_code(std::move(printCode))
{
}

void ReportOutput::printPages(QWidget *parent, const QString &title, const PrintRenderer &pages, bool preview)
{
    if (preview) {
        previewSlot()(parent, title, pages);
    } else if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ShowMessageBox(QStringLiteral("打印失败！原因：没有安装打印机。"));
    } else {
        QPrinter printer(QPrinter::HighResolution);
        pages.preparePrinter(printer);
        printer.setDocName(title);
        pages.print(printer);
        ShowMessageBox(QStringLiteral("打印完成！"), kPromptCaptionColon, mb::Information);
    }
}

ReportOutput::Preview ReportOutput::setPreview(Preview preview)
{
    Preview previous = previewSlot();
    previewSlot() = std::move(preview);
    return previous;
}

void ReportOutput::resolveFormat(Connection *db)
{
    // Emptied first, so a throw below leaves no format instead of the previous one.
    m_format = {};
    if (db && !m_code.isEmpty())
        m_format = ReportPrintFormatFile(*db, m_code, PrintUserFromLogin(CurrentLogin()));
}

void ReportOutput::resolveQuietly(Connection *db)
{
    if (!db || !db->isOpen())
        return;
    try {
        resolveFormat(db);
    } catch (const std::exception &) {
        m_format = {};
    }
}

void ReportOutput::setUpFormat(Connection *db)
{
    if (!db || m_code.isEmpty())
        return;
    ShowPrintFormatSetup(&m_owner, *db, QStringLiteral("BB"), m_code, PrintUserFromLogin(CurrentLogin()));
    try {
        resolveFormat(db);
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
}

void ReportOutput::exportGrid(DataGrid *grid) const
{
    QApplication::restoreOverrideCursor();
    ExportToExcel(grid, m_hooks.outputTitle(), QStringLiteral("黑体"), 18);
}

bool ReportOutput::printThroughFormat(const PrintData &data, const QString &title) const
{
    if (m_format.file.isEmpty())
        return false;
    // A file that renders to nothing still gives true, so the caller does not fall back to the
    // grid.
    if (std::optional<PrintRenderer> pages = RenderPrintFile(m_format.file, data))
        printPages(&m_owner, title, *pages, m_format.preview);
    return true;
}

void ReportOutput::print(const QTableView &grid, const QString &previewTitle)
{
    // Without a format file the hook's data is not gathered, since the call returns false before
    // reading it.
    if (printThroughFormat(m_format.file.isEmpty() ? PrintData() : m_hooks.printData(), previewTitle))
        return;
    PrintTableSpec spec = m_hooks.gridPrint();
    const RowSet rows = GridRows(grid, &spec.columns);
    m_lastTablePrint = spec;
    PrintData data;
    data.lines = rows;
    const PrintRenderer pages(LayOutPrint(BuildTableFormat(spec, rows), data));
    previewSlot()(&m_owner, previewTitle, pages);
}

} // namespace meddesk
