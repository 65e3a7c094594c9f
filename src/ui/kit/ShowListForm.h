#pragma once

#include "base/RowSet.h"
#include "ui/kit/GridModel.h"

#include <QDialog>
#include <QList>

namespace meddesk {

class DataGrid;

// The list a typed lookup shows when it found several rows: a read-only grid over the rows with
// the given columns and "选中(&O)". A double-click, Enter, "+" or the button close with OK; Esc
// closes without a choice. The grid's current row is the list's row either way.
class TFormShowList : public QDialog {
    Q_OBJECT
public:
    TFormShowList(QWidget *owner, const QString &objectName, const QString &caption, const RowSet &rows,
                  const QList<GridColumn> &columns, int row = 0);
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    // The RowSet row the list stands on; -1 for none.
    int currentRow() const;
    void setCurrentRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridModel *m_model;
    DataGrid *m_grid;
};

// Shows the list modally; true on OK. `row` is the row the list stood on when it closed.
bool ShowListDialog(const QString &objectName, const QString &caption, const RowSet &rows,
                    const QList<GridColumn> &columns, int &row, QWidget *owner = nullptr);

} // namespace meddesk
