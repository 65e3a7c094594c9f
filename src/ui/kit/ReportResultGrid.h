#pragma once

#include "reports/ReportQuery.h"

#include <QObject>
#include <QString>

class QModelIndex;
class QWidget;

namespace meddesk {

class DataGrid;
class GridModel;

// What the result grid tells its report window.
class ReportGridHooks {
public:
    // A double-click on a row.
    virtual void rowOpened(const QModelIndex &index) = 0;

protected:
    ~ReportGridHooks() = default;
};

// The result grid of a report window "DBGridEh1" with its model: the declared columns, captions
// following the grouping, the red rows, the positive filter over the rows of the last run, the
// grid layout and the footers after a run.
class ReportResultGrid : public QObject {
    Q_OBJECT
public:
    ReportResultGrid(QWidget &window, const ReportDefinition &def, const ReportEnv &env, ReportGridHooks &hooks);

    // The grid and its model, showing `rows`.
    DataGrid *build(const RowSet &rows);
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }

    // The column captions and visibility for the request (`grouped`: the window has a grouping box).
    void showCaptions(const ReportRequest &r, bool grouped);
    // Keeps the rows whose positive-filter column is above 0 when `on`, else every row; nothing
    // for a direct-query list.
    void applyPositiveFilter(bool on);
    // After a run: the user's layout, the footers (every row fetched first) and the first row current.
    void showRun(const QString &layoutName);
    // The first row current where there is one.
    void selectFirstRow();

private:
    QWidget &m_w;
    const ReportDefinition &m_def;
    const ReportEnv &m_env;
    ReportGridHooks &m_hooks;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
};

// The chart of a summary (tbChart): the declared value column over the label column, without the
// total row and the cost columns a user may not see.
class ReportChart {
public:
    ReportChart(const ReportDefinition &def, const ReportEnv &env) : m_def(def), m_env(env) {}

    bool declared() const { return !m_def.frame.chartColumn.isEmpty(); }
    // The row is the summary's total row ("合计" in its label or fallback column).
    bool isTotalRow(const RowSet &rows, int row) const;
    void show(QWidget *owner, GridModel *model) const;

private:
    const ReportDefinition &m_def;
    const ReportEnv &m_env;
};

} // namespace meddesk
