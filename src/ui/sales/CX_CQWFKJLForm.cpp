/*
 * Reads one customer's overdue documents and, when there are some, shows them in a modal list
 * whose answer decides whether the sale goes on. AskOverdueCustomer drives it: the constructor
 * runs the query and fills the grid model, hasRows looks at that model, and exec follows only for
 * a list with rows. The model's row set is the state they share, and done empties it, so hasRows
 * has to be asked before the dialog closes.
 */
#include "ui/sales/CX_CQWFKJLForm.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/sales/CustomerHistory.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormCX_CQWFKJL::TFormCX_CQWFKJL(QWidget *owner, Connection &db, const QString &customerCode,
                                 const QString &customerName)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_CQWFKJL"));
    setWindowTitle(QStringLiteral("客户超期未付款记录-") + customerName);
    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    // The query runs once, here, with the login's WorkingDate rather than the computer's clock, so
    // the answer follows the date the user works under.
    m_model->setRowSet(OverdueUnpaid(db, customerCode, CurrentLogin().WorkingDate));
    GridColumn sort = ListColumn("SORT", "SORT", 40);
    sort.visible = false;
    sort.tag = 1;
    const QString date = QStringLiteral("YYYY-MM-DD");
    const QString money = QStringLiteral("0.00");
    m_model->setColumns({sort, ListColumn("RQ", "单据日期", 90, date), ListColumn("LX", "单据类型", 100),
                         ListColumn("ID", "单据编号", 120), ListColumn("ZY", "摘要", 160), ListColumn("YJS", "应结算", 90, money),
                         ListColumn("EJS", "已结算", 90, money), ListColumn("WJS", "未结算", 90, money),
                         ListColumn("JSQZ", "结算期至", 90, date), ListColumn("BMMC", "部门", 90),
                         ListColumn("JBRMC", "经办人", 70), ListColumn("BZ", "备注", 160)});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ApplyGridLayout(m_grid);
    SetGridFooter(m_grid, QStringLiteral("ID"), QStringLiteral("YJS,EJS,WJS"));

    auto *goOn = new QPushButton(QStringLiteral("继续销售(&O)"), this);
    goOn->setObjectName(QStringLiteral("btOK"));
    // A push button in a QDialog is auto-default unless told otherwise; switched off on both
    // buttons, Enter in the list does not pick an answer by default.
    goOn->setAutoDefault(false);
    // The right is tested silently: a user without it gets no message, and with the button hidden
    // only the rejecting answers are left.
    goOn->setVisible(!IsRightDenied(QStringLiteral("CQWFKKHXS"), RightNotice::Silent));
    auto *stop = new QPushButton(QStringLiteral("停止销售(&C)"), this);
    stop->setObjectName(QStringLiteral("btCancel"));
    stop->setAutoDefault(false);
    connect(goOn, &QPushButton::clicked, this, &QDialog::accept);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(goOn);
    bottom->addWidget(stop);
    layout->addLayout(bottom);
    resize(900, 360);
}

bool TFormCX_CQWFKJL::hasRows() const
{
    return m_model->rowSet().rowCount() > 0;
}

// Accepting, rejecting and Esc all end here. The rows are dropped but their columns kept, so the
// grid still has a matching field set while it closes.
void TFormCX_CQWFKJL::done(int result)
{
    m_model->setRowSet(RowSet(m_model->rowSet().columns()));
    QDialog::done(result);
}

bool AskOverdueCustomer(QWidget *owner, Connection &db, const QString &customerCode, const QString &customerName)
{
    TFormCX_CQWFKJL list(owner, db, customerCode, customerName);
    if (!list.hasRows())
        return true;
    // Only accept gives true; Esc and the window's close button end as a rejection and count as
    // stopping the sale.
    return list.exec() == QDialog::Accepted;
}

} // namespace meddesk
