#pragma once

#include "ui/inventory/StockDocumentWindow.h"

namespace meddesk {

// The overage report "报溢单": devices found beyond the book stock put into one warehouse at the
// purchase price or the cost of a known batch; serial numbers typed in.
class TFormKC_BYD : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_BYD(QWidget *parent = nullptr);
};

} // namespace meddesk
