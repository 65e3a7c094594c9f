/*
 * Connects the GSP menu items to their windows and the register lists to their edit dialogs. It
 * first sets the outside editors, each stored under a register code, and then registers handlers
 * that do nothing until a menu item is used. A handler asks ShowMdiWindow for a window by slot,
 * made from the window class and usually a code, and supplies a function that builds the window.
 * Register and approval declarations are checked against the built-in catalogue before they are
 * registered, and problems go to the log.
 */
#include "ui/gsp/GspModules.h"

#include "gsp/Approvals.h"
#include "gsp/Notices.h"
#include "gsp/Registers.h"
#include "sql/Catalogue.h"
#include "ui/gsp/GSP_ApprovalListForm.h"
#include "ui/gsp/GSP_ZJGQTXForm.h"
#include "ui/gsp/CardLedgerViews.h"
#include "ui/gsp/GSP_SBXX_ListForm.h"
#include "ui/gsp/GSP_DocForm.h"
#include "ui/gsp/GSP_SJXGJL_AddForm.h"
#include "ui/gsp/GSP_SJXGJL_AuditForm.h"
#include "ui/gsp/GSP_YHJH_AddForm.h"
#include "ui/gsp/GSP_YHJL_AddForm.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/RegisterListWindow.h"
#include "ui/gsp/GSP_TSTZ_AddForm.h"
#include "ui/purchase/GSP_QXJSBGD_AddForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QDebug>

namespace meddesk {

void RegisterGspModules()
{
    // An outside editor runs its dialog modally and returns the key of what was saved, or an
    // invalid QVariant. This one returns an invalid value in every case, so its caller never
    // learns a key.
    RegisterListWindow::setOutsideEditor(QStringLiteral("QXJSBGD"), [](QWidget *owner, DataGrid *list) {
        TFormGSP_QXJSBGD_Add::CreateForRecord(owner, list)->exec();
        return QVariant();
    });
    // Both notices share one dialog class and differ only in their definition. The lambda copies
    // the pointer, since the loop variable is gone by the time the editor runs.
    for (const NoticeDef *notice : {&StopSaleNotice(), &ReleaseNotice()}) {
        RegisterListWindow::setOutsideEditor(notice->code, [notice](QWidget *owner, DataGrid *list) {
            const auto dialog = TFormGSP_TSTZ_Add::CreateForList(owner, *notice, list);
            dialog->exec();
            const QString saved = dialog->savedNumber();
            return saved.isEmpty() ? QVariant() : QVariant(saved);
        });
    }
    RegisterListWindow::setOutsideEditor(QStringLiteral("SJXGJL"), [](QWidget *owner, DataGrid *list) {
        const auto dialog = TFormGSP_SJXGJL_Add::CreateForRecord(owner, list);
        dialog->exec();
        // The dialog is held in a variable so that its saved ID can still be read after exec has
        // returned. An ID of 0 means that nothing was saved.
        return dialog->savedId() > 0 ? QVariant(dialog->savedId()) : QVariant();
    });
    RegisterListWindow::setOutsideEditor(QStringLiteral("YHJH"), [](QWidget *owner, DataGrid *list) {
        const auto dialog = TFormGSP_YHJH_Add::CreateForRecord(owner, list);
        dialog->exec();
        return dialog->savedNumber().isEmpty() ? QVariant() : QVariant(dialog->savedNumber());
    });
    RegisterListWindow::setOutsideEditor(QStringLiteral("YHJL"), [](QWidget *owner, DataGrid *list) {
        const auto dialog = TFormGSP_YHJL_Add::CreateForRecord(owner, list);
        dialog->exec();
        return dialog->savedId() > 0 ? QVariant(dialog->savedId()) : QVariant();
    });
    for (const RegisterDef &def : RegisterDefs()) {
        const QStringList problems = CheckRegisterDef(def, Catalogue::builtIn());
        if (!problems.isEmpty()) {
            qWarning().noquote() << problems.join(u'\n');
            // A faulty register is left out alone; the ones after it are still checked and
            // registered.
            continue;
        }
        // The handler keeps this address and reads the definition when the menu item is used, so
        // the definitions must stay in place for as long as the menu does.
        const RegisterDef *d = &def;
        // One window of the shared class per register, kept under the register's code.
        RegisterModule(def.menuItem, [d](const MenuCall &) {
            // The code is part of the slot because all registers share one window class; without
            // it they would compete for the same slot. The return type is spelled out because the
            // two branches create different classes.
            ShowMdiWindow(MdiSlotOf<RegisterListWindow>(d->code), [d]() -> QWidget * {
                // The approval window adds its two buttons to the register list.
                if (d->code == u"SJXGJL_Audit")
                    return new TFormGSP_SJXGJL_Audit();
                return new RegisterListWindow(*d);
            });
            return 0;
        });
    }
    // The first-time approvals: one list class per declaration, kept under the declaration's code.
    const QStringList approvalProblems = CheckApprovalDefs(Catalogue::builtIn());
    // Unlike the registers, the approvals are checked as a whole: a single problem keeps all of
    // them out of the menu.
    if (!approvalProblems.isEmpty())
        qWarning().noquote() << approvalProblems.join(u'\n');
    else
        for (const ApprovalDef *d : ApprovalDefs())
            RegisterModule(d->menuItem, [d](const MenuCall &) {
                ShowMdiWindow(MdiSlotOf<TFormGSP_ApprovalList>(d->code),
                              [d]() -> QWidget * { return new TFormGSP_ApprovalList(*d); });
                return 0;
            });
    // One class serves both kinds, so QY and QX keep their slots apart and both windows can be
    // open together. No connection is passed, so the window looks up the account connection when
    // it is built.
    for (const auto kind : {TFormGSP_ZJGQTX::Kind::Enterprise, TFormGSP_ZJGQTX::Kind::Device}) {
        const bool enterprise = kind == TFormGSP_ZJGQTX::Kind::Enterprise;
        RegisterModule(enterprise ? QStringLiteral("GSP_QYZJGQTX") : QStringLiteral("GSP_QXZJGQTX"), [kind, enterprise](const MenuCall &) {
            ShowMdiWindow(MdiSlotOf<TFormGSP_ZJGQTX>(enterprise ? QStringLiteral("QY") : QStringLiteral("QX")),
                          [kind]() -> QWidget * { return new TFormGSP_ZJGQTX(kind); });
            return 0;
        });
    }
    RegisterModule(QStringLiteral("GSP_DOC"), [](const MenuCall &) {
        // No code is needed in this slot, as the class has a single window here.
        ShowMdiWindow(MdiSlotOf<TFormGSP_Doc>(), []() -> QWidget * { return new TFormGSP_Doc(); });
        return 0;
    });
    // The card ledgers: one ledger class and one record-list class, kept under their codes.
    for (const CardLedgerView *ledger : CardLedgerViews()) {
        RegisterModule(ledger->menuItem(), [ledger](const MenuCall &) {
            ShowMdiWindow(MdiSlotOf<TFormGSP_SBXX_List>(ledger->code),
                          [ledger]() -> QWidget * { return new TFormGSP_SBXX_List(*ledger); });
            return 0;
        });
        // Each ledger brings its own record lists, which get their own menu items. The handler
        // holds pointers to the ledger and to an element of its records, so that list must not be
        // changed or moved after registration.
        for (const CardRecordView &record : ledger->records)
            RegisterModule(record.menuItem(), [ledger, r = &record](const MenuCall &) {
                ShowMdiWindow(MdiSlotOf<TFormGSP_SBSYJL_List>(r->code),
                              [ledger, r]() -> QWidget * { return new TFormGSP_SBSYJL_List(*ledger, *r); });
                return 0;
            });
    }
}

} // namespace meddesk
