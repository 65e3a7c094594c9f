/*
 * Sets up the loss window on the shared stock document window and adds one button that brings
 * expired stock into the lines. The button follows the document's state through signals, and its
 * click runs addExpiredStock, which fills the lines and then redraws them and the totals.
 */
#include "ui/inventory/KC_BSDForm.h"

#include "documents/inventory/InventoryKinds.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace meddesk {

namespace {

StockWindowTerms LossTerms()
{
    StockWindowTerms t;
    t.objectName = QStringLiteral("TFormKC_BSD");
    t.personCaption = QStringLiteral("库管员：");
    t.fallback = CostFallback::WithNegativeStock;
    t.negativeStockColumns = QStringLiteral("SCRQ,YXQZ,MJPH,MJRQ,MJXQ,PSID,JGBM");
    t.reasonColumn = true;
    return t;
}

} // namespace

TFormKC_BSD::TFormKC_BSD(QWidget *parent)
    : StockDocumentWindow(StockWindowDeclaration(LossKind(), LossTerms()), LossTerms(), parent)
{
    auto *button = new QPushButton(QStringLiteral("提取已过期器械"), this);
    button->setObjectName(QStringLiteral("BitBtn1"));
    button->setProperty("Tag", 9);
    // Inserting at count - 1 puts the button before the row's last item; without the panel or its
    // horizontal layout it stays outside any layout.
    if (auto *tools = findChild<QWidget *>(QStringLiteral("ToolPanel")))
        if (auto *row = qobject_cast<QHBoxLayout *>(tools->layout()))
            row->insertWidget(row->count() - 1, button);
    connect(button, &QPushButton::clicked, this, [this] { addExpiredStock(); });
    connect(this, &DocumentWindow::documentLoaded, button, [this, button] { button->setEnabled(isEditable()); });
    connect(this, &DocumentWindow::documentClosed, button, [button] { button->setEnabled(false); });
    // Stays off until documentLoaded reports an editable document.
    button->setEnabled(false);
}

bool TFormKC_BSD::addExpiredStock()
{
    if (!isEditable() || !headerPlaceGiven())
        return false;
    const int taken = AddExpiredStockLines(connection(), document().lines, currentLine(), place());
    reloadLines(0);
    refreshTotals();
    return taken > 0;
}

} // namespace meddesk
