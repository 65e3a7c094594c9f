#pragma once

#include "base/RowSet.h"
#include "reports/ReportQuery.h"
#include "reports/TransferSummary.h"
#include "ui/kit/ReportOutput.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QToolBar;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;
struct StockPlaceBoxes;

// The transfer summaries: per device the audited transfers of the range with their quantity,
// amount, cost and difference; the setting names the side the user's department scope limits.
// Printing goes through the print format of the setting's code, else the grid prints.
class TFormKcTransferSummary : public QWidget, private ReportOutputHooks {
    Q_OBJECT
public:
    TFormKcTransferSummary(const TransferSummarySetting &setting, Connection *db, QWidget *parent);

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    // The print variables: "起始日期", "截止日期", "调出部门", "调入部门", "调出仓库", "调入仓库".
    QString printValue(const QString &name) const;

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }
    const ResolvedPrintFormat &printFormat() const { return m_output.format(); }

private:
    QString outputTitle() const override;
    PrintData printData() const override;
    // The grid print under "日期范围:" and the last run's range.
    PrintTableSpec gridPrint() const override;

    const TransferSummarySetting &m_setting;
    Connection *m_db = nullptr;
    ReportEnv m_env;
    QToolBar *ToolBar1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *DBLookupComboboxEh_LB = nullptr;
    QComboBox *DBLookupComboboxEh_DCBM = nullptr;
    QComboBox *DBLookupComboboxEh_DCCK = nullptr;
    QComboBox *DBLookupComboboxEh_DRBM = nullptr;
    QComboBox *DBLookupComboboxEh_DRCK = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
    ReportOutput m_output;
    QString m_fromText, m_toText;
};

// "调出器械汇总表": the sending side limited to the user's departments.
class TFormKc106 : public TFormKcTransferSummary {
    Q_OBJECT
public:
    explicit TFormKc106(Connection *db = nullptr, QWidget *parent = nullptr)
        : TFormKcTransferSummary(TransferOutSummary(), db, parent) {}
};

// "调入器械汇总表": the receiving side limited to the user's departments.
class TFormKc108 : public TFormKcTransferSummary {
    Q_OBJECT
public:
    explicit TFormKc108(Connection *db = nullptr, QWidget *parent = nullptr)
        : TFormKcTransferSummary(TransferInSummary(), db, parent) {}
};

} // namespace meddesk
