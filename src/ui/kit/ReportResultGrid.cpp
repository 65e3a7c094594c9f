/*
 * Turns a report's declaration into a read-only result grid, then adapts that grid to a run:
 * captions, visible columns, row filter, layout and footer. The build step creates the grid and
 * model that the other ReportResultGrid methods dereference unchecked, so it has to come first.
 * Double-clicks go back to the report window through the hooks. The chart part keeps no grid of
 * its own; it takes a model from its caller and leaves the total rows out of the plot.
 */
#include "ui/kit/ReportResultGrid.h"

#include "reports/ReportColumns.h"
#include "ui/kit/ChartForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ReportWindow.h"

#include <QColor>
#include <QWidget>

namespace meddesk {

namespace {

ColumnKind gridKind(ReportColumnType t)
{
    switch (t) {
    case ReportColumnType::Decimal: return ColumnKind::Decimal;
    case ReportColumnType::Integer: return ColumnKind::Integer;
    case ReportColumnType::Date: return ColumnKind::Date;
    case ReportColumnType::DateTime: return ColumnKind::DateTime;
    case ReportColumnType::Text: break;
    }
    return ColumnKind::Text;
}
} // namespace

// Adds one grid column per declared column, in the same order; showCaptions later relies on this
// to address model columns by declaration index.
void SetReportColumns(GridModel *model, const QList<ReportColumn> &reportColumns, const QHash<QString, QString> &formats,
                      const ReportEnv &env, int charWidth)
{
    QList<GridColumn> columns;
    for (const ReportColumn &rc : reportColumns) {
        GridColumn c;
        c.field = rc.field;
        c.caption = rc.caption;
        // The declared width counts characters: 10 at a charWidth of 7 gives 10 * 7 + 8 = 78
        // pixels.
        c.width = rc.width * charWidth + 8;
        c.readOnly = true;
        c.kind = gridKind(rc.type);
        // A cost column disappears only where the environment hides costs; a hidden one stays out
        // regardless.
        c.visible = !rc.hidden && !(rc.cost && env.hideCost);
        // A field without an entry gets an empty format string.
        c.displayFormat = formats.value(rc.field);
        columns << c;
    }
    model->setColumns(columns);
}
// Returns the grid and hands its new model back through the reference parameter, overwriting
// whatever pointer the caller had there.
DataGrid *AddResultGrid(QWidget *owner, GridModel *&model)
{
    auto *grid = new DataGrid(owner);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    model = new GridModel(grid);
    model->setReadOnly(true);
    model->setInsertAllowed(false);
    grid->setGridModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}
ReportResultGrid::ReportResultGrid(QWidget &window, const ReportDefinition &def, const ReportEnv &env,
                                   ReportGridHooks &hooks)
    : QObject(&window), m_w(window), m_def(def), m_env(env), m_hooks(hooks)
{
}

DataGrid *ReportResultGrid::build(const RowSet &rows)
{
    const ReportDefinition &def = m_def;
    const FrameConfig &f = def.frame;

    m_grid = AddResultGrid(&m_w, m_model);
    m_model->setClientDataSet(!def.directList);
    // The floor of 6 keeps columns usable when the font reports a very small average width.
    const int charWidth = qMax(6, m_w.fontMetrics().averageCharWidth());
    SetReportColumns(m_model, def.columns, def.displayFormats, m_env, charWidth);
    m_grid->setTitleSort(f.titleSort || def.directList);
    m_model->setRowSet(rows);
    if (!f.redRowColumn.isEmpty()) {
        // Copied so that the lambda owns its string, since the model keeps the lambda after this
        // method returns.
        const QString column = f.redRowColumn;
        m_model->setRowStyle([column](const RowSet &rows, int row) {
            GridRowStyle style;
            // Any non-zero value turns the row red, negative ones included; a result without the
            // column stays unstyled.
            if (rows.hasColumn(column) && !Decimal::fromVariant(rows.value(row, column)).isZero())
                style.foreground = QColor(Qt::red);
            return style;
        });
    }
    if (def.opens == RowOpens::GoodsPicture)
        m_grid->setToolTip(QStringLiteral("双击－显示药械图例(片) "));
    // Set after the picture hint, so a declared hint replaces it.
    if (!f.gridHint.isEmpty())
        m_grid->setToolTip(f.gridHint);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) { m_hooks.rowOpened(index); });
    return m_grid;
}

void ReportResultGrid::showCaptions(const ReportRequest &r, bool grouped)
{
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const ReportColumn &rc = m_def.columns[i];
        QString caption = rc.caption;
        // Ready-made captions take precedence over the groupings. With two captions, grouping 1
        // uses the second, while grouping 2 falls through to the groupings list. An ungrouped run,
        // or an index outside both lists, gets the declared captions back.
        if (grouped && r.grouping >= 0 && r.grouping < m_def.groupingCaptions.size()) {
            if (rc.field == m_def.totals.labelColumn)
                caption = m_def.groupingCaptions[r.grouping];
        } else if (grouped && r.grouping >= 0 && r.grouping < m_def.groupings.size()) {
            const ReportGrouping &g = m_def.groupings[r.grouping];
            // Tested before the label column, so the code caption wins if both roles name the same
            // column.
            if (rc.field == m_def.totals.fallbackColumn)
                caption = GroupingCodeCaption(g);
            else if (rc.field == m_def.totals.labelColumn)
                caption = GroupingNameCaption(g);
        }
        const bool shown = ReportColumnShown(m_def, rc, m_env, r);
        m_model->updateColumn(i, [&](GridColumn &c) {
            c.caption = caption;
            c.visible = shown;
        });
    }
    m_grid->syncColumns();
}
void ReportResultGrid::applyPositiveFilter(bool on)
{
    if (m_def.directList)
        return;
    if (!on) {
        // No value at all lifts the filter, unlike an empty list of kept rows.
        m_model->setRowFilter(std::nullopt);
        return;
    }
    const RowSet &rows = m_model->rowSet();
    const int c = rows.indexOf(m_def.frame.positiveFilterColumn);
    QList<int> kept;
    // A missing column gives c = -1, so the loop never runs and the list stays empty.
    for (int r = 0; c >= 0 && r < rows.rowCount(); ++r)
        if (Decimal::fromVariant(rows.value(r, c)) > Decimal())
            kept << r;
    m_model->setRowFilter(kept);
}
void ReportResultGrid::showRun(const QString &layoutName)
{
    ApplyGridLayout(m_grid, layoutName, m_def.frame.extraCostColumns);
    if (!m_def.frame.footerLabel.isEmpty()) {
        // Loads the remaining rows before the footer is set up, so its sums don't depend on how
        // far the user has scrolled.
        while (m_model->canFetchMore())
            m_model->fetchMore();
        SetGridFooter(m_grid, m_def.frame.footerLabel, m_def.frame.footerSums);
    }
    selectFirstRow();
}

void ReportResultGrid::selectFirstRow()
{
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

// A row counts as a total when either the label or the fallback column holds the total label; a
// column absent from the result simply doesn't match.
bool ReportChart::isTotalRow(const RowSet &rows, int row) const
{
    if (!m_def.totals.enabled)
        return false;
    auto labelled = [&](const QString &column) {
        return rows.hasColumn(column) && rows.text(row, column) == m_def.totals.label;
    };
    return labelled(m_def.totals.labelColumn) || labelled(m_def.totals.fallbackColumn);
}
void ReportChart::show(QWidget *owner, GridModel *model) const
{
    if (m_def.frame.chartColumn.isEmpty())
        return;
    ChartRequest chart;
    chart.valueColumn = m_def.frame.chartColumn;
    chart.labelColumn = m_def.totals.labelColumn;
    chart.title = m_def.frame.chartTitle;
    chart.excludedColumns = ReportCostColumns(m_def, m_env);
    // A total plotted beside its own parts would dwarf them. Capturing this is fine because exec()
    // blocks until the dialog closes.
    chart.keep = [this](const RowSet &rows, int row) { return !isTotalRow(rows, row); };
    TFormChart dialog(owner, model, chart);
    dialog.exec();
}
} // namespace meddesk
