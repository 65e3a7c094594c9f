#include "ui/purchase/PurchaseWindowParts.h"

namespace meddesk {

QList<DocumentTotal> PurchaseLineTotals()
{
    return {
        {QStringLiteral("SL"), QStringLiteral("ZSL"), QStringLiteral("总数量")},
        {QStringLiteral("JS"), QStringLiteral("ZJS"), QStringLiteral("总件数")},
        {QStringLiteral("SS"), QStringLiteral("ZSS"), QStringLiteral("总散数")},
        {QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")},
        {QStringLiteral("SE"), QStringLiteral("ZSE"), QStringLiteral("总税额")},
        {QStringLiteral("HJ"), QStringLiteral("ZHJ"), QStringLiteral("总合计")},
    };
}

} // namespace meddesk
