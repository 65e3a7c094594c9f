#pragma once

#include "reports/ReportQuery.h"
#include "reports/StockAnalysis.h"
#include "ui/kit/ReportOutput.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QProgressBar;
class QToolBar;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;
struct GridColumn;

// What a stock analysis window is called and holds besides the shared parts.
struct StockAnalysisWindowSetting {
    QString objectName;           // "FormKc005"
    QString caption;              // "器械库存分析表"
    QString printCode;            // "KC005"
    bool ledgerButton = false;    // "台帐[&T]" (tbTZ) after the run button
    QString radioTitle;           // the radio group "RadioGroup1"
    QStringList radioItems;
    int radioChecked = 0;
};

// The window the stock analysis and the movement by kind share: the tool bar (tbHZ, tbTZ where
// set, tbDC, tbPrint, tbPrintFormat, tbExit), Panel1 with the dates, place, category and the radio
// group, the result grid after the device columns, the progress bar that steps once per statement
// a run sends (the window drawn again at each step), export and printing through the print format of its code (or the landscape grid
// print, "日期范围:" with the last run's start and end texts) with its print variables.
class StockAnalysisWindow : public QWidget, private ReportOutputHooks {
    Q_OBJECT
public:
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }
    // A print variable: "起始日期" and "截止日期" the last run's start and end texts, "部门" the
    // department box's text without surrounding blanks, "仓库" the warehouse box's text.
    virtual QString printValue(const QString &name) const;

protected:
    StockAnalysisWindow(const StockAnalysisWindowSetting &setting, Connection *db, QWidget *parent);

    virtual void tbHZClick() = 0;
    virtual void tbTZClick() {}
    // The print's title: the caption.
    virtual QString printTitle() const;

    // The figure columns after the device columns.
    void setFigureColumns(const QList<GridColumn> &figures);
    // The boxes' request, its progress shown on the bar.
    StockAnalysisRequest request() const;
    // A run of the engine under the wait cursor; the range texts of the last run kept when it ran
    // through.
    bool run(const StockAnalysisRequest &r, const std::function<void()> &action);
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

private:
    QString outputTitle() const override;
    // The rows shown, the display filter applied, with the print variables.
    PrintData printData() const override;
    // The landscape grid print under "日期范围:" and the last run's range.
    PrintTableSpec gridPrint() const override;

    StockAnalysisWindowSetting m_setting;
    ReportOutput m_output;
    QString m_startText, m_endText;
};

} // namespace meddesk
