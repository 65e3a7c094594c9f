/*
 * Builds the header boxes of a document window and keeps them in step with the header row, in both
 * directions. Typed text reaches the row through edited() and values set by the program through
 * setValue(); both report changes to the hooks, while show(), showColumn() and clear() touch the
 * boxes alone. m_syncing is raised while code fills the boxes, so their change signals do not
 * write back. A choice box shows a name, keeps its code in a property and has its list in a
 * completer. build() and buildMemo() must run before show(), clear() and setEditable(), which use
 * the date and memo boxes unchecked.
 */
#include "ui/kit/DocumentHeaderPanel.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "master/CodeLookups.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/DocumentWindow.h"

#include <QAction>
#include <QCompleter>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStandardItemModel>

#include <stdexcept>

namespace meddesk {

namespace {

// Before any date: an empty date-and-time box.
const QDateTime kNoDateTime(QDate(1900, 1, 1), QTime(0, 0));

// The property of a choice box holding the code last taken (shown, chosen or typed and found).
const char *const kTakenCode = "meddeskTakenCode";
// The property of a box holding the text it showed last (filled from the row or taken by the window).
const char *const kShownText = "meddeskShownText";

// Inserts the code of the chosen row, not its "code  name" text.
class HeaderChoiceCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    // Qt::UserRole holds the code and Qt::UserRole + 1 the name, as refreshChoices() stores them.
    QString pathFromIndex(const QModelIndex &index) const override { return index.data(Qt::UserRole).toString(); }
};

// Turns typed text into a value of the column's type. When the text does not convert, ok becomes
// false and edited() leaves the row as it is.
QVariant typedHeaderValue(FieldType type, const QString &text, const QVariant &original, bool *ok)
{
    *ok = true;
    // A box emptied again goes back to null if its original value was null, so typing something
    // and deleting it leaves no empty string behind.
    if (text.isEmpty())
        return original.isNull() ? QVariant() : QVariant(QString());
    switch (type) {
    case FieldType::Number: {
        const Decimal d = Decimal::fromString(text, ok);
        return QVariant::fromValue(d);
    }
    case FieldType::Integer: {
        const long long v = text.toLongLong(ok);
        return QVariant(v);
    }
    case FieldType::DateTime: {
        const QDateTime dt = ParseDateTime(text);
        *ok = dt.isValid();
        return QVariant(dt);
    }
    default:
        return text;
    }
}

} // namespace

QString DocumentCellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    // The time of day is dropped here. Fields that need it are declared with dateTime and get a
    // QDateTimeEdit, which does not go through this function.
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return DateText(v.toDateTime().date());
    return v.toString();
}

DocumentHeaderPanel::DocumentHeaderPanel(DocumentWindow &window, DocumentHeaderHooks &hooks)
    : QObject(&window), m_w(window), m_hooks(hooks)
{
}

QWidget *DocumentHeaderPanel::build(QWidget *parent, QWidget *numberBox)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("HeaderPanel"));
    panel->setProperty("Tag", 222);
    auto *header = new QGridLayout(panel);
    header->setContentsMargins(0, 0, 0, 0);
    int slot = 0;
    auto place = [&](const QString &caption, QWidget *w) {
        // Four pairs of caption and box to a row, two grid columns to a pair: slot 5 gives row 1,
        // with the caption in column 2 and the box in column 3.
        const int row = slot / 4;
        const int col = (slot % 4) * 2;
        header->addWidget(new QLabel(caption, panel), row, col);
        header->addWidget(w, row, col + 1);
        ++slot;
    };
    numberBox->setParent(panel);
    place(QStringLiteral("单号："), numberBox);

    // Loaded before the boxes are made, because decimalsOf() decides below which of them reformat
    // their text. A failure here does not stop the window: the panel is built with default
    // formats.
    try {
        m_decimals = DecimalFormats::load(m_w.connection());
    } catch (const std::exception &) {
        m_decimals = DecimalFormats();
    }

    Document &doc = m_w.m_doc;
    m_date = new QDateEdit(panel);
    m_date->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    m_date->setProperty("Tag", 9);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    place(QStringLiteral("日期："), m_date);
    connect(m_date, &QDateEdit::dateChanged, this, [this, &doc](const QDate &d) {
        if (m_syncing || !doc.isOpen() || doc.isAudited())
            return;
        // Days are compared, not times, so a stored 2024-05-01 14:30 is not cut back to midnight
        // when the box reports the same day.
        if (doc.header.dateTime(0, u"RQ").date() != d)
            doc.header.setValue(0, u"RQ", QDateTime(d, QTime(0, 0)));
    });

    for (const DocumentHeaderField &f : m_w.m_decl.headerFields) {
        if (f.dateTime) {
            auto *box = new QDateTimeEdit(panel);
            box->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBDateTimeEdit_") + f.column : f.objectName);
            box->setProperty("Tag", 9);
            box->setCalendarPopup(true);
            box->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
            // A QDateTimeEdit cannot be empty, so its minimum, 1900-01-01 00:00, stands for no
            // value. Qt shows the special text in place of the minimum; it has to be a blank,
            // since an empty special text switches this off.
            box->setSpecialValueText(QStringLiteral(" "));
            box->setMinimumDateTime(kNoDateTime);
            box->setDateTime(kNoDateTime);
            box->setReadOnly(f.readOnly);
            place(f.caption, box);
            const QString column = f.column;
            connect(box, &QDateTimeEdit::dateTimeChanged, this, [this, &doc, column](const QDateTime &t) {
                if (m_syncing || !doc.isOpen() || doc.isAudited() || !doc.header.hasColumn(column))
                    return;
                doc.header.setValue(0, column, t <= kNoDateTime ? QVariant() : QVariant(t));
            });
            m_dateTimes.append({f.column, box});
            continue;
        }
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBEdit_") + f.column : f.objectName);
        edit->setProperty("Tag", 9);
        edit->setReadOnly(f.readOnly);
        place(f.caption, edit);
        const QString column = f.column;
        // textEdited comes from the user's typing and not from setText(), so filling a box does
        // not end up here. The row follows each keystroke, before the box is left.
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &t) { edited(column, t); });
        // A typed amount shows its places once the box is left.
        if (m_decimals.decimalsOf(column))
            connect(edit, &QLineEdit::editingFinished, this, [this, &doc, edit, column] {
                // Text that did not convert was not stored, so here the row's value replaces it.
                // Enter also emits editingFinished while the box keeps the focus; setBoxText()
                // then leaves a matching amount as typed.
                if (!m_syncing && doc.isOpen() && doc.header.hasColumn(column)) {
                    m_syncing = true;
                    setBoxText(edit, column, doc.header.value(0, column));
                    m_syncing = false;
                }
            });
        if (f.choices)
            connect(edit, &QLineEdit::editingFinished, this, [this, f, edit] { choiceTyped(f, edit); });
        else
            connect(edit, &QLineEdit::editingFinished, this, [this, column, edit] {
                // kShownText is the text last shown or taken, so leaving an untouched box reports
                // nothing, and Enter followed by leaving the box reports once.
                const QString text = edit->text().trimmed();
                if (m_syncing || !m_w.isEditable() || edit->isReadOnly() || text == edit->property(kShownText).toString())
                    return;
                // Stored before the hook runs: if the hook moves the focus, the second
                // editingFinished finds nothing new.
                edit->setProperty(kShownText, text);
                m_hooks.headerTextTyped(column, text);
            });
        // Connected after the choice handler on purpose. Qt calls slots in the order of
        // connection, so a typed department name has already become its code when code() is
        // compared with m_appliedDept.
        if (column.compare(m_w.kind().lineLeg().deptColumn, Qt::CaseInsensitive) == 0)
            connect(edit, &QLineEdit::editingFinished, this, [this, &doc, edit] {
                if (!m_syncing && doc.isOpen() && !doc.isAudited() && code(edit) != m_appliedDept)
                    applyDepartment(code(edit));
            });
        if (f.choices)
            attachChoiceList(f, edit);
        m_edits.append({f, edit});
    }
    return panel;
}

QPlainTextEdit *DocumentHeaderPanel::buildMemo(QWidget *parent)
{
    m_memo = new QPlainTextEdit(parent);
    m_memo->setObjectName(QStringLiteral("DBMemo_BZ"));
    m_memo->setProperty("Tag", 9);
    m_memo->setMaximumHeight(48);
    // textChanged also fires for setPlainText() and clear(), unlike the textEdited of the line
    // boxes. The m_syncing check is what keeps a load from being stored as an edit of the memo.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        const Document &doc = m_w.m_doc;
        if (!m_syncing && doc.isOpen() && (!doc.isAudited() || m_w.m_decl.memoAfterAudit) && !m_w.m_review)
            setMemo(m_memo->toPlainText());
    });
    return m_memo;
}

QString DocumentHeaderPanel::boxText(const QString &column, const QVariant &value) const
{
    // An amount with the places the account set gives its field.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        if (const std::optional<int> places = m_decimals.decimalsOf(column))
            return DecimalFormats::formatValue(value.value<Decimal>(), *places);
    return DocumentCellText(value);
}

void DocumentHeaderPanel::setBoxText(QLineEdit *edit, const QString &column, const QVariant &value)
{
    // The box being typed into keeps the text that gave its value.
    if (edit->hasFocus() && value.metaType() == QMetaType::fromType<Decimal>()) {
        // Rewriting an amount in mid-typing could add places under the cursor, turning 12.5 into
        // 12.50 before the next digit is typed.
        bool ok = false;
        const Decimal typed = Decimal::fromString(edit->text().trimmed(), &ok);
        if (ok && typed == value.value<Decimal>())
            return;
    }
    // The value of a choice box is a code, which must go through showChoice() to appear as a name
    // and to be kept in kTakenCode.
    if (isChoiceBox(edit)) {
        showChoice(edit, DocumentCellText(value).trimmed());
        return;
    }
    edit->setText(boxText(column, value));
    edit->setProperty(kShownText, edit->text().trimmed());
}

bool DocumentHeaderPanel::isChoiceBox(const QLineEdit *edit)
{
    // The mark set by attachChoiceList() counts, not the mere presence of a completer, so a box
    // with some other completer is still read as plain text.
    return edit->completer() && edit->completer()->property("meddeskChoiceBox").toBool();
}

QString DocumentHeaderPanel::choiceName(const QLineEdit *edit, const QString &code)
{
    if (code.isEmpty() || !isChoiceBox(edit))
        return {};
    const QAbstractItemModel *model = edit->completer()->model();
    // Codes are compared exactly here, since they come from the row or the list. Ignoring case is
    // left to choiceTyped(), which deals with typed text.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex at = model->index(r, 0);
        if (at.data(Qt::UserRole).toString() == code)
            return at.data(Qt::UserRole + 1).toString();
    }
    return {};
}

// Changes the box and its properties only. Writing the code and name to the header row is up to
// the caller.
void DocumentHeaderPanel::showChoice(QLineEdit *edit, const QString &code)
{
    // The box shows the chosen row's name and keeps its code behind it; a code the list does not
    // hold shows the header's name beside it (not while typed into), else as it is.
    QString name = choiceName(edit, code);
    if (name.isEmpty() && !edit->hasFocus())
        name = headerNameOf(edit, code);
    edit->setText(name.isEmpty() ? code : name);
    edit->setProperty(kTakenCode, code);
    edit->setProperty(kShownText, edit->text().trimmed());
}

QString DocumentHeaderPanel::headerNameOf(const QLineEdit *edit, const QString &code) const
{
    const Document &doc = m_w.m_doc;
    if (code.isEmpty() || !doc.isOpen())
        return {};
    // The header's name is used only while the row holds this same code, so a stored name is not
    // shown for a different one.
    for (const auto &e : m_edits)
        if (e.second == edit && !e.first.nameColumn.isEmpty() && doc.header.hasColumn(e.first.nameColumn) &&
            doc.header.text(0, e.first.column) == code)
            return doc.header.text(0, e.first.nameColumn).trimmed();
    return {};
}

QString DocumentHeaderPanel::code(const QLineEdit *edit)
{
    // The text of a choice box may be a name, so its code comes from the property. In a plain box
    // the trimmed text is itself the code.
    return isChoiceBox(edit) ? edit->property(kTakenCode).toString() : edit->text().trimmed();
}

void DocumentHeaderPanel::choiceTyped(const DocumentHeaderField &f, QLineEdit *edit)
{
    // A typed code or name is looked up in the box's list; a text that matches nothing is
    // refused with a message and the box is emptied for the choice. Lists without names (terms)
    // take any text.
    if (m_syncing || !m_w.isEditable() || edit->isReadOnly())
        return;
    QCompleter *list = edit->completer();
    if (!list || !list->property("meddeskChoiceBox").toBool())
        return;
    const QString text = edit->text().trimmed();
    // An unchanged text is the one showChoice() put there. Looking it up again could land on
    // another row, as two rows may share a name.
    if (text.isEmpty() || text == edit->property(kShownText).toString())
        return;
    QAbstractItemModel *model = list->model();
    int byName = -1;
    int byCode = -1;
    // Becomes true once a row has a name; it decides below whether an unmatched text is refused.
    bool named = false;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex at = model->index(r, 0);
        const QString code = at.data(Qt::UserRole).toString();
        const QString name = at.data(Qt::UserRole + 1).toString();
        named = named || !name.isEmpty();
        if (byCode < 0 && code.compare(text, Qt::CaseInsensitive) == 0)
            byCode = r;
        if (byName < 0 && !name.isEmpty() && name.compare(text, Qt::CaseInsensitive) == 0)
            byName = r;
    }
    // A code match wins over a name match, wherever the rows stand. If row 0 is named 02 and row 3
    // has the code 02, typing 02 takes row 3.
    const int found = byCode >= 0 ? byCode : byName;
    if (found >= 0) {
        const QModelIndex at = model->index(found, 0);
        const QString code = at.data(Qt::UserRole).toString();
        // The box comes first, so that hooks called from edited() already get the new code from
        // code(). The name follows the code into the row.
        showChoice(edit, code);
        edited(f.column, code);
        if (!f.nameColumn.isEmpty()) {
            // A row without a name writes null, so the name of the previous choice does not stay
            // beside the new code.
            const QString name = at.data(Qt::UserRole + 1).toString();
            setValue(f.nameColumn, name.isEmpty() ? QVariant() : QVariant(name));
        }
        return;
    }
    // An empty list has no names either, so text is also accepted when the list could not be
    // filled. The row needs no write here, because edited() stored the text as it was typed.
    if (!named) {
        // A list without names (terms) takes any text.
        edit->setProperty(kTakenCode, text);
        edit->setProperty(kShownText, text);
        return;
    }
    // The label's colon, full-width or plain, is dropped so that the caption fits into the
    // sentence of the message.
    QString caption = f.caption;
    caption.remove(u'：').remove(u':');
    // Emptied before the message opens. The message box takes the focus, which can emit
    // editingFinished again; the empty text then returns early instead of bringing up a second
    // message.
    edit->clear();
    edit->setProperty(kTakenCode, QString());
    edit->setProperty(kShownText, QString());
    // The keystrokes of the refused text are already in the row, so the row has to be emptied
    // along with the box.
    edited(f.column, QString());
    if (!f.nameColumn.isEmpty())
        setValue(f.nameColumn, QVariant());
    ShowMessageBox(QStringLiteral("无符合条件的") + caption.trimmed() + QStringLiteral("！"), kPromptCaptionColon, mb::Warning);
    edit->setFocus();
    edit->selectAll();
}

bool DocumentHeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A click into a choice box opens its list.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            openList(box);
    // The click is not consumed, so the box still handles it itself.
    return QObject::eventFilter(watched, event);
}

bool DocumentHeaderPanel::openList(QLineEdit *box)
{
    QCompleter *list = box->completer();
    if (!list || !list->property("meddeskChoiceBox").toBool() || !box->isEnabled() || box->isReadOnly())
        return false;
    box->setFocus();
    // An empty prefix offers the whole list. With the box's own text as prefix, a name already
    // chosen would narrow the list to the rows containing it.
    list->setCompletionPrefix(QString());
    list->complete();
    return true;
}

void DocumentHeaderPanel::attachChoiceList(const DocumentHeaderField &f, QLineEdit *edit)
{
    // The popup shows "code  name" and matches either part; taking a row puts the code in the box.
    auto *list = new HeaderChoiceCompleter(edit);
    list->setObjectName(f.column + QStringLiteral("_List"));
    // The model belongs to the completer and the completer to the box, so both go when the box is
    // deleted. It stays empty until refreshChoices() fills it.
    list->setModel(new QStandardItemModel(list));
    list->setCaseSensitivity(Qt::CaseInsensitive);
    list->setFilterMode(Qt::MatchContains);
    list->setCompletionMode(QCompleter::PopupCompletion);
    list->setProperty("meddeskChoiceBox", true);
    edit->setCompleter(list);
    // A drop-down box: the button at its end opens the list, as a click into it, Down and F4 do.
    QAction *button = edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    button->setObjectName(f.column + QStringLiteral("_Button"));
    button->setToolTip(QStringLiteral("下拉列表"));
    connect(button, &QAction::triggered, this, [this, edit] { openList(edit); });
    edit->installEventFilter(this);
    const QString column = f.column;
    const QString nameColumn = f.nameColumn;
    connect(list, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this, edit, column, nameColumn](const QModelIndex &index) {
                if (!m_w.isEditable())
                    return;
                const QString code = index.data(Qt::UserRole).toString();
                showChoice(edit, code);
                edited(column, code);
                if (!nameColumn.isEmpty())
                    setValue(nameColumn, index.data(Qt::UserRole + 1));
                // Runs the handlers that leaving the box would run. choiceTyped() returns at once
                // because the text equals kShownText, while a department box goes on to
                // applyDepartment().
                emit edit->editingFinished();
            });
}

// Answers false for other keys, other widgets and boxes without a usable list, so the caller can
// let the key take its normal course.
bool DocumentHeaderPanel::openChoiceList(QObject *watched, int key)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || (key != Qt::Key_F4 && key != Qt::Key_Down))
        return false;
    return openList(box);
}

void DocumentHeaderPanel::refreshChoices()
{
    for (const auto &e : m_edits) {
        if (!e.first.choices)
            continue;
        QCompleter *list = e.second->completer();
        if (!list || !list->property("meddeskChoiceBox").toBool())
            continue;
        // The cast holds because the mark checked above is set by attachChoiceList(), which gives
        // the completer a QStandardItemModel.
        auto *model = static_cast<QStandardItemModel *>(list->model());
        model->clear();
        RowSet rows;
        // A failing query costs this box its choices and nothing more: the old rows are already
        // gone, and the loop goes on to the other boxes.
        try {
            if (m_w.m_doc.isOpen())
                rows = e.first.choices(m_w);
        } catch (const std::exception &) {
            rows = RowSet();
        }
        for (int r = 0; r < rows.rowCount(); ++r) {
            // BM is required of a choice list, MC is optional. Rows without MC show the bare code
            // and make a list that accepts free text.
            const QString code = rows.text(r, u"BM");
            const QString name = rows.hasColumn(u"MC") ? rows.text(r, u"MC") : QString();
            auto *item = new QStandardItem(name.isEmpty() ? code : code + QStringLiteral("  ") + name);
            item->setData(code, Qt::UserRole);
            item->setData(name, Qt::UserRole + 1);
            model->appendRow(item);
        }
        // The list may now name the code the box holds (a box being typed into keeps its text).
        if (e.second->text().trimmed() == e.second->property(kShownText).toString())
            showChoice(e.second, e.second->property(kTakenCode).toString());
    }
}

QLineEdit *DocumentHeaderPanel::edit(const QString &column) const
{
    // Date-and-time fields are not in m_edits, so for them this answers null and dateTimeBox()
    // finds the box.
    for (const auto &e : m_edits)
        if (e.first.column.compare(column, Qt::CaseInsensitive) == 0)
            return e.second;
    return nullptr;
}

QDateTimeEdit *DocumentHeaderPanel::dateTimeBox(const QString &column) const
{
    for (const auto &e : m_dateTimes)
        if (e.first.compare(column, Qt::CaseInsensitive) == 0)
            return e.second;
    return nullptr;
}

void DocumentHeaderPanel::clear()
{
    // The date-and-time boxes and the memo emit change signals when emptied. Without the guard,
    // those blanks would be written into a document that is still open.
    m_syncing = true;
    for (const auto &e : m_edits) {
        e.second->clear();
        e.second->setProperty(kTakenCode, QString());
        e.second->setProperty(kShownText, QString());
    }
    for (const auto &e : m_dateTimes)
        e.second->setDateTime(kNoDateTime);
    m_memo->clear();
    m_syncing = false;
}

void DocumentHeaderPanel::show()
{
    // Expects the header row to be in place: unlike showColumn(), this does not ask isOpen().
    const DocumentRows &header = m_w.m_doc.header;
    m_syncing = true;
    for (const auto &e : m_edits)
        setBoxText(e.second, e.first.column, header.value(0, e.first.column));
    for (const auto &e : m_dateTimes) {
        const QDateTime t = header.dateTime(0, e.first);
        e.second->setDateTime(t.isValid() ? t : kNoDateTime);
    }
    m_memo->setPlainText(header.text(0, u"BZ"));
    const QDateTime rq = header.dateTime(0, u"RQ");
    // A missing RQ shows the working date, but the row stays without one, because m_syncing holds
    // back the dateChanged handler.
    m_date->setDate(rq.isValid() ? rq.date() : CurrentLogin().WorkingDate);
    m_syncing = false;
}

void DocumentHeaderPanel::setWorkingDate()
{
    // Only the box changes. The guard keeps the date out of the header of an open document.
    m_syncing = true;
    m_date->setDate(CurrentLogin().WorkingDate);
    m_syncing = false;
}

void DocumentHeaderPanel::showColumn(const QString &column)
{
    const Document &doc = m_w.m_doc;
    QLineEdit *e = edit(column);
    if (!e || !doc.isOpen() || !doc.header.hasColumn(column))
        return;
    m_syncing = true;
    setBoxText(e, column, doc.header.value(0, column));
    m_syncing = false;
}

// Sets a header value from the program and shows it. Columns the header lacks are passed over, so
// callers may set optional ones freely. Unlike edited(), this does not stop at an audited
// document; callers that must not change one check first.
void DocumentHeaderPanel::setValue(const QString &column, const QVariant &value)
{
    Document &doc = m_w.m_doc;
    if (!doc.isOpen() || !doc.header.hasColumn(column))
        return;
    const QVariant before = doc.header.value(0, column);
    doc.header.setValue(0, column, value);
    // Null states are compared as well as values, so going from null to an empty text counts as a
    // change.
    const bool changed = before.isNull() != value.isNull() || before != value;
    // The guard is put back to its former state, not simply lowered. A call made while the boxes
    // are being filled thus leaves the outer fill protected, and it reports no change.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    if (QLineEdit *e = edit(column))
        setBoxText(e, column, value);
    if (QDateTimeEdit *e = dateTimeBox(column))
        e->setDateTime(value.toDateTime().isValid() ? value.toDateTime() : kNoDateTime);
    if (column.compare(u"BZ", Qt::CaseInsensitive) == 0)
        m_memo->setPlainText(value.toString());
    // A choice box showing its bare code may now show the name set beside it (not while typed into).
    for (const auto &e : m_edits)
        if (e.first.nameColumn.compare(column, Qt::CaseInsensitive) == 0 && isChoiceBox(e.second) &&
            !e.second->hasFocus() && e.second->text().trimmed() == e.second->property(kShownText).toString())
            showChoice(e.second, e.second->property(kTakenCode).toString());
    m_syncing = wasSyncing;
    // Reported last, when the row, the boxes and the guard are settled, so the hook may call
    // setValue() in turn.
    if (changed && !wasSyncing)
        m_hooks.headerValueChanged(column);
}

void DocumentHeaderPanel::setMemo(const QString &text)
{
    DocumentRows &header = m_w.m_doc.header;
    if (!header.hasColumn(u"BZ"))
        return;
    // edited() refuses an audited document, so a memo that stays editable after the audit is
    // written straight to the row, without calling the hooks.
    if (m_w.m_doc.isAudited())
        header.setValue(0, u"BZ", text.isEmpty() ? QVariant() : QVariant(text));
    else
        edited(QStringLiteral("BZ"), text);
}

void DocumentHeaderPanel::edited(const QString &column, const QString &text)
{
    Document &doc = m_w.m_doc;
    if (m_syncing || !doc.isOpen() || doc.isAudited())
        return;
    const int c = doc.header.indexOf(column);
    if (c < 0)
        return;
    bool ok = false;
    const QVariant v = typedHeaderValue(doc.header.columns()[c].type, text, doc.header.originalValue(0, c), &ok);
    // Unfinished input, such as a lone minus sign in an integer column, is not stored. The row
    // keeps its last good value and the box keeps what was typed.
    if (!ok)
        return;
    const QVariant before = doc.header.value(0, c);
    doc.header.setValue(0, c, v);
    // Called for each accepted edit, even one that leaves the value alone. Changing 7 to 07 in an
    // integer column calls this hook but not headerValueChanged().
    m_hooks.headerEdited(column);
    if (before.isNull() != v.isNull() || before != v)
        m_hooks.headerValueChanged(column);
}

void DocumentHeaderPanel::setEditable(bool editable, bool memoEditable)
{
    for (const auto &e : m_edits)
        e.second->setEnabled(editable);
    for (const auto &e : m_dateTimes)
        e.second->setEnabled(editable);
    m_memo->setEnabled(editable || memoEditable);
    // LockDocDate keeps the date closed even while the rest of the header can be edited.
    m_date->setEnabled(editable && !CurrentLogin().LockDocDate);
}

bool DocumentHeaderPanel::focusColumn(const QString &column)
{
    if (QLineEdit *e = edit(column)) {
        e->setFocus();
        return true;
    }
    // The date box is not among m_edits, so its column is matched by hand.
    if (column.compare(u"RQ", Qt::CaseInsensitive) == 0) {
        m_date->setFocus();
        return true;
    }
    return false;
}

bool DocumentHeaderPanel::focusForAction(DocumentAction action)
{
    // Boxes without a hot key carry DocumentAction::None, so callers must not pass None: the first
    // such box would take the focus.
    for (const auto &e : m_edits) {
        if (e.first.hotKey == action) {
            e.second->setFocus();
            return true;
        }
    }
    return false;
}

// ---- Department --------------------------------------------------------------------------------

void DocumentHeaderPanel::computeStockDept(const QString &dept)
{
    // Remembered even when it is empty or the lookup below fails, so leaving the box again with
    // the same code does not apply the department twice.
    m_appliedDept = dept;
    // Reset before the lookup, so an empty code or a failing query cannot leave the previous
    // department's stock department and warehouse in force.
    m_stockDept.clear();
    m_defaultWarehouse = {};
    if (dept.isEmpty())
        return;
    try {
        m_stockDept = StockDeptOf(m_w.connection(), dept);
        m_defaultWarehouse = DefaultWarehouse(m_w.connection(), m_stockDept);
    } catch (const DbError &) {
        // No stock department: the lines choose their warehouses.
    }
}

void DocumentHeaderPanel::applyDepartment(const QString &code)
{
    Document &doc = m_w.m_doc;
    Connection &db = m_w.connection();
    // The department whose stock the lines draw on (BMBM; the transfer's sending DCBMBM).
    const StockLeg &leg = m_w.kind().lineLeg();
    const QString deptColumn = leg.deptColumn;
    // The last two letters are exchanged to get the name column: BMBM gives BMMC, and DCBMBM gives
    // DCBMMC.
    const QString deptNameColumn = deptColumn.chopped(2) + QStringLiteral("MC");
    if (!m_w.isEditable() || !doc.header.hasColumn(deptColumn))
        return;
    // Typing or choosing has usually stored the code already; this covers callers that pass a
    // department which is not in the row yet.
    if (doc.header.text(0, deptColumn) != code)
        setValue(deptColumn, code.isEmpty() ? QVariant() : QVariant(code));
    if (doc.header.hasColumn(deptNameColumn)) {
        const QVariant name =
            code.isEmpty() ? QVariant() : DepartmentPlainName(db, code);
        setValue(deptNameColumn, name.isValid() ? name : QVariant());
    }
    // Has to come before the warehouse step below, which looks up the warehouses of the new
    // m_stockDept.
    computeStockDept(code);
    // The person belongs to the department: chosen again from its list.
    for (const char *column : {"JBRBM", "JBRMC"})
        if (doc.header.hasColumn(QString::fromLatin1(column)) && !doc.header.text(0, QString::fromLatin1(column)).isEmpty())
            setValue(QString::fromLatin1(column), QVariant());
    // A document with a header warehouse takes the department's only warehouse.
    if (!leg.warehouseFromLine && doc.header.hasColumn(leg.warehouseColumn)) {
        const RowSet warehouses = m_stockDept.isEmpty() ? RowSet() : DepartmentWarehouses(db, m_stockDept);
        // With no warehouse or several, nothing is picked here. Column 0 of the rows goes into the
        // warehouse code and column 1 into its name.
        if (warehouses.rowCount() == 1) {
            setValue(leg.warehouseColumn, warehouses.value(0, 0));
            if (doc.header.hasColumn(leg.warehouseNameColumn))
                setValue(leg.warehouseNameColumn, warehouses.value(0, 1));
        }
    }
    // Runs after the row has the new department, because lists such as DepartmentEmployeeChoices()
    // read it from the header. The hook comes last and finds the values and lists already updated.
    refreshChoices();
    m_hooks.departmentChanged();
}

} // namespace meddesk
