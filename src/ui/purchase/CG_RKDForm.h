#pragma once

#include "base/RowSet.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/LineWarehouses.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace meddesk {

// The purchase stock-in "采购入库单": the supplier with its terms and GSP tests, devices by code,
// barcode and picker priced by the purchase price chain, batches, dates, serials, line
// warehouses, the payment (due, paid now, settled, open) over one or several settlement methods,
// references to an order, an acceptance or an earlier stock-in, and the spreadsheet import.
class TFormCG_RKD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormCG_RKD(QWidget *parent = nullptr);
    ~TFormCG_RKD() override;

    enum class SupplierSource { Typed, Picked, Default, Reapply };
    // Applies a supplier to the open unaudited document; false when refused.
    bool applySupplier(const QString &code, SupplierSource source);
    // btTS and hot key 401: the supplier picker.
    bool pickSupplier();
    // A settlement method chosen in the header.
    void applySettlementMethod(const QString &code);
    void setLastPriceBox(bool on);
    bool acceptanceReferenced() const { return m_acceptance; }
    QString supplierScope() const { return m_scope; }

protected:
    void afterLoad(LoadResult result) override;
    bool acceptGoods(int row, const RowSet &goods) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void totalsRefreshed() override;
    bool ownHotKeyAction(DocumentAction action) override;
    void readChoices() override;
    void writeChoices() override;
    void departmentChanged() override;
    void afterImport(int firstNew) override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    bool printAllowed() override;
    bool barcodeShortCode(const QString &text) override;
    bool beforeGoodsLookup(int row) override;
    void afterPosted(PostAction action, bool ok) override;

private:
    void buildExtras();
    void recomputePayment();
    void paidNowEdited();
    void discountEdited();
    void repriceLines();
    void priceLine(int row);
    bool goodsMayBeEntered();
    void showBalances();
    void hideCostBoxes();
    void readGspSettings();
    void reloadSupplierRow();

    QPushButton *m_btTS = nullptr;
    QCheckBox *m_lastPrice = nullptr;
    QComboBox *m_invoiceType = nullptr;
    QLabel *m_balances = nullptr;
    RowSet m_supplier;                // BM_WLDW row of the header supplier
    QString m_appliedSupplier;
    QString m_appliedMethod;          // the settlement method the settlement lines were built for
    QString m_scope;
    bool m_acceptance = false;
    LineWarehouses m_warehouses{*this};
    QVariantMap m_gsp;                // [GSP] back-fill settings read at creation
    bool m_busy = false;
};

} // namespace meddesk
