#pragma once

#include "reports/StockReports.h"
#include "services/PrintFormatResolver.h"
#include "ui/kit/ReportWindow.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace meddesk {

// What a stock window hands to the windows it opens on a row: the place, the device and the
// row's codes.
struct StockRowTarget {
    QString dept, deptName, warehouse, warehouseName;
    QString goods, goodsName;
    QString batch, sterileBatch, serial, supervision;
};
// The row actions served by windows kept elsewhere: the stock ledger, the stock-row adjustment
// and the batch detail.
enum class StockRowAction { Ledger, Adjustment, BatchDetail };
using StockRowActionHandler = std::function<void(QWidget *owner, StockRowAction action, const StockRowTarget &target)>;
// The handler those windows register; returns the one before. Without one, the tool button and
// the menu items of those actions are not shown.
StockRowActionHandler SetStockRowActionHandler(StockRowActionHandler handler);
bool HasStockRowActionHandler();

// The stock windows on the report frame: "类型：" ComboBox1, the search of the open result, the
// department and "仓库：" DBLookupComboboxEh_CK, the category tree tv_lb (a change runs), and the
// footers of the run's totals.
class StockReportWindow : public ReportWindow {
    Q_OBJECT
public:
    struct Options {
        bool typeBox = false;
        bool search = false;
    };
    StockReportWindow(const ReportDefinition &def, const Options &options, Connection *db, QWidget *parent);

    void DBLookupComboboxEh_BMKeyValueChanged();
    void Edit_FilterContentChange();
    void tv_lbChange();
    void tv_lbClick();

    QTreeWidget *tree() const { return tv_lb; }
    const StockTotals &totals() const { return m_totals; }
    const QString &runTitle() const { return m_title; }

protected:
    void addOwnRequest(ReportRequest &r) const override;
    void afterRun() override;
    QVariant reportVariable(const QString &name) const override;
    // A tool button placed before tbDC.
    QToolButton *addTool(const char *name, const QString &caption);
    QWidget *panel() const;
    // The result row of the grid's current row; -1 without one.
    int currentRow() const;
    // The footers after a run: `labelText` under MC, the sums of the run under their columns.
    virtual QString footerLabel() const { return {}; }
    // The run's title: prefix + department, warehouse + the caption.
    virtual QString makeTitle() const;
    Connection *db() const { return m_db; }
    QComboBox *deptBox() const { return DBLookupComboboxEh_BM; }
    QComboBox *warehouseBox() const { return DBLookupComboboxEh_CK; }

    // The run's place, kept for the row actions.
    QString m_runDept = QStringLiteral("%"), m_runDeptName, m_runWarehouse = QStringLiteral("%"), m_runWarehouseName;

private:

    Connection *m_db = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QComboBox *DBLookupComboboxEh_CK = nullptr;
    QTreeWidget *tv_lb = nullptr;
    bool m_filling = false;
    StockTotals m_totals;
    QString m_title;
};

// The summary and the detail share their row actions: the ledger, the histories, the spread,
// the replenishment and the delete of empty stock rows.
class StockListWindow : public StockReportWindow {
    Q_OBJECT
public:
    StockListWindow(const ReportDefinition &def, Connection *db, QWidget *parent);

    void tbTZClick();
    void tbBHClick();
    void tbDeleteClick();
    void RKJLClick();
    void XSJLClick();
    void KCFBClick();
    QMenu *popupMenu() const { return PopupMenu1; }

protected:
    // The target of a row action; false without a current row.
    virtual bool GetCurrentRow(StockRowTarget &target) const = 0;
    QMenu *PopupMenu1 = nullptr;
};

// "器械库存汇总表"
class TFormKc001 : public StockListWindow {
    Q_OBJECT
public:
    explicit TFormKc001(Connection *db = nullptr, QWidget *parent = nullptr);
    void PHMXClick();

protected:
    bool GetCurrentRow(StockRowTarget &target) const override;
    QString footerLabel() const override;
    QVariant reportVariable(const QString &name) const override;
};

// "器械库存明细表": the summary at the grain of the stock row, with the adjustment and the labels.
class TFormKc008 : public StockListWindow {
    Q_OBJECT
public:
    explicit TFormKc008(Connection *db = nullptr, QWidget *parent = nullptr);
    void KCTZClick();
    void btGenerateClick();
    void SpeedButton1Click();
    // Resolves the label format "QXTM" (a document format).
    void LoadBarcodeFormat();
    const ResolvedPrintFormat &labelFormat() const { return m_label; }
    // What a label print is handed: the current row.
    PrintData labelData() const;

protected:
    bool GetCurrentRow(StockRowTarget &target) const override;

private:
    ResolvedPrintFormat m_label;
};

// "器械近效期报警表"
class TFormKc002 : public StockReportWindow {
    Q_OBJECT
public:
    explicit TFormKc002(Connection *db = nullptr, QWidget *parent = nullptr);

protected:
    void addOwnRequest(ReportRequest &r) const override;
    QString makeTitle() const override;

private:
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QLineEdit *Edit_Day = nullptr;
};

// "器械库存报警表"
class TFormKc003 : public StockReportWindow {
    Q_OBJECT
public:
    explicit TFormKc003(Connection *db = nullptr, QWidget *parent = nullptr);

protected:
    void addOwnRequest(ReportRequest &r) const override;
    QString makeTitle() const override;

private:
    QRadioButton *RB1 = nullptr;
    QRadioButton *RB2 = nullptr;
};

// The menu items of the four windows.
void RegisterStockReportModules();

} // namespace meddesk
