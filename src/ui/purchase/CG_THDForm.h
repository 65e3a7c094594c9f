#pragma once

#include "base/RowSet.h"
#include "ui/kit/DocumentWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace meddesk {

class DocumentReviewPanel;

// The purchase return "采购退货单": devices sent back to the supplier from the stock of the
// document's stock department, batch by batch (a typed quantity spread over the batches earliest
// expiry first), the reference to an audited stock-in, the money received now over one or several
// settlement methods, and the review (复核) mode of the approval centre.
class TFormCG_THD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormCG_THD(QWidget *parent = nullptr) : TFormCG_THD(parent, false) {}
    ~TFormCG_THD() override;

    // The approval centre's review: a window with the review line checks and the panel Panel_FH,
    // opened read-only on `number`. CreateForCheck shows it modally and frees it afterwards.
    static TFormCG_THD *createForReview(const QString &number);
    static void CreateForCheck(QWidget *owner, const QString &number);

    enum class SupplierSource { Typed, Picked, Program };
    // Supplier entry: the header takes the supplier, its department, returner and term.
    bool applySupplier(const QString &text, SupplierSource source);
    // The settlement method chosen: JSFSMC and the settlement lines rebuilt.
    void applySettlementMethod(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void afterLoad(LoadResult result) override;
    bool acceptGoods(int row, const RowSet &goods) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void totalsRefreshed() override;
    bool ownHotKeyAction(DocumentAction action) override;
    void readChoices() override;
    void writeChoices() override;
    void showSettlementHistory() override;
    void showVoucher(const QString &voucherNumber) override;
    void departmentChanged() override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    bool beforeGoodsLookup(int row) override;
    void filterGoodsMatches(int row, RowSet &found) override;
    QString lineStockWarehouse(int row) const override;
    void afterPosted(PostAction action, bool ok) override;

private:
    bool canReturn(const RowSet &goods, int row);
    int choiceLine();
    TFormCG_THD(QWidget *parent, bool review);
    void buildExtras();
    void moneyEdited();
    void showMoney();
    void showBalances();
    void repriceFromSupplier();
    void applyWholeDiscount(const Decimal &zdzk);
    void reviewDefaults(int row);
    // The batch picker and the serial choice of the current line (button, 403, 405).
    // The return's own batch picker (403) and serial choice (405).
    bool chooseLineBatch() override;
    bool chooseLineSerials() override;
    // The line's warehouse remembered as the last one entered (a device without one takes it).
    void noteWarehouse(int row);

    QCheckBox *m_lastPrice = nullptr;
    QComboBox *m_invoiceType = nullptr;
    QList<QLineEdit *> m_balances;
    DocumentReviewPanel *m_reviewPanel = nullptr;
    Warehouse m_lastWarehouse;
    QString m_appliedMethod;              // the settlement method the settlement lines were built for
    RowSet m_supplier;
    Decimal m_zdzk;
    bool m_busy = false;
};

} // namespace meddesk
