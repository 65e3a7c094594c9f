/*
 * Connects callers to the picker dialogs through one shared registry of callbacks, and adds small
 * helpers for entry forms. A choosing function prepares a local result, hands it to the registered
 * callback through run() and writes to the caller's references after a true answer, so a cancelled
 * choice leaves them as they were. An entry that is still unset produces a warning and counts as
 * no choice, so registration has to come before the first use. The form helpers build on each
 * other: the dialog key handler and the event filter both end in EnterAsTab, and the date range
 * boxes use the period functions.
 */
#include "ui/kit/PickerOpeners.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "ui/kit/InputQueryForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace meddesk {

PickerRegistry &Pickers()
{
    // Built on the first call, so code that registers during static initialisation finds it ready
    // in whatever order the units start. Returned by reference, so a callback stored here is seen
    // by the next opener.
    static PickerRegistry registry;
    return registry;
}

namespace {

// Answers false so that run() can return it directly as "nothing chosen".
bool missing(const QString &caption)
{
    ShowMessageBox(u'[' + caption + QStringLiteral("]窗口尚未安装，无法选择！"), kPromptCaptionColon, mb::Warning);
    return false;
}

template <typename F, typename... Args>
bool run(const F &picker, const QString &caption, Args &&...args)
{
    // Calling an empty std::function throws, so the entry is tested first.
    if (!picker)
        return missing(caption);
    // Lvalue arguments are forwarded as references, which is how the callback fills the opener's
    // local result.
    const bool ok = picker(std::forward<Args>(args)...);
    // Pending events are handled before the opener copies its result, so their handlers still see
    // the caller's old values.
    QApplication::processEvents();
    return ok;
}

} // namespace

bool ChooseGoods(QStringList &codes)
{
    // The caller's list carries the request in (supplier or marker, single-choice flag).
    QStringList out = codes;
    if (!run(Pickers().goods, QStringLiteral("<<器械资料>>选择"), out))
        return false;
    codes = out;
    return true;
}

bool ChooseGoodsInStock(const TChoiceSP_KC &context, QStringList &codes)
{
    // Starts empty, unlike in ChooseGoods: the caller's old codes do not reach the picker and are
    // replaced, not extended.
    QStringList out;
    if (!run(Pickers().goodsInStock, QStringLiteral("器械选择"), context, out))
        return false;
    codes = out;
    return true;
}

bool ChoosePartner(const QString &partnerKind, QString &code, QString &name)
{
    CodeName out;
    if (!run(Pickers().partner, QStringLiteral("<<往来单位>>选择"), partnerKind, out))
        return false;
    code = out.code;
    name = out.name;
    return true;
}

bool ChooseManufacturer(const QString &filter, QString &code, QString &name, QString &licence)
{
    ManufacturerChoice out;
    if (!run(Pickers().manufacturer, QStringLiteral("<<生产企业>>选择"), filter, out))
        return false;
    code = out.BM;
    name = out.MC;
    licence = out.XKZH;
    return true;
}

bool ChooseCode(const QString &table, const QString &caption, const QString &filter, QString &code, QString &name)
{
    CodeName out;
    if (!run(Pickers().code, QStringLiteral("选择窗口"), table, caption, filter, out))
        return false;
    code = out.code;
    name = out.name;
    return true;
}

bool ChooseEmployee(const QString &caption, const QString &filter, const QString &dept, QString &code, QString &name)
{
    CodeName out;
    if (!run(Pickers().employee, QStringLiteral("选择窗口"), caption, filter, dept, out))
        return false;
    code = out.code;
    name = out.name;
    return true;
}

bool ChooseAuxItem(const QString &itemKind, const QString &filter, QString &code, QString &name)
{
    CodeName out;
    if (!run(Pickers().auxItem, QStringLiteral("辅助核算"), itemKind, filter, out))
        return false;
    code = out.code;
    name = out.name;
    return true;
}

bool ChooseAccount(const QString &mode, const QString &filter, QString &code, QString &fullName)
{
    AccountChoice out;
    if (!run(Pickers().account, QStringLiteral("<<会计科目>>选择"), mode, filter, out))
        return false;
    // The last path element wins: a path of "10", "1001" gives "1001". The plain code serves only
    // when the path is empty, where last() would be invalid.
    code = out.path.isEmpty() ? out.code : out.path.last();
    fullName = out.fullName;
    return true;
}

bool ChooseAccountPath(const QString &mode, QStringList &path, QString &fullName, QString &auxKind)
{
    AccountChoice out;
    if (!run(Pickers().account, QStringLiteral("<<会计科目>>选择"), mode, QString(), out))
        return false;
    // Copied as delivered, so an empty path stays empty; there is no fallback to the plain code as
    // in ChooseAccount.
    path = out.path;
    fullName = out.fullName;
    auxKind = out.auxKind;
    return true;
}

bool ChooseDepartment(QString &code, QString &name)
{
    CodeName out;
    if (!run(Pickers().department, QStringLiteral("<<部门>>选择窗口"), out))
        return false;
    code = out.code;
    name = out.name;
    return true;
}

bool ChooseWarehouse(const QString &dept, QString &code, QString &name)
{
    CodeName out;
    if (!run(Pickers().warehouse, QStringLiteral("<<仓库>>选择窗口"), dept, out))
        return false;
    code = out.code;
    name = out.name;
    return true;
}

bool ChooseBatch(TChoiceSCPH &choice, const QString &dept, const QString &device, const QString &date,
                 const QString &docKind)
{
    // A copy of the caller's record, because the callback also reads it: CKBM has to be set before
    // the call.
    TChoiceSCPH out = choice;
    if (!run(Pickers().batch, QStringLiteral("<<生产批号>>选择"), dept, device, date, docKind, out))
        return false;
    choice = out;
    return true;
}

void ShowGoodsPicture(const QString &device, const QString &dept)
{
    if (device.isEmpty())
        return;
    // The callback returns void and run() needs a bool, so the test for an unset entry is repeated
    // here.
    if (!Pickers().goodsPicture) {
        missing(QStringLiteral("器械图片(例)"));
        return;
    }
    Pickers().goodsPicture(device, dept);
}

void SearchGoods(DataGrid *lines, int mode)
{
    if (!lines)
        return;
    if (!Pickers().searchGoods) {
        missing(QStringLiteral("搜索器械"));
        return;
    }
    Pickers().searchGoods(lines, mode);
    QApplication::processEvents();
}

bool EntryDialogKeys(QWidget *dialog, QKeyEvent *event)
{
    // close() can be refused by the dialog's close event; the key counts as handled either way.
    if (event->key() == Qt::Key_Escape) {
        dialog->close();
        return true;
    }
    return EnterAsTab(dialog, event);
}

bool EnterAsTab(QWidget *form, QKeyEvent *event, int hotKeyAction)
{
    // Tested before the key itself, so with a positive action even a key other than Enter is
    // swallowed.
    if (hotKeyAction > 0)
        return true;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget *focus = form->focusWidget();
    // An unset "Tag" converts to 0, so controls without the property take part in the focus move.
    if (!focus || qobject_cast<QAbstractItemView *>(focus) || focus->property("Tag").toInt() == 8)
        return false;
    // Enter on a button is left to the button and the dialog.
    if (qobject_cast<QAbstractButton *>(focus))
        return false;
    // A grid's cell editor: the grid itself moves on to its next editable cell.
    for (QWidget *w = focus->parentWidget(); w && w != form; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w))
            return false;
    // The focus chain is circular, so a widget alone in it is its own successor and keeps the
    // focus.
    if (QWidget *next = focus->nextInFocusChain(); next && next != focus)
        next->setFocus(Qt::TabFocusReason);
    // Reported as handled even if the focus stayed, so that Enter does not go on to press a
    // dialog's default button.
    return true;
}

namespace {
// Routes key presses of the watched widgets to EnterAsTab; a true answer stops the event there.
// The form is its parent, so it is deleted with the form.
class EnterFilter : public QObject {
public:
    explicit EnterFilter(QWidget *form) : QObject(form), m_form(form) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The cast is valid only after this type check.
        if (event->type() == QEvent::KeyPress)
            return EnterAsTab(m_form, static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    QWidget *m_form;
};
} // namespace

void InstallEnterAsTab(QWidget *form)
{
    auto *filter = new EnterFilter(form);
    // Covers only the children that exist now, at any depth, so call this after the form is built.
    for (QWidget *w : form->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w))
            w->installEventFilter(filter);
}

void FillPeriodCombo(QComboBox *combo)
{
    // Cleared first so that a second call does not double the entries.
    combo->clear();
    combo->addItems(PeriodItems());
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(20);
}

void ApplyPeriod(const QString &period, QDateEdit *from, QDateEdit *to)
{
    Period p;
    // Calls the overload that fills a Period. The login's working date is the reference day, with
    // the system date when it is invalid; on false both edits keep their dates.
    if (!meddesk::ApplyPeriod(period, CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate(), p))
        return;
    from->setDate(p.from);
    to->setDate(p.to);
}

PeriodBoxes AddPeriodBoxes(QWidget *owner, QBoxLayout *row, const QString &label, const QDate &from, const QDate &to)
{
    PeriodBoxes b;
    row->addWidget(new QLabel(label, owner));
    b.from = new QDateEdit(from, owner);
    b.from->setObjectName(QStringLiteral("DateTimePicker1"));
    b.to = new QDateEdit(to, owner);
    b.to->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit *e : {b.from, b.to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(kDateFormat);
    }
    row->addWidget(b.from);
    row->addWidget(new QLabel(QStringLiteral("至"), owner));
    row->addWidget(b.to);
    b.period = new QComboBox(owner);
    b.period->setObjectName(QStringLiteral("ComboBox_sd"));
    FillPeriodCombo(b.period);
    // textActivated reports only a user's pick, so the preselected first entry does not overwrite
    // the given dates. The edits are captured as pointers because b is a local.
    QObject::connect(b.period, &QComboBox::textActivated, owner,
                     [from = b.from, to = b.to](const QString &period) { ApplyPeriod(period, from, to); });
    row->addWidget(b.period);
    return b;
}

bool AskText(const QString &caption, const QString &prompt, int maxLength, QString &text, QWidget *parent)
{
    TFormInputQuery dialog(parent, 0, text, prompt, caption);
    // Zero or less means no particular limit: 20 stays 20, 0 becomes 32767, the default of
    // QLineEdit.
    dialog.edit()->setMaxLength(maxLength > 0 ? maxLength : 32767);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.edit()->text();
    return true;
}

void SetEditable(QLineEdit *edit, bool editable)
{
    edit->setReadOnly(!editable);
    QPalette p = edit->palette();
    // Both colours come from the application palette, so switching back to editable restores the
    // normal background.
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                        : QApplication::palette().color(QPalette::Button));
    edit->setPalette(p);
}

} // namespace meddesk
