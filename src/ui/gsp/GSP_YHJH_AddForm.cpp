/*
 * Edits one maintenance plan in a dialog: a header row and its device lines, both held in m_plan
 * and loaded, saved and audited through service functions. LoadPlan fills the controls from m_plan
 * and ends in ApplyAuditState, which locks or frees them by the audit state. Lines enter by typing
 * a code, by the picker or by generation from conditions, and these three paths meet in addStock,
 * which needs a department in the header. Auditing, printing and stepping to a neighbouring record
 * go through SavePlan first when the plan is still open to change. m_showing marks the time when
 * code, not the user, sets the controls, and m_modified decides whether leaving must ask.
 */
#include "ui/gsp/GSP_YHJH_AddForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/purchase/PurchaseOrderSuggestions.h"
#include "gsp/StockLines.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/gsp/GSP_ConifgForm.h"
#include "ui/gsp/StockLinePanel.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "services/PrintVariables.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

// Header controls locked while the plan is audited.
constexpr int kLockTag = 5;

// Builds the grid columns from pairs of field name and caption; the rest is derived from the field
// name, so a new field gets its date format and its read-only state from the tests below.
QList<GridColumn> lineColumns()
{
    const char *defs[][2] = {{"XH", "序号"},         {"SPBM", "器械编码"}, {"SPMC", "器械名称"},
                             {"XHGG", "规格型号"},   {"CLMC", "材料名称"}, {"SCCJ", "生产企业"},
                             {"ZCZH", "注册证号(备案凭证号)"}, {"SCPH", "生产批号"}, {"SCRQ", "生产日期"},
                             {"RKRQ", "入库日期"},   {"YXQZ", "有效期至"}, {"JLDW", "单位"}};
    QList<GridColumn> out;
    for (const auto &d : defs) {
        GridColumn c;
        c.field = QString::fromLatin1(d[0]);
        c.caption = QString::fromUtf8(d[1]);
        // Just the device code and the registration number can be typed, matching the two fields
        // the edit filter handles; the other columns come from stock rows.
        c.readOnly = c.field != u"SPBM" && c.field != u"ZCZH";
        if (c.field == u"SPBM") {
            c.titleColor = Qt::blue;
            c.editButton = true;
        }
        // SCRQ and RKRQ match by their ending; YXQZ is a date too but does not end in RQ, so it is
        // named on its own.
        if (c.field.endsWith(u"RQ") || c.field == u"YXQZ") {
            c.kind = ColumnKind::Date;
            c.displayFormat = QString();
        }
        c.width = c.field == u"XH" ? 40 : 100;
        out << c;
    }
    return out;
}

} // namespace

// A null list leads to a new plan; otherwise the list's current record is opened. Having no
// account connection is treated as a programming error and thrown, since the constructor takes the
// connection by reference.
std::unique_ptr<TFormGSP_YHJH_Add> TFormGSP_YHJH_Add::CreateForRecord(QWidget *owner, DataGrid *list)
{
    Connection *db = AccountConnection();
    if (!db)
        throw std::logic_error("plan editor without an account connection");
    return std::make_unique<TFormGSP_YHJH_Add>(*db, list, owner);
}

// Builds the controls first and loads the plan last, because LoadPlan and ApplyAuditState use the
// grid, the panel and the buttons without null checks.
TFormGSP_YHJH_Add::TFormGSP_YHJH_Add(Connection &db, DataGrid *list, QWidget *owner)
    : QDialog(owner), m_db(db), m_list(list)
{
    setObjectName(QStringLiteral("TFormGSP_YHJH_Add"));
    setWindowTitle(QStringLiteral("器械养护计划") + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    resize(1000, 600);
    auto *main = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    main->addLayout(header);
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    Edit_ID->setMaxLength(16);
    // Qt emits editingFinished on leaving the box as well as on Enter, so the modified flag tells
    // typed numbers from mere focus changes. It is cleared before LoadPlan, whose error box can
    // take the focus and raise the signal again.
    connect(Edit_ID, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing && Edit_ID->isModified() && !Edit_ID->text().trimmed().isEmpty()) {
            Edit_ID->setModified(false);
            LoadPlan(Edit_ID->text().trimmed());
        }
    });
    DateTimePicker_RQ = new QDateEdit(this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setDisplayFormat(kDateFormat);
    DateTimePicker_RQ->setCalendarPopup(true);
    DateTimePicker_RQ->setProperty("Tag", kLockTag);
    // Marks the change only; the date itself reaches the header in SavePlan.
    connect(DateTimePicker_RQ, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing)
            m_modified = true;
    });
    DBLookupComboboxEh_BM = AddEntryDepartmentBox(this, m_db, QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setProperty("Tag", kLockTag);
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormGSP_YHJH_Add::departmentChosen);
    DBEdit_JHSM = new QLineEdit(this);
    DBEdit_JHSM->setObjectName(QStringLiteral("DBEdit_JHSM"));
    DBEdit_JHSM->setProperty("Tag", kLockTag);
    // textEdited is not emitted by setText, so LoadPlan can fill this box without the m_showing
    // test the date and department need.
    connect(DBEdit_JHSM, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_plan.header.setValue(0, u"JHSM", text);
        m_modified = true;
    });
    DBEdit_ZDR = new QLineEdit(this);
    DBEdit_ZDR->setObjectName(QStringLiteral("DBEdit_ZDR"));
    SetEditable(DBEdit_ZDR, false);
    DBEdit_SHR = new QLineEdit(this);
    DBEdit_SHR->setObjectName(QStringLiteral("DBEdit_SHR"));
    SetEditable(DBEdit_SHR, false);
    const QList<std::pair<QString, QWidget *>> boxes{{QStringLiteral("计划编号"), Edit_ID},
                                                     {QStringLiteral("计划日期"), DateTimePicker_RQ},
                                                     {QStringLiteral("部门"), DBLookupComboboxEh_BM},
                                                     {QStringLiteral("计划说明"), DBEdit_JHSM},
                                                     {QStringLiteral("编制人"), DBEdit_ZDR},
                                                     {QStringLiteral("审核人"), DBEdit_SHR}};
    // Three label and box pairs go in a row: for i = 4 the label lands in row 1, column 2 and its
    // box in column 3.
    for (int i = 0; i < boxes.size(); ++i) {
        header->addWidget(new QLabel(boxes[i].first + QStringLiteral("："), this), i / 3, (i % 3) * 2);
        header->addWidget(boxes[i].second, i / 3, (i % 3) * 2 + 1);
    }

    Panel_Limit = new StockLinePanel(m_db, QStringLiteral("YHJH"), QStringLiteral("根据条件自动生成养护计划(&T)"), this);
    connect(Panel_Limit->generateButton(), &QPushButton::clicked, this, &TFormGSP_YHJH_Add::btGetDataClick);
    main->addWidget(Panel_Limit);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(this);
    m_model->setColumns(lineColumns());
    m_model->setRowView(&m_plan.lines);
    // Each path returns false; an accepted value is written to the plan here or through
    // typeDevice, which may add lines instead of changing one cell.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        // The grid row and the row in m_plan.lines are different indexes, so writes to the plan
        // use the mapped one and grid calls the original.
        const int source = m_model->sourceRow(row);
        const QString field = m_model->column(column).field;
        if (m_plan.audited() || source < 0)
            return false;
        if (field == u"SPBM") {
            DBGridEh1->setCurrentIndex(m_model->index(row, column));
            // A failed lookup keeps the focus in the cell; a missing department moves it to the box.
            if (!typeDevice(value.toString().trimmed()) && !m_plan.header.text(0, u"BMBM").isEmpty())
                KeepGridCell(DBGridEh1, row, column);
        } else if (field == u"ZCZH") {
            m_plan.lines.setValue(source, u"ZCZH", value);
            m_modified = true;
            m_model->rowChanged(source);
        }
        return false;
    });
    DBGridEh1->setGridModel(m_model);
    SwallowLineInsertDelete(DBGridEh1);
    connect(DBGridEh1, &DataGrid::editButtonClicked, this, [this] { pickDevices(); });
    main->addWidget(DBGridEh1, 1);
    auto *lineButtons = new QHBoxLayout;
    auto *addLine = new QPushButton(QStringLiteral("增加"), this);
    addLine->setObjectName(QStringLiteral("btAddLine"));
    auto *deleteLine = new QPushButton(QStringLiteral("删除"), this);
    deleteLine->setObjectName(QStringLiteral("btDeleteLine"));
    for (QPushButton *b : {addLine, deleteLine}) {
        // Inside a QDialog buttons are auto-default, so Enter could press one of them while the
        // user is working in the dialog.
        b->setAutoDefault(false);
        lineButtons->addWidget(b);
    }
    lineButtons->addStretch();
    main->addLayout(lineButtons);
    // An audited plan's lines are neither added nor removed.
    connect(addLine, &QPushButton::clicked, this, [this] {
        if (m_plan.audited())
            return;
        m_plan.lines.appendRow();
        // The count is taken after the append: a plan with 3 lines grows to 4, and the row at
        // index 3 gets number 4.
        m_plan.lines.setValue(m_plan.lines.rowCount() - 1, u"XH", m_plan.lines.rowCount());
        m_model->rowsUpdated();
        m_modified = true;
        DBGridEh1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, m_model->columnOf(QStringLiteral("SPBM"))));
    });
    // Without a current cell the row stays -1 and nothing is removed.
    connect(deleteLine, &QPushButton::clicked, this, [this] {
        const QModelIndex current = DBGridEh1->currentIndex();
        const int row = current.isValid() ? m_model->sourceRow(current.row()) : -1;
        if (m_plan.audited() || row < 0)
            return;
        m_plan.lines.removeRow(row);
        m_model->rowsReset();
        m_modified = true;
    });

    m_ok = new QPushButton(QStringLiteral("审核通过(&T)"), this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_notOk = new QPushButton(QStringLiteral("取消审核(&Q)"), this);
    m_notOk->setObjectName(QStringLiteral("btNotOK"));
    auto *remind = new QPushButton(QStringLiteral("提醒设置(&R)"), this);
    remind->setObjectName(QStringLiteral("btRemind"));
    auto *print = new QPushButton(QStringLiteral("打印(&P)"), this);
    print->setObjectName(QStringLiteral("btPrint"));
    auto *format = new QPushButton(QStringLiteral("格式(&F)"), this);
    format->setObjectName(QStringLiteral("btFormat"));
    connect(print, &QPushButton::clicked, this, &TFormGSP_YHJH_Add::btPrintClick);
    connect(format, &QPushButton::clicked, this, &TFormGSP_YHJH_Add::btFormatClick);
    const EntryButtons buttons = AddEntryButtons(this, main, {print, format, m_ok, m_notOk, remind});
    // A failed format lookup must not keep the dialog from opening; with an empty format
    // btPrintClick prints the grid itself.
    try {
        m_format = GspPrintFormatFile(m_db, QStringLiteral("QXYHJH"), PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        m_format = {};
    }
    m_prior = buttons.prior;
    m_next = buttons.next;
    m_save = buttons.save;
    connect(m_prior, &QPushButton::clicked, this, [this] { step(QStringLiteral("P")); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(QStringLiteral("N")); });
    connect(m_save, &QPushButton::clicked, this, [this] { SavePlan(false); });
    connect(m_ok, &QPushButton::clicked, this, [this] { btOKClick(true); });
    connect(m_notOk, &QPushButton::clicked, this, [this] { btOKClick(false); });
    connect(remind, &QPushButton::clicked, this, [this] { TFormGSP_Conifg(this).exec(); });

    StepRecord(m_prior, m_next, m_list, QString());
    // The list's current key wins; a number is requested only when there is none. If that request
    // fails with a ServiceError, the user sees the reason and LoadPlan runs with the empty number.
    QString number = listNumber();
    if (number.isEmpty()) {
        try {
            number = NewMaintenancePlanNumber(m_db, CurrentLogin());
        } catch (const ServiceError &e) {
            ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        }
    }
    LoadPlan(number);
}

TFormGSP_YHJH_Add::~TFormGSP_YHJH_Add() = default;

// Read afresh at each call, so after the list has moved, step gets the key of the new record.
QString TFormGSP_YHJH_Add::listNumber() const
{
    return ListCurrentKey(m_list).toString();
}

// Replaces the whole plan and shows it. On a DbError the assignment does not happen and the method
// returns before touching any control, so the earlier plan stays loaded.
void TFormGSP_YHJH_Add::LoadPlan(const QString &number)
{
    try {
        m_plan = LoadMaintenancePlan(m_db, CurrentLogin(), number);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取失败！"), e.message());
        return;
    }
    // Setting the date and department below emits change signals. Without this flag
    // departmentChosen would clear the lines just loaded, and the plan would count as modified.
    m_showing = true;
    m_model->setRowView(&m_plan.lines);
    m_model->rowsReset();
    Edit_ID->setText(number);
    Edit_ID->setModified(false);
    DateTimePicker_RQ->setDate(m_plan.header.dateTime(0, u"RQ").date());
    // findData gives -1 for a department that is not in the box, which is raised to entry 0. The
    // header keeps its own BMBM, as departmentChosen is held back here.
    DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(m_plan.header.text(0, u"BMBM"))));
    DBEdit_JHSM->setText(m_plan.header.text(0, u"JHSM"));
    DBEdit_ZDR->setText(m_plan.header.text(0, u"ZDR"));
    DBEdit_SHR->setText(m_plan.header.text(0, u"SHR"));
    m_showing = false;
    m_modified = false;
    // Generation is offered for new plans only; btGetDataClick tests the same condition.
    Panel_Limit->setVisible(m_plan.isNew);
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, m_model->columnOf(QStringLiteral("SPBM"))));
    ApplyAuditState();
}

// Brings the controls in line with the plan's audit state; runs after each successful load and
// after each successful audit change, since btOKClick does not reload the plan.
void TFormGSP_YHJH_Add::ApplyAuditState()
{
    const bool audited = m_plan.audited();
    m_save->setEnabled(!audited);
    m_ok->setEnabled(!audited);
    m_notOk->setEnabled(audited);
    // Reaches the controls carrying the lock tag: date, department and plan note. The number box
    // has no tag, so another plan can be opened from an audited one. The date lock below must
    // follow this call, which would otherwise enable the date again.
    EnableEditControls(this, !audited, kLockTag);
    // Without the right to change document dates the date stays as loaded.
    if (CurrentLogin().LockDocDate)
        DateTimePicker_RQ->setEnabled(false);
    Panel_Limit->setCategoryEnabled(!audited);
    m_model->updateColumn(m_model->columnOf(QStringLiteral("SPBM")), [audited](GridColumn &c) { c.readOnly = audited; });
    // The auditor is read again here because an audit change passes through this method but not
    // through LoadPlan.
    DBEdit_SHR->setText(m_plan.header.text(0, u"SHR"));
}

// Takes over a department picked by the user, code from the item data and name from the item text.
// Calls made while LoadPlan fills the box, or before a header exists, are ignored.
void TFormGSP_YHJH_Add::departmentChosen(int index)
{
    if (m_showing || m_plan.header.isEmpty())
        return;
    m_plan.header.setValue(0, u"BMBM", DBLookupComboboxEh_BM->itemData(index).toString());
    m_plan.header.setValue(0, u"BMMC", DBLookupComboboxEh_BM->itemText(index).trimmed());
    // Lines belong to one department's stock.
    m_plan.lines.clearRows();
    m_model->rowsReset();
    m_modified = true;
}

// Returns true when the department is missing, after telling the user and moving the focus to the
// box; callers stop on true.
bool TFormGSP_YHJH_Add::needsDepartment()
{
    if (!m_plan.header.text(0, u"BMBM").trimmed().isEmpty())
        return false;
    ShowMessageBox(QStringLiteral("请先填写[部门]！"), kPromptCaptionColon, mb::Warning);
    DBLookupComboboxEh_BM->setFocus();
    return true;
}

// Adds the stock batches matching the conditions in the header's department to the plan. Returns
// false with the plan unchanged when the query fails or finds nothing. The flag generated tells a
// run from the condition panel from a single device, and affects the empty-result message and the
// cursor.
bool TFormGSP_YHJH_Add::addStock(const StockLineConditions &conditions, bool generated)
{
    RowSet stock;
    try {
        stock = StockBatchLines(m_db, m_plan.header.text(0, u"BMBM"), conditions, DatabaseToday(m_db));
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
    // An unknown device is reported, while a generation that finds nothing ends without a message.
    if (stock.isEmpty()) {
        if (!generated)
            ShowMessageBox(QStringLiteral("该器械在库存中不存在！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    const QModelIndex current = DBGridEh1->currentIndex();
    // Without a current cell the row is -1, and that value is handed on to
    // AddMaintenancePlanLines.
    const int row = current.isValid() ? m_model->sourceRow(current.row()) : -1;
    const int first = AddMaintenancePlanLines(m_plan, row, stock);
    m_model->rowsUpdated();
    m_modified = true;
    const int column = m_model->columnOf(QStringLiteral("SPBM"));
    // After a generation the cursor goes to the top row. For a single device it goes to the
    // returned row, so 3 selects row 3 and a negative result is raised to 0.
    DBGridEh1->setCurrentIndex(m_model->index(generated ? 0 : qMax(0, first), column));
    return true;
}

// Resolves typed text to a device code within the department, then adds its batches. The order of
// the tests matters: empty text or an audited plan ends before needsDepartment can show its
// message. The edit filter uses a false result to hold the cursor in the cell.
bool TFormGSP_YHJH_Add::typeDevice(const QString &text)
{
    if (text.isEmpty() || m_plan.audited() || needsDepartment())
        return false;
    const QString device = LookupStockLineDevice(m_db, m_plan.header.text(0, u"BMBM"), text);
    if (device.isEmpty())
        return false;
    StockLineConditions c;
    c.device = device;
    return addStock(c, false);
}

void TFormGSP_YHJH_Add::pickDevices()
{
    if (m_plan.audited() || needsDepartment())
        return;
    // The callback handles one code at a time, and addStock reads the current row anew for it, so
    // each device is placed from where the previous one left the cursor.
    PickStockLineDevices(m_plan.header.text(0, u"BMBM"), [this](const QString &code) {
        StockLineConditions c;
        c.device = code;
        addStock(c, false);
    });
}

void TFormGSP_YHJH_Add::btGetDataClick()
{
    if (!m_plan.isNew || m_plan.audited() || needsDepartment())
        return;
    StockLineConditions c;
    // A ticked day box without an integer ends the generation silently.
    if (!Panel_Limit->conditions(c))
        return;
    addStock(c, true);
}

// Checks and stores the plan, returning true only after a successful store; auditing, printing and
// stepping rely on that result. An audited plan is refused, so callers test the audit state first.
// With silent set, the success message is dropped but errors still appear.
bool TFormGSP_YHJH_Add::SavePlan(bool silent)
{
    if (m_plan.header.isEmpty() || m_plan.audited())
        return false;
    // The date box is copied here, at midnight, because its change signal does not write to the
    // header.
    m_plan.header.setValue(0, u"RQ", QDateTime(DateTimePicker_RQ->date(), QTime(0, 0)));
    // Yields the name of the check that failed, or an empty string when the plan passes. Only a
    // missing department moves the focus; other failures just stop the save.
    const QString failed = FailingMaintenancePlanCheck(m_plan);
    if (failed == u"BMBM") {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    if (!failed.isEmpty())
        return false;
    try {
        SaveMaintenancePlan(m_db, CurrentLogin(), m_plan);
    } catch (const ServiceError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    // Reached only after a successful store, so a failed save leaves the plan marked as modified
    // and closing still asks.
    m_modified = false;
    m_saved = m_plan.header.text(0, u"ID");
    m_model->rowsChanged();
    Panel_Limit->setVisible(false);
    if (!silent)
        ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Audits the plan or takes the audit back. Auditing saves first, so what is audited is what was
// stored; taking it back must skip the save, as SavePlan refuses an audited plan.
void TFormGSP_YHJH_Add::btOKClick(bool audit)
{
    if (m_plan.header.isEmpty() || (audit && !SavePlan(true)))
        return;
    try {
        SetMaintenancePlanAudit(m_db, CurrentLogin(), m_plan, audit);
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return;
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    // Failures have returned above, so the buttons and locks change only when the audit state did.
    ApplyAuditState();
    ShowMessageBox((audit ? QStringLiteral("审核通过") : QStringLiteral("取消审核")) + QStringLiteral("成功！"),
                   kPromptCaptionColon, mb::Information);
}

// Prints what is stored: an open plan is saved first and a failed save cancels printing, while an
// audited plan is printed as it stands.
void TFormGSP_YHJH_Add::btPrintClick()
{
    if (m_plan.header.isEmpty() || (!m_plan.audited() && !SavePlan(true)))
        return;
    const QString title = QStringLiteral("养护计划单");
    // Without a format file the grid is printed as a plain landscape table.
    if (m_format.file.isEmpty()) {
        PrintTableSpec table;
        table.title = title;
        table.pageFooter = QStringLiteral("制表日期：") + DateText(CurrentLogin().WorkingDate);
        table.landscape = true;
        PrintTable(this, table, *DBGridEh1);
        return;
    }
    if (!PrintDocument(this, m_db, m_format, m_plan.header, m_plan.lines, title, Decimal(),
                       PrintContextFromLogin(CurrentLogin())))
        return;
    // A preview gives no completion message.
    if (!m_format.preview)
        ShowMessageBox(kPrintDoneText, kPromptCaptionColon, mb::Information);
}

void TFormGSP_YHJH_Add::btFormatClick()
{
    ShowPrintFormatSetup(this, m_db, QStringLiteral("GSP"), QStringLiteral("QXYHJH"), PrintUserFromLogin(CurrentLogin()));
    // The setup may have changed the choice, so the format kept since opening is looked up again;
    // a failure falls back to printing the grid.
    try {
        m_format = GspPrintFormatFile(m_db, QStringLiteral("QXYHJH"), PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        m_format = {};
    }
}

// Moves through the list, with P for the previous and N for the next record. A new plan counts as
// unsaved even if untouched, and the save is passed in as a callback. The plan is reloaded only
// when the step reports success.
void TFormGSP_YHJH_Add::step(const QString &direction)
{
    const bool unsaved = !m_plan.audited() && (m_modified || m_plan.isNew);
    if (StepEntryRecord(m_prior, m_next, m_list, direction, unsaved, [this] { return SavePlan(false); }))
        LoadPlan(listNumber());
}

void TFormGSP_YHJH_Add::closeEvent(QCloseEvent *event)
{
    // A new plan asks even when nothing was typed: leaving it stores nothing.
    if (!m_plan.audited() && (m_modified || m_plan.isNew) && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    // Comes after the question above, so a cancelled close does not store the panel's settings.
    Panel_Limit->saveSettings();
    event->accept();
}

// The shared entry keys are tried first; QDialog sees a key only when they did not use it.
void TFormGSP_YHJH_Add::keyPressEvent(QKeyEvent *event)
{
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace meddesk
