#pragma once

#include <QDialog>

#include <functional>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "批号明细": the stock rows of one device within a department (that one alone, or the user's
// scope for "%") and a warehouse; a double-click opens the stock-row adjustment.
class TFormKc004 : public QDialog {
    Q_OBJECT
public:
    TFormKc004(const QString &dept, const QString &warehouse, const QString &goods, const QString &goodsName,
               Connection *db = nullptr, QWidget *parent = nullptr);

    void DBGridEh1DblClick();
    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }

    // Where the adjustment dialog goes: shown modally by default; tests take it instead.
    using AdjustmentShow = std::function<void(QDialog *dialog)>;
    static AdjustmentShow setAdjustmentShow(AdjustmentShow show);

private:
    Connection *m_db = nullptr;
    QString m_goods, m_goodsName;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
};

} // namespace meddesk
