/*
 * Edits one notice held as a single row in m_notice; an empty row set means that no notice is
 * open. A number leads through Edit_IDExit and loadNumber to showNotice, which fills the widgets
 * and ends in applyState, where controls are unlocked or locked by the audit state. Typed fields
 * are written straight into the row, while a device or batch goes through its own lookup and then
 * a redraw. m_showing keeps that redraw from counting as input, and m_modified marks unsaved work.
 * m_stockDept and m_batches belong to the notice's department and device and must be refreshed
 * with them. Auditing and printing an open notice save it first.
 */
#include "ui/gsp/GSP_TSTZ_AddForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/Defaults.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/PrintVariables.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"

#include <QApplication>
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

// A box's text: the quantity with two places, dates as dates, as read from either kind.
QString cellText(const QString &column, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // A quantity of 12.5 shows as 12.50.
    if (column == u"SL")
        return Decimal::fromVariant(v).toFixed(2);
    if (column == u"YXQZ" || column == u"SCRQ" || column == u"RQ") {
        // The value is converted first, so the time of day never shows; one that is no valid date
        // gives an empty box.
        const QDateTime dt = DateTimeFromVariant(v);
        return dt.isValid() ? dt.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    return v.toString();
}

// Entry controls carry Tag 1 and are locked on an audited notice.
constexpr int kEntryTag = 1;

} // namespace

std::unique_ptr<TFormGSP_TSTZ_Add> TFormGSP_TSTZ_Add::CreateForList(QWidget *owner, const NoticeDef &def, DataGrid *list)
{
    Connection *db = AccountConnection();
    // The constructor takes the connection by reference, so a null pointer must not get past this
    // point.
    if (!db)
        throw std::logic_error("notice without an account connection");
    return std::make_unique<TFormGSP_TSTZ_Add>(owner, *db, def, list);
}

// Builds the controls, then picks the number to open: the list's current one for editing, or a new
// one. Loading comes last because showNotice touches nearly every control made here.
TFormGSP_TSTZ_Add::TFormGSP_TSTZ_Add(QWidget *owner, Connection &db, const NoticeDef &def, DataGrid *list)
    : QDialog(owner), m_db(db), m_def(def), m_list(list)
{
    setObjectName(def.dialogObjectName());
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    main->addLayout(grid);
    // Marks a control as an entry control; applyState passes the same tag to EnableEditControls to
    // switch them together.
    auto tagged = [](QWidget *w) {
        w->setProperty("Tag", kEntryTag);
        return w;
    };

    grid->addWidget(new QLabel(QStringLiteral("通知单号："), this), 0, 0);
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    Edit_ID->setMaxLength(16);
    grid->addWidget(Edit_ID, 0, 1);
    // Only typing fires this, not setText. With unsaved changes the notice stays on screen, and
    // Edit_IDExit asks about it when the box is left.
    connect(Edit_ID, &QLineEdit::textEdited, this, [this] {
        // Typing another number closes the notice shown.
        if (!m_notice.isEmpty() && !m_modified) {
            m_notice = RowSet();
            showNotice();
        }
    });
    connect(Edit_ID, &QLineEdit::editingFinished, this, [this] {
        if (Edit_ID->isModified()) {
            // Cleared first, because the question Edit_IDExit may ask takes the focus away and
            // could fire this signal again.
            Edit_ID->setModified(false);
            Edit_IDExit();
        }
    });
    grid->addWidget(new QLabel(QStringLiteral("日    期："), this), 0, 2);
    DateTimePicker_RQ = new QDateEdit(this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_RQ->setCalendarPopup(true);
    tagged(DateTimePicker_RQ);
    grid->addWidget(DateTimePicker_RQ, 0, 3);
    // Also fires when showNotice sets the date, hence the m_showing test. Without an open notice
    // there is no row to write to.
    connect(DateTimePicker_RQ, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_showing && !m_notice.isEmpty()) {
            m_notice.setValue(0, u"RQ", QDateTime(d, QTime(0, 0)));
            m_modified = true;
        }
    });

    grid->addWidget(new QLabel(QStringLiteral("部    门："), this), 1, 0);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    tagged(DBLookupComboboxEh_BM);
    // If the departments cannot be read, the box offers just its blank entry and the dialog still
    // opens.
    try {
        m_departments = OpenDepartmentList(m_db, CurrentLogin(), false, true, false);
    } catch (const std::exception &) {
        m_departments = RowSet();
    }
    // The blank entry must stay at index 0, where showNotice falls back when the notice's
    // department is empty or not listed.
    DBLookupComboboxEh_BM->addItem(QString(), QString());
    for (int r = 0; r < m_departments.rowCount(); ++r)
        DBLookupComboboxEh_BM->addItem(m_departments.text(r, u"BM") + u' ' + m_departments.text(r, u"MC").trimmed(),
                                       m_departments.text(r, u"BM"));
    grid->addWidget(DBLookupComboboxEh_BM, 1, 1, 1, 3);
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormGSP_TSTZ_Add::departmentChosen);

    grid->addWidget(new QLabel(def.deviceCaption + QStringLiteral("："), this), 2, 0);
    auto *deviceRow = new QHBoxLayout();
    DBEdit_SPBM = new QLineEdit(this);
    DBEdit_SPBM->setObjectName(QStringLiteral("DBEdit_SPBM"));
    tagged(DBEdit_SPBM);
    deviceRow->addWidget(DBEdit_SPBM);
    btTS = new QPushButton(QStringLiteral("..."), this);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setMaximumWidth(28);
    // Keeps the focus in the device box, so a click here does not first trigger the lookup of
    // half-typed text.
    btTS->setFocusPolicy(Qt::NoFocus);
    deviceRow->addWidget(btTS);
    grid->addLayout(deviceRow, 2, 1);
    // Registered by hand so that showNotice fills it. It is not made with addEdit, because its
    // text must be looked up and not stored as typed.
    m_edits.append({QStringLiteral("SPBM"), DBEdit_SPBM});
    // The device is looked up when the box is left or Enter is pressed, and only after a real
    // edit. Blank text starts no lookup.
    connect(DBEdit_SPBM, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing && DBEdit_SPBM->isModified()) {
            DBEdit_SPBM->setModified(false);
            if (!DBEdit_SPBM->text().trimmed().isEmpty())
                SQL_ZBSPBMSetText(DBEdit_SPBM->text().trimmed(), true);
        }
    });
    connect(btTS, &QPushButton::clicked, this, &TFormGSP_TSTZ_Add::btTSClick);
    addEdit(QStringLiteral("SPMC"), QStringLiteral("器械名称："), 2, 2, true);
    addEdit(QStringLiteral("XHGG"), QStringLiteral("规格型号："), 3, 0, true);
    addEdit(QStringLiteral("CLMC"), QStringLiteral("材料名称："), 3, 2, true);
    addEdit(QStringLiteral("JLDW"), QStringLiteral("单    位："), 4, 0, true);
    addEdit(QStringLiteral("SCCJ"), QStringLiteral("生产企业："), 4, 2, true);

    grid->addWidget(new QLabel(QStringLiteral("生产批号："), this), 5, 0);
    DBComboBox_SCPH = new QComboBox(this);
    DBComboBox_SCPH->setObjectName(QStringLiteral("DBComboBox_SCPH"));
    tagged(DBComboBox_SCPH);
    grid->addWidget(DBComboBox_SCPH, 5, 1);
    // textActivated reports only a choice made by the user, so refilling the box in showNotice
    // does not set a batch.
    connect(DBComboBox_SCPH, &QComboBox::textActivated, this, [this](const QString &t) {
        if (!m_showing)
            SQL_ZBSCPHSetText(t);
    });
    addEdit(QStringLiteral("YXQZ"), QStringLiteral("有效期至："), 5, 2, true);
    addEdit(QStringLiteral("SL"), QStringLiteral("数    量："), 6, 0, true);
    QLineEdit *cb = addEdit(QStringLiteral("CB"), QString(), 6, 2, true);
    cb->setObjectName(QStringLiteral("DBEdit_CB"));
    // The box is never shown; DBEdit_CBChange reads the value from the notice itself.
    cb->hide();

    int row = 7;
    if (def.hasReason) {
        grid->addWidget(new QLabel(QStringLiteral("停售原因："), this), row, 0);
        DBComboBox_TSYY = new QComboBox(this);
        DBComboBox_TSYY->setObjectName(QStringLiteral("DBComboBox_TSYY"));
        DBComboBox_TSYY->setEditable(true);
        tagged(DBComboBox_TSYY);
        // Filled before the handler is connected, so the fill is not taken for an edit.
        FillDistinctItems(DBComboBox_TSYY, m_db, def.table, QStringLiteral("TSYY"));
        grid->addWidget(DBComboBox_TSYY, row, 1, 1, 3);
        connect(DBComboBox_TSYY, &QComboBox::currentTextChanged, this, [this](const QString &t) { edited(QStringLiteral("TSYY"), t); });
        ++row;
    }
    addEdit(QStringLiteral("BZ"), QStringLiteral("备    注："), row, 0, false);
    ++row;
    addEdit(QStringLiteral("ZDR"), QStringLiteral("制 单 人："), row, 0, true);
    addEdit(QStringLiteral("SHR"), QStringLiteral("审 核 人："), row, 2, true);

    auto *buttons = new QHBoxLayout();
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btSave = button("btSave", "保    存(&S)");
    btPrint = button("btPrint", "打    印(&P)");
    QPushButton *format = button("btFormat", "格    式(&F)");
    btPrior = button("btPrior", "上    移(&U)");
    btNext = button("btNext", "下    移(&D)");
    btOK = button("btOK", "审核通过(&T)");
    btNotOK = button("btNotOK", "取消审核(&Q)");
    QPushButton *exitButton = button("btExit", "退    出(&E)");
    main->addLayout(buttons);
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(false); });
    connect(btPrint, &QPushButton::clicked, this, &TFormGSP_TSTZ_Add::btPrintClick);
    connect(format, &QPushButton::clicked, this, &TFormGSP_TSTZ_Add::btFormatClick);
    connect(btPrior, &QPushButton::clicked, this, [this] { step(QStringLiteral("P")); });
    connect(btNext, &QPushButton::clicked, this, [this] { step(QStringLiteral("N")); });
    connect(btOK, &QPushButton::clicked, this, &TFormGSP_TSTZ_Add::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &TFormGSP_TSTZ_Add::btNotOKClick);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::close);

    resolvePrintFormat();
    StepRecord(btPrior, btNext, m_list, QString());
    if (m_list) {
        setWindowTitle(def.dialogCaption + QStringLiteral("－编辑"));
        Edit_ID->setText(listNumber());
    } else {
        setWindowTitle(def.dialogCaption + QStringLiteral("－新增"));
        try {
            // If no number can be drawn, the box stays empty, and the call at the end then shows a
            // closed dialog with nothing to edit.
            Edit_ID->setText(NewNoticeNumber(m_db, CurrentLogin(), def));
        } catch (const std::exception &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    // Called directly, since setting the text in code does not fire editingFinished.
    Edit_IDExit();
}

// Adds a caption and a line edit bound to one column of the notice. The entry in m_edits makes
// showNotice fill it, and the handler sends typing to edited. The edit stands one column right of
// `col`, even without a caption.
QLineEdit *TFormGSP_TSTZ_Add::addEdit(const QString &column, const QString &caption, int row, int col, bool readOnly)
{
    // Relies on the grid being the first item of the main layout, so the constructor has to add it
    // before anything else.
    auto *grid = qobject_cast<QGridLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(0)->layout());
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption, this), row, col);
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("DBEdit_") + column);
    edit->setReadOnly(readOnly);
    if (readOnly)
        edit->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(edit, row, col + 1);
    m_edits.append({column, edit});
    connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &t) { edited(column, t); });
    return edit;
}

// On failure the format is reset to its default, so none from an earlier call stays in use.
void TFormGSP_TSTZ_Add::resolvePrintFormat()
{
    try {
        m_format = GspPrintFormatFile(m_db, m_def.kind, PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        m_format = {};
    }
}

// Number of the list's current row, or an empty string without a list, model or current row.
QString TFormGSP_TSTZ_Add::listNumber() const
{
    if (!m_list || !m_list->gridModel())
        return {};
    const QModelIndex i = m_list->currentIndex();
    // The row on screen is not necessarily the row in the row set, so it is mapped before the
    // number is read.
    const int r = i.isValid() ? m_list->gridModel()->sourceRow(i.row()) : -1;
    const RowSet &rows = m_list->gridModel()->rowSet();
    return r >= 0 && r < rows.rowCount() ? rows.text(r, u"ID") : QString();
}

// Opens the number in the box, unless it is the one already shown.
void TFormGSP_TSTZ_Add::Edit_IDExit()
{
    const QString number = Edit_ID->text().trimmed();
    // Both tests are needed: typing closes the notice but keeps m_shownNumber, so entering the
    // same number again has to load it anew.
    if (number == m_shownNumber && !m_notice.isEmpty())
        return;
    // Unsaved work is not dropped by typing another number.
    if (m_modified && !ConfirmLeaveUnsaved()) {
        // The user stays with the unsaved notice, so its number goes back into the box.
        Edit_ID->setText(m_shownNumber);
        return;
    }
    loadNumber(number);
}

// Replaces the notice without asking; callers must have settled unsaved changes before. An empty
// number closes the notice.
void TFormGSP_TSTZ_Add::loadNumber(const QString &number)
{
    m_modified = false;
    m_batches = RowSet();
    if (number.isEmpty()) {
        m_notice = RowSet();
        m_shownNumber.clear();
        showNotice();
        return;
    }
    try {
        // Also sets m_new, which SaveNotice later receives to tell a new notice from a stored one.
        m_notice = LoadNotice(m_db, CurrentLogin(), m_def, number, &m_new);
        m_stockDept = m_notice.text(0, u"BMBM").isEmpty() ? QString() : StockDeptOf(m_db, m_notice.text(0, u"BMBM"));
        // Batches can only be listed when both the device and the stock department are known;
        // otherwise the list stays empty.
        if (!m_notice.text(0, u"SPBM").isEmpty() && !m_stockDept.isEmpty())
            m_batches = NoticeBatches(m_db, m_def, m_stockDept, m_notice.text(0, u"SPBM"));
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        // The notice is closed after a failed read. The number is still recorded below, but
        // Edit_IDExit tries it again because no notice is open.
        m_notice = RowSet();
    }
    m_shownNumber = number;
    showNotice();
}

// Redraws all controls from the notice. Text the user typed that never reached the row is
// overwritten, which is how a rejected device code is put back.
void TFormGSP_TSTZ_Add::showNotice()
{
    // Held until the last control is set, as several setters here fire the handlers used for
    // input.
    m_showing = true;
    const bool open = !m_notice.isEmpty();
    for (const auto &[column, edit] : m_edits)
        edit->setText(open && m_notice.hasColumn(column) ? cellText(column, m_notice.value(0, column)) : QString());
    // Without a valid date the picker keeps the one it has; btSaveClick later writes that date
    // into the notice.
    if (open && m_notice.dateTime(0, u"RQ").isValid())
        DateTimePicker_RQ->setDate(m_notice.dateTime(0, u"RQ").date());
    const int d = open ? DBLookupComboboxEh_BM->findData(m_notice.text(0, u"BMBM")) : 0;
    DBLookupComboboxEh_BM->setCurrentIndex(d >= 0 ? d : 0);
    DBComboBox_SCPH->clear();
    for (int r = 0; r < m_batches.rowCount(); ++r)
        if (!m_batches.text(r, u"SCPH").isEmpty())
            DBComboBox_SCPH->addItem(m_batches.text(r, u"SCPH"));
    const QString batch = open ? m_notice.text(0, u"SCPH") : QString();
    // A notice can name a batch that is no longer in the list. With A1 and A2 listed and B7 in the
    // notice, B7 is added as a third entry and selected at index 2.
    if (DBComboBox_SCPH->findText(batch) < 0 && !batch.isEmpty())
        DBComboBox_SCPH->addItem(batch);
    // An empty batch is not found, which gives -1 and leaves nothing selected.
    DBComboBox_SCPH->setCurrentIndex(DBComboBox_SCPH->findText(batch));
    if (DBComboBox_TSYY)
        DBComboBox_TSYY->setCurrentText(open ? m_notice.text(0, u"TSYY") : QString());
    m_showing = false;
    applyState();
}

// Sets the controls for the three states: no notice, an open one and an audited one. Only an open,
// unaudited notice can be saved or audited, and only an audited one can have its audit withdrawn.
void TFormGSP_TSTZ_Add::applyState()
{
    const bool open = !m_notice.isEmpty();
    const bool audited = NoticeAudited(m_notice);
    btOK->setEnabled(open && !audited);
    btSave->setEnabled(open && !audited);
    btNotOK->setEnabled(open && audited);
    btPrint->setEnabled(open);
    btTS->setEnabled(open && !audited);
    // Has to come before the lines below, which narrow single controls further; run later, it
    // could undo the date lock and the batch rule.
    EnableEditControls(this, open && !audited, kEntryTag);
    DBEdit_SPBM->setReadOnly(!open || audited);
    DateTimePicker_RQ->setEnabled(open && !audited && !CurrentLogin().LockDocDate);
    if (open && !audited)
        DBEdit_CBChange();
}

void TFormGSP_TSTZ_Add::DBEdit_CBChange()
{
    // Only a batch-costed device chooses its batch; any other keeps the one found.
    const bool choose = !m_notice.isEmpty() && m_notice.text(0, u"CB") == u"A" && !NoticeAudited(m_notice);
    DBComboBox_SCPH->setEnabled(choose);
    DBComboBox_SCPH->setFocusPolicy(choose ? Qt::StrongFocus : Qt::NoFocus);
}

// Takes over a department chosen by the user, for the notice and for the stock department that the
// device search uses.
void TFormGSP_TSTZ_Add::departmentChosen(int index)
{
    if (m_showing || m_notice.isEmpty())
        return;
    const QString code = DBLookupComboboxEh_BM->itemData(index).toString();
    // Stays -1 for the blank entry, which then clears the stock department.
    int row = -1;
    for (int r = 0; r < m_departments.rowCount(); ++r)
        if (m_departments.text(r, u"BM") == code)
            row = r;
    // Set before the audited test, so where auditedDeptKeepsNotice applies, the stock department
    // follows the box while the notice keeps its own.
    m_stockDept = row >= 0 ? StockDeptOf(m_departments, row) : QString();
    if (NoticeAudited(m_notice) && m_def.auditedDeptKeepsNotice)
        return;
    QString plain;
    if (row >= 0)
        plain = !m_departments.text(row, u"MZ").isEmpty() ? m_departments.text(row, u"MZ") : m_departments.text(row, u"MC").trimmed();
    SetNoticeDepartment(m_notice, code, plain);
    m_modified = true;
}

// Stores typed text in its column. SPBM is left out because only a device that was found may enter
// the notice.
void TFormGSP_TSTZ_Add::edited(const QString &column, const QString &text)
{
    if (m_showing || m_notice.isEmpty() || !m_notice.hasColumn(column) || column == u"SPBM")
        return;
    m_notice.setValue(0, column, text);
    m_modified = true;
}

// Looks up a device and fills the notice from it; false means that none was taken. Until one is
// found the notice is not changed, so showNotice on the ways out brings the former code back.
bool TFormGSP_TSTZ_Add::SQL_ZBSPBMSetText(const QString &text, bool typed)
{
    if (m_notice.isEmpty())
        return false;
    // The search needs the stock department, so a department has to be chosen first.
    if (m_notice.text(0, u"BMBM").isEmpty() || m_stockDept.isEmpty()) {
        // An empty value is passed on purpose, to bring up the message for a missing department.
        CheckRequired(QString(), QStringLiteral("部门"));
        showNotice();
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    RowSet found;
    try {
        found = FindNoticeDevices(m_db, text, typed, m_stockDept, CurrentLogin().AllowNegativeStock);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
    if (found.isEmpty()) {
        ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
        showNotice();
        return false;
    }
    int row = 0;
    // One hit is taken at once. With several the pick list sets `row`, and true means the user
    // cancelled.
    if (found.rowCount() > 1 && PickGoodsFromList(found, row)) {
        showNotice();
        return false;
    }
    try {
        // Writes the device into the notice and returns its batches, which replace those of the
        // former device before the redraw.
        m_batches = FillNoticeDevice(m_db, m_def, m_notice, found, row, m_stockDept);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
    m_modified = true;
    showNotice();
    return true;
}

// Puts the chosen batch into the notice and lets FillNoticeBatch complete it from the batches
// already loaded, then redraws so that the dependent boxes follow.
void TFormGSP_TSTZ_Add::SQL_ZBSCPHSetText(const QString &batch)
{
    if (m_notice.isEmpty())
        return;
    m_notice.setValue(0, u"SCPH", batch);
    FillNoticeBatch(m_notice, m_batches, batch);
    m_modified = true;
    showNotice();
}

void TFormGSP_TSTZ_Add::btTSClick()
{
    if (m_notice.isEmpty() || NoticeAudited(m_notice))
        return;
    // Checked before the picker opens, so the user does not choose a device that the lookup would
    // then turn down.
    if (m_notice.text(0, u"BMBM").isEmpty()) {
        CheckRequired(QString(), QStringLiteral("部门"));
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    QStringList codes{QString(), QStringLiteral("0")};
    if (ChooseGoods(codes) && !codes.isEmpty() && !codes.first().isEmpty())
        SQL_ZBSPBMSetText(codes.first(), false);
}

// Checks and stores the notice; false means that it was not saved. `silent` suppresses only the
// success message, for callers that go on to audit or print; errors are still shown.
bool TFormGSP_TSTZ_Add::btSaveClick(bool silent)
{
    if (m_notice.isEmpty())
        return false;
    // The row gets a date only when the picker changes, so a date the user left alone has to be
    // copied here.
    m_notice.setValue(0, u"RQ", QDateTime(DateTimePicker_RQ->date(), QTime(0, 0)));
    // The handler stores the reason as typed; this replaces it with the trimmed text before the
    // check.
    if (DBComboBox_TSYY)
        m_notice.setValue(0, u"TSYY", DBComboBox_TSYY->currentText().trimmed());
    const QString failed = FailingNoticeCheck(m_def, m_notice);
    // Any failing column stops the save; the focus moves only for those that have a box named
    // below.
    if (!failed.isEmpty()) {
        if (failed == u"BMBM")
            DBLookupComboboxEh_BM->setFocus();
        else if (failed == u"SPBM")
            DBEdit_SPBM->setFocus();
        else if (failed == u"SCPH")
            DBComboBox_SCPH->setFocus();
        else if (failed == u"TSYY" && DBComboBox_TSYY)
            DBComboBox_TSYY->setFocus();
        return false;
    }
    try {
        SaveNotice(m_db, CurrentLogin(), m_def, m_notice, m_new);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message(), kPromptCaptionColon);
        return false;
    } catch (const ServiceError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message(), kPromptCaptionColon);
        return false;
    }
    // From here on the notice exists, so a second save must not be treated as a new one.
    m_new = false;
    m_modified = false;
    m_saved = m_notice.text(0, u"ID");
    if (!silent)
        ShowMessageBox(QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Information);
    return true;
}

void TFormGSP_TSTZ_Add::btOKClick()
{
    // The state is tested first, so the right is asked for only when there is something to audit.
    if (m_notice.isEmpty() || NoticeAudited(m_notice) || IsDocRightDenied(m_def.kind, QStringLiteral("OK")))
        return;
    // Saved first, so that what is audited is what stands on the screen.
    if (btSaveClick(true))
        audit(true);
}

void TFormGSP_TSTZ_Add::btNotOKClick()
{
    if (m_notice.isEmpty() || !NoticeAudited(m_notice) || IsDocRightDenied(m_def.kind, QStringLiteral("Not OK")))
        return;
    audit(false);
}

// Audits the notice or withdraws the audit, by the flag; the same word builds both the success and
// the failure message.
void TFormGSP_TSTZ_Add::audit(bool audit)
{
    const QString word = audit ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        AuditNotice(m_db, CurrentLogin(), m_def, m_notice, m_stockDept, audit);
    } catch (const std::exception &e) {
        // Each override cursor needs its own restore, so both the failing and the normal path have
        // one, ahead of their message.
        QApplication::restoreOverrideCursor();
        // DbError and ServiceError carry their own message text; any other exception falls back to
        // what().
        const auto *db = dynamic_cast<const DbError *>(&e);
        const auto *service = dynamic_cast<const ServiceError *>(&e);
        ShowErrorBox(word + QStringLiteral("失败！"),
                     db ? db->message() : service ? service->message() : QString::fromStdString(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    // The redraw reads the audit state again and so locks or unlocks the controls.
    showNotice();
    ShowMessageBox(word + QStringLiteral("成功！"), kPromptCaptionColon, mb::Information);
}

void TFormGSP_TSTZ_Add::btPrintClick()
{
    if (m_notice.isEmpty() || IsDocRightDenied(m_def.kind, QStringLiteral("Print")))
        return;
    // An unaudited notice is saved first, so paper and database agree; if that fails, nothing is
    // printed. An audited one prints as it is.
    if (!NoticeAudited(m_notice) && !btSaveClick(true))
        return;
    // The notice is its own one line, so its fields print from either dataset.
    if (!PrintDocument(this, m_db, m_format, m_notice, m_notice, m_def.title, Decimal(),
                       PrintContextFromLogin(CurrentLogin())))
        return;
    // With a preview the user has seen the result, so only direct printing is confirmed.
    if (!m_format.preview)
        ShowMessageBox(kPrintDoneText, kPromptCaptionColon, mb::Information);
}

void TFormGSP_TSTZ_Add::btFormatClick()
{
    ShowPrintFormatSetup(this, m_db, QStringLiteral("GSP"), m_def.kind, PrintUserFromLogin(CurrentLogin()));
    // The setup may have changed the format in use, so it is read again before the next print.
    resolvePrintFormat();
}

// Moves to the neighbouring notice of the list, and does nothing in a dialog opened without one.
void TFormGSP_TSTZ_Add::step(const QString &direction)
{
    if (!m_list)
        return;
    // Asked before the list moves, so that on a refusal the list row and the notice shown still
    // match.
    if (m_modified && !NoticeAudited(m_notice) && !ConfirmLeaveUnsaved())
        return;
    m_modified = false;
    StepRecord(btPrior, btNext, m_list, direction);
    Edit_ID->setText(listNumber());
    // Calls loadNumber directly, as the question about unsaved work has already been answered.
    loadNumber(Edit_ID->text().trimmed());
}

void TFormGSP_TSTZ_Add::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog open with its changes. An audited notice closes without
    // asking.
    if (m_modified && !NoticeAudited(m_notice) && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFormGSP_TSTZ_Add::keyPressEvent(QKeyEvent *event)
{
    // Only keys that the entry handling leaves over reach QDialog, where Esc closes the dialog.
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace meddesk
