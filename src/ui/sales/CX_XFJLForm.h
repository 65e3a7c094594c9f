#pragma once

#include <QDialog>
#include <QString>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// What a customer bought and returned: the audited sales outbounds and returns from the start
// date after a totals row, and below the lines of the selected document. Documents still open
// (WJS not 0) are drawn in red. Esc closes.
class TFormCX_XFJL : public QDialog {
    Q_OBJECT
public:
    // CreateForCustomer: builds the list; the caller shows it modally.
    TFormCX_XFJL(QWidget *owner, Connection &db, const QString &customerCode);
    GridModel *model() const { return m_model; }
    GridModel *linesModel() const { return m_lines; }
    DataGrid *grid() const { return m_grid; }
    DataGrid *linesGrid() const { return m_linesGrid; }

private:
    void showLinesOf(int sourceRow);

    Connection &m_db;
    GridModel *m_model;
    GridModel *m_lines;
    DataGrid *m_grid;
    DataGrid *m_linesGrid;
};

// "消费[&X]": the purchase history of the header's customer, or "请先填写[客户]！" without one.
void ShowCustomerPurchaseHistory(QWidget *owner, Connection &db, const QString &customerCode);

} // namespace meddesk
