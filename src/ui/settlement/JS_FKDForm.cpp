/*
 * Hands the payment kind and four window settings to SettlementWindow and adds no behaviour;
 * Kind() builds its DocumentKind once, on first use.
 */
#include "ui/settlement/JS_FKDForm.h"

#include "documents/settlement/SettlementKind.h"

namespace meddesk {

namespace {

const DocumentKind &Kind()
{
    static const DocumentKind kind = PaymentKind();
    return kind;
}

} // namespace

TFormJS_FKD::TFormJS_FKD(QWidget *parent)
    : SettlementWindow(Kind(),
                       {QStringLiteral("TFormJS_FKD"), QStringLiteral("DBEdit_SF"), QStringLiteral("stFKHJ"), true},
                       parent)
{
}

} // namespace meddesk
