#pragma once

#include "ledger/StatementFormulas.h"

#include <QDialog>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The definition dialogs of the two statements: the definition's lines edited in place (no line
// added or removed), an ellipsis on each account column replacing it whole with ChooseAccount's
// code, tbSave writing every line in one transaction ("保存成功！" or "保存失败！原因："), tbExit
// and Esc closing without a question and dropping what was not saved.
class StatementDefinitionDialog : public QDialog {
    Q_OBJECT
public:
    StatementDefinitionDialog(QWidget *owner, Connection *db, StatementKind kind);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    bool tbSaveClick();
    // The ellipsis of an account column on a row of the grid.
    void chooseAccount(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Connection *m_db;
    StatementKind m_kind;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
};

// "利润表定义" over GG_LRB.
class TFormZW_LRB_DY : public StatementDefinitionDialog {
    Q_OBJECT
public:
    explicit TFormZW_LRB_DY(QWidget *owner = nullptr, Connection *db = nullptr);
};

// "资产负债表定义" over GG_ZCFZB; the formulas are checked at the save.
class TFormZW_ZCFZB_DY : public StatementDefinitionDialog {
    Q_OBJECT
public:
    explicit TFormZW_ZCFZB_DY(QWidget *owner = nullptr, Connection *db = nullptr);
};

} // namespace meddesk
