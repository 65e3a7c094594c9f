#pragma once

#include "ui/kit/DocumentWindow.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace meddesk {

class GridModel;

// The purchase order "采购订货单" (DHD): supplier, delivery, prepayment with its settlement line,
// "整单终止" stored also after the audit, the line sources (another order, a replenishment, the
// three suggestion dialogs, a spreadsheet) and the device panel of the current line.
class TFormCG_DHD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormCG_DHD(QWidget *parent = nullptr, Connection *db = nullptr);
    ~TFormCG_DHD() override;

    // The approval centre's review window on one order.
    static TFormCG_DHD *CreateForCheck(QWidget *owner, const QString &number);

    // Supplier entry (typed: the supplier code box; else the default supplier, silently).
    bool enterSupplier(const QString &text, bool typed);
    // btTS and hot key 401: the supplier picker; the chosen code goes through the typed entry.
    bool pickSupplier();
    // tbDC: the company, the caption, "-" and the supplier's name.
    QString exportTitle() const;
    bool exportOrder();
    // tbSave: the shared save, or "整单终止" and the remark alone on an audited order.
    bool saveOrder();
    // The suggestion menu: 0 model, 1 sales, 2 stock limits. Rows of an accepted dialog become lines.
    bool suggestLines(int which);
    // Takes a proposal table (SPBM, ..., DHSL, DHDJ) into the lines.
    void takeSuggestions(const RowSet &rows);
    // The device panel for the current line.
    void DBEdit_SPBMChange();

protected:
    void afterLoad(LoadResult result) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool acceptGoods(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void totalsRefreshed() override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    void afterImport(int firstNew) override;
    void readChoices() override;
    void writeChoices() override;
    bool ownHotKeyAction(DocumentAction action) override;
    void showSettlementHistory() override;
    void showVoucher(const QString &voucherNumber) override;
    void afterPosted(PostAction action, bool ok) override;
    bool beforeGoodsLookup(int row) override;

private:
    void buildOwnParts();
    int targetLine();
    void settlementChosen();
    void prepaymentChanged();
    void showBalances();
    void syncOwnControls();
    void priceFromGoods(int row, const Decimal &price);
    // The supplier's last audited delivery price of the line's device; false when there is none.
    bool lastSupplierPrice(int row);
    // "使用当前供货商最近一次供货价格": every line from the last delivery, else the agreement price
    // or the device's JJ.
    void repriceLines();

    QString m_supplierScope;
    QString m_rememberedDHDD, m_rememberedLXR, m_rememberedLXDH;
    QPushButton *m_btTS = nullptr;
    QDateEdit *m_deliveryDate = nullptr;
    QCheckBox *m_terminated = nullptr;
    QCheckBox *m_lastPrice = nullptr;
    QCheckBox *m_allDepts = nullptr;
    QLineEdit *m_balances[3] = {nullptr, nullptr, nullptr};
    QLineEdit *m_stockQty = nullptr;
    QLineEdit *m_days = nullptr;
    QLineEdit *m_salesQty = nullptr;
    GridModel *m_records = nullptr;
    QTableView *m_recordGrid = nullptr;
    QWidget *m_devicePanel = nullptr;
    QWidget *m_lineTools = nullptr;
    bool m_ownSync = false;
};

} // namespace meddesk
