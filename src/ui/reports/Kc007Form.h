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

// "器械增减变动情况表": the stock analysis broken down by document kind, per costed device the
// opening, one column per kind of increase and decrease and the closing, in quantities or amounts
// as "汇总方式" chose at the last run.
class TFormKc007 : public QWidget {
    Q_OBJECT
public:
    explicit TFormKc007(Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    // Every figure shown with the quantity decimals in quantity mode, the price decimals in amounts.
    void SetDecimals();

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }
    // 1 quantities, 2 amounts: the mode of the last run.
    int lastMode() const { return m_mode; }

private:
    QString modeText() const;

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
    int m_mode = 1;
};

} // namespace meddesk
