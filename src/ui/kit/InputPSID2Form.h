#pragma once

#include "base/RowSet.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// Choice of serial-numbered units from stock for an outgoing line.
class TFormInputPSID2 : public QDialog {
    Q_OBJECT
public:
    TFormInputPSID2(QWidget *owner, Connection &db, bool retail, const QString &dept, const QString &warehouse,
                    const RowSet &lines, int lineRow);
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    // The rows ticked after OK.
    RowSet chosenRows() const;
    // Ticks the current row and closes with OK (double click, "+", Enter in the filter box).
    void chooseCurrent();
    void confirm();
    void applyFilter(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_retail;
    GridModel *m_model;
    DataGrid *m_grid;
    QLineEdit *m_filter;
};

} // namespace meddesk
