#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QDialog>
#include <QString>

class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "登记盘点准备表": the counted quantities of one warehouse (PDD_FB) edited in memory until saved:
// devices typed, picked or scanned (a scan adds 1, "数量：" corrects the last scan), the shared
// line import, a stocktake terminal's file, clearing, export and the quick table print.
class TFormKC_Pdzbb : public QDialog {
    Q_OBJECT
public:
    static TFormKC_Pdzbb *CreateForCK(QWidget *owner, Connection &db, const QString &stockDept, const QString &deptName,
                                      const QString &warehouse, const QString &warehouseName);

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    RowSet &rows();
    bool isModified() const { return m_modified; }

    // "保存[&S]": true after "保存成功！".
    bool saveRows();
    // The barcode box's Enter with its text.
    void scanBarcode(const QString &text);
    // "导入盘点机数据(&I)" with the file chosen: the rows are replaced only by a file read whole.
    bool importTerminalFile(const QString &path);
    // "清空盘点准备表(&C)" after its question.
    void clearRows();

protected:
    TFormKC_Pdzbb(QWidget *owner, Connection &db, const QString &stockDept, const QString &deptName,
                  const QString &warehouse, const QString &warehouseName);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    // A device by a typed, picked or scanned text (active devices); -1 when none was taken.
    int deviceFor(const QString &text, RowSet &device);
    void typedCode(int row, const QString &text);
    void pickGoods();
    void importLines();
    void exportRows();
    void printRows();
    void showRows(int current = -1);
    void quantityEntered();
    void quantityLeft();

    Connection &m_db;
    QString m_stockDept, m_warehouse;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_quantity = nullptr;
    Decimal m_remembered;
    int m_lastScan = -1;
    bool m_modified = false;
};

} // namespace meddesk
