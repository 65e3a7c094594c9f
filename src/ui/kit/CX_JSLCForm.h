#pragma once

#include "base/RowSet.h"

#include <QDialog>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The settlement history of one document, read-only: the amount paid on the document, the
// audited receipts, payments and write-offs that settle it, and their total.
class TFormCX_JSLC : public QDialog {
    Q_OBJECT
public:
    // Row 0 of `header` supplies ID, RQ and XJS; kind is the document's kind code ("RKD", ...).
    TFormCX_JSLC(QWidget *owner, Connection &db, const RowSet &header, const QString &kind);
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

private:
    GridModel *m_model;
    DataGrid *m_grid;
};

} // namespace meddesk
