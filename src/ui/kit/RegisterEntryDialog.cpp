/*
 * Edits one register record in a form generated from a RegisterDef. The record lives in m_entry, a
 * row set whose row 0 is edited: typing goes from the boxes through edited() into it, and
 * showEntry() writes it back to the boxes, with m_showing set so that this does not count as an
 * edit. Dates are gathered, and numbers converted, only when saving. Lookups, the scope picker and
 * signing change m_entry first and then show it again. Stepping through the list reloads by the id
 * under its current row. m_modified drives the unsaved-changes handling, and m_locked blocks
 * saving and signing.
 */
#include "ui/kit/RegisterEntryDialog.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "gsp/Registers.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/SignForm.h"
#include "ui/kit/ChoiceJyfwForm.h"
#include "documents/purchase/StockInEntry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

using K = RegisterFieldKind;

// Controls with this mark are disabled when a signed entry locks the dialog.
constexpr int kLockTag = 5;

// Null gives an empty text. Decimal is unpacked by hand because QVariant has no text conversion of
// its own for a custom type.
QString shownText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

// The kinds drawn as a combo box. Of these, build() leaves only ChoiceOnly without free typing; a
// kind missing here and not handled separately ends up as a plain line edit.
bool isCombo(K kind)
{
    return kind == K::FixedList || kind == K::ChoiceOnly || kind == K::Remembered || kind == K::DeptRemembered
           || kind == K::EmployeeList || kind == K::SupplierStaff;
}

// The start value of the date boxes; the system date steps in when the login carries no valid
// working date.
QDate workingDate()
{
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

} // namespace

// A null `list` opens the dialog for a new entry. The dialog is also a Qt child of `owner`, so the
// returned pointer has to be released before that owner is destroyed.
std::unique_ptr<RegisterEntryDialog> RegisterEntryDialog::CreateForRecord(QWidget *owner, const RegisterDef &def,
                                                                          DataGrid *list)
{
    Connection *db = AccountConnection();
    if (!db)
        throw std::logic_error("register entry without an account connection");
    return std::make_unique<RegisterEntryDialog>(def, *db, list, owner);
}

RegisterEntryDialog::RegisterEntryDialog(const RegisterDef &def, Connection &db, DataGrid *list, QWidget *owner)
    : QDialog(owner), m_def(def), m_db(db), m_list(list)
{
    setObjectName(def.dialogObjectName());
    setWindowTitle(def.dialogCaption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    // The widgets must exist before the next two calls: StepRecord takes the buttons made here,
    // and LoadRecord fills the boxes.
    build();
    StepRecord(m_prior, m_next, m_list, QString());
    LoadRecord(m_list ? listId() : 0);
}

// Runs once, from the constructor, while m_entry is still empty. Each field kind gets its widget,
// its signal and an entry in m_boxes, through which showEntry, widgetOf and takeNumbers find it
// later. Branches ending in `continue` do their own registering and placing, so a change to the
// common end of the loop does not reach them.
void RegisterEntryDialog::build()
{
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    main->addLayout(grid);
    int row = 0;
    int col = 0;
    // Lays out two fields per row: label and box in grid columns 0 and 1, then 3 and 4, with
    // column 2 left free. A wide field spans columns 1 to 4 and needs a row of its own. Narrow,
    // wide, narrow therefore gives rows 0, 1 and 2, with the right half of row 0 empty.
    auto place = [&](const QString &label, QWidget *w, bool wide = false) {
        if (wide && col != 0) {
            ++row;
            col = 0;
        }
        grid->addWidget(new QLabel(label + QStringLiteral("："), this), row, col);
        grid->addWidget(w, row, col + 1, 1, wide ? 4 : 1);
        if (wide || col != 0) {
            ++row;
            col = 0;
        } else {
            col = 3;
        }
    };

    if (m_def.hasDepartment()) {
        auto *deptBox = new QWidget(this);
        auto *h = new QHBoxLayout(deptBox);
        h->setContentsMargins(0, 0, 0, 0);
        m_dept = new QComboBox(deptBox);
        m_dept->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
        m_dept->setMinimumContentsLength(10);
        m_deptName = new QLineEdit(deptBox);
        m_deptName->setObjectName(QStringLiteral("DBEdit_") + m_def.deptName);
        SetEditable(m_deptName, false);
        h->addWidget(m_dept);
        h->addWidget(m_deptName);
        // If the list cannot be read the dialog still opens, with only the blank department to
        // choose.
        try {
            m_departments = OpenDepartmentList(m_db, CurrentLogin(), true, true, false);
        } catch (const DbError &) {
            m_departments = RowSet();
        }
        // Index 0 is the blank choice with an empty code; showEntry falls back to it for a code
        // that is not in the list.
        m_dept->addItem(QString(), QString());
        for (int r = 0; r < m_departments.rowCount(); ++r)
            m_dept->addItem(m_departments.text(r, u"MC"), m_departments.text(r, u"BM"));
        if (m_def.hook == RegisterHook::SignOffLock)
            m_dept->setProperty("Tag", kLockTag);
        // Connected after filling, since adding the first item to an empty combo box already
        // changes its index.
        connect(m_dept, &QComboBox::currentIndexChanged, this, &RegisterEntryDialog::departmentChosen);
        place(QStringLiteral("部门"), deptBox, true);
    }

    auto makeMemo = [this](const RegisterField &f) {
        auto *memo = new QPlainTextEdit(this);
        memo->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBMemo_") + f.column : f.objectName);
        // Tab moves on to the next field instead of putting a tab character into the text.
        memo->setTabChangesFocus(true);
        memo->setMaximumHeight(64);
        // textChanged also fires when the program sets the text, unlike QLineEdit::textEdited, so
        // this relies on the m_showing test in edited(). The column name is captured by value
        // because `f` is gone when the signal comes.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, c = f.column] { edited(c, memo->toPlainText()); });
        return memo;
    };
    // A box with its picker button "..." beside it.
    auto withPicker = [this](QWidget *widget, const RegisterField &f, const QString &defaultName) {
        auto *box = new QWidget(this);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(widget);
        auto *choose = new QPushButton(QStringLiteral("..."), box);
        choose->setObjectName(f.buttonName.isEmpty() ? defaultName : f.buttonName);
        choose->setMaximumWidth(28);
        // Without focus of its own the button does not pull it from the box, so clicking it does
        // not first end the edit there and start a lookup of a half-typed code.
        choose->setFocusPolicy(Qt::NoFocus);
        h->addWidget(choose);
        return std::pair{box, choose};
    };
    for (const RegisterField &f : m_def.fields) {
        QWidget *w = nullptr;
        if (f.kind == K::ScopeMemo) {
            QPlainTextEdit *memo = makeMemo(f);
            auto [box, choose] = withPicker(memo, f, QStringLiteral("btChoice2"));
            connect(choose, &QPushButton::clicked, this, [this, c = f.column] { btChoice2Click(c); });
            m_boxes.append({f.column, memo, static_cast<int>(f.kind)});
            place(f.label, box, true);
            continue;
        }
        if (f.kind == K::PartnerCode) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBEdit_") + f.column : f.objectName);
            connect(edit, &QLineEdit::textEdited, this, [this, c = f.column](const QString &t) { edited(c, t); });
            // editingFinished comes on Enter and again on losing the focus. The modified mark
            // limits the lookup to typed text, and clearing it before the call keeps a message box
            // or pick list opened by the lookup from starting a second one.
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
                if (!m_showing && edit->isModified()) {
                    edit->setModified(false);
                    LookupRecordPartner(edit->text().trimmed(), true);
                }
            });
            auto *name = new QLineEdit(this);
            name->setObjectName(QStringLiteral("DBEdit_") + f.nameColumn);
            SetEditable(name, false);
            auto [box, choose] = withPicker(edit, f, QStringLiteral("btTS"));
            box->layout()->addWidget(name);
            connect(choose, &QPushButton::clicked, this, [this] {
                QString code;
                QString partnerName;
                if (!m_entry.isEmpty() && ChoosePartner(QStringLiteral("GHS"), code, partnerName))
                    LookupRecordPartner(code, false);
            });
            m_boxes.append({f.column, edit, static_cast<int>(f.kind)});
            // The partner's name is registered so that showEntry fills it. The Signature kind here
            // only keeps takeNumbers away from it; no sign button comes with it.
            m_boxes.append({f.nameColumn, name, static_cast<int>(K::Signature)});
            place(f.label, box, true);
            continue;
        }
        if (f.kind == K::MultiLine) {
            w = makeMemo(f);
        } else if (isCombo(f.kind)) {
            auto *combo = new QComboBox(this);
            combo->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBComboBox_") + f.column : f.objectName);
            combo->setEditable(f.kind != K::ChoiceOnly);
            // Enter would otherwise add the typed text to the drop-down list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Only lists that do not depend on the record are filled here. DeptRemembered,
            // EmployeeList and SupplierStaff wait for showEntry, which knows the department and
            // the partner.
            if (f.kind == K::FixedList || f.kind == K::ChoiceOnly)
                combo->addItems(f.items);
            else if (f.kind == K::Remembered) {
                try {
                    combo->addItems(RegisterDistinctValues(m_db, m_def, f.column));
                } catch (const DbError &) {
                    // Without the stored values the box still takes typed text.
                }
            }
            // editTextChanged comes from the combo's line edit, which a ChoiceOnly box does not
            // have; for the editable boxes it covers both typing and choosing.
            if (f.kind == K::ChoiceOnly)
                connect(combo, &QComboBox::currentTextChanged, this, [this, c = f.column](const QString &t) { edited(c, t); });
            else
                connect(combo, &QComboBox::editTextChanged, this, [this, c = f.column](const QString &t) { edited(c, t); });
            w = combo;
        } else {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBEdit_") + f.column : f.objectName);
            // A signature cannot be typed; only btSignClick puts a name into this column.
            if (f.kind == K::Signature) {
                SetEditable(edit, false);
            } else {
                connect(edit, &QLineEdit::textEdited, this, [this, c = f.column](const QString &t) { edited(c, t); });
            }
            if (f.kind == K::DeviceCode) {
                connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
                    if (!m_showing && edit->isModified()) {
                        edit->setModified(false);
                        LookupRecordDevice(edit->text().trimmed(), true);
                    }
                });
                auto [box, choose] = withPicker(edit, f, QStringLiteral("btChoice"));
                m_choice = choose;
                connect(m_choice, &QPushButton::clicked, this, [this] {
                    QStringList codes{QString(), QStringLiteral("0")};
                    // The chosen code is read from the first element; an empty one means there is
                    // nothing to look up.
                    if (ChooseGoods(codes) && !codes.isEmpty() && !codes.first().isEmpty())
                        LookupRecordDevice(codes.first(), false);
                });
                m_boxes.append({f.column, edit, static_cast<int>(f.kind)});
                if (f.lockMark)
                    edit->setProperty("Tag", kLockTag);
                place(f.label, box);
                continue;
            }
            if (f.kind == K::Signature) {
                auto *box = new QWidget(this);
                auto *h = new QHBoxLayout(box);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(edit);
                m_sign = new QPushButton(QStringLiteral("签字"), box);
                m_sign->setObjectName(QStringLiteral("btSign"));
                // The sign button carries the lock mark whatever the field's own lockMark says.
                m_sign->setProperty("Tag", kLockTag);
                h->addWidget(m_sign);
                connect(m_sign, &QPushButton::clicked, this, &RegisterEntryDialog::btSignClick);
                m_boxes.append({f.column, edit, static_cast<int>(f.kind)});
                place(f.label, box);
                continue;
            }
            w = edit;
        }
        if (f.lockMark)
            w->setProperty("Tag", kLockTag);
        m_boxes.append({f.column, w, static_cast<int>(f.kind)});
        place(f.label, w, f.kind == K::MultiLine);
    }

    // Only registers with the Temperature hook follow the login's date lock; their date and time
    // boxes are then disabled from the start.
    const bool dateLocked = m_def.hook == RegisterHook::Temperature && CurrentLogin().LockDocDate;
    for (const RegisterDate &d : m_def.dates) {
        DateBox box;
        box.column = d.column;
        box.date = new QDateEdit(workingDate(), this);
        box.date->setObjectName(d.objectName.isEmpty() ? QStringLiteral("DateTimePicker_") + d.column : d.objectName);
        box.date->setCalendarPopup(true);
        box.date->setDisplayFormat(kDateFormat);
        // A changed date only marks the entry as modified here; btSaveClick reads the value from
        // the box.
        connect(box.date, &QDateEdit::dateChanged, this, [this] {
            if (!m_showing)
                m_modified = true;
        });
        if (d.lockMark)
            box.date->setProperty("Tag", kLockTag);
        box.date->setEnabled(!dateLocked);
        QWidget *w = box.date;
        if (d.withTime) {
            auto *holder = new QWidget(this);
            auto *h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            box.date->setParent(holder);
            h->addWidget(box.date);
            box.time = new QTimeEdit(holder);
            box.time->setObjectName(d.timeObjectName.isEmpty() ? box.date->objectName() + QStringLiteral("_Time")
                                                               : d.timeObjectName);
            box.time->setDisplayFormat(QStringLiteral("HH:mm"));
            box.time->setEnabled(!dateLocked);
            connect(box.time, &QTimeEdit::timeChanged, this, [this] {
                if (!m_showing)
                    m_modified = true;
            });
            h->addWidget(box.time);
            w = holder;
        }
        m_dates.append(box);
        place(d.label, w);
    }

    const EntryButtons buttons = AddEntryButtons(this, main);
    m_prior = buttons.prior;
    m_next = buttons.next;
    m_save = buttons.save;
    connect(m_prior, &QPushButton::clicked, this, [this] { step(QStringLiteral("P")); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(QStringLiteral("N")); });
    connect(m_save, &QPushButton::clicked, this, [this] { btSaveClick(); });
}

// The id of the list's current row, translated from view row to source row since the two can
// differ. Without a list, a model, a current row or the key column it gives 0, the same id a new
// entry is loaded with.
long long RegisterEntryDialog::listId() const
{
    GridModel *model = m_list ? m_list->gridModel() : nullptr;
    if (!model)
        return 0;
    const QModelIndex i = m_list->currentIndex();
    const int r = i.isValid() ? model->sourceRow(i.row()) : -1;
    const RowSet &rows = model->rowSet();
    return r >= 0 && r < rows.rowCount() && rows.hasColumn(m_def.key) ? rows.integer(r, m_def.key) : 0;
}

void RegisterEntryDialog::LoadRecord(long long id)
{
    // m_entry is replaced only when the read succeeds, so a failure while stepping leaves the
    // former record on screen. If the first read fails, m_entry stays empty, which is why many
    // methods test for that before touching row 0.
    try {
        m_entry = LoadRegisterEntry(m_db, m_def, CurrentLogin(), id);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取失败！"), e.message());
        return;
    }
    m_modified = false;
    // A signed entry of another locks the dialog for the rest of its life.
    if (RegisterEntryLocked(m_def, m_entry, CurrentLogin().UserDisplayName))
        m_locked = true;
    showEntry();
    applyLock();
}

// Only ever disables, and nothing in this class sets m_locked back, so stepping on to an entry
// that would be free does not open the dialog again.
void RegisterEntryDialog::applyLock()
{
    if (!m_locked)
        return;
    m_save->setEnabled(false);
    EnableEditControls(this, false, kLockTag);
}

// Finds the box for a column regardless of letter case, the department first, then the fields,
// then the dates; null when the column has no box. For a date with a time it gives the date box.
QWidget *RegisterEntryDialog::widgetOf(const QString &column) const
{
    if (m_dept && column.compare(m_def.deptCode, Qt::CaseInsensitive) == 0)
        return m_dept;
    for (const Box &b : m_boxes)
        if (b.column.compare(column, Qt::CaseInsensitive) == 0)
            return b.widget;
    for (const DateBox &d : m_dates)
        if (d.column.compare(column, Qt::CaseInsensitive) == 0)
            return d.date;
    return nullptr;
}

// Copies row 0 of m_entry into the boxes. m_showing stays set throughout, because setting memos,
// combos and dates fires the same signals as the user's own changes.
void RegisterEntryDialog::showEntry()
{
    if (m_entry.isEmpty())
        return;
    m_showing = true;
    if (m_dept) {
        const QString code = m_entry.text(0, m_def.deptCode);
        const int i = m_dept->findData(code);
        // A department missing from the list shows as blank here, while the name box beside it
        // still shows the name stored in the entry.
        m_dept->setCurrentIndex(i >= 0 ? i : 0);
        m_deptName->setText(m_entry.text(0, m_def.deptName));
        // The refills come before the loop below: they put back the text the combos had, which may
        // belong to the former record, and the loop then sets this entry's text.
        refillDepartmentLists(code);
    }
    refillSupplierLists();
    for (const Box &b : m_boxes) {
        const QString text = m_entry.hasColumn(b.column) ? shownText(m_entry.value(0, b.column)) : QString();
        if (auto *edit = qobject_cast<QLineEdit *>(b.widget)) {
            edit->setText(text);
            edit->setModified(false);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.widget)) {
            memo->setPlainText(text);
        } else if (auto *combo = qobject_cast<QComboBox *>(b.widget)) {
            if (combo->isEditable()) {
                combo->setEditText(text);
            } else {
                // A stored text that is not among the choices gives index -1 and shows nothing
                // selected; the stored value itself stays in m_entry.
                const int i = combo->findText(text);
                combo->setCurrentIndex(i);
            }
        }
    }
    for (const DateBox &d : m_dates) {
        const QDateTime dt = m_entry.dateTime(0, d.column);
        if (dt.isValid()) {
            d.date->setDate(dt.date());
            if (d.time)
                d.time->setTime(dt.time());
        }
    }
    m_showing = false;
}

// Takes a user's change into the entry; changes made by showEntry or the refills are dropped.
// Number boxes deliver their raw text here, which takeNumbers replaces with a Decimal or null
// before saving.
void RegisterEntryDialog::edited(const QString &column, const QVariant &value)
{
    if (m_showing || m_entry.isEmpty() || !m_entry.hasColumn(column))
        return;
    m_entry.setValue(0, column, value);
    m_modified = true;
}

// Puts the chosen code and name into the entry, then offers the lists belonging to the new
// department. Texts already in those boxes stay, even when the new lists do not contain them.
void RegisterEntryDialog::departmentChosen(int index)
{
    if (m_showing || m_entry.isEmpty() || !m_dept)
        return;
    const QString code = m_dept->itemData(index).toString();
    SetRegisterDepartment(m_def, m_entry, code, m_dept->itemText(index).trimmed());
    m_deptName->setText(m_entry.text(0, m_def.deptName));
    m_modified = true;
    // Refilling clears the combos, and without this guard the empty text in between would be
    // written into the entry. Resetting to false afterwards is right because the method returns at
    // once when the guard is already set.
    m_showing = true;
    refillDepartmentLists(code);
    m_showing = false;
}

// Refills the lists that depend on the department: values stored for it, or its employees with the
// field's post. The caller must have m_showing set. A failed query leaves an empty list, and the
// box still takes typed text.
void RegisterEntryDialog::refillDepartmentLists(const QString &dept)
{
    for (const RegisterField &f : m_def.fields) {
        if (f.kind != K::DeptRemembered && f.kind != K::EmployeeList)
            continue;
        auto *combo = qobject_cast<QComboBox *>(widgetOf(f.column));
        if (!combo)
            continue;
        // clear() also empties the edit line, so the text is kept and put back after the new items
        // are in.
        const QString text = combo->currentText();
        QStringList items;
        try {
            if (f.kind == K::DeptRemembered) {
                items = RegisterDistinctValues(m_db, m_def, f.column, dept);
            } else {
                const RowSet staff = OpenEmployeeList(m_db, CurrentLogin(), dept, f.post, false);
                for (int r = 0; r < staff.rowCount(); ++r)
                    items << staff.text(r, u"MC");
            }
        } catch (const DbError &) {
            items.clear();
        }
        combo->clear();
        combo->addItems(items);
        combo->setEditText(text);
    }
}

// Offers the staff of the partner whose code the entry holds. A register without a PartnerCode
// field leaves its SupplierStaff boxes unfilled.
void RegisterEntryDialog::refillSupplierLists()
{
    const RegisterField *partner = nullptr;
    for (const RegisterField &f : m_def.fields)
        if (f.kind == K::PartnerCode)
            partner = &f;
    for (const RegisterField &f : m_def.fields) {
        if (f.kind != K::SupplierStaff || !partner)
            continue;
        auto *combo = qobject_cast<QComboBox *>(widgetOf(f.column));
        if (!combo)
            continue;
        // showEntry calls this with the guard already set, so the former value is restored. Plain
        // false would let the rest of showEntry count as the user's edits and mark a freshly
        // loaded entry as modified.
        const bool showing = m_showing;
        m_showing = true;
        const QString text = combo->currentText();
        QStringList names;
        try {
            names = m_entry.isEmpty() ? QStringList() : SupplierStaffNames(m_db, m_entry.text(0, partner->column).trimmed());
        } catch (const DbError &) {
            names.clear();
        }
        combo->clear();
        combo->addItems(names);
        combo->setEditText(text);
        m_showing = showing;
    }
}

// `typed` tells a code typed into the box from one chosen in the picker: only a typed code that
// finds nothing gets the warning and the focus back. True means a partner was filled in.
bool RegisterEntryDialog::LookupRecordPartner(const QString &text, bool typed)
{
    if (text.isEmpty() || m_entry.isEmpty())
        return false;
    QWidget *box = nullptr;
    for (const RegisterField &f : m_def.fields)
        if (f.kind == K::PartnerCode)
            box = widgetOf(f.column);
    RowSet found;
    try {
        found = FindRegisterPartners(m_db, text);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
    if (found.isEmpty()) {
        if (typed) {
            ShowMessageBox(kNoSupplierText, kPromptCaptionColon, mb::Warning);
            // Row -1 stands for no partner found, and `found` is empty at this point. It still
            // counts as a change of the entry.
            FillRegisterPartner(m_def, m_entry, found, -1);
            m_modified = true;
            showEntry();
            if (box)
                box->setFocus();
        }
        return false;
    }
    int row = 0;
    // The partner the list stood on is taken, chosen or not; a cancel puts the focus back.
    if (found.rowCount() > 1 && PickPartnerFromList(m_db, found, row) && box)
        box->setFocus();
    FillRegisterPartner(m_def, m_entry, found, row);
    m_modified = true;
    // The whole entry is shown again, since another partner also changes the supplier staff lists.
    showEntry();
    return true;
}

// Opens the scope dialog on the column's present text. Cancelling, or accepting with an empty
// scope, changes nothing, so the text can only be emptied in the memo itself.
void RegisterEntryDialog::btChoice2Click(const QString &column)
{
    if (m_entry.isEmpty())
        return;
    TFormChoiceJyfw dialog(this, m_db, m_entry.text(0, column));
    if (dialog.exec() != QDialog::Accepted || dialog.scopeText().isEmpty())
        return;
    m_entry.setValue(0, column, dialog.scopeText());
    m_modified = true;
    showEntry();
}

// Fills the entry from the device found for the text. A single match is taken without asking,
// several open the pick list. True only when a device was filled in.
bool RegisterEntryDialog::LookupRecordDevice(const QString &text, bool typed)
{
    if (text.isEmpty()) {
        showEntry();
        return false;
    }
    RowSet found;
    try {
        found = FindRegisterDevices(m_db, text, typed);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
    if (found.isEmpty()) {
        ShowMessageBox(m_def.fill.noneText, kPromptCaptionColon, mb::Warning);
        showEntry();
        return false;
    }
    int row = 0;
    // A true result ends the lookup without filling anything, unlike in the partner lookup, where
    // the row is taken either way.
    if (found.rowCount() > 1 && PickGoodsFromList(found, row)) {
        showEntry();
        return false;
    }
    FillRegisterDevice(m_def, m_entry, found, row);
    m_modified = true;
    showEntry();
    return true;
}

// Turns the text of each Number box into a Decimal in the entry and stops at the first one that is
// not accepted, with the focus on it. Boxes before it have been converted by then, which does no
// harm as the next attempt reads all of them again.
bool RegisterEntryDialog::takeNumbers()
{
    for (const Box &b : m_boxes) {
        if (b.kind != static_cast<int>(K::Number))
            continue;
        // The cast holds because build() gives the Number kind a plain line edit.
        auto *edit = qobject_cast<QLineEdit *>(b.widget);
        const QString text = edit->text().trimmed();
        if (text.isEmpty()) {
            // An empty box is stored as null, not as zero.
            m_entry.setValue(0, b.column, QVariant());
            continue;
        }
        Decimal value;
        QString caption;
        // A box keeps no label, so the caption for CheckDecimal is looked up by column.
        for (const RegisterField &f : m_def.fields)
            if (f.column == b.column)
                caption = f.label;
        if (!CheckDecimal(text, caption, value)) {
            edit->setFocus();
            return false;
        }
        m_entry.setValue(0, b.column, QVariant::fromValue(value));
    }
    return true;
}

// Numbers and dates have to be in the entry before the checks run, as those look at m_entry and
// not at the boxes. True only after a completed save, which step() relies on through its callback.
bool RegisterEntryDialog::btSaveClick()
{
    if (m_locked || m_entry.isEmpty())
        return false;
    if (!takeNumbers())
        return false;
    for (const DateBox &d : m_dates) {
        // Seconds are cut off, because the time box shows only hours and minutes but keeps the
        // seconds it was given: 08:35:42 is saved as 08:35:00. A date without a time box is saved
        // as midnight.
        const QTime time = d.time ? QTime(d.time->time().hour(), d.time->time().minute()) : QTime(0, 0);
        m_entry.setValue(0, d.column, QDateTime(d.date->date(), time));
    }
    const QString failed = FailingRegisterCheck(m_def, m_entry);
    if (!failed.isEmpty()) {
        // The check answers with the name of the failing column, which leads to the box to
        // correct.
        if (QWidget *w = widgetOf(failed))
            w->setFocus();
        return false;
    }
    // The save works on a copy, so a failed one cannot leave a half-changed row in m_entry; the
    // dialog keeps the user's input for another try.
    RowSet attempt = m_entry;
    try {
        SaveRegisterEntry(m_db, m_def, CurrentLogin(), attempt);
    } catch (const RegisterSaveError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.reason());
        return false;
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    m_entry = attempt;
    // Read from the row as it came back from the save.
    m_savedId = RegisterEntryId(m_def, m_entry);
    m_modified = false;
    showEntry();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Puts the signer's name into the entry. The department comes first because the signature is
// requested for it together with the field's post. Signing neither saves nor locks: the name is
// kept only once the entry is saved, and the lock is judged in LoadRecord.
void RegisterEntryDialog::btSignClick()
{
    if (m_locked || m_entry.isEmpty())
        return;
    const QString dept = m_entry.text(0, m_def.deptCode).trimmed();
    if (CheckChosen(dept, QStringLiteral("部门"))) {
        if (m_dept)
            m_dept->setFocus();
        return;
    }
    QString post;
    for (const RegisterField &f : m_def.fields)
        if (f.kind == K::Signature)
            post = f.post;
    QString code;
    QString name;
    // A true result means no signature was given; the entry stays as it was.
    if (RequestSignature(code, name, dept, post, this))
        return;
    m_entry.setValue(0, RegisterSignatureColumn(m_def), name);
    m_modified = true;
    showEntry();
}

// Moves to a neighbouring record and reloads from the list's current row. A locked entry is passed
// on as unmodified, since btSaveClick would refuse to save it; any other changed entry can be
// saved through the callback first.
void RegisterEntryDialog::step(const QString &direction)
{
    if (StepEntryRecord(m_prior, m_next, m_list, direction, m_modified && !m_locked, [this] { return btSaveClick(); }))
        LoadRecord(listId());
}

// Ignoring the event keeps the dialog open with its changes. A locked entry closes without a
// question, as its changes could not be saved anyway.
void RegisterEntryDialog::closeEvent(QCloseEvent *event)
{
    if (m_modified && !m_locked && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    event->accept();
}

// The shared entry keys go first; QDialog sees only what they leave, and with it its own handling
// of Enter and Esc.
void RegisterEntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace meddesk
