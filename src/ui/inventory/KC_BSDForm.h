#pragma once

#include "ui/inventory/StockDocumentWindow.h"

namespace meddesk {

// The loss report "报损单": devices of one warehouse written off at their stock cost, with a
// reason per line, and "提取已过期器械", which lists the warehouse's expired stock.
class TFormKC_BSD : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_BSD(QWidget *parent = nullptr);

    // "提取已过期器械" (BitBtn1): the expired stock rows into the lines; false when refused.
    bool addExpiredStock();
};

} // namespace meddesk
