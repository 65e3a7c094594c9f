#pragma once

#include "reports/DocumentFinder.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The document finder "业务单据查找": the kinds on the left, the documents of the chosen kind on
// the right. Choosing a kind shapes the boxes and the result columns and drops the condition; a
// double-click on a kind (or 汇总) searches, a double-click on a document opens it.
class TFormCX_FindDJ : public QWidget {
    Q_OBJECT
public:
    explicit TFormCX_FindDJ(Connection *db = nullptr, QWidget *parent = nullptr);

    void SQL_DJAfterScroll();
    void tbHZClick();
    void tbTJClick();
    void tbPrintClick();
    void tbDCClick();
    // The device box left by the user (`byUser`: barcode, initials and name as well) or filled
    // by the picker (code only).
    void Edit_SPBMExit(bool byUser = true);
    void Edit_WLDWExit();

    QString currentTable() const { return m_layout ? m_layout->table : QString(); }
    const SqlCondition &condition() const { return m_condition; }
    DataGrid *kindGrid() const { return DBGridEh1; }
    DataGrid *resultGrid() const { return DBGridEh2; }
    GridModel *resultModel() const { return m_resultModel; }
    FinderRequest request() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool guarded(const std::function<void()> &action);
    void showColumns(bool searched);

    Connection *m_db = nullptr;
    ReportEnv m_env;
    const FinderLayout *m_layout = nullptr;
    SqlCondition m_condition;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *ComboBox_sd = nullptr;
    QLineEdit *Edit_SPBM = nullptr;
    QToolButton *btCode = nullptr;
    QLabel *stSPMC = nullptr;
    QLineEdit *Edit_WLDW = nullptr;
    QToolButton *btWLDW = nullptr;
    QLabel *stWLDW = nullptr;
    QLabel *lbBM1 = nullptr;
    QComboBox *DBLookupComboboxEh_BM1 = nullptr;
    QLabel *lbBM2 = nullptr;
    QComboBox *DBLookupComboboxEh_BM2 = nullptr;
    QComboBox *DBLookupComboboxEh_LB = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_kindModel = nullptr;
    DataGrid *DBGridEh2 = nullptr;
    GridModel *m_resultModel = nullptr;
};

} // namespace meddesk
