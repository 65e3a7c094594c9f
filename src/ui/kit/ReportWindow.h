#pragma once

#include "reports/ReportQuery.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintLayout.h"
#include "ui/kit/ReportOutput.h"
#include "ui/kit/ReportRequestBox.h"
#include "ui/kit/ReportResultGrid.h"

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

// The report window frame: one MDI child per report, built from its declaration and its parts
// (the request box ReportRequestBox, the result grid ReportResultGrid, the chart ReportChart,
// printing and export ReportOutput), each with its hook class the frame answers. The tool bar
// runs the report (tbHZ), opens the conditions (tbTJ), charts a summary (tbChart), exports
// (tbDC), prints the resolved format or the quick table (tbPrint) and chooses the format
// (tbPrintFormat); the panel holds the dates, the period box, the department box, the grouping
// box and, where declared, the device category box. A summary shows its result table whole; a
// direct-query list fetches slices as the grid scrolls. Every action runs guarded: a failure
// restores the cursor and shows its reason in a "提示：" box.
class ReportWindow : public QWidget,
                     private ReportRequestHooks,
                     private ReportGridHooks,
                     private ReportOutputHooks {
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
    const PrintTableSpec &lastTablePrint() const { return m_output.lastTablePrint(); }

    const ReportDefinition &definition() const { return m_def; }
    DataGrid *grid() const;
    GridModel *model() const;
    const SqlCondition &condition() const;
    const ResolvedPrintFormat &printFormat() const { return m_output.format(); }
    ReportRequest request() const;
    const ReportEnv &env() const { return m_env; }
    virtual QVariant reportVariable(const QString &name) const;
    // What a print format is handed: the rows without cost columns for a user without SEE_CB.
    PrintData printData() const override;
    // The rows the chart filter keeps: every row but the total row.
    bool isTotalRow(const RowSet &rows, int row) const;

    // Where a preview goes: the print-preview dialog by default; tests write the pages to a file.
    using Preview = ReportOutput::Preview;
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
    // The parts' hooks.
    void groupingChosen() override { ComboBox1Change(); }
    void positiveFilterToggled() override { applyPositiveFilter(); }
    void rankingChosen() override { RadioGroup1Click(); }
    void goodsChosen() override { tbHZClick(); }
    void rowOpened(const QModelIndex &index) override { openRow(index); }
    QString outputTitle() const override;
    PrintTableSpec gridPrint() const override;

    // Runs an action with the wait cursor; a failure shows its reason and the window stays.
    bool guarded(const std::function<void()> &action);
    void resolvePrintFormat();
    void showCaptions();
    void run();
    // The positive filter's check box: the rows of the last run shown or filtered, without a run.
    void applyPositiveFilter();

    // The window's own copy of a definition made when it opens, else none.
    std::unique_ptr<const ReportDefinition> m_prepared;
    const ReportDefinition &m_def;
    Connection *m_db = nullptr;
    ReportEnv m_env;
    ReportChart m_chart;
    ReportOutput m_output;
    QToolBar *ToolBar1 = nullptr;
    ReportRequestBox *m_box = nullptr;
    ReportResultGrid *m_resultGrid = nullptr;
    QWidget *m_results = nullptr;
    ResultTable m_result;
    bool m_ran = false;
    QString m_fromText;
    QString m_toText;
    ReportRequest m_lastRun;
};

} // namespace meddesk
