/*
 * Implements two read-only device dialogs: a purchase or sales history over a period, and the
 * current stock spread over departments and warehouses. The history dialog queries once at the end
 * of its constructor and again on tbSumClick(), while the partner filter only narrows the rows
 * already loaded. The stock dialog first resolves a code to one device in lookUp(), then
 * loadList() fetches the stock for that device and the chosen department. Database errors are
 * caught where the queries run and shown as messages, so the dialogs stay open.
 */
#include "ui/ledger/DeviceHistoryForms.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "master/DeviceHistory.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/kit/ShowListForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

// The login's working date, or today when that date is invalid, so the period boxes and the print
// footer get a valid date.
QDate workingDate()
{
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

// `field` is the RowSet column name and is read as Latin-1, so it must be plain ASCII like the
// names used here; the caption may hold any text.
GridColumn column(const char *field, const QString &caption, int width)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.width = width;
    c.readOnly = true;
    return c;
}

} // namespace

// `sales` picks the window texts here and the query later. The names serve only the title, while
// the codes are kept as members for every query. A null `db` means the account's own connection.
TFormDeviceHistory::TFormDeviceHistory(QWidget *owner, bool sales, const QString &dept, const QString &deptName,
                                       const QString &store, const QString &storeName, const QString &device,
                                       const QString &deviceName, const QString &batch, Connection *db)
    : QDialog(owner), m_db(db ? *db : *AccountConnection()), m_sales(sales), m_dept(dept), m_store(store),
      m_device(device), m_batch(batch)
{
    setObjectName(sales ? QStringLiteral("FormCX_XSJL") : QStringLiteral("FormCX_RKJL"));
    setWindowTitle((sales ? QStringLiteral("器械销售出库记录") : QStringLiteral("器械采购入库记录")) + QStringLiteral("[部门:")
                   + deptName + QStringLiteral("][仓库:") + storeName + QStringLiteral("][品名:") + deviceName
                   + QStringLiteral("][批号:") + batch + u']');
    resize(900, 520);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSum"), QStringLiteral("汇总[&H]")), &QToolButton::clicked, this,
            &TFormDeviceHistory::tbSumClick);
    connect(AddBarButton(bar, QStringLiteral("tbExport"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormDeviceHistory::tbExportClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormDeviceHistory::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QDialog::reject);

    // The period starts on January 1 of the working year: a working date of 2024-05-17 gives
    // 2024-01-01 to 2024-05-17.
    auto *top = new QHBoxLayout;
    const PeriodBoxes period =
        AddPeriodBoxes(this, top, QStringLiteral("日期："), QDate(workingDate().year(), 1, 1), workingDate());
    DateTimePicker1 = period.from;
    DateTimePicker2 = period.to;
    ComboBox_sd = period.period;
    top->addSpacing(16);
    top->addWidget(new QLabel(sales ? QStringLiteral("过滤[客户]：") : QStringLiteral("过滤[供货商]："), this));
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    top->addWidget(Edit_Filter, 1);
    // Filters the loaded rows without a new query. An empty box passes nullopt, which stands for
    // no filter, rather than a list of row numbers. m_model is created further down, which is fine
    // because the lambda runs only when the text changes.
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setRowFilter(text.isEmpty() ? std::optional<QList<int>>()
                                             : std::optional<QList<int>>(FilterHistoryByPartner(m_model->rowSet(), text)));
    });

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    // The date column is of kind Text because tbSumClick() replaces its values with formatted
    // strings before they reach the model.
    GridColumn rq = column("RQ", QStringLiteral("单据日期"), 80);
    rq.kind = ColumnKind::Text;
    m_model->setColumns({rq, column("ID", QStringLiteral("单据号码"), 130), column("BMMC", QStringLiteral("部门"), 100),
                         column("DWMC", sales ? QStringLiteral("客户") : QStringLiteral("供货商"), 160),
                         column("SL", QStringLiteral("数量"), 70), column("DJ", QStringLiteral("单价"), 70),
                         column("JE", QStringLiteral("金额"), 80), column("SE", QStringLiteral("税额"), 70),
                         column("HJ", QStringLiteral("价税合计"), 80), column("JBRMC", QStringLiteral("经办人"), 70),
                         column("BZ", QStringLiteral("备注"), 200)});
    m_grid->setGridModel(m_model);
    m_grid->setTitleSort(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    // Has to come last: it reads the date boxes and the filter box and fills the model, so all of
    // them must exist by now.
    tbSumClick();
}

// Runs the purchase or sales query for the stored codes and the dates in the boxes, then rebuilds
// the grid: dates to text, rows, layout, decimals, filter, current row. A failing query throws
// before setRowSet(), so the grid keeps the rows it had.
void TFormDeviceHistory::tbSumClick()
{
    DeviceHistoryQuery q;
    q.dept = m_dept;
    q.store = m_store;
    q.device = m_device;
    q.batch = m_batch;
    q.from = DateTimePicker1->date();
    q.to = DateTimePicker2->date();
    try {
        RowSet rows = m_sales ? SalesHistory(m_db, CurrentLogin(), q) : PurchaseHistory(m_db, CurrentLogin(), q);
        // Dates show as "YYYY/MM/DD".
        for (int r = 0; r < rows.rowCount(); ++r) {
            // A value that is no valid date becomes a null QVariant and not an odd string. 5 March
            // 2024 becomes "2024/03/05", which also sorts correctly as text because of the leading
            // zeros.
            const QDateTime dt = DateTimeFromVariant(rows.value(r, u"RQ"));
            rows.setValue(r, u"RQ", dt.isValid() ? QVariant(dt.date().toString(QStringLiteral("yyyy/MM/dd"))) : QVariant());
        }
        m_model->setRowSet(rows);
        ApplyGridLayout(m_grid);
        // Quantity, price and the amount columns get two decimals unless the column already
        // carries a setting; running after ApplyGridLayout() lets the settings present by then
        // win.
        for (const char *f : {"SL", "DJ", "JE", "SE", "HJ"}) {
            const int c = m_model->columnOf(QString::fromLatin1(f));
            if (!m_model->column(c).decimals)
                m_model->updateColumn(c, [](GridColumn &col) { col.decimals = 2; });
        }
        // The filter is a list of row numbers in one particular row set, so it must be worked out
        // again for the new rows. With an empty box there is nothing to reapply.
        if (!Edit_Filter->text().isEmpty())
            m_model->setRowFilter(FilterHistoryByPartner(m_model->rowSet(), Edit_Filter->text()));
        // Counted after the filter is set; an empty result has no row to make current.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, 0));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
}

void TFormDeviceHistory::tbExportClick()
{
    ExportToExcel(m_grid, m_sales ? QStringLiteral("销售出库记录") : QStringLiteral("采购入库记录"), QStringLiteral("黑体"), 18);
}

void TFormDeviceHistory::tbPrintClick()
{
    PrintTableSpec table;
    table.title = m_sales ? QStringLiteral("销售出库记录") : QStringLiteral("采购入库记录");
    // The footer carries the working date, not the end of the chosen period.
    table.pageFooter = QStringLiteral("制表日期：") + DateText(workingDate());
    PrintTable(this, table, *m_grid);
}

void TFormDeviceHistory::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// kAllCode stands in for department, warehouse and batch. exec() blocks until the dialog closes,
// and the unique_ptr then deletes it at once instead of leaving it to `owner`, whose child it also
// is.
void ShowPurchaseHistory(QWidget *owner, const QString &device, const QString &deviceName)
{
    std::unique_ptr<TFormCX_RKJL> dlg(
        TFormCX_RKJL::CreateForSP(owner, kAllCode, kAllName, kAllCode, kAllName, device, deviceName, kAllCode));
    dlg->exec();
}

void ShowSalesHistory(QWidget *owner, const QString &device, const QString &deviceName)
{
    std::unique_ptr<TFormCX_XSJL> dlg(
        TFormCX_XSJL::CreateForSP(owner, kAllCode, kAllName, kAllCode, kAllName, device, deviceName, kAllCode));
    dlg->exec();
}

// Builds the widgets, fills the department box and connects the signals only afterwards, so that
// setting the initial department triggers no query. A non-empty `device` is looked up at the end
// as an exact request, not as typed text.
TFormKc006::TFormKc006(QWidget *owner, const QString &device, const QString &dept, Connection *db)
    : QDialog(owner), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QStringLiteral("FormKc006"));
    setWindowTitle(QStringLiteral("器械库存分布"));
    resize(560, 480);
    Edit_SPBM = new QLineEdit(this);
    Edit_SPBM->setObjectName(QStringLiteral("Edit_SPBM"));
    btSP = new QToolButton(this);
    btSP->setObjectName(QStringLiteral("btSP"));
    btSP->setText(QStringLiteral("..."));
    Edit_SPMC = new QLineEdit(this);
    Edit_SPMC->setObjectName(QStringLiteral("Edit_SPMC"));
    Edit_SPMC->setReadOnly(true);
    SetEditable(Edit_SPMC, false);
    Label_Details = new QLabel(this);
    Label_Details->setObjectName(QStringLiteral("Label_Details"));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    // Each entry shows the name and carries the code as its data, which is what loadList() reads.
    // If the list can't be read, the box stays empty and loadList() falls back to all departments.
    try {
        const RowSet depts = OpenDepartmentList(m_db, CurrentLogin(), true, true, true);
        for (int r = 0; r < depts.rowCount(); ++r)
            DBLookupComboboxEh_BM->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    // findData gives -1 for a `dept` not in the list; the first entry is selected then.
    const int at = DBLookupComboboxEh_BM->findData(dept);
    DBLookupComboboxEh_BM->setCurrentIndex(at >= 0 ? at : 0);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    // The footer puts the total's label under the department column and the sum under the quantity
    // column.
    GridColumn bm = column("BMMC", QStringLiteral("部门"), 150);
    bm.footer = {GridFooterCell::Text, QStringLiteral("合 计")};
    GridColumn sl = column("KCSL", QStringLiteral("数量"), 90);
    sl.displayFormat = QStringLiteral("0.00");
    sl.decimals = 2;
    sl.footer = {GridFooterCell::Sum, {}};
    m_model->setColumns({bm, column("CKMC", QStringLiteral("仓库"), 150), sl});
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);

    auto *form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("器械编码："), this));
    form->addWidget(Edit_SPBM);
    form->addWidget(btSP);
    form->addWidget(Edit_SPMC, 1);
    auto *deptRow = new QHBoxLayout;
    deptRow->addWidget(new QLabel(QStringLiteral("部门："), this));
    deptRow->addWidget(DBLookupComboboxEh_BM, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Label_Details);
    layout->addLayout(deptRow);
    layout->addWidget(m_grid, 1);
    InstallEnterAsTab(this);

    // textEdited fires for the user's typing only, not for setText(), so codes set by the program
    // don't raise m_typed. Clearing rows, name and details at once keeps the old device's stock
    // from standing beside a new code; the empty name also makes loadList() do nothing until a
    // device is found.
    connect(Edit_SPBM, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        m_model->setRowSet(RowSet());
        Edit_SPMC->clear();
        Label_Details->clear();
    });
    // editingFinished comes both on Enter and on loss of focus, with or without a change. m_typed
    // limits the search to text the user has edited since the last lookup.
    connect(Edit_SPBM, &QLineEdit::editingFinished, this, [this] {
        if (m_typed && !Edit_SPBM->text().isEmpty())
            lookUp(true);
    });
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormKc006::loadList);
    // Only the first of the chosen codes is used, as the dialog shows one device. Cancelling
    // changes nothing.
    connect(btSP, &QToolButton::clicked, this, [this] {
        QStringList codes;
        if (!ChooseGoods(codes) || codes.isEmpty())
            return;
        Edit_SPBM->setText(codes.first());
        lookUp(false);
    });
    Edit_SPBM->setText(device);
    if (!device.isEmpty())
        lookUp(false);
}

// Finds the devices matching the code box, lets the user pick when there are several, fills the
// name and details, and loads the stock. Returns false on a database error, no match or a
// cancelled list, before any of the boxes are changed.
bool TFormKc006::lookUp(bool typed)
{
    // Reset before anything can open a message or a list: those take the focus, and the
    // editingFinished this may cause would otherwise start a second lookup.
    m_typed = false;
    const QString text = Edit_SPBM->text();
    RowSet found;
    try {
        found = FindSpreadDevices(m_db, text, typed);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return false;
    }
    if (found.isEmpty()) {
        if (typed)
            ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // A single match is taken as row 0 without asking. With several, a goodsList hook, when set,
    // replaces the list dialog; `row` comes back from either.
    int row = 0;
    if (found.rowCount() > 1) {
        const QList<GridColumn> columns = {column("BM", QStringLiteral("编码"), 90), column("MC", QStringLiteral("名称"), 160),
                                           column("XHGG", QStringLiteral("规格型号"), 120),
                                           column("SCCJ", QStringLiteral("生产企业"), 160)};
        const bool ok = Pickers().goodsList ? Pickers().goodsList(found, columns, row)
                                            : ShowListDialog(QStringLiteral("FormShowSP"), QStringLiteral("器械列表"), found,
                                                             columns, row, this);
        // The row is checked against the result as well as the answer: with 3 matches only 0 to 2
        // are accepted.
        if (!ok || row < 0 || row >= found.rowCount())
            return false;
    }
    // Puts the device's own code over what was typed, since loadList() queries by this box. The
    // name must also be set before loadList(), which takes an empty name as no device.
    Edit_SPBM->setText(found.text(row, u"BM"));
    Edit_SPMC->setText(found.text(row, u"MC"));
    Label_Details->setText(QStringLiteral("规格型号：") + found.text(row, u"XHGG") + QStringLiteral("\n材料名称：")
                           + found.text(row, u"CLMC") + QStringLiteral("\n生产企业：") + found.text(row, u"SCCJ")
                           + QStringLiteral("\n注册证号：") + found.text(row, u"ZCZH") + QStringLiteral("\n计量单位：")
                           + found.text(row, u"JLDW"));
    loadList();
    return true;
}

// Runs after a successful lookup and on each change of department. An empty name means no device
// has been resolved, so there is nothing to query; a department without a code counts as all
// departments.
void TFormKc006::loadList()
{
    if (Edit_SPMC->text().isEmpty())
        return;
    const QString dept = DBLookupComboboxEh_BM->currentData().toString();
    try {
        m_model->setRowSet(StockSpread(m_db, CurrentLogin(), Edit_SPBM->text(), dept.isEmpty() ? kAllCode : dept));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
}

void TFormKc006::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
