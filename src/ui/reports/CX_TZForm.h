#pragma once

#include "reports/ReportQuery.h"
#include "reports/StockLedger.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QToolBar;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The stock ledger of one device ("器械进销存台帐"): a device list and its batch list on the left,
// the ledger on the right, its run, print, export and the two repair tools "更新库存" and
// "重摊成本". The single MDI window of its class.
class TFormCX_TZ : public QWidget {
    Q_OBJECT
public:
    // On the account connection when `db` is null.
    explicit TFormCX_TZ(Connection *db = nullptr, QWidget *parent = nullptr);

    // Opens the ledger on a device for another window: nothing without the menu right KC_TZ
    // (silently) or without a device; else the single window, created on "本月" when there was
    // none, takes the department, warehouse, device and batch (and the dates when given) and runs.
    static TFormCX_TZ *openFor(const LedgerRequest &request);
    // The same on this window; `created` when it has just been made.
    void applyRequest(const LedgerRequest &request, bool created);

    void tbHZClick();
    void tbPrintClick();
    void tbDCClick();
    void tbUpdateKCClick();
    void tbUpdateCBClick();

    DataGrid *ledgerGrid() const { return DBGridEh2; }
    GridModel *ledgerModel() const { return m_ledger; }
    GridModel *goodsModel() const { return m_goods; }
    GridModel *batchModel() const { return m_batches; }
    const LedgerRunState &lastRun() const { return m_last; }

private:
    void openGoodsList();
    void fillBatches();
    QString currentGoods() const;
    QString currentGoodsText(QStringView column) const;
    QString currentBatch() const;
    void openDocument();
    void showResult(const LedgerResult &result);
    int currentLedgerRow() const;
    // Moves the ledger to the row of a kind and number (without regard to case).
    void moveToRow(const QString &kind, const QString &id);

    Connection *m_db = nullptr;
    ReportEnv m_env;
    QToolBar *ToolBar1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QComboBox *DBLookupComboboxEh_CK = nullptr;
    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    DataGrid *DBGridEh3 = nullptr;
    DataGrid *DBGridEh2 = nullptr;
    GridModel *m_goods = nullptr;
    GridModel *m_batches = nullptr;
    GridModel *m_ledger = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    LedgerRunState m_last;
    QString m_baseStartText;
    QString m_endText;
};

} // namespace meddesk
