#pragma once

#include "ui/kit/SettlementWindow.h"

namespace meddesk {

// The receipt "收款单": money received from a partner, settling its open documents or standing
// open as an advance receipt.
class TFormJS_SKD : public SettlementWindow {
    Q_OBJECT
public:
    explicit TFormJS_SKD(QWidget *parent = nullptr);
};

} // namespace meddesk
