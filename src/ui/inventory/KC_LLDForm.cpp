/*
 * Builds the requisition window from one set of terms, used twice: in the declaration made for
 * RequisitionKind(), and by the base class itself, which supplies the rest of the behaviour.
 */
#include "ui/inventory/KC_LLDForm.h"

#include "documents/inventory/InventoryKinds.h"

namespace meddesk {

namespace {

StockWindowTerms RequisitionTerms()
{
    StockWindowTerms t;
    t.objectName = QStringLiteral("TFormKC_LLD");
    t.personCaption = QStringLiteral("领料人：");
    t.fallback = CostFallback::Always;
    t.negativeStockColumns = QStringLiteral("SCRQ,YXQZ,MJPH,PSID,JGBM");
    return t;
}

} // namespace

TFormKC_LLD::TFormKC_LLD(QWidget *parent)
    : StockDocumentWindow(StockWindowDeclaration(RequisitionKind(), RequisitionTerms()), RequisitionTerms(), parent)
{
}

} // namespace meddesk
