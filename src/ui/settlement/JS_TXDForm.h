#pragma once

#include "ui/settlement/MoneyDocumentWindow.h"

namespace meddesk {

// The amortisation "待摊费用摊销单": the open deferred-expense lines of the department, each with
// the amount charged now to the expense account of the header.
class TFormJS_TXD : public MoneyDocumentWindow {
    Q_OBJECT
public:
    explicit TFormJS_TXD(QWidget *parent = nullptr);

    // The department's open deferred-expense lines replace the lines.
    void pickOpenDeferredLines();

protected:
    void afterLoad(LoadResult result) override;
    void departmentChanged() override;
};

} // namespace meddesk
