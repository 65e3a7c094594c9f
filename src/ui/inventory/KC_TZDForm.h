#pragma once

#include "ui/kit/DocumentWindow.h"

namespace meddesk {

// The stock cost adjustment "库存成本差额调整单": choosing the warehouse lists its stock rows
// without quantity that still hold a value; the audit writes those values off.
class TFormKC_TZD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_TZD(QWidget *parent = nullptr);

    // The lines of the header warehouse replace all lines (empty without a warehouse).
    void extractLines();

protected:
    void afterLoad(LoadResult result) override;
    void departmentChanged() override;
    void headerEdited(const QString &column) override;
    void showVoucher(const QString &voucherNumber) override;

private:
    QString m_extractedFor; // the warehouse the lines belong to
};

} // namespace meddesk
