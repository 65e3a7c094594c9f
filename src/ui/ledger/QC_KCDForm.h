#pragma once

#include "ui/kit/DocumentWindow.h"
#include "ui/kit/LineWarehouses.h"

namespace meddesk {

// The opening stock "期初器械库存单": a department's devices by warehouse, batch, serial and
// supervision code with quantity, price and amount, posted into the stock rows by its audit.
// The number box is the list ComboBox1 of the stored documents; the latest opens first.
class TFormQC_KCD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormQC_KCD(QWidget *parent = nullptr);

protected:
    void afterLoad(LoadResult result) override;
    void docStateRefreshed() override;
    void departmentChanged() override;
    bool beforeGoodsLookup(int row) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void afterImport(int firstNew) override;

private:
    LineWarehouses m_warehouses{*this};
};

} // namespace meddesk
