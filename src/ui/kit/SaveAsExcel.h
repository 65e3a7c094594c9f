#pragma once

#include "services/SpreadsheetExport.h"

#include <QString>

#include <functional>

class QWidget;

namespace meddesk {

class DataGrid;
class GridModel;

// Asks for the file an export goes to: the dialog's title, the proposed file name and the
// filter; empty when the user cancels.
using SaveFileQuestion = std::function<QString(QWidget *parent, const QString &caption, const QString &proposed,
                                               const QString &filter)>;
// Replaces the save dialog (tests answer it themselves); returns the previous one.
SaveFileQuestion SetSaveFileQuestion(SaveFileQuestion question);

// The columns of a grid model that go out: the shown ones, in column order.
QList<int> ExportedColumns(const GridModel &model);

// Writes the shown columns of a model's rows, in the order the grid shows them, into a
// workbook; raises ExportError.
void ExportModelToFile(const GridModel &model, const QString &fileName, const ExportTitle &title);

// The export button of every list, register and report window: asks for the file ("另存为",
// proposing the title as its name in the folder the last export went to, at first the user's
// documents folder), writes the grid's shown rows and columns with the wait
// cursor and the grid's painting held, and reports a failure ("打开Excel失败！" or the writer's
// text, caption "提示："). True when a file was written.
bool ExportToExcel(DataGrid *grid, const QString &title, const QString &titleFontName = QStringLiteral("宋体"),
                   double titleFontSize = 16);

} // namespace meddesk
