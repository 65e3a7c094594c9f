/*
 * Refreshes a grid model's copy of document lines, either all of them with the current cell
 * restored, or a single row in place.
 */
#include "ui/kit/LinesInGrid.h"

#include "documents/DocumentRows.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <algorithm>

namespace meddesk {

void ShowLinesInGrid(DataGrid *grid, GridModel *model, const RowSet &lines, int row, const QString &field)
{
    // Read before the rows are replaced, since the current index may not survive that.
    const QModelIndex current = grid->currentIndex();
    model->setRowSet(lines);
    model->clearPending();
    if (model->rowCount() == 0)
        return;
    // With 5 rows left and the current row at 7, the result is 4; no current cell gives -1, which
    // becomes 0.
    const int r = std::clamp(row >= 0 ? row : current.row(), 0, model->rowCount() - 1);
    const int c = field.isEmpty() ? std::max(current.column(), 0) : model->columnOf(field);
    grid->setCurrentIndex(model->index(r, std::max(c, 0)));
}

void ShowLineInGrid(GridModel *model, const DocumentRows &lines, int row)
{
    if (row < 0 || row >= lines.rowCount() || row >= model->rowSet().rowCount())
        return;
    RowSet &shown = model->rowSet();
    for (int c = 0; c < lines.columnCount() && c < shown.columnCount(); ++c)
        shown.setValue(row, c, lines.value(row, c));
    // The values went straight into the row set, past the model, so the views have to be told.
    emit model->dataChanged(model->index(row, 0), model->index(row, model->columnCount() - 1));
}

} // namespace meddesk
