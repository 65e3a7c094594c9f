#pragma once

#include "base/RowSet.h"
#include "reports/ReportQuery.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QToolBar;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "器械库存分析表": per costed device its opening, the range's increase and decrease, the closing
// with its average cost and, on the working date, the current stock and its difference; the
// display type filters without a run; "台帐" opens the device's ledger with these dates.
class TFormKc005 : public QWidget {
    Q_OBJECT
public:
    explicit TFormKc005(Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick();
    void tbTZClick();
    void tbDCClick();
    void tbPrintClick();
    // The display type changed: the last run's rows shown again, without a run.
    void RadioGroup1Click();

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }

private:
    int currentRow() const;

    Connection *m_db = nullptr;
    ReportEnv m_env;
    QToolBar *ToolBar1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QComboBox *DBLookupComboboxEh_CK = nullptr;
    QComboBox *DBLookupComboboxEh_LB = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QString m_startText, m_endText;
};

} // namespace meddesk
