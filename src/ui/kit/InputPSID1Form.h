#pragma once

#include "base/RowSet.h"

#include <QDialog>

namespace meddesk {

class DataGrid;
class GridModel;

// Entry of the serial numbers and supervision codes of the units received on a line.
class TFormInputPSID1 : public QDialog {
    Q_OBJECT
public:
    TFormInputPSID1(QWidget *owner, const QString &serial, const QString &supervisionCode);
    // The rows after OK, in order.
    const RowSet &rows() const;
    GridModel *model() const { return m_model; }
    void addRow();
    void deleteRow(int row);
    void confirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    DataGrid *m_grid;
    GridModel *m_model;
};

} // namespace meddesk
