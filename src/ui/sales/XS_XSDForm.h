#pragma once

#include "base/RowSet.h"
#include "documents/sales/RetailCheckout.h"
#include "documents/sales/SalesLines.h"
#include "documents/sales/SalesTerms.h"
#include "ui/kit/DocumentWindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace meddesk {

class DocumentReviewPanel;
class SalesCustomerPart;

// The sales outbound "销售出库单": devices sold from the stock of the document's stock department
// at the wholesale desk and the retail counter alike, the sales kind LX ("批发"/"零售") choosing the
// price column. Taking a customer (typed, picked, by default or again after the sales kind or the
// last-price box changed) runs the customer rule: qualification, the overdue unpaid list, then the
// customer's terms and the re-pricing of every line. The review (复核) mode of the approval centre
// adds the review panel and its line checks.
class TFormXS_XSD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormXS_XSD(QWidget *parent = nullptr) : TFormXS_XSD(parent, false) {}
    ~TFormXS_XSD() override;

    // The approval centre's review: a window with the review line checks and the panel Panel_FH,
    // opened read-only on `number`. CreateForCheck shows it modally and frees it afterwards.
    static TFormXS_XSD *createForReview(const QString &number);
    static void CreateForCheck(QWidget *owner, const QString &number);

    // The customer rule for a code typed into DBEdit_DWBM (typed) or given by the program.
    CustomerRuleResult applyCustomer(const QString &code, bool typed);
    // The sales kind in effect ("批发"/"零售").
    QString salesKind() const;
    const SalesTerms &terms() const;

protected:
    void afterLoad(LoadResult result) override;
    void readChoices() override;
    void writeChoices() override;
    void showSettlementHistory() override;
    void showVoucher(const QString &voucherNumber) override;
    bool printAllowed() override;
    void afterPosted(PostAction action, bool ok) override;
    void docStateRefreshed() override;
    void preparePrint(ResolvedPrintFormat &format) override;
    QString printVariable(const QString &name, int line) override;
    void departmentChanged() override;
    bool headerTextTyped(const QString &column, const QString &text) override;
    void headerValueChanged(const QString &column) override;
    QString priceNewLine(int row, const RowSet &goods) override;
    void typedTextRefused(int row, const QString &field, const QString &text) override;
    void afterLineAppended(int row) override;
    bool beforeGoodsLookup(int row) override;
    void adjustGoodsMatch(int mode, GoodsTextMatch &match) override;
    bool acceptGoods(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void beforeTotals(TotalsMode mode, int row) override;
    void beforeLineDeleted(int row) override;
    void adjustBatchSettings(int row, BatchTakingSettings &settings) override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    void afterImport(int firstNew) override;
    void totalsRefreshed() override;
    bool barcodeShortCode(const QString &text) override;
    bool chooseLineBatch() override;
    bool chooseLineSerials() override;
    bool ownHotKeyAction(DocumentAction action) override;
    bool hotKeyAllowed(DocumentAction action) override;

private:
    TFormXS_XSD(QWidget *parent, bool review);
    void buildExtras();
    void applyRights();
    // The line rules with the window's stock department and last-price box.
    SalesLines &sales();
    // A warehouse typed or chosen on a line: the cost of its stock row follows.
    void takeLineWarehouse(int row, const Warehouse &warehouse);
    void chooseLineWarehouse();
    // "拆零[&C]": the counter's split of the current line; its loose units fill a line.
    void tbCLClick();
    // "补货[&H]": the replenishment list remembered in [XSD] ID_BHD.
    void tbBHClick();
    // "导出发票数据[&O]": the invoice file of the audited sale, its folder opened.
    void btInvoiceClick();
    // Hot key 430: the store manager's signed prices ("店长签单优惠") of the saved document.
    void signOffPrices();
    // The checkout amounts' boxes show the header row again.
    void showCheckout();
    // A line needs its goods first ("器械编码").
    bool lineHasGoods(int row);

    SalesCustomerPart *m_customer = nullptr;
    std::unique_ptr<SalesLines> m_sales;
    RowSet m_methods;
    RetailCheckout m_checkout;
    Decimal m_dueBefore;
    Decimal m_committedCash, m_committedReduction;
    int m_printRows = 7;
    QComboBox *m_invoiceType = nullptr;
    QCheckBox *m_lastPrice = nullptr;
    QPushButton *m_invoiceButton = nullptr;
    DocumentReviewPanel *m_reviewPanel = nullptr;
    bool m_busy = false;
};

} // namespace meddesk
