#include "ui/ledger/LedgerModules.h"

#include "context/LoginContext.h"
#include "ledger/LedgerReports.h"
#include "services/DocumentOpenerRegistry.h"
#include "ui/accounts/ZT_OptionForm.h"
#include "ui/accounts/ZT_QYForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/ReportWindow.h"
#include "ui/ledger/ChoiceKMForm.h"
#include "ui/ledger/QC_KCDForm.h"
#include "ui/ledger/QC_KMDForm.h"
#include "ui/ledger/QC_WLDForm.h"
#include "ui/ledger/ZW_JZForm.h"
#include "ui/ledger/ZW_JzpzForm.h"
#include "ui/ledger/ZW_JzpzQueryForm.h"
#include "ui/ledger/ZW_MakeJzpzForm.h"
#include "ui/ledger/ZL_KMForm.h"
#include "ui/ledger/ZW_KMYEBForm.h"
#include "ui/ledger/ZW_LRBForm.h"
#include "ui/ledger/ZW_ZZForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>

#include <memory>

namespace meddesk {

void RegisterLedgerModules()
{
    RegisterModuleWindow<TFormZL_KM>(QStringLiteral("ZL_KM"));
    RegisterModuleWindow<TFormZW_Jzpz>(QStringLiteral("ZW_JZPZ"));
    // The opener sets the number into Edit_ID and loads it.
    RegisterDocumentWindow(QStringLiteral("TFormZW_Jzpz"), [](const QString &number) {
        if (TFormZW_Jzpz *w = ShowMdiWindow<TFormZW_Jzpz>())
            w->pane()->openNumber(number);
    });
    RegisterDialog<TFormZW_MakeJzpz>(QStringLiteral("ZW_MakeJzpz"));
    RegisterDialog<TFormZT_Option>(QStringLiteral("XT_Option"));
    RegisterDialog<TFormZT_QY>(QStringLiteral("XT_ZTQY"));
    // The mode is the category number of the tab to open, the filter the name of a top-level
    // account to select.
    Pickers().account = [](const QString &mode, const QString &filter, AccountChoice &out) {
        if (!AccountConnection())
            return false;
        std::unique_ptr<TFormChoiceKM> dlg(TFormChoiceKM::CreateForTab(QApplication::activeWindow(), filter, mode));
        if (dlg->exec() != QDialog::Accepted)
            return false;
        const ChosenAccount &c = dlg->chosen();
        out.path = c.path;
        out.code = c.code;
        out.fullName = c.fullName;
        out.auxKind = c.auxKind;
        return true;
    };
    // The opening documents.
    RegisterModuleWindow<TFormQC_KCD>(QStringLiteral("ZT_SPKC"));
    DocumentWindow::registerOpener<TFormQC_KCD>(QStringLiteral("TFormQC_KCD"));
    RegisterModuleWindow<TFormQC_WLD>(QStringLiteral("ZT_WLYE"));
    RegisterModuleWindow<TFormQC_KMD>(QStringLiteral("ZT_KMYE"));
    RegisterDialog<TFormZW_JZ>(QStringLiteral("ZW_JZ"));
    // The trial balance on the report frame.
    for (const ReportDefinition *report : {&TrialBalanceReport()})
        RegisterModule(report->frame.menuItem, [report](const MenuCall &) {
            ShowMdiWindow(MdiSlotOf<ReportWindow>(report->frame.formName), [report] { return new ReportWindow(*report); });
            return 0;
        });
    // The two ledgers and the balance table, with the account tree of their own.
    RegisterModuleWindow<TFormZW_ZZ>(QStringLiteral("ZW_ZZ"));
    RegisterModuleWindow<TFormZW_MXZ>(QStringLiteral("ZW_MXZ"));
    RegisterModuleWindow<TFormZW_KMYEB>(QStringLiteral("ZW_KMYEB"));
    // The two statements with their definition dialogs.
    RegisterModuleWindow<TFormZW_LRB>(QStringLiteral("ZW_LRB"));
    RegisterModuleWindow<TFormZW_ZCFZB>(QStringLiteral("ZW_ZCFZB"));
    RegisterModuleWindow<TFormZW_JzpzQuery>(QStringLiteral("ZW_PZCX"));
}

} // namespace meddesk
