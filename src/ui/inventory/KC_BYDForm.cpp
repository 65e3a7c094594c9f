/*
 * Configures the shared stock document window for the overage document, with the cost fallback set
 * to Always, and adds no behaviour of its own.
 */
#include "ui/inventory/KC_BYDForm.h"

#include "documents/inventory/InventoryKinds.h"

namespace meddesk {

namespace {

StockWindowTerms OverageTerms()
{
    StockWindowTerms t;
    t.objectName = QStringLiteral("TFormKC_BYD");
    t.personCaption = QStringLiteral("库管员：");
    t.fallback = CostFallback::Always;
    return t;
}

} // namespace

TFormKC_BYD::TFormKC_BYD(QWidget *parent)
    : StockDocumentWindow(StockWindowDeclaration(OverageKind(), OverageTerms()), OverageTerms(), parent)
{
}

} // namespace meddesk
