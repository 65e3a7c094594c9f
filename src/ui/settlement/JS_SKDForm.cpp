/*
 * Builds the receipt window from one shared document kind and three names, leaving all its
 * behaviour to the SettlementWindow base class.
 */
#include "ui/settlement/JS_SKDForm.h"

#include "documents/settlement/SettlementKind.h"

namespace meddesk {

namespace {

const DocumentKind &Kind()
{
    static const DocumentKind kind = ReceiptKind();
    return kind;
}

} // namespace

TFormJS_SKD::TFormJS_SKD(QWidget *parent)
    : SettlementWindow(Kind(), {QStringLiteral("TFormJS_SKD"), QStringLiteral("DBEdit_SS"), QStringLiteral("stSKHJ")},
                       parent)
{
}

} // namespace meddesk
