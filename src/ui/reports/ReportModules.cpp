#include "ui/reports/ReportModules.h"

#include "reports/CheckCenter.h"
#include "reports/ReportDefinition.h"
#include "services/ReviewWindowRegistry.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/ReportWindow.h"
#include "ui/purchase/CG_DHDForm.h"
#include "ui/purchase/CG_THDForm.h"
#include "ui/reports/CheckCenterForm.h"
#include "ui/reports/CX_TZForm.h"
#include "ui/reports/Kc004Form.h"
#include "ui/reports/Kc005Form.h"
#include "ui/reports/Kc007Form.h"
#include "ui/reports/Kc106Form.h"
#include "ui/reports/KC_KCTZForm.h"
#include "ui/reports/StockReportForms.h"
#include "ui/reports/CX_FindDJForm.h"
#include "ui/reports/CX_TCFXForm.h"
#include "ui/reports/JS103Form.h"
#include "ui/sales/XS_DHDForm.h"
#include "ui/sales/XS_THDForm.h"
#include "ui/sales/XS_XSDForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>

#include <memory>

namespace meddesk {

namespace {

// Shows a review window modally and frees it after it closes.
void showModally(QWidget *window)
{
    std::unique_ptr<QWidget> owned(window);
    ExecUntilHidden(window);
}

} // namespace

void RegisterReportModules()
{
    // The review windows the approval centre opens, registered before its items below; purchase
    // orders hand back their window, purchase returns and sales outbounds show theirs modally.
    RegisterReviewWindow(QStringLiteral("DHD"), [](const QString &number) {
        showModally(TFormCG_DHD::CreateForCheck(QApplication::activeWindow(), number));
    });
    RegisterReviewWindow(QStringLiteral("THD"), [](const QString &number) {
        TFormCG_THD::CreateForCheck(QApplication::activeWindow(), number);
    });
    RegisterReviewWindow(QStringLiteral("XSD"), [](const QString &number) {
        TFormXS_XSD::CreateForCheck(QApplication::activeWindow(), number);
    });
    RegisterReviewWindow(QStringLiteral("XDD"), [](const QString &number) {
        DocumentWindow::showReviewModally(TFormXS_DHD::CreateForCheck(QApplication::activeWindow(), number));
    });
    RegisterReviewWindow(QStringLiteral("XTD"), [](const QString &number) {
        TFormXS_THD::CreateForCheck(QApplication::activeWindow(), number);
    });

    // One window per declared report, keyed by its form name.
    for (const ReportDefinition &def : Reports()) {
        if (def.frame.menuItem.isEmpty())
            continue;
        const ReportDefinition *d = &def;
        RegisterModule(def.frame.menuItem, [d](const MenuCall &) {
            ShowMdiWindow(MdiSlotOf<ReportWindow>(d->frame.formName), [d] { return new ReportWindow(*d); });
            return 0;
        });
    }

    // One approval window per kind; a kind without a review window keeps its item disabled.
    for (const CheckKind &k : CheckKinds()) {
        if (!HasReviewWindow(k.kind))
            continue;
        const CheckKind *kind = &k;
        RegisterModule(k.menuItem, [kind](const MenuCall &) {
            ShowMdiWindow(MdiSlotOf<TFormCheckCenter>(kind->kind), [kind]() -> QWidget * {
                return TFormCheckCenter::CreateForKind(nullptr, kind->reviewCaption, kind->title, kind->kind);
            });
            return 0;
        });
    }

    // The stock ledger of a device.
    RegisterModule(QStringLiteral("KC_TZ"), [](const MenuCall &) {
        ShowMdiWindow<TFormCX_TZ>();
        return 0;
    });
    // The stock analysis.
    RegisterModule(QStringLiteral("KC_KCFX"), [](const MenuCall &) {
        ShowMdiWindow<TFormKc005>();
        return 0;
    });
    // The stock movement by document kind.
    RegisterModule(QStringLiteral("KC_ZJBDB"), [](const MenuCall &) {
        ShowMdiWindow<TFormKc007>();
        return 0;
    });
    // The transfer-out and transfer-in summaries.
    RegisterModule(QStringLiteral("KC_DCHZB"), [](const MenuCall &) {
        ShowMdiWindow<TFormKc106>();
        return 0;
    });
    RegisterModule(QStringLiteral("KC_DRHZB"), [](const MenuCall &) {
        ShowMdiWindow<TFormKc108>();
        return 0;
    });
    // The stock windows open their own classes on the report frame.
    RegisterStockReportModules();
    // The stock summary's and the detail by batch's rows open the ledger, the stock-row adjustment
    // and the batch detail.
    SetStockRowActionHandler([](QWidget *owner, StockRowAction action, const StockRowTarget &t) {
        switch (action) {
        case StockRowAction::Ledger: {
            LedgerRequest request;
            request.goods = t.goods;
            request.batch = (t.batch.isEmpty() || t.batch == QLatin1String("%")) ? QStringLiteral("全部") : t.batch;
            request.dept = t.dept.isEmpty() ? QStringLiteral("%") : t.dept;
            request.warehouse = t.warehouse.isEmpty() ? QStringLiteral("%") : t.warehouse;
            TFormCX_TZ::openFor(request);
            break;
        }
        case StockRowAction::Adjustment: {
            TFormKC_KCTZ dialog(t.dept, t.deptName, t.warehouse, t.warehouseName, t.goods, t.goodsName, t.batch,
                                t.sterileBatch, t.serial, t.supervision, nullptr, owner);
            if (dialog.hasRow())
                dialog.exec();
            break;
        }
        case StockRowAction::BatchDetail: {
            TFormKc004 dialog(t.dept, t.warehouse, t.goods, t.goodsName, nullptr, owner);
            dialog.exec();
            break;
        }
        }
    });
    RegisterModule(QStringLiteral("CX_FindDJ"), [](const MenuCall &) {
        ShowMdiWindow<TFormCX_FindDJ>();
        return 0;
    });

    // A commission row opens the analysis of its employee: the pickers' dates, the last run's
    // department.
    ReportWindow::setRowAction(QStringLiteral("TFormXS107"), [](ReportWindow &w, const RowSet &rows, int row) {
        const QString employee = rows.text(row, u"BM");
        if (employee.isEmpty())
            return;
        const ReportRequest now = w.request();
        std::unique_ptr<TFormCX_TCFX> dialog(
            TFormCX_TCFX::CreateForEmployee(&w, w.lastRun().dept, now.from, now.to, employee));
        dialog->exec();
    });
    // The partner balance list; its rows open the running account and the open-item windows.
    RegisterModule(QStringLiteral("JS_YSYFKMXB"), [](const MenuCall &) {
        ShowMdiWindow(MdiSlotOf<TFormJS103>(), [] { return new TFormJS103(); });
        return 0;
    });
}

} // namespace meddesk
