/*
 * Turns rows, a table model or a grid into a plain table print, shown as a preview or written to a
 * PDF. A model or grid is first flattened into a RowSet of displayed texts, with a parallel column
 * list carrying the captions. That list goes into the spec, which the format is built from. Both
 * preview forms and the PDF form share one helper for building and laying out, so the same spec
 * and rows give the same pages.
 */
#include "ui/kit/PrintTable.h"

#include "ui/kit/PrintRenderer.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace meddesk {

namespace {

PrintRenderer rendererFor(const PrintTableSpec &spec, const RowSet &rows)
{
    PrintData data;
    data.lines = rows;
    return PrintRenderer(LayOutPrint(BuildTableFormat(spec, rows), data));
}

RowSet rowsOf(const QAbstractItemModel &model, const QList<int> &visible, QList<PrintTableColumn> *columns)
{
    QList<RowSetColumn> cols;
    QList<PrintTableColumn> out;
    for (int i = 0; i < visible.size(); ++i) {
        // Fields are numbered by print position, not model column: visible columns 2 and 5 become
        // C0 and C1. Repeated or empty captions therefore cannot clash as field names.
        const QString field = QStringLiteral("C%1").arg(i);
        cols.append({field, FieldType::Text});
        out.append(PrintTableColumn{field, model.headerData(visible[i], Qt::Horizontal, Qt::DisplayRole).toString(), 0, -1});
    }
    RowSet rows(cols);
    for (int r = 0; r < model.rowCount(); ++r) {
        QList<QVariant> values;
        for (int c : visible)
            values.append(model.data(model.index(r, c), Qt::DisplayRole).toString());
        rows.appendRow(values);
    }
    if (columns)
        *columns = out;
    return rows;
}

} // namespace

void PrintTable(QWidget *parent, const QString &title, const QString &pageHeader, const QString &pageFooter,
                int headerAlign, int titleAlign, bool landscape, int rowsPerPage, const RowSet &rows,
                const QList<PrintTableColumn> &columns)
{
    PrintTableSpec spec;
    spec.title = title;
    spec.pageHeader = pageHeader;
    spec.pageFooter = pageFooter;
    spec.headerAlign = headerAlign;
    spec.titleAlign = titleAlign;
    spec.landscape = landscape;
    spec.rowsPerPage = rowsPerPage;
    spec.columns = columns;
    rendererFor(spec, rows).preview(parent, title);
}

RowSet ModelRows(const QAbstractItemModel &model, QList<PrintTableColumn> *columns)
{
    QList<int> visible;
    for (int c = 0; c < model.columnCount(); ++c)
        visible.append(c);
    return rowsOf(model, visible, columns);
}

RowSet GridRows(const QTableView &view, QList<PrintTableColumn> *columns)
{
    QList<int> visible;
    const QAbstractItemModel *model = view.model();
    // Without a model the caller's column list stays untouched.
    if (!model)
        return {};
    const QHeaderView *header = view.horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        // Walks the header in screen order, so columns the user dragged print where they stand;
        // hidden sections still count and are skipped by logical index.
        const int logical = header->logicalIndex(v);
        if (!view.isColumnHidden(logical))
            visible.append(logical);
    }
    return rowsOf(*model, visible, columns);
}

void PrintTable(QWidget *parent, const PrintTableSpec &spec, const QTableView &view)
{
    PrintTableSpec s = spec;
    const RowSet rows = GridRows(view, &s.columns);
    rendererFor(s, rows).preview(parent, s.title);
}

bool PrintTableToPdf(const QString &path, const PrintTableSpec &spec, const RowSet &rows, QString *error)
{
    return rendererFor(spec, rows).writePdf(path, error);
}

} // namespace meddesk
