/*
 * Summarises transfers per device between a sending and a receiving place, with one class serving
 * both directions through the setting it is given. The constructor builds the boxes and the grid,
 * tbHZClick turns the boxes into a request and loads the result, and the output buttons hand over
 * to m_output. That object gets the title, rows and page header back from this window through the
 * ReportOutputHooks overrides. The range texts are stored at tbHZClick so that printing does not
 * read the date boxes again.
 */
#include "ui/reports/Kc106Form.h"

#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/reports/StockPlaceBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Hidden by tbHZClick when the environment says cost is not to be shown; the transferred quantity,
// DBSL, is not among them.
const QStringList kTransferCostColumns = {QStringLiteral("DBJE"), QStringLiteral("DBCB"), QStringLiteral("DBCE")};

} // namespace

// The setting is held by reference, so it must outlive the window. Members are initialised in the
// order the class declares them, and m_env relies on m_db coming before it. m_output receives
// references to this window while the boxes and the grid do not exist yet, so the body creates
// them before resolveQuietly is called.
TFormKcTransferSummary::TFormKcTransferSummary(const TransferSummarySetting &setting, Connection *db, QWidget *parent)
    : QWidget(parent), m_setting(setting), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin())),
      m_output(*this, *this, setting.printCode)
{
    // Drops the first character of the form name, so "TFormKc106" would become "FormKc106".
    setObjectName(setting.formName.mid(1));
    setWindowTitle(setting.caption);
    resize(1000, 600);
    ToolBar1 = AddListToolBar(this, {{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }},
                                     {"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }},
                                     {"tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); }},
                                     {"tbPrintFormat", QStringLiteral("格式[&G]"), [this] { tbPrintFormatClick(); }}});

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout, *second = new QHBoxLayout, *third = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    rows->addLayout(third);
    const QDate working = m_env.workingDate;
    const PeriodBoxes period = AddPeriodBoxes(panel, first, QStringLiteral("日期范围："), working, working);
    DateTimePicker1 = period.from;
    DateTimePicker2 = period.to;
    DBLookupComboboxEh_LB = AddCategoryBox(panel, first, m_db);
    first->addStretch();
    // One flag drives both rows of boxes: the sending pair gets it as it is and the receiving pair
    // gets its negation, so exactly one side is marked as scoped.
    const bool sendingScoped = setting.scopeSide == TransferSide::Sending;
    const StockPlaceBoxes sending =
        AddStockPlaceBoxes(panel, second, m_db, QStringLiteral("调出部门："), QStringLiteral("调出仓库："),
                           {QStringLiteral("DBLookupComboboxEh_DCBM"), QStringLiteral("DBLookupComboboxEh_DCCK"), sendingScoped, false});
    second->addStretch();
    const StockPlaceBoxes receiving =
        AddStockPlaceBoxes(panel, third, m_db, QStringLiteral("调入部门："), QStringLiteral("调入仓库："),
                           {QStringLiteral("DBLookupComboboxEh_DRBM"), QStringLiteral("DBLookupComboboxEh_DRCK"), !sendingScoped, false});
    third->addStretch();
    DBLookupComboboxEh_DCBM = sending.dept;
    DBLookupComboboxEh_DCCK = sending.warehouse;
    DBLookupComboboxEh_DRBM = receiving.dept;
    DBLookupComboboxEh_DRCK = receiving.warehouse;

    DBGridEh1 = AddResultGrid(this, m_model);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    QList<GridColumn> columns = StockDeviceColumns(this);
    columns << StockReportColumn(this, QStringLiteral("DBSL"), QStringLiteral("调拨数量"), 10)
            << StockReportColumn(this, QStringLiteral("DBJE"), QStringLiteral("调拨金额"), 10)
            << StockReportColumn(this, QStringLiteral("DBCB"), QStringLiteral("调拨成本"), 10)
            << StockReportColumn(this, QStringLiteral("DBCE"), QStringLiteral("调拨差额"), 10);
    m_model->setColumns(columns);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        // The grid row is translated to a row of the loaded set before the goods code is read. A
        // negative row or an empty code opens no picture.
        const int row = m_model->sourceRow(DBGridEh1->currentIndex().row());
        if (row >= 0 && !m_model->rowSet().text(row, u"SPBM").isEmpty())
            ShowGoodsPicture(m_model->rowSet().text(row, u"SPBM"));
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(DBGridEh1, 1);
    m_output.resolveQuietly(m_db);
}

void TFormKcTransferSummary::tbHZClick()
{
    if (!m_db)
        return;
    // Wraps the member pointers again so that deptCode and warehouseCode can read the codes from
    // the current selections; the structs built in the constructor were local to it.
    const StockPlaceBoxes sending{DBLookupComboboxEh_DCBM, DBLookupComboboxEh_DCCK};
    const StockPlaceBoxes receiving{DBLookupComboboxEh_DRBM, DBLookupComboboxEh_DRCK};
    TransferSummaryRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    r.category = DBLookupComboboxEh_LB->currentData().toString();
    r.sendDept = sending.deptCode();
    r.sendWarehouse = sending.warehouseCode();
    r.receiveDept = receiving.deptCode();
    r.receiveWarehouse = receiving.warehouseCode();
    m_fromText = r.from.toString(QStringLiteral("yyyy-MM-dd"));
    m_toText = r.to.toString(QStringLiteral("yyyy-MM-dd"));
    RowSet rows;
    // The query fills a local row set, and the model is touched only after RunStockAction reports
    // success. The lambda captures locals by reference, so it has to be run before this method
    // returns.
    if (!RunStockAction([&] { rows = RunTransferSummary(*m_db, m_env, m_setting, r); }))
        return;
    m_model->setRowSet(rows);
    ApplyGridLayout(DBGridEh1);
    // Comes after ApplyGridLayout, so the cost columns finish hidden whatever that step does to
    // their visibility.
    if (m_env.hideCost)
        for (const QString &c : kTransferCostColumns)
            DBGridEh1->setColumnVisible(m_model->columnOf(c), false);
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
}

// The dates come from the texts stored by tbHZClick, while departments and warehouses are read
// from the boxes at the moment of printing. A name that matches none of the cases gives an empty
// text.
QString TFormKcTransferSummary::printValue(const QString &name) const
{
    if (name == u"起始日期")
        return m_fromText;
    if (name == u"截止日期")
        return m_toText;
    if (name == u"调出部门")
        return DBLookupComboboxEh_DCBM->currentText().trimmed();
    if (name == u"调入部门")
        return DBLookupComboboxEh_DRBM->currentText().trimmed();
    if (name == u"调出仓库")
        return DBLookupComboboxEh_DCCK->currentText();
    if (name == u"调入仓库")
        return DBLookupComboboxEh_DRCK->currentText();
    return {};
}

QString TFormKcTransferSummary::outputTitle() const
{
    return windowTitle();
}

// Copies the whole loaded row set and passes the cost flag along with it. The variable callback
// captures this window, so the returned data must not be used after the window is gone.
PrintData TFormKcTransferSummary::printData() const
{
    PrintData data;
    data.lines = m_model->rowSet();
    data.hideCost = m_env.hideCost;
    data.variable = [this](const QString &name, int) { return printValue(name); };
    return data;
}

PrintTableSpec TFormKcTransferSummary::gridPrint() const
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    // Both texts are empty until tbHZClick has first run, so the header then holds just the fixed
    // words.
    spec.pageHeader = QStringLiteral("日期范围:") + m_fromText + QStringLiteral("至") + m_toText;
    return spec;
}

void TFormKcTransferSummary::tbDCClick()
{
    m_output.exportGrid(DBGridEh1);
}

// Only the grid and the title are passed here; the rows and the variables reach m_output through
// printData.
void TFormKcTransferSummary::tbPrintClick()
{
    m_output.print(*DBGridEh1, windowTitle());
}

void TFormKcTransferSummary::tbPrintFormatClick()
{
    m_output.setUpFormat(m_db);
}

} // namespace meddesk
