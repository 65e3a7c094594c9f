/*
 * Lets the user edit the hot keys of a window kind in a grid and looks up the action for a key
 * press. The constructor reads the key names and the kinds, then loadRows fills the grid for the
 * chosen kind. An edit travels from the model's dataChanged through rowChanged to recompute, which
 * derives the stored numbers and the readable key text. Saving collects the modified rows and
 * hands them over in one call. DefineHotKeys wraps the dialog's whole life and then refreshes the
 * caller's list.
 */
#include "ui/shell/HotKeyDefForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/FailureReason.h"
#include "services/PrintLayout.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

// This column is not read from the database: loadRows adds it to the row set and fills it from
// KEY_VALUE, so that the user picks a name and not a number.
const QString kKeyName = QStringLiteral("KEY_NAME");

GridColumn column(const QString &field, const QString &caption, int width, bool readOnly)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// Expects CTRL, ALT or SHIFT; a field with another name would get the caption Shift.
GridColumn flagColumn(const QString &field)
{
    GridColumn c = column(field,
                          field == u"CTRL" ? QStringLiteral("Ctrl")
                                           : (field == u"ALT" ? QStringLiteral("Alt") : QStringLiteral("Shift")),
                          48, false);
    c.checkBox = true;
    return c;
}

// The key column: a drop-down of the key names, the first entry "no key".
class KeyNameDelegate : public QStyledItemDelegate {
public:
    KeyNameDelegate(QStringList names, QObject *parent) : QStyledItemDelegate(parent), m_names(std::move(names)) {}

    // The empty first entry stands for no key. recompute turns it into a null KEY_VALUE.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItem(QString());
        box->addItems(m_names);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findText gives -1 for a name that is not in the list; qMax turns that into 0, so the
        // editor opens on the empty entry.
        box->setCurrentIndex(qMax(box->findText(index.data(Qt::EditRole).toString()), 0));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList m_names;
};

// Gives null both when no connection is registered and when the registered one is closed, so
// callers need a single test before they use the database.
Connection *accountDb()
{
    Connection *db = AccountConnection();
    return db && db->isOpen() ? db : nullptr;
}

} // namespace

// The order of the steps matters: the columns must be set before columnOf can find the key column,
// the key names must be read before the delegate and loadRows use them, and the range box must be
// filled before selectKind searches it.
TFormHotKeyDef::TFormHotKeyDef(QWidget *owner, const QString &kind) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormHotKeyDef"));
    setWindowTitle(QStringLiteral("热键(快捷键)定义"));
    setModal(true);
    resize(760, 520);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addButton = [this](const char *name, const QString &caption, auto run) {
        QAction *a = ToolBar1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
    };
    addButton("tbSave", QStringLiteral("保存[&S]"), [this]() { tbSaveClick(); });
    addButton("tbPrint", QStringLiteral("打印[&P]"), [this]() { tbPrintClick(); });
    addButton("tbDC", QStringLiteral("导出[&O]"), [this]() { tbDCClick(); });
    addButton("tbExit", QStringLiteral("退出[&E]"), [this]() { tbExitClick(); });

    auto *rangeLabel = new QLabel(QStringLiteral("适用范围："), this);
    ComboBox_Range = new QComboBox(this);
    ComboBox_Range->setObjectName(QStringLiteral("ComboBox_Range"));
    ComboBox_Range->setMinimumWidth(220);

    m_model = new GridModel(this);
    m_model->setInsertAllowed(false);
    // The two hidden columns carry the numeric modifier and key values that recompute keeps in
    // step with the visible flags and key name.
    GridColumn modValue = column(QStringLiteral("MOD_VALUE"), QStringLiteral("MOD_VALUE"), 40, true);
    modValue.visible = false;
    GridColumn keyValue = column(QStringLiteral("KEY_VALUE"), QStringLiteral("KEY_VALUE"), 40, true);
    keyValue.visible = false;
    m_model->setColumns({column(QStringLiteral("XH"), QStringLiteral("序号"), 50, true),
                         column(QStringLiteral("ITEM"), QStringLiteral("命令"), 300, true),
                         flagColumn(QStringLiteral("CTRL")), flagColumn(QStringLiteral("ALT")),
                         flagColumn(QStringLiteral("SHIFT")), column(kKeyName, QStringLiteral("其它"), 80, false),
                         column(QStringLiteral("KEY_LIST"), QStringLiteral("热键"), 120, true), modValue, keyValue});
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TFormHotKeyDef::rowChanged);

    // A database error is shown but does not stop the dialog from opening. It then works with what
    // was read so far, at worst an empty range box and a key list with just the empty entry.
    try {
        if (Connection *db = accountDb()) {
            m_keyNames = ReadKeyNames(*db);
            for (const HotKeyKind &k : ReadHotKeyKinds(*db, kind))
                ComboBox_Range->addItem(k.displayName, k.shortName);
        }
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    QStringList names;
    for (const KeyName &k : m_keyNames)
        names << k.name;
    // The view does not take ownership of a delegate, so the grid is passed as its parent to have
    // it freed along with the grid.
    DBGridEh1->setItemDelegateForColumn(m_model->columnOf(kKeyName), new KeyNameDelegate(names, DBGridEh1));

    // The first load happens here, before the range box is connected, so the rows are read once
    // during construction.
    selectKind(kind);
    connect(ComboBox_Range, &QComboBox::currentIndexChanged, this, [this]() { loadRows(); });

    auto *range = new QHBoxLayout;
    range->addWidget(rangeLabel);
    range->addWidget(ComboBox_Range);
    range->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addLayout(range);
    layout->addWidget(DBGridEh1, 1);
}

TFormHotKeyDef *TFormHotKeyDef::CreateForKind(QWidget *owner, const QString &kind)
{
    return new TFormHotKeyDef(owner, kind);
}

// Returns the short name stored as item data, not the displayed text; it is empty when no item is
// selected.
QString TFormHotKeyDef::currentKind() const
{
    return ComboBox_Range->currentData().toString();
}

// Falls back to the entry for all kinds when the wanted one is missing. If that is missing too,
// the index becomes -1 and loadRows still asks for kAllKinds because currentKind is empty.
void TFormHotKeyDef::selectKind(const QString &kind)
{
    int i = ComboBox_Range->findData(kind);
    if (i < 0)
        i = ComboBox_Range->findData(kAllKinds);
    {
        // Without the blocker a changed index would trigger loadRows through the signal, and the
        // explicit call below would read the rows a second time.
        const QSignalBlocker block(ComboBox_Range);
        ComboBox_Range->setCurrentIndex(i);
    }
    loadRows();
}

// Replaces the grid's content with the rows of the current kind. After a read error the grid is
// given an empty row set, so rows of the former kind do not stay under the new one.
void TFormHotKeyDef::loadRows()
{
    RowSet rows;
    try {
        if (Connection *db = accountDb())
            rows = ReadHotKeyRows(*db, currentKind().isEmpty() ? kAllKinds : currentKind());
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    const int name = rows.addColumn(kKeyName, FieldType::Text);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant key = rows.value(r, u"KEY_VALUE");
        if (key.isNull())
            continue;
        // Translates the stored number into its name. A number that m_keyNames does not hold
        // leaves the name cell unset.
        for (const KeyName &k : std::as_const(m_keyNames))
            if (k.keyValue == key.toInt())
                rows.setValue(r, name, k.name);
    }
    // Filling the model is not a user's edit, so rowChanged must ignore signals raised meanwhile.
    m_recomputing = true;
    m_model->setRowSet(rows);
    m_recomputing = false;
}

void TFormHotKeyDef::rowChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_recomputing)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        recompute(row);
}

// Derives MOD_VALUE, KEY_VALUE and KEY_LIST from the three flags and the key name. The view row is
// first mapped to its row in the row set, and a negative result means there is nothing to compute.
void TFormHotKeyDef::recompute(int row)
{
    RowSet &rows = m_model->rowSet();
    const int r = m_model->sourceRow(row);
    if (r < 0)
        return;
    const bool ctrl = rows.flag(r, u"CTRL");
    const bool alt = rows.flag(r, u"ALT");
    const bool shift = rows.flag(r, u"SHIFT");
    const QString name = rows.text(r, kKeyName);
    // Starts as a null of type int and stays null when the name is empty or unknown; KEY_LIST is
    // then built without a key name.
    QVariant keyValue(QMetaType::fromType<int>());
    for (const KeyName &k : std::as_const(m_keyNames))
        if (!name.isEmpty() && k.name == name)
            keyValue = k.keyValue;
    // ShiftValue is given Alt before Ctrl, but KeyListText below is given Ctrl before Alt. All are
    // bools, so the compiler would not notice a swap.
    rows.setValue(r, u"MOD_VALUE", ShiftValue(alt, ctrl, shift));
    rows.setValue(r, u"KEY_VALUE", keyValue);
    rows.setValue(r, u"KEY_LIST", KeyListText(ctrl, alt, shift, keyValue.isNull() ? QString() : name));
    // The notification comes back through dataChanged into rowChanged; without the flag it would
    // call recompute again for the same row.
    m_recomputing = true;
    m_model->rowChanged(r);
    m_recomputing = false;
}

// Returns true only after the changes were saved. A grant is remembered for the dialog's life,
// whereas a refusal is not, so the next click asks again.
bool TFormHotKeyDef::tbSaveClick()
{
    if (!m_rightGranted) {
        if (IsRightDenied(CurrentLogin(), QStringLiteral("SetupHotKey"), RightNotice::Warn, accountDb()))
            return false;
        m_rightGranted = true;
    }
    QList<HotKeyChange> changes;
    const RowSet &rows = m_model->rowSet();
    for (int r : m_model->modifiedRows()) {
        HotKeyChange c;
        c.action = static_cast<int>(rows.integer(r, u"XH"));
        c.ctrl = rows.flag(r, u"CTRL");
        c.alt = rows.flag(r, u"ALT");
        c.shift = rows.flag(r, u"SHIFT");
        const QVariant key = rows.value(r, u"KEY_VALUE");
        // A null key leaves keyValue at its default, which keeps "no key" distinct from a key
        // whose number is 0.
        if (!key.isNull())
            c.keyValue = key.toInt();
        c.keyName = rows.text(r, kKeyName);
        changes.append(c);
    }
    try {
        Connection *db = accountDb();
        if (!db)
            return false;
        SaveHotKeyChanges(*db, changes);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Runs only after a successful save. After a failure the edits stay pending, so they can be
    // saved again and done() still asks about them.
    m_model->clearPending();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormHotKeyDef::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    PrintTable(this, spec, *DBGridEh1);
}

void TFormHotKeyDef::tbDCClick()
{
    ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormHotKeyDef::tbExitClick()
{
    reject();
}

// The exit button and the window's close box both arrive here through reject(), so the question
// about unsaved edits is asked in one place. Returning without calling the base class keeps the
// dialog open.
void TFormHotKeyDef::done(int r)
{
    if (m_model->isModified()
        && ShowMessageBox(QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"), mb::Question)
               == IdNo)
        return;
    QDialog::done(r);
}

// The inner block destroys the dialog before the list is read again. With a null list only the
// dialog is shown. If the database is closed or the read fails, the caller keeps its former list.
void DefineHotKeys(QWidget *owner, const QString &kind, HotKeyList *list)
{
    {
        std::unique_ptr<TFormHotKeyDef> dialog(TFormHotKeyDef::CreateForKind(owner, kind));
        dialog->exec();
    }
    if (!list)
        return;
    try {
        if (Connection *db = accountDb())
            *list = OpenHotKeys(*db, kind);
    } catch (const DbError &) {
    }
}

int HotKeyActionOf(const QKeyEvent *event, const HotKeyList &list)
{
    // The result is stored before it is returned, so a null event or a key without an action also
    // resets the shared value to 0.
    HotKeyAction() = event ? FindHotKeyAction(event->keyCombination(), list) : 0;
    return HotKeyAction();
}

} // namespace meddesk
