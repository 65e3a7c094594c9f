/*
 * Fills the Pickers() registry with functions that open the picker dialogs, so that callers need
 * not know the form classes. Each function first asks for the account connection and gives up
 * without one. Those that return a choice go through runDialog(), which copies the result to the
 * caller's argument only on OK, so a false return leaves that argument untouched. The line search
 * returns nothing and works on the grid it is given. Registration has to run before the entries
 * are used.
 */
#include "ui/pickers/PickerModules.h"

#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/pickers/ChoiceCodeForms.h"
#include "ui/pickers/ChoiceSCCJForm.h"
#include "ui/pickers/ChoiceSCPHForm.h"
#include "ui/pickers/ChoiceSPForm.h"
#include "ui/pickers/ChoiceSP_KCForm.h"
#include "ui/pickers/ChoiceWldwForm.h"
#include "ui/pickers/SearchSPForm.h"

#include <QApplication>

#include <memory>

namespace meddesk {

namespace {

QWidget *owner()
{
    // Asked at each opening, so a picker started from another dialog gets that dialog as its
    // parent. It is null when no window of the application is active, and the picker then has no
    // parent.
    return QApplication::activeWindow();
}

// Runs a dialog modally and hands it to `take` on OK.
template <class D, class Take>
bool runDialog(std::unique_ptr<D> dialog, Take take)
{
    // The dialog is deleted when this function returns, so `take` must copy what it needs. Having
    // a Qt parent as well does no harm: a child deleted first removes itself from its parent.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    take(*dialog);
    return true;
}

// Tries three layouts in turn on the start of the text, so a time after the date is ignored:
// "2024-03-05 10:20" is cut to "2024-03-05", and "20240305" fails the first pattern but fits the
// second. Empty or unreadable text falls back to the working date, then to today, so the result is
// a valid date.
QDate referenceDate(const QString &text)
{
    QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::fromString(text.left(10), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid())
        d = CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate();
    return d;
}

} // namespace

void RegisterPickerDialogs()
{
    PickerRegistry &p = Pickers();
    // `codes` works both ways: its content goes into the form, and on OK the chosen list replaces
    // it.
    p.goods = [](QStringList &codes) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        return runDialog(std::make_unique<TFormChoiceSP>(owner(), *db, codes),
                         [&](TFormChoiceSP &d) { codes = d.chosen(); });
    };
    p.goodsInStock = [](const TChoiceSP_KC &context, QStringList &codes) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        return runDialog(std::make_unique<TFormChoiceSP_KC>(owner(), *db, context),
                         [&](TFormChoiceSP_KC &d) { codes = d.chosen(); });
    };
    p.batch = [](const QString &dept, const QString &device, const QString &date, const QString &docKind,
                 TChoiceSCPH &inOut) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        // inOut.CKBM is also an input: it is handed to the form here and overwritten with the
        // chosen value on OK.
        return runDialog(std::make_unique<TFormChoiceSCPH>(owner(), *db, dept, inOut.CKBM, device, docKind,
                                                           referenceDate(date)),
                         [&](TFormChoiceSCPH &d) {
                             // The reference is good only while the dialog lives, so the fields
                             // are copied out here. A field of inOut that is not assigned below
                             // keeps what the caller passed.
                             const BatchChoice &c = d.choice();
                             inOut.CBJJ = c.CBJJ;
                             inOut.CKBM = c.CKBM;
                             inOut.CKMC = c.CKMC;
                             inOut.SCPH = c.SCPH;
                             inOut.SCRQ = c.SCRQ;
                             inOut.YXQZ = c.YXQZ;
                             inOut.MJPH = c.MJPH;
                             inOut.MJRQ = c.MJRQ;
                             inOut.MJXQ = c.MJXQ;
                             inOut.PSID = c.PSID;
                             inOut.JGBM = c.JGBM;
                             inOut.DWBM = c.DWBM;
                             inOut.DWMC = c.DWMC;
                         });
    };
    p.partner = [](const QString &kind, CodeName &out) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        return runDialog(std::make_unique<TFormChoiceWldw>(owner(), *db, kind), [&](TFormChoiceWldw &d) {
            out = {d.chosenCode(), d.chosenName()};
        });
    };
    p.manufacturer = [](const QString &filter, ManufacturerChoice &out) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        return runDialog(std::make_unique<TFormChoiceSCCJ>(owner(), *db, filter), [&](TFormChoiceSCCJ &d) {
            out = {d.chosenCode(), d.chosenName(), d.chosenLicence()};
        });
    };
    p.code = [](const QString &table, const QString &caption, const QString &filter, CodeName &out) {
        Connection *db = AccountConnection();
        // A table name that IsPickerCodeTable() does not accept ends the call before a form is
        // built.
        if (!db || !IsPickerCodeTable(table))
            return false;
        // The constructor takes filter, table, caption, while this function receives table,
        // caption, filter. All are QString, so the compiler would not notice a swap.
        return runDialog(std::make_unique<TFormChoiceCode>(owner(), *db, filter, table, caption),
                         [&](TFormChoiceCode &d) { out = {d.chosenCode(), d.chosenName()}; });
    };
    p.employee = [](const QString &caption, const QString &filter, const QString &dept, CodeName &out) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        // Here too the order differs from the function's own: the filter comes first and the
        // caption last.
        return runDialog(std::make_unique<TFormChoiceYG>(owner(), *db, filter, dept, caption),
                         [&](TFormChoiceYG &d) { out = {d.chosenCode(), d.chosenName()}; });
    };
    p.auxItem = [](const QString &kind, const QString &filter, CodeName &out) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        return runDialog(std::make_unique<TFormChoiceFzhs>(owner(), *db, filter, kind),
                         [&](TFormChoiceFzhs &d) { out = {d.chosenCode(), d.chosenName()}; });
    };
    p.department = [](CodeName &out) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        return runDialog(std::make_unique<TFormChoiceBM>(owner(), *db),
                         [&](TFormChoiceBM &d) { out = {d.chosenCode(), d.chosenName()}; });
    };
    p.searchGoods = [](DataGrid *lines, int mode) {
        Connection *db = AccountConnection();
        if (!db || !lines)
            return;
        // The temporary pointer lives until the end of the full expression, so the form exists
        // throughout exec() and is deleted right after it.
        std::make_unique<TFormSearchSP>(owner(), *db, mode, lines)->exec();
    };
    p.warehouse = [](const QString &dept, CodeName &out) {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        return runDialog(std::make_unique<TFormChoiceCK>(owner(), *db, dept),
                         [&](TFormChoiceCK &d) { out = {d.chosenCode(), d.chosenName()}; });
    };
}

} // namespace meddesk
