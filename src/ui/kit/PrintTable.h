#pragma once

#include "base/RowSet.h"
#include "services/PrintLayout.h"

#include <QList>
#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace meddesk {

// PrintTable (title, page header, page footer, header alignment, title alignment, landscape,
// rows per page, rows): the quick table print of any list. The footer is the given text
// followed by four blanks and "第[PAGE#]页", or "第[PAGE#]页" alone; alignments 0 left, 1 centred,
// any other value right. Shows the print preview, from which the user prints.
void PrintTable(QWidget *parent, const QString &title, const QString &pageHeader, const QString &pageFooter,
                int headerAlign, int titleAlign, bool landscape, int rowsPerPage, const RowSet &rows,
                const QList<PrintTableColumn> &columns = {});

// The rows a grid shows: its visible columns (hidden ones, such as cost columns without the
// right, stay out) with their captions, the displayed texts of every row.
RowSet GridRows(const QTableView &view, QList<PrintTableColumn> *columns);
RowSet ModelRows(const QAbstractItemModel &model, QList<PrintTableColumn> *columns);

// The same table print of a grid.
void PrintTable(QWidget *parent, const PrintTableSpec &spec, const QTableView &view);

// The table print written to a PDF file instead of shown; false with the reason.
bool PrintTableToPdf(const QString &path, const PrintTableSpec &spec, const RowSet &rows, QString *error = nullptr);

} // namespace meddesk
