/*
 * Runs the stock ledger of one device over a period, place and batch, and repairs stock or cost
 * from its result. The filter fills the device list, the current device fills the batch list, and
 * tbHZClick reads both lists and the boxes, runs the ledger and passes the result to showResult.
 * Each run stores its conditions and closing figures in m_last, which the two repair tools work
 * from, so they do nothing until a run has been made. Grid rows are filtered, so a shown row has
 * to go through sourceRow before it is used on a row set.
 */
#include "ui/reports/CX_TZForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/OpenDJForm.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/reports/StockPlaceBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The ledger columns that show cost. They are hidden when m_env.hideCost is set, once when the
// columns are built and again after each result, so a new cost column has to be added here to be
// covered in both places.
const QStringList kLedgerCostColumns = {QStringLiteral("RKDJ"), QStringLiteral("RKJE"), QStringLiteral("CKDJ"),
                                  QStringLiteral("CKJE"), QStringLiteral("CBJJ"), QStringLiteral("JCJE")};

GridColumn column(const char *field, const char *caption, int chars, int charWidth)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    // Width in pixels from a number of characters plus 8 for the margins: 12 characters at 7
    // pixels give 92.
    c.width = chars * charWidth + 8;
    c.readOnly = true;
    return c;
}

DataGrid *listGrid(QWidget *owner, const char *name, GridModel *&model)
{
    DataGrid *grid = AddResultGrid(owner, model);
    grid->setObjectName(QString::fromLatin1(name));
    return grid;
}


} // namespace

// Builds the window and loads the device list, but runs no ledger; that waits for the button, a
// double-click or applyRequest. The models must have their columns before the signals are
// connected, because the first openGoodsList already fills the device and batch grids.
TFormCX_TZ::TFormCX_TZ(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin()))
{
    setObjectName(QStringLiteral("FormCX_TZ"));
    setWindowTitle(QStringLiteral("器械进销存台帐"));
    resize(1100, 620);
    const int cw = fontMetrics().averageCharWidth();

    ToolBar1 = AddListToolBar(this, {{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }},
                                     {"tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); }},
                                     {"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }},
                                     {"tbUpdateKC", QStringLiteral("更新库存[&U]"), [this] { tbUpdateKCClick(); }},
                                     {"tbUpdateCB", QStringLiteral("重摊成本[&C]"), [this] { tbUpdateCBClick(); }}});

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    rows->addLayout(top);
    const QDate working = m_env.workingDate;
    const PeriodBoxes period = AddPeriodBoxes(panel, top, QStringLiteral("日期范围："), QDate(working.year(), working.month(), 1), working);
    DateTimePicker1 = period.from;
    DateTimePicker2 = period.to;
    // AddPeriodBoxes makes a period box along with the two dates; this window keeps just the
    // dates, which start as the first of the working month up to the working date.
    period.period->setVisible(false);
    const StockPlaceBoxes place = AddStockPlaceBoxes(panel, top, m_db, QStringLiteral("部门："), QStringLiteral("仓库："));
    DBLookupComboboxEh_BM = place.dept;
    DBLookupComboboxEh_CK = place.warehouse;
    top->addStretch();
    auto *second = new QHBoxLayout;
    rows->addLayout(second);
    second->addWidget(new QLabel(QStringLiteral("器械过滤："), panel));
    ComboBox_FilterItems = new QComboBox(panel);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->setMaxVisibleItems(20);
    second->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(panel);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    second->addWidget(Edit_FilterContent);
    second->addStretch();

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = listGrid(left, "DBGridEh1", m_goods);
    DBGridEh1->setToolTip(QStringLiteral("双击查询"));
    QList<GridColumn> goods = {column("BM", "器械编码", 12, cw), column("MC", "器械名称", 20, cw),
                               column("XHGG", "规格型号", 12, cw), column("CLMC", "材料名称", 12, cw),
                               column("SCCJ", "生产企业", 20, cw), column("ZCZH", "注册证号", 16, cw),
                               column("JLDW", "单位", 6, cw),      column("CB_FLAG", "", 2, cw)};
    // CB_FLAG travels with the list but is not shown. It is reached through last(), so it has to
    // stay at the end of the list.
    goods.last().visible = false;
    m_goods->setColumns(goods);
    leftLayout->addWidget(DBGridEh1, 3);
    DBGridEh3 = listGrid(left, "DBGridEh3", m_batches);
    DBGridEh3->setToolTip(QStringLiteral("双击查询"));
    m_batches->setColumns({column("SCPH", "生产批号", 20, cw)});
    leftLayout->addWidget(DBGridEh3, 1);

    DBGridEh2 = listGrid(this, "DBGridEh2", m_ledger);
    DBGridEh2->setToolTip(QStringLiteral("双击－打开单据"));
    // Two columns are addressed by position below: SORT, the first, is hidden, and RQ, at index 1,
    // gets the date format. Putting a column in front of them would move both settings to the
    // wrong field.
    QList<GridColumn> ledger = {column("SORT", "", 3, cw),          column("RQ", "单据日期", 10, cw),
                                column("LX", "单据类型", 10, cw),    column("ID", "单据编号", 14, cw),
                                column("ZY", "摘要", 24, cw),        column("SCPH", "生产批号", 12, cw),
                                column("RKSL", "增加|数量", 9, cw),  column("RKDJ", "增加|单价", 9, cw),
                                column("RKJE", "增加|金额", 10, cw), column("CKSL", "减少|数量", 9, cw),
                                column("CKDJ", "减少|单价", 9, cw),  column("CKJE", "减少|金额", 10, cw),
                                column("JCSL", "结存|数量", 9, cw),  column("CBJJ", "结存|均价", 9, cw),
                                column("JCJE", "结存|金额", 10, cw), column("JBRMC", "经办人", 8, cw)};
    ledger.first().visible = false;
    ledger[1].displayFormat = QStringLiteral("YYYY-MM-DD");
    // Prices and the average take the login's price decimals, quantities and amounts take 2. For
    // example RKDJ ends in DJ and gets PriceDecimals, while RKSL and RKJE get 2; RQ and JBRMC
    // match none of the prefixes and are left alone.
    for (GridColumn &c : ledger)
        if (c.field.startsWith(u"RK") || c.field.startsWith(u"CK") || c.field.startsWith(u"JC") || c.field == u"CBJJ")
            c.decimals = c.field.endsWith(u"DJ") || c.field == u"CBJJ" ? CurrentLogin().PriceDecimals : 2;
    if (m_env.hideCost)
        for (GridColumn &c : ledger)
            if (kLedgerCostColumns.contains(c.field))
                c.visible = false;
    m_ledger->setColumns(ledger);
    m_ledger->setRowSet(LedgerRowSet(LedgerResult{}));
    m_ledger->setRowFilter(QList<int>{});

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(DBGridEh2);
    splitter->setStretchFactor(1, 3);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar has two states in this window: tbHZClick sets it to 0 before a run and to the full
    // 17 after a successful one, so it stays at 0 when the run fails.
    ProgressBar1->setRange(0, 17);
    ProgressBar1->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(splitter, 1);
    layout->addWidget(ProgressBar1);

    // The filter items are filled and the first one chosen before the signal is connected, so that
    // neither step queries the device list.
    FillGoodsFilterItems(ComboBox_FilterItems);
    ComboBox_FilterItems->setCurrentIndex(0);
    // A change of filter field reloads the list once in either case. Clearing a filled edit sends
    // textChanged, which reloads; clearing an empty edit would send nothing, so then the list is
    // opened directly.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] {
        if (Edit_FilterContent->text().isEmpty())
            openGoodsList();
        else
            Edit_FilterContent->clear();
    });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { openGoodsList(); });
    // This is the selection model the grid has now. Setting another model on the view would create
    // a new one and lose the link, so the rows are exchanged inside m_goods instead.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { fillBatches(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { tbHZClick(); });
    connect(DBGridEh3, &QAbstractItemView::doubleClicked, this, [this] { tbHZClick(); });
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this] { openDocument(); });
    openGoodsList();
}

// Reloads the device list from the filter field and text, puts the cursor on the first device and
// refreshes the batches. If the query throws, setRowSet is not reached and the former list stays.
void TFormCX_TZ::openGoodsList()
{
    if (!m_db)
        return;
    RunStockAction([this] {
        m_goods->setRowSet(OpenGoodsList(*m_db, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(),
                                         m_env.maySeeAllGoods));
    });
    if (m_goods->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_goods->index(0, 0));
    // Called directly because the selection signal comes only when the current row changes, and an
    // empty list gives none. The batch list has to match the device list in those cases too.
    fillBatches();
}

QString TFormCX_TZ::currentGoodsText(QStringView column) const
{
    // With no current cell the view gives row -1. The range test turns that, or a row outside the
    // set, into an empty text, which the callers take as no device.
    const int row = m_goods->sourceRow(DBGridEh1->currentIndex().row());
    return row >= 0 && row < m_goods->rowSet().rowCount() ? m_goods->rowSet().text(row, column) : QString();
}

QString TFormCX_TZ::currentGoods() const { return currentGoodsText(u"BM"); }

// Lists the device's batches and puts the entry for all batches last, as the current one. With two
// batches they are rows 0 and 1 and the entry is row 2. With no device, no connection or a failed
// query it is the sole row, so the list has a choice to offer even then.
void TFormCX_TZ::fillBatches()
{
    RowSet rows({{QStringLiteral("SCPH"), FieldType::Text}});
    const QString goods = currentGoods();
    if (m_db && !goods.isEmpty())
        RunStockAction([&] {
            for (const QString &b : LedgerBatches(*m_db, goods))
                rows.appendRow({b});
        });
    rows.appendRow({kLedgerAllBatches});
    m_batches->setRowSet(rows);
    DBGridEh3->setCurrentIndex(m_batches->index(m_batches->rowCount() - 1, 0));
}

QString TFormCX_TZ::currentBatch() const
{
    const int row = m_batches->sourceRow(DBGridEh3->currentIndex().row());
    const QString batch = row >= 0 && row < m_batches->rowSet().rowCount() ? m_batches->rowSet().text(row, u"SCPH") : QString();
    // The entry for all batches is a display text, so it is turned into an empty batch here,
    // before it can reach the request as a batch number.
    return batch == kLedgerAllBatches ? QString() : batch;
}

// Takes the conditions from the lists and boxes as they stand, clears the old ledger and runs the
// new one. It returns silently when there is no current device or no connection, leaving the
// previous ledger and m_last as they were.
void TFormCX_TZ::tbHZClick()
{
    const QString goods = currentGoods();
    if (goods.isEmpty() || !m_db)
        return;
    LedgerRequest request;
    request.goods = goods;
    request.batch = currentBatch();
    const StockPlaceBoxes place{DBLookupComboboxEh_BM, DBLookupComboboxEh_CK};
    request.dept = place.deptCode();
    request.warehouse = place.warehouseCode();
    request.from = DateTimePicker1->date();
    request.to = DateTimePicker2->date();
    // m_last is replaced before the run, so figures from an earlier run cannot be mixed with the
    // new conditions. It holds copies, and later changes in the boxes do not alter what the stock
    // update works on.
    m_last = LedgerRunState{};
    m_last.ran = true;
    // For department and warehouse, no choice is recorded as "%"; the batch is recorded as it
    // stands in the request, empty for all batches.
    m_last.dept = request.dept.isEmpty() ? QStringLiteral("%") : request.dept;
    m_last.warehouse = request.warehouse.isEmpty() ? QStringLiteral("%") : request.warehouse;
    m_last.warehouseName = DBLookupComboboxEh_CK->currentText();
    m_last.goods = goods;
    m_last.batch = request.batch;
    m_endText = DayEndText(request.to);
    ProgressBar1->setValue(0);
    // The grid is emptied first, so a failed run does not leave the former ledger on show under
    // the new conditions.
    showResult(LedgerResult{});
    m_ledger->setRowSet(LedgerRowSet(LedgerResult{}));
    m_ledger->setRowFilter(QList<int>{});
    LedgerResult result;
    const bool ok = RunStockAction([&] {
        // The start text for the print footer comes from LedgerBaseStart, not directly from the
        // first date box, while the end text is the requested last day.
        m_baseStartText = DayStartText(LedgerBaseStart(*m_db, request.from, request.to));
        result = RunStockLedger(*m_db, m_env, request, CurrentLogin().PriceDecimals);
    });
    if (!ok)
        return;
    // The closing figures are stored only after success; UpdateStockFromLedger gets them through
    // m_last.
    m_last.closingQuantity = result.closingQuantity;
    m_last.closingValue = result.closingValue;
    showResult(result);
    ProgressBar1->setValue(17);
}

// Loads all rows of a result into the model and filters out the hidden ones, except that a totals
// row is shown even when marked hidden. With rows 0, 1 and 2 where 1 is a hidden movement, the
// filter is 0 and 2, and shown row 1 is then source row 2.
void TFormCX_TZ::showResult(const LedgerResult &result)
{
    m_ledger->setRowSet(LedgerRowSet(result));
    QList<int> shown;
    for (int r = 0; r < result.rows.size(); ++r)
        if (!result.rows.at(r).hidden || result.rows.at(r).sort == kLedgerTotalsSort)
            shown << r;
    m_ledger->setRowFilter(shown);
    ApplyGridLayout(DBGridEh2);
    // This has to follow ApplyGridLayout, so that the cost columns end up hidden whatever the
    // layout did to their visibility.
    if (m_env.hideCost)
        for (const QString &c : kLedgerCostColumns)
            DBGridEh2->setColumnVisible(m_ledger->columnOf(c), false);
    // The cursor goes to the RQ column because the first column, SORT, is hidden.
    if (m_ledger->rowCount() > 0)
        DBGridEh2->setCurrentIndex(m_ledger->index(0, m_ledger->columnOf(QStringLiteral("RQ"))));
}

int TFormCX_TZ::currentLedgerRow() const
{
    return m_ledger->sourceRow(DBGridEh2->currentIndex().row());
}

void TFormCX_TZ::openDocument()
{
    const int row = currentLedgerRow();
    // The totals row stands for no document, so a double-click on it does nothing.
    if (row < 0 || m_ledger->rowSet().integer(row, u"SORT") == kLedgerTotalsSort)
        return;
    const QString kind = m_ledger->rowSet().text(row, u"LX"), id = m_ledger->rowSet().text(row, u"ID");
    RunStockAction([&] {
        // The wait cursor is lifted while the document window opens and set again afterwards,
        // which leaves the stack of override cursors as deep as the action had it. Print and
        // export do the same.
        QApplication::restoreOverrideCursor();
        OpenDJ(kind, id);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

void TFormCX_TZ::tbPrintClick()
{
    // The test is on the device list, not on the ledger, so a ledger without rows can still be
    // printed.
    if (m_goods->rowCount() == 0)
        return;
    PrintTableSpec spec;
    spec.title = windowTitle();
    QString header = QStringLiteral("器械编码：") + currentGoods() + QStringLiteral("  器械名称：") + currentGoodsText(u"MC");
    // Square brackets in a code or name are replaced by full-width ones for the page header, so
    // A[1] is printed as A【1】.
    header.replace(u'[', QStringLiteral("【")).replace(u']', QStringLiteral("】"));
    spec.pageHeader = header;
    spec.pageFooter = QStringLiteral("日期:") + m_baseStartText + QStringLiteral("至") + m_endText;
    spec.headerAlign = 0;
    spec.titleAlign = 1;
    spec.landscape = true;
    spec.a3 = true;
    RunStockAction([&] {
        QApplication::restoreOverrideCursor();
        PrintTable(this, spec, *DBGridEh2);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

void TFormCX_TZ::tbDCClick()
{
    if (m_goods->rowCount() == 0)
        return;
    RunStockAction([&] {
        QApplication::restoreOverrideCursor();
        ExportToExcel(DBGridEh2, windowTitle(), QStringLiteral("黑体"), 18);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

// Writes the closing figures of the last run to stock. The checks go in order: a run with rows,
// the user's right, the refusal for this run's conditions, then the user's consent. Nothing is
// written before the last of them has passed.
void TFormCX_TZ::tbUpdateKCClick()
{
    if (!m_last.ran || m_ledger->rowSet().rowCount() == 0 || !m_db)
        return;
    if (IsRightDenied(CurrentLogin(), QStringLiteral("KCTZ"), RightNotice::Warn, m_db))
        return;
    QString refusal;
    // Two outcomes stop here: the check itself failed, or it gave a text saying why the update is
    // refused. An empty text means it may go on.
    if (!RunStockAction([&] { refusal = UpdateStockRefusal(*m_db, m_last); }))
        return;
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, kPromptCaptionColon, mb::Warning);
        return;
    }
    if (ShowMessageBox(kUpdateStockQuestion, kPromptCaptionColon, mb::Question) != IdYes)
        return;
    RunStockAction([&] { UpdateStockFromLedger(*m_db, m_last, CurrentLogin().PriceDecimals); });
}

// Gives the current ledger row a new average cost typed by the user, then runs the ledger again.
// The kind is checked before the booking state because that check needs no database.
void TFormCX_TZ::tbUpdateCBClick()
{
    if (!m_last.ran || m_ledger->rowSet().rowCount() == 0 || !m_db)
        return;
    if (IsRightDenied(CurrentLogin(), QStringLiteral("KCTZ"), RightNotice::Warn, m_db))
        return;
    const int row = currentLedgerRow();
    if (row < 0)
        return;
    const RowSet &rows = m_ledger->rowSet();
    // These are copies, not references into the row set: the rerun at the end replaces the rows,
    // and kind and id are needed after it to find the row again.
    const QString kind = rows.text(row, u"LX"), id = rows.text(row, u"ID"), batch = rows.text(row, u"SCPH");
    const QString kindRefusal = RecostKindRefusal(kind);
    if (!kindRefusal.isEmpty()) {
        ShowMessageBox(kindRefusal, kPromptCaptionColon, mb::Warning);
        return;
    }
    QString booked;
    if (!RunStockAction([&] { booked = RecostBookedRefusal(*m_db, kind, id); }))
        return;
    if (!booked.isEmpty()) {
        ShowMessageBox(booked, kPromptCaptionColon, mb::Warning);
        return;
    }
    // The average before this movement: the row shown above, or this row's own for the first.
    const int shownRow = DBGridEh2->currentIndex().row();
    // The step up is made in shown rows and then mapped to the source, so a hidden row in between
    // is passed over. If source row 1 is hidden, source row 2 is shown as row 1 and takes its
    // proposal from source row 0.
    const int above = shownRow > 0 ? m_ledger->sourceRow(shownRow - 1) : row;
    QString text = rows.decimal(above, u"CBJJ").toString();
    if (!AskText(QStringLiteral("重新分摊成本"), QStringLiteral("请输入新分摊的成本均价："), 20, text, this))
        return;
    Decimal cost;
    if (!CheckDecimal(text, QStringLiteral("成本均价"), cost))
        return;
    // Caught here rather than by RunStockAction, so that the reason appears under the recost
    // failure text. A ServiceError gives its own message, other exceptions their what() text.
    try {
        RecostLedgerRow(*m_db, kind, id, m_last.goods, batch, cost, CurrentLogin().PriceDecimals);
    } catch (const std::exception &e) {
        const auto *service = dynamic_cast<const ServiceError *>(&e);
        ShowErrorBox(kRecostFailed, service ? service->message() : QString::fromStdString(e.what()), kPromptCaptionColon,
                     mb::Warning);
        return;
    }
    ShowMessageBox(kRecostDone, kPromptCaptionColon, mb::Information);
    // The averages in the grid and the closing figures in m_last date from before the recost, so
    // the ledger is run again. That puts the cursor on the first row, and moveToRow takes it back
    // to the document.
    tbHZClick();
    moveToRow(kind, id);
}

// Searches the shown rows, so the cursor cannot land on a filtered one, and stops at the first
// match. Without a match the cursor stays where it was.
void TFormCX_TZ::moveToRow(const QString &kind, const QString &id)
{
    const RowSet &rows = m_ledger->rowSet();
    for (int r = 0; r < m_ledger->rowCount(); ++r) {
        const int source = m_ledger->sourceRow(r);
        if (rows.text(source, u"LX").compare(kind, Qt::CaseInsensitive) == 0 &&
            rows.text(source, u"ID").compare(id, Qt::CaseInsensitive) == 0) {
            DBGridEh2->setCurrentIndex(m_ledger->index(r, m_ledger->columnOf(QStringLiteral("RQ"))));
            return;
        }
    }
}

TFormCX_TZ *TFormCX_TZ::openFor(const LedgerRequest &request)
{
    const LoginContext &login = CurrentLogin();
    if (!IsAdministrator(login) && !HasMenuRight(login, QStringLiteral("KC_TZ")))
        return nullptr;
    if (request.goods.isEmpty())
        return nullptr;
    // The flag is set inside the factory, which runs only when a window has to be made. It tells
    // applyRequest whether the dates are still the defaults or may be the user's own.
    bool created = false;
    auto *w = ShowMdiWindow<TFormCX_TZ>([&] {
        created = true;
        return new TFormCX_TZ();
    });
    if (w)
        w->applyRequest(request, created);
    return w;
}

void TFormCX_TZ::applyRequest(const LedgerRequest &request, bool created)
{
    if (request.goods.isEmpty())
        return;
    // Dates in the request win. Without them a new window gets the current month, and a window
    // already open keeps the dates it has.
    if (request.withDates) {
        DateTimePicker1->setDate(request.from);
        DateTimePicker2->setDate(request.to);
    } else if (created) {
        ApplyPeriod(QStringLiteral("本月"), DateTimePicker1, DateTimePicker2);
    }
    StockPlaceBoxes{DBLookupComboboxEh_BM, DBLookupComboboxEh_CK}.choose(request.dept, request.warehouse);
    {
        // The field must be chosen before the text is set, because the handler of the field box
        // clears the edit and would wipe the code. Blocking the edit's signals keeps the clearing
        // and the new text from each reloading the list; openGoodsList below does it with both
        // set.
        const QSignalBlocker block(Edit_FilterContent);
        ComboBox_FilterItems->setCurrentText(QStringLiteral("编码"));
        Edit_FilterContent->setText(request.goods);
    }
    openGoodsList();
    // openGoodsList has just selected the entry for all batches, so a requested batch that is not
    // in the list leaves the run on all of them.
    if (!request.batch.isEmpty() && request.batch != kLedgerAllBatches) {
        for (int r = 0; r < m_batches->rowCount(); ++r)
            if (m_batches->displayText(r, 0).compare(request.batch, Qt::CaseInsensitive) == 0) {
                DBGridEh3->setCurrentIndex(m_batches->index(r, 0));
                break;
            }
    }
    // The run comes last because it reads its conditions from the boxes and lists set above.
    tbHZClick();
}

} // namespace meddesk
