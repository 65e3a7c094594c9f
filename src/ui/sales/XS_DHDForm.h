#pragma once

#include "base/RowSet.h"
#include "documents/sales/SalesTerms.h"
#include "ui/kit/DocumentWindow.h"

class QPushButton;
class QTableView;

namespace meddesk {

class GridModel;
class SalesCustomerPart;

// The sales order "销售订货单" (XDD): what a customer orders, at which prices, with an optional
// prepayment kept in its one settlement line. The customer goes through the order's sales terms
// (lenient qualification, no overdue list); each line shows the stock sum of the stock department
// and keeps it with the retail price for the replenishment; beside the lines the customer's 10
// latest outbound lines of the current device ("销售记录"). An audited order opens or generates
// its replenishment (TFormXS_BHD).
class TFormXS_DHD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormXS_DHD(QWidget *parent = nullptr);
    ~TFormXS_DHD() override;

    // The approval centre's review window on one order; it stays an MDI child with its hot keys.
    static TFormXS_DHD *CreateForCheck(QWidget *owner, const QString &number);

    // The customer rule for a code typed into DBEdit_DWBM (typed) or given by the program.
    CustomerRuleResult applyCustomer(const QString &code, bool typed);
    QString salesKind() const;
    const SalesTerms &terms() const;
    // btGenerate "生成补货单(&B)": the order's replenishment, generated when it has none.
    bool generateReplenishment();
    // The history grid for the current line's device.
    void refreshRecords();
    GridModel *records() const { return m_records; }

protected:
    void afterLoad(LoadResult result) override;
    void readChoices() override;
    void writeChoices() override;
    void afterPosted(PostAction action, bool ok) override;
    void docStateRefreshed() override;
    bool headerTextTyped(const QString &column, const QString &text) override;
    void headerValueChanged(const QString &column) override;
    bool beforeGoodsLookup(int row) override;
    bool acceptGoods(int row, const RowSet &goods) override;
    QString priceNewLine(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void typedTextRefused(int row, const QString &field, const QString &text) override;
    void afterImport(int firstNew) override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    bool ownHotKeyAction(DocumentAction action) override;

private:
    void buildExtras();
    void settlementChosen();
    int targetLine();

    SalesCustomerPart *m_customer = nullptr;
    QPushButton *m_btGenerate = nullptr;
    GridModel *m_records = nullptr;
    QTableView *m_recordGrid = nullptr;
    QString m_typedAdvance;
    bool m_busy = false;
};

} // namespace meddesk
