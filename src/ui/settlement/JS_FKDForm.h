#pragma once

#include "ui/kit/SettlementWindow.h"

namespace meddesk {

// The payment "付款单": money paid to a partner, the mirror of the receipt.
class TFormJS_FKD : public SettlementWindow {
    Q_OBJECT
public:
    explicit TFormJS_FKD(QWidget *parent = nullptr);
};

} // namespace meddesk
