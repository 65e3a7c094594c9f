#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The customer's overdue unpaid receivables, shown before a sales outbound takes the customer:
// "继续销售(&O)" takes the customer anyway (accepted), "停止销售(&C)" or closing does not. Users
// without CQWFKKHXS see only "停止销售(&C)".
class TFormCX_CQWFKJL : public QDialog {
    Q_OBJECT
public:
    // CreateForCustomer: builds the list; the caller shows it only when it found rows.
    TFormCX_CQWFKJL(QWidget *owner, Connection &db, const QString &customerCode, const QString &customerName);
    bool hasRows() const;
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

    void done(int result) override;

private:
    GridModel *m_model;
    DataGrid *m_grid;
};

// The overdue check of the customer rule: true when the customer has no overdue unpaid documents
// or the user chose "继续销售(&O)".
bool AskOverdueCustomer(QWidget *owner, Connection &db, const QString &customerCode, const QString &customerName);

} // namespace meddesk
