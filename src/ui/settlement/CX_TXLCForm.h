#pragma once

#include <QDialog>

namespace meddesk {

class Connection;
class DataGrid;
class DocumentRows;
class GridModel;

// The amortisation history "摊销历程" of one deferred-expense line, read-only: its audited
// amortisations, oldest first, and their total.
class TFormCX_TXLC : public QDialog {
    Q_OBJECT
public:
    TFormCX_TXLC(QWidget *owner, Connection &db, const QString &deferredNumber, const DocumentRows &lines, int line);
    // The history of the current line of an audited deferred expense.
    static TFormCX_TXLC *CreateForLine(QWidget *owner, Connection &db, const QString &deferredNumber,
                                       const DocumentRows &lines, int line);
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

private:
    GridModel *m_model;
    DataGrid *m_grid;
};

} // namespace meddesk
