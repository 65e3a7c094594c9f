/*
 * Keeps the resolved print format of one report code and prints data through it, handing the pages
 * to ReportWindow. Nothing prints until resolve or setUp has found a format file.
 */
#include "ui/kit/ReportOwnFormat.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/ReportWindow.h"

namespace meddesk {

void ReportOwnFormat::resolve(Connection *db)
{
    if (!db || !db->isOpen())
        return;
    try {
        m_format = ReportPrintFormatFile(*db, m_code, PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        m_format = {};
    }
}

void ReportOwnFormat::setUp(QWidget *owner, Connection *db)
{
    if (!db)
        return;
    ShowPrintFormatSetup(owner, *db, QStringLiteral("BB"), m_code, PrintUserFromLogin(CurrentLogin()));
    try {
        // The assignment happens only if the lookup succeeds, so after a failure the format
        // resolved earlier stays in use.
        m_format = ReportPrintFormatFile(*db, m_code, PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
}

bool ReportOwnFormat::print(QWidget *owner, const PrintData &data, const QString &title) const
{
    if (m_format.file.isEmpty())
        return false;
    if (std::optional<PrintRenderer> pages = RenderPrintFile(m_format.file, data))
        ReportWindow::printPages(owner, title, *pages, m_format.preview);
    // True means a format file exists, even when rendering it gave no pages.
    return true;
}

} // namespace meddesk
