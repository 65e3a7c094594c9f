#pragma once

#include "pricing/PriceSaving.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class QTreeWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The agreed prices of devices for one partner (SP_Price), the partner chosen in the tree on
// the left. The supplier and customer windows differ only in the partner kind and the default
// price of a new row.
class SP_PriceForm : public QWidget {
    Q_OBJECT
public:
    SP_PriceForm(AgreementSide side, Connection *db, QWidget *parent);

    // The partner of a tree node ("%" the root: no list).
    void selectPartner(const QString &code);
    QString currentPartner() const { return m_partner; }
    bool appendRow();
    void deleteCurrentRow();
    // A device code typed into a row (or coming from the picker) fills that row.
    bool enterDevice(int row, const QString &text, bool fromPicker);
    // The code cell's button: each device chosen fills a row of its own.
    void pickDevices(int row);
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    bool hasPendingChanges() const;

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }
    QTreeWidget *tree() const { return tv_lb; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openList();

    AgreementSide m_side;
    Connection *m_db;
    QString m_partner;
    bool m_open = false;
    bool m_filling = false;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    QTreeWidget *tv_lb;
    QList<QList<QVariant>> m_deleted;
};

// "供货商协议价管理".
class TFormSP_PriceIn : public SP_PriceForm {
    Q_OBJECT
public:
    explicit TFormSP_PriceIn(Connection *db = nullptr, QWidget *parent = nullptr);
};

// "客户协议价管理".
class TFormSP_PriceOut : public SP_PriceForm {
    Q_OBJECT
public:
    explicit TFormSP_PriceOut(Connection *db = nullptr, QWidget *parent = nullptr);
};

} // namespace meddesk
