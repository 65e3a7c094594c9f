#pragma once

#include "pickers/PickerQueries.h"

#include <QDate>
#include <QDialog>

class QLabel;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The batch picker "<<生产批号>>选择": one device's stock rows with a positive quantity in the
// department (and warehouse), earliest expiry first, coloured by nearness of expiry; a sales
// outbound refuses stopped and expired batches.
class TFormChoiceSCPH : public QDialog {
    Q_OBJECT
public:
    TFormChoiceSCPH(QWidget *owner, Connection &db, const QString &dept, const QString &store, const QString &device,
                    const QString &docKind, const QDate &reference);
    static TFormChoiceSCPH *CreateForSP(QWidget *owner, Connection &db, const QString &dept, const QString &store,
                                        const QString &device, const QString &docKind, const QDate &reference)
    {
        return new TFormChoiceSCPH(owner, db, dept, store, device, docKind, reference);
    }
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    const BatchChoice &choice() const { return m_choice; }
    // "选中(&O)": takes the current row unless it is refused.
    void choose();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Connection &m_db;
    QString m_device;
    QString m_docKind;
    QDate m_reference;
    GridModel *m_model;
    DataGrid *m_grid;
    BatchChoice m_choice;
};

} // namespace meddesk
