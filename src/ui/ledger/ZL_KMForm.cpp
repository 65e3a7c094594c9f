/*
 * Wraps an AccountsPane in a window with a toolbar above it. The pane owns the modified state and
 * does the saving, while export and print read its grid. The exit button and Escape both end in
 * close(), so the question about unsaved edits is asked in one place, closeEvent.
 */
#include "ui/ledger/ZL_KMForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ledger/Accounts.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/ledger/AccountsPane.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

TFormZL_KM::TFormZL_KM(Connection *db, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormZL_KM"));
    setWindowTitle(QStringLiteral("会计科目"));
    resize(900, 560);
    Connection &conn = db ? *db : *AccountConnection();
    // Runs before the pane is built, so that the pane starts with the category rows in place. A
    // DbError is only reported and the window still opens; any other exception leaves the
    // constructor.
    try {
        EnsureAccountCategories(conn);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            [this] { tbSaveClick(); });
    connect(AddBarButton(bar, QStringLiteral("tbExport"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormZL_KM::tbExportClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormZL_KM::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);
    m_pane = new AccountsPane(conn, false, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_pane, 1);
    m_pane->showCategory(0);
    ApplyGridLayout(m_pane->grid());
}

bool TFormZL_KM::tbSaveClick()
{
    return m_pane->save();
}

void TFormZL_KM::tbExportClick()
{
    ExportToExcel(m_pane->grid(), windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormZL_KM::tbPrintClick()
{
    PrintTableSpec table;
    // The window title doubles as the printed title, so renaming the window also changes the
    // printout.
    table.title = windowTitle();
    table.landscape = true;
    PrintTable(this, table, *m_pane->grid());
}

void TFormZL_KM::closeEvent(QCloseEvent *event)
{
    // The question comes up only when the pane has edits; ignoring the event keeps the window and
    // its edits.
    if (m_pane->isModified() && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFormZL_KM::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not close on Escape as a QDialog does. Going through close() rather
    // than hide() keeps the check in closeEvent.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
