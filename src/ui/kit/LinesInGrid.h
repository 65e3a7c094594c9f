#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class DataGrid;
class DocumentRows;
class GridModel;

// A document's lines in a grid whose model holds a copy of them: every line shown again, the
// current cell kept or moved to `row` (and `field`); or one line's values shown again.
void ShowLinesInGrid(DataGrid *grid, GridModel *model, const RowSet &lines, int row = -1, const QString &field = {});
void ShowLineInGrid(GridModel *model, const DocumentRows &lines, int row);

} // namespace meddesk
