/*
 * Implements two entry dialogs, one for a card and one for a record belonging to a card, on a
 * common base that handles saving, stepping through the list, unsaved changes and keys. Each
 * subclass builds its boxes from a view definition, then calls finish(), which loads the first
 * record. Data runs from the database into row 0 of a RowSet, from there into the boxes, and back
 * into the row until btSaveClick() checks and writes it. m_showing is set while code fills boxes,
 * so that handlers do not take this for user input; m_modified records user edits.
 */
#include "ui/gsp/GSP_SBXX_AddForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "gsp/CardLedgers.h"
#include "gsp/Registers.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/gsp/CardLedgerViews.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

const QString kPost = QStringLiteral("库管岗");

// The dialogs take a Connection reference, so a missing account connection has to end here with an
// exception instead of a null dereference.
Connection &accountConnection()
{
    Connection *db = AccountConnection();
    if (!db)
        throw std::logic_error("card dialog without an account connection");
    return *db;
}

// The login's working date, or today's date where that one is invalid; showEntry() offers it for a
// record without a date.
QDate workingDate()
{
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

// A line of the dialog's grid: the label in the first column, the box beside it.
void placeRow(QGridLayout *grid, QWidget *owner, const QString &label, QWidget *box)
{
    // rowCount() of an empty QGridLayout is already 1, so the first pair lands in row 1 and the
    // next in row 2; row 0 stays empty.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label, owner), row, 0);
    grid->addWidget(box, row, 1);
}

QDateEdit *dateBox(QWidget *owner, const char *name)
{
    auto *d = new QDateEdit(owner);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(kDateFormat);
    return d;
}

QTimeEdit *timeBox(QWidget *owner, const char *name)
{
    auto *t = new QTimeEdit(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

// The department box of a card or record dialog with the read-only name beside it.
QWidget *departmentRow(QWidget *owner, Connection &db, QComboBox *&box, QLineEdit *&name, const QString &nameObject)
{
    auto *row = new QWidget(owner);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    box = AddEntryDepartmentBox(row, db, QStringLiteral("DBLookupComboboxEh_BM"));
    box->setMinimumContentsLength(10);
    name = new QLineEdit(row);
    name->setObjectName(nameObject);
    SetEditable(name, false);
    h->addWidget(box);
    h->addWidget(name);
    return row;
}

} // namespace

// ---- CardDialog ----------------------------------------------------------------------------

CardDialog::CardDialog(Connection &db, DataGrid *list, QWidget *owner) : QDialog(owner), m_db(db), m_list(list) {}

// Must be the last call in a subclass constructor: it calls LoadRecord(), which fills boxes that
// have to exist by then. The subclass's LoadRecord() is reached because its constructor body is
// already running.
void CardDialog::finish(QBoxLayout *layout)
{
    const EntryButtons buttons = AddEntryButtons(this, layout);
    m_prior = buttons.prior;
    m_next = buttons.next;
    connect(m_prior, &QPushButton::clicked, this, [this] { step(QStringLiteral("P")); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(QStringLiteral("N")); });
    connect(buttons.save, &QPushButton::clicked, this, [this] { btSaveClick(); });
    StepRecord(m_prior, m_next, m_list, QString());
    // Without a list the dialog enters a new record, id 0; with one it opens the list's current
    // row.
    LoadRecord(m_list ? listId() : 0);
}

QLineEdit *CardDialog::lineBox(const QString &column, RowSet &row)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("DBEdit_") + column);
    // row is captured by reference and must be a member of the dialog, as m_card and m_entry are,
    // since edits arrive long after this call. textEdited comes from user edits only, so the
    // setText() of showing a record does not mark the dialog modified.
    connect(edit, &QLineEdit::textEdited, this, [this, &row, column](const QString &t) {
        if (row.isEmpty())
            return;
        row.setValue(0, column, t);
        m_modified = true;
    });
    return edit;
}

bool CardDialog::runSave(const std::function<void()> &save)
{
    // A RegisterSaveError that reaches this point becomes a message and false, so the
    // btSaveClick() methods need no try of their own.
    try {
        return RunSave(save);
    } catch (const RegisterSaveError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.reason());
        return false;
    }
}

long long CardDialog::listId() const
{
    GridModel *model = m_list ? m_list->gridModel() : nullptr;
    if (!model)
        return 0;
    const QModelIndex i = m_list->currentIndex();
    // The grid's row is a row of the view; sourceRow() turns it into a row of the underlying set
    // before the ID is read. If the list shows only source rows 2 and 5, its row 1 means source
    // row 5.
    const int r = i.isValid() ? model->sourceRow(i.row()) : -1;
    const RowSet &rows = model->rowSet();
    return r >= 0 && r < rows.rowCount() && rows.hasColumn(u"ID") ? rows.integer(r, u"ID") : 0;
}

void CardDialog::step(const QString &direction)
{
    // The helper gets m_modified and the save as a callback. A record is loaded only when it
    // returns true, from whatever row the list has current by then.
    if (StepEntryRecord(m_prior, m_next, m_list, direction, m_modified, [this] { return btSaveClick(); }))
        LoadRecord(listId());
}

void CardDialog::closeEvent(QCloseEvent *event)
{
    // Asks only when something was edited; ignoring the event keeps the window open.
    if (m_modified && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CardDialog::keyPressEvent(QKeyEvent *event)
{
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

// ---- TFormGSP_SBXX_Add ---------------------------------------------------------------------

std::unique_ptr<TFormGSP_SBXX_Add> TFormGSP_SBXX_Add::CreateForRecord(QWidget *owner, const CardLedgerView &view,
                                                                      DataGrid *list)
{
    return std::make_unique<TFormGSP_SBXX_Add>(view, accountConnection(), list, owner);
}

TFormGSP_SBXX_Add::TFormGSP_SBXX_Add(const CardLedgerView &view, Connection &db, DataGrid *list, QWidget *owner)
    : CardDialog(db, list, owner), m_view(view)
{
    setObjectName(view.dialogObjectName());
    setWindowTitle(view.dialogCaption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    placeRow(grid, this, view.deptLabel, departmentRow(this, db, DBLookupComboboxEh_BM, DBEdit_BMMC, QStringLiteral("DBEdit_BMMC")));
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormGSP_SBXX_Add::departmentChosen);
    const CardLedgerDef &def = *view.def;
    for (const CardField &f : view.fields) {
        QWidget *box = nullptr;
        if (f.column == def.stateColumn) {
            auto *states = new QComboBox(this);
            states->setObjectName(QStringLiteral("DBComboBox_") + f.column);
            states->addItems({QStringLiteral("使用中"), QStringLiteral("未使用"), QStringLiteral("不需用")});
            // currentTextChanged also fires when code sets the index, unlike textEdited of the
            // line boxes, hence the m_showing test.
            connect(states, &QComboBox::currentTextChanged, this, [this, c = f.column](const QString &t) {
                if (m_showing || m_card.isEmpty())
                    return;
                m_card.setValue(0, c, t);
                m_modified = true;
            });
            box = states;
        } else {
            box = lineBox(f.column, m_card);
        }
        m_boxes.append({f.column, box});
        placeRow(grid, this, f.label, box);
    }
    main->addLayout(grid);
    finish(main);
}

// The department box is not in m_boxes, so its column is answered separately. An unknown column
// gives null, and btSaveClick() then leaves the focus alone.
QWidget *TFormGSP_SBXX_Add::widgetOf(const QString &column) const
{
    if (column == u"BMBM")
        return DBLookupComboboxEh_BM;
    for (const auto &b : m_boxes)
        if (b.first == column)
            return b.second;
    return nullptr;
}

void TFormGSP_SBXX_Add::LoadRecord(long long id)
{
    try {
        // m_card is assigned only once LoadCard() has succeeded, so on a DbError the previous
        // card, its boxes and m_modified stay as they were.
        m_card = LoadCard(m_db, *m_view.def, CurrentLogin(), id);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取失败！"), e.message());
        return;
    }
    m_modified = false;
    showCard();
}

void TFormGSP_SBXX_Add::showCard()
{
    m_showing = true;
    DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(m_card.text(0, u"BMBM"))));
    DBEdit_BMMC->setText(m_card.text(0, u"BMMC"));
    for (const auto &b : m_boxes) {
        const QString text = m_card.text(0, b.first);
        if (auto *edit = qobject_cast<QLineEdit *>(b.second))
            edit->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(b.second))
            combo->setCurrentIndex(combo->findText(text));
    }
    m_showing = false;
}

// Copies code and name of the chosen entry into the card together, so that BMBM and BMMC come from
// the same entry; an entry without a code clears the name.
void TFormGSP_SBXX_Add::departmentChosen(int index)
{
    if (m_showing || m_card.isEmpty())
        return;
    const QString code = DBLookupComboboxEh_BM->itemData(index).toString();
    m_card.setValue(0, QStringLiteral("BMBM"), code);
    m_card.setValue(0, QStringLiteral("BMMC"), code.isEmpty() ? QString() : DBLookupComboboxEh_BM->itemText(index).trimmed());
    DBEdit_BMMC->setText(m_card.text(0, u"BMMC"));
    m_modified = true;
}

bool TFormGSP_SBXX_Add::btSaveClick()
{
    if (m_card.isEmpty())
        return false;
    // The check returns the label of the field that failed, or an empty text when the card may be
    // saved. The label picks the column to focus: 部门 leads to BMBM, the ledger's number label to
    // its number column, any other label to the name column.
    const QString failed = FailingCardCheck(*m_view.def, m_card);
    if (!failed.isEmpty()) {
        if (failed == u"部门")
            CheckChosen(QString(), failed);
        else
            CheckRequired(QString(), failed);
        const QString column = failed == u"部门" ? QStringLiteral("BMBM")
                               : failed == m_view.def->numberLabel ? m_view.def->numberColumn
                                                                   : m_view.def->nameColumn;
        if (QWidget *w = widgetOf(column))
            w->setFocus();
        return false;
    }
    if (!runSave([this] { SaveCard(m_db, *m_view.def, CurrentLogin(), m_card); }))
        return false;
    // The ID is read after SaveCard(), which was given m_card itself; showCard() likewise shows
    // the row as the save left it.
    m_savedId = m_card.integer(0, u"ID");
    m_modified = false;
    showCard();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// ---- TFormGSP_SBSYJL_Add -------------------------------------------------------------------

std::unique_ptr<TFormGSP_SBSYJL_Add> TFormGSP_SBSYJL_Add::CreateForRecord(QWidget *owner, const CardLedgerView &ledger,
                                                                          const CardRecordView &view, long long cardId,
                                                                          DataGrid *list)
{
    return std::make_unique<TFormGSP_SBSYJL_Add>(ledger, view, accountConnection(), cardId, list, owner);
}

TFormGSP_SBSYJL_Add::TFormGSP_SBSYJL_Add(const CardLedgerView &ledger, const CardRecordView &view, Connection &db,
                                         long long cardId, DataGrid *list, QWidget *owner)
    : CardDialog(db, list, owner), m_ledger(ledger), m_view(view), m_cardId(cardId)
{
    const CardRecordDef &record = *view.record;
    setObjectName(view.dialogObjectName());
    setWindowTitle(record.caption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    placeRow(grid, this, ledger.deptLabel, departmentRow(this, db, DBLookupComboboxEh_BM, Edit_BMMC, QStringLiteral("Edit_BMMC")));
    // A new department has to rebuild the card list even while a record is being shown, so
    // departmentChosen() runs in both cases; only a user's choice counts as a change.
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] {
        departmentChosen();
        if (!m_showing)
            m_modified = true;
    });

    // The card box: the number shown, the department's cards as a table when it drops down.
    m_cardBox = new QComboBox(this);
    m_cardBox->setObjectName(ledger.cardBox);
    auto *cardView = new QTableView(m_cardBox);
    cardView->setSelectionBehavior(QAbstractItemView::SelectRows);
    cardView->verticalHeader()->hide();
    cardView->horizontalHeader()->setStretchLastSection(true);
    cardView->setMinimumWidth(480);
    // departmentChosen() casts the box's model back to QStandardItemModel, so this type must stay.
    // The closed box shows column 0, the first of cardBoxColumns.
    m_cardBox->setModel(new QStandardItemModel(0, static_cast<int>(ledger.cardBoxColumns.size()), m_cardBox));
    m_cardBox->setView(cardView);
    connect(m_cardBox, &QComboBox::currentIndexChanged, this, [this] {
        cardChosen();
        if (!m_showing)
            m_modified = true;
    });
    placeRow(grid, this, ledger.def->numberLabel + QStringLiteral("："), m_cardBox);
    for (const QString &c : ledger.cardShown) {
        auto *shown = new QLineEdit(this);
        shown->setObjectName(QStringLiteral("Edit_") + c);
        SetEditable(shown, false);
        // m_cardShown has to keep the order of ledger.cardShown: cardChosen() pairs the two by
        // index.
        m_cardShown << shown;
        placeRow(grid, this, ledger.captionOf(c) + QStringLiteral("："), shown);
    }
    DateTimePicker_RQ = dateBox(this, "DateTimePicker_RQ");
    connect(DateTimePicker_RQ, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing)
            m_modified = true;
    });
    placeRow(grid, this, view.dateLabel + QStringLiteral("："), DateTimePicker_RQ);
    if (!record.startColumn.isEmpty()) {
        auto moment = [this](const char *dateName, const char *timeName, QDateEdit *&date, QTimeEdit *&time) {
            auto *row = new QWidget(this);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            date = dateBox(row, dateName);
            time = timeBox(row, timeName);
            h->addWidget(date);
            h->addWidget(time);
            for (QDateTimeEdit *e : {static_cast<QDateTimeEdit *>(date), static_cast<QDateTimeEdit *>(time)})
                connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] {
                    if (!m_showing)
                        m_modified = true;
                });
            return row;
        };
        placeRow(grid, this, QStringLiteral("开始时间："), moment("DateTimePicker11", "DateTimePicker12", DateTimePicker11, DateTimePicker12));
        placeRow(grid, this, QStringLiteral("停止时间："), moment("DateTimePicker21", "DateTimePicker22", DateTimePicker21, DateTimePicker22));
    }
    int person = 0;
    for (const CardField &f : view.fields) {
        QWidget *box = nullptr;
        if (record.personColumns.contains(f.column)) {
            auto *combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("DBComboBox%1").arg(++person));
            // Editable, so that names outside the staff list can be typed; NoInsert keeps Enter
            // from adding them to the list.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            connect(combo, &QComboBox::editTextChanged, this, [this, c = f.column](const QString &t) {
                if (m_showing || m_entry.isEmpty())
                    return;
                m_entry.setValue(0, c, t);
                m_modified = true;
            });
            m_persons << combo;
            box = combo;
        } else {
            box = lineBox(f.column, m_entry);
        }
        m_boxes.append({f.column, box});
        placeRow(grid, this, f.label, box);
    }
    main->addLayout(grid);
    finish(main);
}

void TFormGSP_SBSYJL_Add::LoadRecord(long long id)
{
    try {
        // The card id goes along only for a new record; for an existing one, with an id above 0, 0
        // is passed instead.
        m_entry = LoadCardRecord(m_db, *m_view.record, CurrentLogin(), id, id > 0 ? 0 : m_cardId);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取失败！"), e.message());
        return;
    }
    m_modified = false;
    showEntry();
}

// Fills the boxes from m_entry, and the order matters: the department first, as it loads m_cards
// and empties the card box, then the card, which selectCard() looks up in m_cards. The department
// is that of the record's card, or the login's own when no card is set.
void TFormGSP_SBSYJL_Add::showEntry()
{
    const CardRecordDef &record = *m_view.record;
    m_showing = true;
    const long long cardId = m_entry.integer(0, record.cardColumn);
    QString dept = CurrentLogin().UserDept;
    if (cardId > 0) {
        try {
            dept = LoadCard(m_db, *m_ledger.def, CurrentLogin(), cardId).text(0, u"BMBM");
        } catch (const DbError &) {
            // The card box stays empty; the save asks for one.
        }
    }
    DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(dept)));
    // Called outright because setCurrentIndex() signals nothing when the index stays the same, and
    // the cards must still be loaded then.
    departmentChosen();
    selectCard(cardId);
    const QDateTime date = m_entry.value(0, record.dateColumn).toDateTime();
    DateTimePicker_RQ->setDate(date.isValid() ? date.date() : workingDate());
    if (!record.startColumn.isEmpty()) {
        const QDateTime start = StoredMoment(m_entry.value(0, record.startColumn));
        const QDateTime stop = StoredMoment(m_entry.value(0, record.stopColumn));
        DateTimePicker11->setDate(start.date());
        DateTimePicker12->setTime(start.time());
        DateTimePicker21->setDate(stop.date());
        DateTimePicker22->setTime(stop.time());
    }
    for (const auto &b : m_boxes) {
        const QString text = m_entry.text(0, b.first);
        if (auto *edit = qobject_cast<QLineEdit *>(b.second))
            edit->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(b.second))
            combo->setEditText(text);
    }
    m_showing = false;
}

// Rebuilds what hangs on the chosen department: its name, m_cards with the card box, and the names
// offered in the person boxes. An empty code leaves cards and names empty without a query.
void TFormGSP_SBSYJL_Add::departmentChosen()
{
    const int index = DBLookupComboboxEh_BM->currentIndex();
    const QString code = DBLookupComboboxEh_BM->itemData(index).toString();
    Edit_BMMC->setText(code.isEmpty() ? QString() : DBLookupComboboxEh_BM->itemText(index).trimmed());
    const CardLedgerDef &def = *m_ledger.def;
    QStringList people;
    try {
        m_cards = code.isEmpty() ? RowSet() : DepartmentCards(m_db, def, code);
        if (!code.isEmpty()) {
            const RowSet staff = OpenEmployeeList(m_db, CurrentLogin(), code, kPost, false);
            for (int r = 0; r < staff.rowCount(); ++r)
                people << staff.text(r, u"MC");
        }
    } catch (const DbError &e) {
        m_cards = RowSet();
        ShowMessageBox(FailureText(e));
    }
    // The caller's value is kept and put back at the end, because showEntry() calls this with
    // m_showing already true and needs it to stay so. A plain false would let that method's later
    // fills mark the dialog modified.
    const bool showing = m_showing;
    m_showing = true;
    auto *model = static_cast<QStandardItemModel *>(m_cardBox->model());
    model->removeRows(0, model->rowCount());
    model->setHorizontalHeaderLabels([this] {
        QStringList captions;
        for (const QString &c : m_ledger.cardBoxColumns)
            captions << m_ledger.captionOf(c);
        return captions;
    }());
    // Row r of the box is row r of m_cards; cardChosen(), selectCard() and btSaveClick() rely on
    // this, so both must keep the same order.
    for (int r = 0; r < m_cards.rowCount(); ++r) {
        QList<QStandardItem *> items;
        for (const QString &c : m_ledger.cardBoxColumns)
            items << new QStandardItem(m_cards.text(r, c));
        model->appendRow(items);
    }
    // A combo box that was empty selects the first row added to it; -1 undoes this so that no card
    // is chosen by default.
    m_cardBox->setCurrentIndex(-1);
    for (QComboBox *combo : m_persons) {
        // clear() and addItems() change the edit text, so what was entered is held and put back,
        // even when the name is not among the new department's staff.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(people);
        combo->setEditText(text);
    }
    // Has to come before cardChosen(): after a user's choice m_showing is false again, so the card
    // id in m_entry becomes 0, as the former department's card is no longer selected.
    m_showing = showing;
    cardChosen();
}

void TFormGSP_SBSYJL_Add::selectCard(long long id)
{
    int row = -1;
    for (int r = 0; r < m_cards.rowCount() && row < 0; ++r)
        if (m_cards.integer(r, u"ID") == id)
            row = r;
    // An id not among the cards leaves row at -1, so no card is chosen. The direct call below
    // covers the case where the index was already the same and no signal comes.
    m_cardBox->setCurrentIndex(row);
    cardChosen();
}

void TFormGSP_SBSYJL_Add::cardChosen()
{
    const int row = m_cardBox->currentIndex();
    const bool chosen = row >= 0 && row < m_cards.rowCount();
    for (int i = 0; i < m_cardShown.size(); ++i)
        m_cardShown[i]->setText(chosen ? m_cards.text(row, m_ledger.cardShown[i]) : QString());
    // While a record is being shown its stored card id is left alone; btSaveClick() takes the id
    // from the box itself.
    if (!m_entry.isEmpty() && !m_showing)
        m_entry.setValue(0, m_view.record->cardColumn, chosen ? m_cards.integer(row, u"ID") : 0LL);
}

bool TFormGSP_SBSYJL_Add::btSaveClick()
{
    if (m_entry.isEmpty())
        return false;
    const CardRecordDef &record = *m_view.record;
    const int row = m_cardBox->currentIndex();
    // No choice is stored as 0, so the check below judges what the box shows and not the id that
    // was loaded.
    m_entry.setValue(0, record.cardColumn, row >= 0 && row < m_cards.rowCount() ? m_cards.integer(row, u"ID") : 0LL);
    const QString dept = DBLookupComboboxEh_BM->currentData().toString();
    const QString failed = FailingCardRecordCheck(dept, m_entry, record, m_ledger.cardLabel);
    if (!failed.isEmpty()) {
        CheckChosen(QString(), failed);
        (failed == u"部门" ? static_cast<QWidget *>(DBLookupComboboxEh_BM) : m_cardBox)->setFocus();
        return false;
    }
    // The date and time boxes only set m_modified when edited; their values enter m_entry here,
    // after the check and before the write.
    m_entry.setValue(0, record.dateColumn, QDateTime(DateTimePicker_RQ->date(), QTime(0, 0)));
    if (!record.startColumn.isEmpty()) {
        m_entry.setValue(0, record.startColumn, CombinedMomentText(DateTimePicker11->date(), DateTimePicker12->time()));
        m_entry.setValue(0, record.stopColumn, CombinedMomentText(DateTimePicker21->date(), DateTimePicker22->time()));
    }
    // Takes the person boxes' text as it stands, since their handler drops changes made while
    // m_showing is set.
    for (QComboBox *combo : m_persons)
        for (const auto &b : m_boxes)
            if (b.second == combo)
                m_entry.setValue(0, b.first, combo->currentText());
    if (!runSave([this] { SaveCardRecord(m_db, *m_view.record, CurrentLogin(), m_entry); }))
        return false;
    m_savedId = m_entry.integer(0, u"ID");
    m_modified = false;
    showEntry();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

} // namespace meddesk
