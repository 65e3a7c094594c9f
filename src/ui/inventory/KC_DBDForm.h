#pragma once

#include "ui/inventory/StockDocumentWindow.h"

class QComboBox;

namespace meddesk {

class DocumentReviewPanel;


// The transfer "调拨单": devices leave the sending department's warehouse (DCBMBM, DCCKBM, from
// the user's scope) for the receiving one (DRBMBM, DRCKBM, any active department) at their
// batch cost; the lines come from the sending stock with their first batch, a typed quantity
// spread over the batches. The applied price DBComboBox_JG (SYJG, kept in Default.ini [DBD],
// "成本价" without YJDB) prices the lines and reprices them when chosen. Under ConfirmTransfer
// lbMessage shows the receiving side's state.
class TFormKC_DBD : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_DBD(QWidget *parent = nullptr, bool review = false);

    // The approval centre's review (复核): a read-only viewer with the review panel Panel_FH.
    static TFormKC_DBD *createForReview(const QString &number);
    static void CreateForCheck(QWidget *owner, const QString &number);

    // "全部调拨(&V)": every stock row of the sending warehouse under the category chosen
    // becomes a line with its whole quantity; the number of rows taken.
    int btALLClick();

protected:
    void afterLoad(LoadResult result) override;
    void readChoices() override;
    void writeChoices() override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    bool chooseLineBatch() override;
    bool chooseLineSerials() override;
    void headerValueChanged(const QString &column) override;
    void docStateRefreshed() override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    void preparePrint(ResolvedPrintFormat &format) override;
    QString printVariable(const QString &name, int line) override;

private:
    // The applied price's BM_SP column ("成本价": CBJJ, the batch's cost).
    QString priceField() const;
    void priceChosen(const QString &name);
    // A quantity spread over the sending stock, earliest expiry first, the rest at cost 0; the
    // lines it wrote (none when refused).
    QList<int> spreadQuantity(int row, const Decimal &quantity);
    void setCosts(const QList<int> &rows);
    void takeCosts(const QList<int> &rows);

    int m_printRows = 7;
    QComboBox *m_priceBox = nullptr;
    QComboBox *m_category = nullptr;
    QString m_priceName;
    bool m_priceFixed = true;
    DocumentReviewPanel *m_reviewPanel = nullptr;
};

} // namespace meddesk
