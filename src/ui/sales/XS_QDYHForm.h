#pragma once

#include "base/RowSet.h"

#include <QDialog>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "店长签单优惠": a manager changes the prices of a saved sales outbound's lines and signs for
// them; the signed prices and the signer's name QDR are saved together. The dialog never adds or
// removes lines; closing without signing discards the changes.
class TFormXS_QDYH : public QDialog {
    Q_OBJECT
public:
    TFormXS_QDYH(QWidget *owner, Connection &db, const QString &number, const QString &stockDept);
    static TFormXS_QDYH *CreateForDJ(QWidget *owner, Connection &db, const QString &number, const QString &stockDept)
    {
        return new TFormXS_QDYH(owner, db, number, stockDept);
    }

    const RowSet &lines() const { return m_lines; }
    GridModel *model() const { return m_model; }
    // A typed price field of a line, recalculated with its amounts and the footers.
    bool setPrice(int row, const QString &field, const QVariant &value);
    // "签单[&Q]": the signature of a person in charge, the signer's right, then the save.
    bool signOff();

private:
    void showFooters();

    Connection &m_db;
    QString m_number;
    QString m_stockDept;
    RowSet m_lines;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace meddesk
