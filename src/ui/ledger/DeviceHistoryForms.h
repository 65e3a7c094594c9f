/*
 * Declares the read-only device dialogs: a history form shared by purchases and sales, and a stock
 * distribution form. The two history subclasses add no behaviour; they only fix the flag that
 * makes the base class choose its query and texts. The stock form keeps lookup and loading apart,
 * so changing the department reloads the stock without searching for the device again. Accessors
 * expose the widgets, which stay owned by their dialogs.
 */
#pragma once

#include "base/RowSet.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The purchase or sales history of one device: the audited lines, newest first, with a total
// row; read-only and modal.
class TFormDeviceHistory : public QDialog {
    Q_OBJECT
public:
    // Queries again with the dates now in the boxes and keeps the partner filter; the constructor
    // calls it once, so the form opens filled.
    void tbSumClick();
    void tbExportClick();
    void tbPrintClick();
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QDateEdit *fromDate() const { return DateTimePicker1; }
    QDateEdit *toDate() const { return DateTimePicker2; }
    QLineEdit *filter() const { return Edit_Filter; }

protected:
    // Protected so that a form is made through a subclass, which supplies `sales`. A null `db`
    // selects AccountConnection().
    TFormDeviceHistory(QWidget *owner, bool sales, const QString &dept, const QString &deptName, const QString &store,
                       const QString &storeName, const QString &device, const QString &deviceName, const QString &batch,
                       Connection *db);
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Held by reference and not owned: the connection must outlive the dialog, since every
    // tbSumClick() uses it.
    Connection &m_db;
    bool m_sales;
    // Codes fixed at construction and passed to each query; kAllCode in one of them asks for all.
    QString m_dept, m_store, m_device, m_batch;
    DataGrid *m_grid;
    GridModel *m_model;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QComboBox *ComboBox_sd;
    QLineEdit *Edit_Filter;
};

// "器械采购入库记录"
class TFormCX_RKJL : public TFormDeviceHistory {
    Q_OBJECT
public:
    TFormCX_RKJL(QWidget *owner, const QString &dept, const QString &deptName, const QString &store,
                 const QString &storeName, const QString &device, const QString &deviceName, const QString &batch,
                 Connection *db = nullptr)
        : TFormDeviceHistory(owner, false, dept, deptName, store, storeName, device, deviceName, batch, db)
    {
    }
    // Uses the default connection. The caller gets a plain pointer and may delete it before
    // `owner` does, as ShowPurchaseHistory() does.
    static TFormCX_RKJL *CreateForSP(QWidget *owner, const QString &dept, const QString &deptName, const QString &store,
                                     const QString &storeName, const QString &device, const QString &deviceName,
                                     const QString &batch)
    {
        return new TFormCX_RKJL(owner, dept, deptName, store, storeName, device, deviceName, batch);
    }
};

// "器械销售出库记录"
class TFormCX_XSJL : public TFormDeviceHistory {
    Q_OBJECT
public:
    TFormCX_XSJL(QWidget *owner, const QString &dept, const QString &deptName, const QString &store,
                 const QString &storeName, const QString &device, const QString &deviceName, const QString &batch,
                 Connection *db = nullptr)
        : TFormDeviceHistory(owner, true, dept, deptName, store, storeName, device, deviceName, batch, db)
    {
    }
    static TFormCX_XSJL *CreateForSP(QWidget *owner, const QString &dept, const QString &deptName, const QString &store,
                                     const QString &storeName, const QString &device, const QString &deviceName,
                                     const QString &batch)
    {
        return new TFormCX_XSJL(owner, dept, deptName, store, storeName, device, deviceName, batch);
    }
};

// Shows the purchase or sales history of a device over every department, warehouse and batch,
// as the pickers open it.
void ShowPurchaseHistory(QWidget *owner, const QString &device, const QString &deviceName);
void ShowSalesHistory(QWidget *owner, const QString &device, const QString &deviceName);

// "器械库存分布": the stock of one device per department and warehouse.
class TFormKc006 : public QDialog {
    Q_OBJECT
public:
    // An empty `device` opens the form without a search; a `dept` not in the list selects the
    // first entry.
    TFormKc006(QWidget *owner, const QString &device, const QString &dept, Connection *db = nullptr);
    static TFormKc006 *CreateForSP(QWidget *owner, const QString &device, const QString &dept)
    {
        return new TFormKc006(owner, device, dept);
    }
    // Looks the code box's text up; `typed` allows barcodes and pinyin and reports no match.
    bool lookUp(bool typed);
    // Reloads the stock for the code and department now shown; does nothing while the name box is
    // empty.
    void loadList();
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QLineEdit *codeBox() const { return Edit_SPBM; }
    QLabel *details() const { return Label_Details; }
    QComboBox *departments() const { return DBLookupComboboxEh_BM; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Connection &m_db;
    QLineEdit *Edit_SPBM, *Edit_SPMC;
    QToolButton *btSP;
    QLabel *Label_Details;
    QComboBox *DBLookupComboboxEh_BM;
    DataGrid *m_grid;
    GridModel *m_model;
    // True from the user's first edit of the code until the next lookUp(), so that leaving an
    // unchanged box starts no search.
    bool m_typed = false;
};

} // namespace meddesk
