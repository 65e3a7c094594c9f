/*
 * Edits device maintenance records in a dialog: rows come from stock or a maintenance plan, are
 * completed by hand in a grid and are saved together under one department and date. The work turns
 * on m_rows, which the grid model shows and which typed codes, the picker and both generate
 * buttons fill through addStock. The list pointer sets the mode: with a list the dialog steps
 * through its records, without one it starts a new record and offers the generating panel. Edits
 * raise m_modified, which guards stepping and closing, and deleted stored rows wait in m_removed
 * for the next successful save.
 */
#include "ui/gsp/GSP_YHJL_AddForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/purchase/PurchaseOrderSuggestions.h"
#include "gsp/MaintenanceRecords.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/gsp/GSP_ConifgForm.h"
#include "ui/gsp/StockLinePanel.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

// Builds the grid columns from a table of fields and captions. A field is read-only unless
// editable names it, so a new column that the user should fill must be added to both lists. SCPH,
// YXQZ and KCSL are not named there, so the user cannot type over batch, expiry or quantity.
QList<GridColumn> recordColumns()
{
    const char *defs[][2] = {{"SPBM", "器械编码"}, {"SPMC", "器械名称"},   {"SCPH", "生产批号"}, {"YXQZ", "有效期至"},
                             {"JLDW", "单位"},     {"KCSL", "数量"},       {"YH_WG", "外观"},    {"YH_BZ", "包装"},
                             {"YH_ZL", "质量"},    {"YH_CS", "养护措施"},  {"YH_CL", "处理结果"}, {"XHGG", "规格型号"},
                             {"CLMC", "材料名称"}, {"SCCJ", "生产企业"},   {"ZCZH", "注册证号(备案凭证号)"},
                             {"GHQY", "供货企业"}, {"BZ", "备注"}};
    static const QStringList editable{QStringLiteral("SPBM"),  QStringLiteral("YH_WG"), QStringLiteral("YH_BZ"),
                                      QStringLiteral("YH_ZL"), QStringLiteral("YH_CS"), QStringLiteral("YH_CL"),
                                      QStringLiteral("ZCZH"),  QStringLiteral("BZ")};
    QList<GridColumn> out;
    for (const auto &d : defs) {
        GridColumn c;
        c.field = QString::fromLatin1(d[0]);
        c.caption = QString::fromUtf8(d[1]);
        c.readOnly = !editable.contains(c.field);
        // Only the device code has a button: a click on it leads to pickDevices, while a typed
        // code goes through typeDevice.
        if (c.field == u"SPBM") {
            c.titleColor = Qt::blue;
            c.editButton = true;
        }
        if (c.field == u"YXQZ")
            c.kind = ColumnKind::Date;
        if (c.field == u"KCSL")
            c.decimals = 2;
        c.width = 90;
        out << c;
    }
    return out;
}

} // namespace

// The list may be null, which opens the dialog for a new record. A missing connection is thrown as
// a logic error because the constructor takes the connection by reference and cannot start without
// one.
std::unique_ptr<TFormGSP_YHJL_Add> TFormGSP_YHJL_Add::CreateForRecord(QWidget *owner, DataGrid *list)
{
    Connection *db = AccountConnection();
    if (!db)
        throw std::logic_error("record editor without an account connection");
    return std::make_unique<TFormGSP_YHJL_Add>(*db, list, owner);
}

TFormGSP_YHJL_Add::TFormGSP_YHJL_Add(Connection &db, DataGrid *list, QWidget *owner)
    : QDialog(owner), m_db(db), m_list(list)
{
    setObjectName(QStringLiteral("TFormGSP_YHJL_Add"));
    setWindowTitle(QStringLiteral("器械养护记录") + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    resize(1000, 600);
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    main->addLayout(top);
    DBLookupComboboxEh_BM = AddEntryDepartmentBox(this, m_db, QStringLiteral("DBLookupComboboxEh_BM"));
    DateTimePicker_RQ = new QDateEdit(this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setDisplayFormat(kDateFormat);
    DateTimePicker_RQ->setCalendarPopup(true);
    // This locks out the user only; LoadRecord can still set the date of a disabled box.
    DateTimePicker_RQ->setEnabled(!CurrentLogin().LockDocDate);
    top->addWidget(new QLabel(QStringLiteral("部门："), this));
    top->addWidget(DBLookupComboboxEh_BM);
    top->addWidget(new QLabel(QStringLiteral("养护日期："), this));
    top->addWidget(DateTimePicker_RQ);
    top->addStretch();

    Panel_Limit = new StockLinePanel(m_db, QStringLiteral("YHJL"), QStringLiteral("根据条件自动生成养护记录(&T)"), this);
    connect(Panel_Limit->generateButton(), &QPushButton::clicked, this, &TFormGSP_YHJL_Add::btGetDataClick);
    auto *fromPlan = new QPushButton(QStringLiteral("根据养护计划自动生成养护记录(&T)"));
    fromPlan->setObjectName(QStringLiteral("btGenerate"));
    // The button was created without a parent; addButton gives it to the panel, which then owns
    // it.
    Panel_Limit->addButton(fromPlan);
    connect(fromPlan, &QPushButton::clicked, this, &TFormGSP_YHJL_Add::btGenerateClick);
    auto *remind = new QPushButton(QStringLiteral("提醒设置(&R)"));
    remind->setObjectName(QStringLiteral("btRemind"));
    Panel_Limit->addButton(remind);
    connect(remind, &QPushButton::clicked, this, [this] { TFormGSP_Conifg(this).exec(); });
    main->addWidget(Panel_Limit);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(this);
    m_model->setColumns(recordColumns());
    // The model gets the address of m_rows, so whoever changes the rows must tell the model
    // afterwards with rowsReset, rowsUpdated, rowsChanged or rowChanged.
    m_model->setRowView(&m_rows);
    // Takes over what the user typed. The device code triggers a stock lookup that may fill whole
    // lines, while any other field is written straight into m_rows. The view row is first
    // translated to a row of m_rows, and a negative result means there is nothing to write to.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        const int source = m_model->sourceRow(row);
        const QString field = m_model->column(column).field;
        if (source < 0)
            return false;
        if (field == u"SPBM") {
            // addStock fills from the grid's current row, so the edited cell has to be current
            // before typeDevice runs.
            DBGridEh1->setCurrentIndex(m_model->index(row, column));
            // A failed lookup keeps the focus in the cell; a missing department moves it to the box.
            if (!typeDevice(value.toString().trimmed()) && !dept().isEmpty())
                KeepGridCell(DBGridEh1, row, column);
        } else {
            m_rows.setValue(source, field, value);
            m_modified = true;
            m_model->rowChanged(source);
        }
        // The answer is false even after a good edit, because the value has already reached m_rows
        // here or through typeDevice.
        return false;
    });
    DBGridEh1->setGridModel(m_model);
    SwallowLineInsertDelete(DBGridEh1);
    connect(DBGridEh1, &DataGrid::editButtonClicked, this, [this] { pickDevices(); });
    main->addWidget(AddGridNavigator(this, DBGridEh1, [this] { insertRow(); }, [this] { removeRow(); }));
    main->addWidget(DBGridEh1, 1);

    const EntryButtons buttons = AddEntryButtons(this, main);
    m_prior = buttons.prior;
    m_next = buttons.next;
    connect(m_prior, &QPushButton::clicked, this, [this] { step(QStringLiteral("P")); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(QStringLiteral("N")); });
    connect(buttons.save, &QPushButton::clicked, this, [this] { btSaveClick(); });
    // Both signals also fire when LoadRecord sets the boxes, which is why it clears m_modified as
    // its last step.
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { m_modified = true; });
    connect(DateTimePicker_RQ, &QDateEdit::dateChanged, this, [this] { m_modified = true; });

    StepRecord(m_prior, m_next, m_list, QString());
    Panel_Limit->setVisible(!m_list);
    // Loading comes last because it needs the boxes, the grid and the model in place, and because
    // it resets the modified flag.
    LoadRecord(listId());
}

TFormGSP_YHJL_Add::~TFormGSP_YHJL_Add() = default;

// A key that does not convert to a number gives 0, and LoadRecord is then called with 0.
long long TFormGSP_YHJL_Add::listId() const
{
    return ListCurrentKey(m_list).toLongLong();
}

QString TFormGSP_YHJL_Add::dept() const
{
    return DBLookupComboboxEh_BM->currentData().toString();
}

// Replaces the whole content of the dialog with the given record. A failed read returns before
// anything is assigned, so the rows, the pending removals and the modified flag stay as they were.
void TFormGSP_YHJL_Add::LoadRecord(long long id)
{
    try {
        m_rows = LoadMaintenanceRecords(m_db, id);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取失败！"), e.message());
        return;
    }
    m_removed.clear();
    m_model->setRowView(&m_rows);
    m_model->rowsReset();
    // A positive ID in the first row marks a stored record, whose department and date are taken
    // from that row. Otherwise the user's own department and the working date are proposed.
    const bool stored = m_rows.integer(0, u"ID") > 0;
    const LoginContext &ctx = CurrentLogin();
    const QString code = stored ? m_rows.text(0, u"BMBM") : ctx.UserDept;
    // findData gives -1 for a code that is not in the box; qMax turns that into the first entry.
    DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(code)));
    DateTimePicker_RQ->setDate(stored ? m_rows.dateTime(0, u"RQ").date() : ctx.WorkingDate);
    DBGridEh1->setCurrentIndex(m_model->index(0, 0));
    m_modified = false;
}

// True means that the department is missing and the caller must stop; the focus has then been
// moved to the box.
bool TFormGSP_YHJL_Add::needsDepartment()
{
    if (!CheckChosen(dept(), QStringLiteral("部门")))
        return false;
    DBLookupComboboxEh_BM->setFocus();
    return true;
}

void TFormGSP_YHJL_Add::insertRow()
{
    m_rows.appendRow();
    m_model->rowsUpdated();
    m_modified = true;
    DBGridEh1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
}

// Takes the current row out of m_rows. Only a row with a positive ID exists in the database, so
// only its ID is noted for deletion, and it must be read before the row goes.
void TFormGSP_YHJL_Add::removeRow()
{
    const QModelIndex current = DBGridEh1->currentIndex();
    const int row = current.isValid() ? m_model->sourceRow(current.row()) : -1;
    if (row < 0 || row >= m_rows.rowCount())
        return;
    if (m_rows.integer(row, u"ID") > 0)
        m_removed << m_rows.integer(row, u"ID");
    m_rows.removeRow(row);
    m_model->rowsReset();
    m_modified = true;
    // Keeps the cursor at the same place or on the new last row: after removing row 4 of five
    // rows, four remain and min(4, 3) selects row 3.
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(qMin(current.row(), m_model->rowCount() - 1), 0));
}

// Puts stock lines into m_rows and returns whether there were any. With generated set, an empty
// result passes without a message and the cursor goes to the top; otherwise the user is warned and
// the cursor goes to the first filled line. Without a current cell the row handed to
// FillStockLines is -1.
bool TFormGSP_YHJL_Add::addStock(const RowSet &stock, bool generated)
{
    if (stock.isEmpty()) {
        if (!generated)
            ShowMessageBox(QStringLiteral("该器械在库存中不存在！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    const QModelIndex current = DBGridEh1->currentIndex();
    const int row = current.isValid() ? m_model->sourceRow(current.row()) : -1;
    const int first = FillStockLines(m_rows, row, stock, MaintenanceRecordDefaults());
    m_model->rowsUpdated();
    m_modified = true;
    DBGridEh1->setCurrentIndex(m_model->index(generated ? 0 : qMax(0, first), 0));
    return true;
}

// Queries stock for the chosen department and passes the lines on to addStock. The conditions are
// copied so that skipMarked can be set whatever the caller gave. A database error is shown here
// and reported as false, like an empty result.
bool TFormGSP_YHJL_Add::addFromConditions(const StockLineConditions &conditions, bool generated)
{
    StockLineConditions c = conditions;
    c.skipMarked = true;
    try {
        return addStock(StockBatchLines(m_db, dept(), c, DatabaseToday(m_db)), generated);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
}

bool TFormGSP_YHJL_Add::typeDevice(const QString &text)
{
    // Empty text is tested first, so clearing the cell does not bring up the department message.
    if (text.isEmpty() || needsDepartment())
        return false;
    StockLineConditions c;
    c.device = LookupStockLineDevice(m_db, dept(), text);
    if (c.device.isEmpty())
        return false;
    return addFromConditions(c, false);
}

// Each picked code is queried and added separately, so one code that finds no stock does not hold
// back the others.
void TFormGSP_YHJL_Add::pickDevices()
{
    if (needsDepartment())
        return;
    PickStockLineDevices(dept(), [this](const QString &code) {
        StockLineConditions c;
        c.device = code;
        addFromConditions(c, false);
    });
}

// Generates lines from the panel's conditions, for a new record only: the panel is hidden when
// there is a list, and the check on m_list holds the same rule here.
void TFormGSP_YHJL_Add::btGetDataClick()
{
    if (m_list || needsDepartment())
        return;
    StockLineConditions c;
    // A ticked day box without an integer ends the generation silently.
    if (!Panel_Limit->conditions(c))
        return;
    addFromConditions(c, true);
}

void TFormGSP_YHJL_Add::btGenerateClick()
{
    if (m_list || needsDepartment())
        return;
    // The picker is given the address of this model, so it is declared first and destroyed after
    // the picker.
    GridModel candidates;
    const char *columns[][2] = {{"ID", "计划编号"}, {"RQ", "编制日期"}, {"BMMC", "部门"},
                                {"JHSM", "计划说明"}, {"ZDR", "编制人"}, {"SHR", "审核人"}};
    QList<GridColumn> shown;
    for (const auto &c : columns) {
        GridColumn g;
        g.field = QString::fromLatin1(c[0]);
        g.caption = QString::fromUtf8(c[1]);
        shown << g;
    }
    candidates.setColumns(shown);
    TFormCX_CKDJ picker(this, m_db, 3, &candidates, QStringLiteral("器械养护计划单"), QStringLiteral("GSP_YHJH_ZB"),
                        QString(), dept());
    if (picker.exec() != QDialog::Accepted || picker.chosenId().isEmpty())
        return;
    try {
        // Nothing is written back to the plan: it may be used again.
        addStock(MaintenancePlanStock(m_db, picker.chosenId(), dept()), true);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
    }
}

bool TFormGSP_YHJL_Add::btSaveClick()
{
    if (needsDepartment())
        return false;
    // The save works on a copy. If it throws, m_rows and m_removed still hold the state before the
    // attempt, and the user can correct the cause and save again.
    RowSet attempt = m_rows;
    try {
        SaveMaintenanceRecords(m_db, CurrentLogin(), attempt, dept(), DBLookupComboboxEh_BM->currentText().trimmed(),
                               QDateTime(DateTimePicker_RQ->date(), QTime(0, 0)), m_removed);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    m_rows = attempt;
    m_removed.clear();
    m_model->rowsChanged();
    // Keeps the highest ID for the caller that opened the dialog: saved rows 12, 15 and 13 give
    // 15.
    for (int r = 0; r < m_rows.rowCount(); ++r)
        m_savedId = qMax(m_savedId, m_rows.integer(r, u"ID"));
    m_modified = false;
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Moves to the previous (P) or next (N) record of the list. StepEntryRecord receives the modified
// flag and a way to save; only when it returns true are the rows replaced, otherwise the current
// edits stay.
void TFormGSP_YHJL_Add::step(const QString &direction)
{
    if (StepEntryRecord(m_prior, m_next, m_list, direction, m_modified, [this] { return btSaveClick(); }))
        LoadRecord(listId());
}

void TFormGSP_YHJL_Add::closeEvent(QCloseEvent *event)
{
    // Refusing to leave ignores the event, which keeps the dialog open and skips storing the
    // panel's day limits.
    if (m_modified && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    Panel_Limit->saveSettings();
    event->accept();
}

void TFormGSP_YHJL_Add::keyPressEvent(QKeyEvent *event)
{
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace meddesk
