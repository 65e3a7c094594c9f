/*
 * Lists the open items of one partner account in a dialog, with one class serving four accounts
 * that differ in query, caption and columns. The constructor does all the work: it builds the
 * grid, loads the rows once and selects the first. The toolbar handlers afterwards read only the
 * filled grid, the window title and the login's working date, so they need no connection.
 */
#include "ui/reports/JS301Form.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

OpenItemsDialog::OpenItemsDialog(QWidget *owner, OpenItemsAccount account, const QString &partnerName,
                                 const QString &partnerCode, Connection *db)
    : QDialog(owner)
{
    // The object name follows the enum's number, so value 0 gives "FormJS301" and value 3
    // "FormJS304". Renumbering the enum would rename the dialogs.
    setObjectName(QStringLiteral("FormJS30%1").arg(int(account) + 1));
    setWindowTitle(OpenItemsCaption(account) + u'-' + partnerName);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &OpenItemsDialog::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &OpenItemsDialog::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this, &QDialog::close);
    m_grid = AddResultGrid(this, m_model);
    m_model->setClientDataSet(true);
    // Only advance receipts get the top-up, consumption and balance columns, and the note below
    // the grid that explains them. By that note, 100 unsettled plus 50 topped up minus 30 consumed
    // leaves 120.
    const bool balances = account == OpenItemsAccount::AdvanceReceipts;
    QList<GridColumn> columns;
    GridColumn sort = ListColumn("SORT", "SORT", 40);
    // SORT is hidden but still occupies column 0, which matters for the selection made below.
    sort.visible = false;
    columns << sort << ListColumn("RQ", "单据日期", 90) << ListColumn("LX", "单据类型", 110) << ListColumn("ID", "单据编号", 130)
            << ListColumn("YJS", "应结算", 90) << ListColumn("EJS", "已结算", 90) << ListColumn("WJS", "未结算", 90);
    if (balances)
        columns << ListColumn("CZE", "充值", 90) << ListColumn("XFE", "消费", 90) << ListColumn("JYE", "余额", 90);
    columns << ListColumn("JBRMC", "经办人", 80) << ListColumn("BZ", "备注", 200);
    m_model->setColumns(columns);
    Connection *connection = db ? db : AccountConnection();
    // Stays empty when there is no connection or the query raises a DbError; the dialog is then
    // still built, with an empty grid.
    RowSet rows;
    if (connection) {
        try {
            rows = LoadOpenItems(*connection, account, partnerCode, CurrentLogin().WorkingDate);
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    m_model->setRowSet(rows);
    ApplyGridLayout(m_grid);
    // Column 1 is RQ, the first visible one, because column 0 is the hidden SORT.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    if (balances) {
        auto *status = new QLabel(QStringLiteral("说明：预收帐款余额 ＝ 未结算 + 充值 －消费"), this);
        status->setObjectName(QStringLiteral("StatusBar1"));
        layout->addWidget(status);
    }
    resize(900, 480);
}

void OpenItemsDialog::tbDCClick()
{
    ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
}

void OpenItemsDialog::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    spec.titleAlign = 0;
    // Prints the login's working date, the same date the items were loaded with, and not the
    // computer's clock.
    spec.pageFooter = QStringLiteral("制表日期：") + DateText(CurrentLogin().WorkingDate);
    PrintTable(this, spec, *m_grid);
}

} // namespace meddesk
