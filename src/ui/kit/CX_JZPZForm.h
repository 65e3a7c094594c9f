#pragma once

#include <QDialog>

class QComboBox;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The bookkeeping vouchers booked for one document, read-only.
class TFormCX_JZPZ : public QDialog {
    Q_OBJECT
public:
    // voucherNumber: the document header's PZH.
    TFormCX_JZPZ(QWidget *owner, Connection &db, const QString &voucherNumber);
    QComboBox *voucherCombo() const { return m_ids; }
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    void showVoucher(const QString &id);

private:
    Connection &m_db;
    QComboBox *m_ids;
    GridModel *m_model;
    DataGrid *m_grid;
};

} // namespace meddesk
