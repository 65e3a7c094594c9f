#pragma once

#include "reports/ReportQuery.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintLayout.h"

#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QGroupBox;
class QLineEdit;
class QComboBox;
class QDateEdit;
class QToolBar;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;
class PrintRenderer;

// The read-only result grid "DBGridEh1" of a report or list window, whole rows selected, over a
// new model of its own.
DataGrid *AddResultGrid(QWidget *owner, GridModel *&model);
// The label "部门：" and the department box "DBLookupComboboxEh_BM" appended to a row: the
// departments in use within the user's scope, sections included, "全部" first and chosen. A
// failing read is shown and leaves the box with what it has.
QComboBox *AddDepartmentBox(QWidget *owner, QBoxLayout *row, Connection *db);
// The read-only grid columns of report columns: captions, widths, kinds and display formats;
// hidden columns, and cost columns for a user without SEE_CB, not shown.
void SetReportColumns(GridModel *model, const QList<ReportColumn> &columns, const QHash<QString, QString> &formats,
                      const ReportEnv &env, int charWidth);
// Runs an action under the wait cursor; a failure restores the cursor and shows its reason in a
// "提示：" box. True when it ran through.
bool RunGuarded(const std::function<void()> &action);
// A code box filled from BM, MC rows and set on "全部" ("%") where it has one.
void FillCodeBox(QComboBox *box, const RowSet &rows);

// The report window frame: one MDI child per report, built from its declaration. The tool bar
// runs the report (tbHZ), opens the conditions (tbTJ), charts a summary (tbChart), exports
// (tbDC), prints the resolved format or the quick table (tbPrint) and chooses the format
// (tbPrintFormat); the panel holds the dates, the period box, the department box, the grouping
// box and, where declared, the device category box. A summary shows its result table whole; a
// direct-query list fetches slices as the grid scrolls. Every action runs guarded: a failure
// restores the cursor and shows its reason in a "提示：" box.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    // On the account connection when `db` is null.
    explicit ReportWindow(const ReportDefinition &def, Connection *db = nullptr, QWidget *parent = nullptr);
    ~ReportWindow() override;

    void tbHZClick();
    void tbTJClick();
    void tbChartClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbBLClick();
    void ComboBox1Change();
    // The ranking box changed: the rows of the last run ranked again, without a run.
    void RadioGroup1Click();
    // The partner box left: the text looked up as a code or pinyin initials, several offered in a
    // list; nothing found empties box and name.
    void Edit_WLDWExit();
    void btWLDWClick();

    // Takes the filters another report hands over and runs: both dates and the settlement method
    // always, the department and each person only where `filters` names one (not "%"); the kind
    // box keeps its choice.
    void openFor(const ReportRequest &filters);
    // Takes a partner's code and name into the partner box and runs.
    void openForPartner(const QString &code, const QString &name);
    // Sets the period box and the two dates to a period preset ("本月").
    void applyPeriod(const QString &period);
    // The last print through the quick table: tests read what it was given.
    const PrintTableSpec &lastTablePrint() const { return m_lastTablePrint; }

    const ReportDefinition &definition() const { return m_def; }
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    const SqlCondition &condition() const { return m_condition; }
    const ResolvedPrintFormat &printFormat() const { return m_format; }
    ReportRequest request() const;
    const ReportEnv &env() const { return m_env; }
    virtual QVariant reportVariable(const QString &name) const;
    // What a print format is handed: the rows without cost columns for a user without SEE_CB.
    PrintData printData() const;
    // The rows the chart filter keeps: every row but the total row.
    bool isTotalRow(const RowSet &rows, int row) const;

    // Where a preview goes: the print-preview dialog by default; tests write the pages to a file.
    using Preview = std::function<void(QWidget *parent, const QString &title, const PrintRenderer &pages)>;
    static Preview setPreview(Preview preview);
    // Pages of a resolved format: shown where previews go, or printed at once followed by
    // "打印完成！".
    static void printPages(QWidget *parent, const QString &title, const PrintRenderer &pages, bool preview);

    // What a double-click on a row (and the definition's row button) does for a report whose rows
    // open RowOpens::Custom, registered by the window layer under the form name.
    using RowAction = std::function<void(ReportWindow &window, const RowSet &rows, int row)>;
    static void setRowAction(const QString &formName, RowAction action);
    // A double-click on the row of the index.
    void openRow(const QModelIndex &index);
    // The request of the last run (the window's boxes at its start).
    const ReportRequest &lastRun() const { return m_lastRun; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // What a window of its own adds to the frame: its values in the run's request, a check before
    // a run (false leaves the last result on screen), what follows a run, the print and export
    // title, a panel left of the result grid, and the tool bar to put its buttons on.
    virtual void addOwnRequest(ReportRequest &) const {}
    virtual bool mayRun(const ReportRequest &) { return true; }
    virtual void afterRun() {}
    virtual QString reportTitle() const;
    void addSidePanel(QWidget *panel);
    QToolBar *toolBar() const { return ToolBar1; }
    const QString &fromText() const { return m_fromText; }
    const QString &toText() const { return m_toText; }

private:
    // Runs an action with the wait cursor; a failure shows its reason and the window stays.
    bool guarded(const std::function<void()> &action);
    void resolvePrintFormat();
    void showCaptions();
    void run();
    // The positive filter's check box: the rows of the last run shown or filtered, without a run.
    void applyPositiveFilter();
    // The person boxes refilled with the department's employees and set to "全部".
    void fillPersonBoxes();
    // The device list reopened for the search; the batch box refilled for the current device.
    void openGoodsList();
    void fillBatchBox();
    QString currentGoods() const;

    // The window's own copy of a definition made when it opens, else none.
    std::unique_ptr<const ReportDefinition> m_prepared;
    const ReportDefinition &m_def;
    Connection *m_db = nullptr;
    ReportEnv m_env;
    QToolBar *ToolBar1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *ComboBox_sd = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QComboBox *DBLookupComboboxEh_LB = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit_BJ = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QLineEdit *Edit_WLDW = nullptr;
    QLabel *stWLDW = nullptr;
    QLineEdit *Edit_JGBM = nullptr;
    QLineEdit *Edit_PSID = nullptr;
    QButtonGroup *m_threshold = nullptr;
    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    DataGrid *m_goodsGrid = nullptr;
    GridModel *m_goodsModel = nullptr;
    QComboBox *ComboBox_SCPH = nullptr;
    QCheckBox *m_byName = nullptr;
    QComboBox *DBLookupComboBox_JSFS = nullptr;
    QCheckBox *m_positiveFilter = nullptr;
    QComboBox *DBLookupComboBox_JBR = nullptr;
    QComboBox *DBLookupComboBox_ZDR = nullptr;
    QComboBox *DBLookupComboBox_SHR = nullptr;
    QComboBox *ComboBox_DJLX = nullptr;
    QCheckBox *m_overdue = nullptr;
    QLineEdit *Edit_XL = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QList<ConditionItem> m_conditionItems;
    QList<SavedCondition> m_conditionRows;
    QButtonGroup *m_rankings = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QWidget *m_results = nullptr;
    ResultTable m_result;
    bool m_ran = false;
    QString m_fromText;
    QString m_toText;
    SqlCondition m_condition;
    ResolvedPrintFormat m_format;
    ReportRequest m_lastRun;
    // The partner's address, phone and contact from the last lookup of the partner box.
    QHash<QString, QString> m_partnerData;
    PrintTableSpec m_lastTablePrint;
};

} // namespace meddesk
