/*
 * Shows a customer's documents in an upper grid and the lines of the current one in a lower grid.
 * ShowCustomerPurchaseHistory checks that there is a customer, then builds the dialog and runs it
 * modally. The constructor loads the documents once; after that each change of the current row
 * goes through showLinesOf, which queries the lines again and replaces the row set of the second
 * model. Both models are read-only.
 */
#include "ui/sales/CX_XFJLForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/sales/CustomerHistory.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QItemSelectionModel>
#include <QSplitter>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Both grids select one whole row at a time, so the current row stands for exactly one document.
// The grid belongs to `parent`; the model is only attached.
DataGrid *readOnlyGrid(QWidget *parent, const char *name, GridModel *model)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGridModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

} // namespace

// The connection is kept by reference because the lines are queried while the dialog is open, so
// it must outlive the dialog.
TFormCX_XFJL::TFormCX_XFJL(QWidget *owner, Connection &db, const QString &customerCode) : QDialog(owner), m_db(db)
{
    setObjectName(QStringLiteral("FormCX_XFJL"));
    setWindowTitle(QStringLiteral("客户消费记录"));
    const QString date = QStringLiteral("YYYY-MM-DD");
    const QString money = QStringLiteral("0.00");

    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    m_model->setRowSet(PurchaseHistory(db, customerCode, CurrentLogin().WorkingDate));
    GridColumn sort = ListColumn("SORT", "SORT", 40);
    sort.visible = false;
    sort.tag = 1;
    m_model->setColumns({sort, ListColumn("RQ", "单据日期", 90, date), ListColumn("LX", "单据类型", 90),
                         ListColumn("ID", "单据编号", 120), ListColumn("ZSL", "总数量", 80), ListColumn("YJS", "应结算", 90, money),
                         ListColumn("EJS", "已结算", 90, money), ListColumn("WJS", "未结算", 90, money),
                         ListColumn("BMMC", "部门", 90), ListColumn("JBRMC", "经办人", 70), ListColumn("BZ", "备注", 160)});
    // The totals row is recognised by its LX text and left in the normal colour, since its WJS
    // does not belong to one document. For other rows the test is "not zero", not "above zero":
    // WJS 350.00 and WJS -20.00 both turn red, 0.00 does not.
    m_model->setRowStyle([](const RowSet &rows, int r) {
        GridRowStyle style;
        if (rows.text(r, u"LX") != kHistoryTotalText && !rows.decimal(r, u"WJS").isZero())
            style.foreground = Qt::red;
        return style;
    });

    m_lines = new GridModel(this);
    m_lines->setClientDataSet(true);
    m_lines->setReadOnly(true);
    m_lines->setInsertAllowed(false);
    // No document is current yet, so the lines are asked for with an empty type and number, the
    // same call showLinesOf makes for a row that is not valid.
    m_lines->setRowSet(PurchaseHistoryLines(db, QString(), QString()));
    m_lines->setColumns({ListColumn("XH", "序号", 40), ListColumn("SPBM", "器械编码", 90), ListColumn("SPMC", "器械名称", 120),
                         ListColumn("XHGG", "规格型号", 90), ListColumn("CLMC", "材料名称", 80), ListColumn("SCCJ", "生产企业", 120),
                         ListColumn("ZCZH", "注册证号", 100), ListColumn("SCPH", "生产批号", 80),
                         ListColumn("YXQZ", "有效期至", 90, date), ListColumn("JLDW", "单位", 40), ListColumn("SL", "数量", 60),
                         ListColumn("YJ", "原价", 70), ListColumn("ZK", "折扣(%)", 60), ListColumn("DJ", "单价", 70),
                         ListColumn("JE", "金额", 80), ListColumn("SE", "税额", 70), ListColumn("HJ", "价税合计", 80)});

    m_grid = readOnlyGrid(this, "DBGridEh1", m_model);
    m_linesGrid = readOnlyGrid(this, "DBGridEh2", m_lines);
    ApplyGridLayout(m_grid);
    ApplyGridLayout(m_linesGrid);
    // This has to follow setGridModel, because a Qt view gets a new selection model with each
    // model it is given. The view's row is translated with sourceRow, as its position in the grid
    // need not be its position in the row set; no current row is passed on as -1.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showLinesOf(current.isValid() ? m_model->sourceRow(current.row()) : -1); });

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(m_linesGrid);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(900, 520);
}

// A document is looked up by its type and number together. A row outside the row set, -1 included,
// asks with both empty instead of reading past the rows. Each call is a database query.
void TFormCX_XFJL::showLinesOf(int sourceRow)
{
    const RowSet &rows = m_model->rowSet();
    const bool valid = sourceRow >= 0 && sourceRow < rows.rowCount();
    m_lines->setRowSet(PurchaseHistoryLines(m_db, valid ? rows.text(sourceRow, u"LX") : QString(),
                                            valid ? rows.text(sourceRow, u"ID") : QString()));
}

void ShowCustomerPurchaseHistory(QWidget *owner, Connection &db, const QString &customerCode)
{
    // CheckRequired returns true when the value is missing, so the dialog and its query are
    // skipped.
    if (CheckRequired(customerCode, QStringLiteral("客户")))
        return;
    TFormCX_XFJL history(owner, db, customerCode);
    history.exec();
}

} // namespace meddesk
