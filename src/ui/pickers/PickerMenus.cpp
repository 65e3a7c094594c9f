/*
 * Gives a picker's grid a menu, built anew at each request, that opens the purchase history, sales
 * history or stock spread of the current row's device.
 */
#include "ui/pickers/PickerMenus.h"

#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/PickerDialog.h"
#include "ui/ledger/DeviceHistoryForms.h"

#include <QMenu>

#include <memory>

namespace meddesk {

void InstallGoodsContextMenu(PickerDialog *dialog)
{
    DataGrid *grid = dialog->grid();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The dialog is the context object, so the connection ends when it is destroyed and its
    // captured pointer is not used afterwards.
    QObject::connect(grid, &QWidget::customContextMenuRequested, dialog, [dialog, grid](const QPoint &at) {
        // The current row decides, not the position of the click; without a code there no menu
        // appears.
        const QString code = dialog->codeAt(dialog->currentRow());
        if (code.isEmpty())
            return;
        const QString name = dialog->valueAt(dialog->currentRow(), QStringLiteral("MC"));
        QMenu menu(dialog);
        QAction *purchases = menu.addAction(QStringLiteral("采购记录(&J)"));
        purchases->setObjectName(QStringLiteral("miPurchases"));
        purchases->setEnabled(!CurrentLogin().HideCost);
        QAction *sales = menu.addAction(QStringLiteral("销售记录(&X)"));
        sales->setObjectName(QStringLiteral("miSales"));
        QAction *spread = menu.addAction(QStringLiteral("库存分布(&F)"));
        spread->setObjectName(QStringLiteral("miStockSpread"));
        // Item views report this position in viewport coordinates, so the viewport does the
        // mapping. A dismissed menu returns null, which matches no branch below.
        QAction *chosen = menu.exec(grid->viewport()->mapToGlobal(at));
        if (chosen == purchases && !CurrentLogin().HideCost) {
            ShowPurchaseHistory(dialog, code, name);
        } else if (chosen == sales) {
            ShowSalesHistory(dialog, code, name);
        } else if (chosen == spread) {
            std::unique_ptr<TFormKc006> form(TFormKc006::CreateForSP(dialog, code, kAllCode));
            form->exec();
        }
    });
}

} // namespace meddesk
