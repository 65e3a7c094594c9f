#pragma once

#include "ui/settlement/MoneyDocumentWindow.h"

namespace meddesk {

// The deferred expense "待摊费用发生单": deferred-expense accounts with the amounts to amortise,
// paid through one settlement method; its history button shows a line's amortisations.
class TFormJS_FSD : public MoneyDocumentWindow {
    Q_OBJECT
public:
    explicit TFormJS_FSD(QWidget *parent = nullptr);

protected:
    void showSettlementHistory() override;
};

} // namespace meddesk
