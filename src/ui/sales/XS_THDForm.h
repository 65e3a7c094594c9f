#pragma once

#include "base/RowSet.h"
#include "documents/sales/SalesLines.h"
#include "documents/sales/SalesTerms.h"
#include "services/Defaults.h"
#include "ui/kit/DocumentWindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace meddesk {

class DocumentReviewPanel;
class SalesCustomerPart;

// The sales return "销售退货单" (XTD): devices a customer brings back, each at the cost it left
// stock with (CBJJ), credited at its price; a refund paid now through the settlement lines, the
// rest owed to the customer. The customer goes through the return's sales terms (no
// qualification, no scope, the payment term 30). Lines come by device, batch, serial or barcode,
// or from an outbound by reference. The approval centre's review mode is the acceptance ("验收").
class TFormXS_THD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormXS_THD(QWidget *parent = nullptr) : TFormXS_THD(parent, false) {}
    ~TFormXS_THD() override;

    // The acceptance: a free window with the acceptance panel Panel_FH, opened on `number`.
    // CreateForCheck shows it modally and frees it afterwards.
    static TFormXS_THD *createForReview(const QString &number);
    static void CreateForCheck(QWidget *owner, const QString &number);

    CustomerRuleResult applyCustomer(const QString &code, bool typed);
    const SalesTerms &terms() const;
    DocumentReviewPanel *reviewPanel() const { return m_reviewPanel; }

protected:
    void afterLoad(LoadResult result) override;
    void readChoices() override;
    void writeChoices() override;
    void afterPosted(PostAction action, bool ok) override;
    void docStateRefreshed() override;
    void departmentChanged() override;
    bool headerTextTyped(const QString &column, const QString &text) override;
    void headerValueChanged(const QString &column) override;
    bool beforeGoodsLookup(int row) override;
    QString priceNewLine(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void typedTextRefused(int row, const QString &field, const QString &text) override;
    bool barcodeShortCode(const QString &text) override;
    void afterLineAppended(int row) override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    bool ownHotKeyAction(DocumentAction action) override;
    bool hotKeyAllowed(DocumentAction action) override;

private:
    TFormXS_THD(QWidget *parent, bool review);
    void buildExtras();
    void applyRights();
    void applySettlementMethod();
    void refundChanged();
    // The shared sales line rules on the return's stock department and customer terms.
    SalesLines &sales();

    SalesCustomerPart *m_customer = nullptr;
    std::unique_ptr<SalesLines> m_sales;
    QString m_appliedMethod;
    Warehouse m_lastWarehouse;
    QComboBox *m_invoiceType = nullptr;
    QCheckBox *m_lastPrice = nullptr;
    DocumentReviewPanel *m_reviewPanel = nullptr;
    bool m_fixedPrices = false; // without SJTZ
    bool m_busy = false;
};

} // namespace meddesk
