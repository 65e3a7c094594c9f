#pragma once

#include "ui/inventory/StockDocumentWindow.h"

namespace meddesk {

// The requisition "领料单": devices drawn from one warehouse for a department's own use at the
// cost of the batches they take.
class TFormKC_LLD : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_LLD(QWidget *parent = nullptr);
};

} // namespace meddesk
