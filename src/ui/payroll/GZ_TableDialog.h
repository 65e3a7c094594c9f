#pragma once

#include "base/RowSet.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QDialog>

#include <functional>

class QLabel;

namespace meddesk {

class Connection;

// Removes the grid's current row from its model's rows; the row removed, -1 for none.
int RemoveCurrentRow(DataGrid *grid);

// "数据没有保存，您确信要退出吗" (Yes/No, No the default); true on Yes.
bool ConfirmPayrollLeave();

// The two payroll code dialogs (items and tax brackets): one table edited in place, a navigator
// (first, prior, next, last, "增加", delete) and the tools "保存[&S]", "导出[&O]", "打印[&P]",
// "退出[&E]". A concrete dialog declares its columns, how it loads, fills a new row, checks and
// saves.
class GZ_TableDialog : public QDialog {
    Q_OBJECT
public:
    struct Declaration {
        QString objectName;
        QString caption;
        QList<GridColumn> columns;
        std::function<RowSet(Connection &)> load;
        std::function<void(RowSet &, int row)> fillNew;
        // A warning text and the row it names; empty when the rows may be saved.
        std::function<QString(const RowSet &, const QList<int> &order, int &row)> check;
        std::function<void(Connection &, const RowSet &)> save;
    };

    GZ_TableDialog(QWidget *owner, Connection *db, Declaration declaration);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QLabel *hint() const { return m_hint; }

    void addRow();      // "增加"
    void deleteRow();
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    bool isModified() const;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Connection *m_db;
    Declaration m_decl;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_hint = nullptr;
    bool m_changed = false;
};

// The payroll items "工资项目".
class TFormGZ_XM : public GZ_TableDialog {
    Q_OBJECT
public:
    explicit TFormGZ_XM(QWidget *owner = nullptr, Connection *db = nullptr);
};

// The income-tax brackets "个人所得税税率".
class TFormGZ_SL : public GZ_TableDialog {
    Q_OBJECT
public:
    explicit TFormGZ_SL(QWidget *owner = nullptr, Connection *db = nullptr);
};

} // namespace meddesk
