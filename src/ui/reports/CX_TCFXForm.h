#pragma once

#include "reports/CommissionReport.h"

#include <QDialog>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The commission analysis "提成分析" of one employee: the lines behind the employee's row of the
// commission report, with their rates and commissions. Modal and maximised; Esc closes it.
class TFormCX_TCFX : public QDialog {
    Q_OBJECT
public:
    // The caller shows the dialog modally and frees it.
    static TFormCX_TCFX *CreateForEmployee(QWidget *owner, const QString &dept, const QDate &from, const QDate &to,
                                           const QString &employee, Connection *db = nullptr);

    void tbPrintClick();
    void tbDCClick();

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }

private:
    TFormCX_TCFX(QWidget *owner, Connection *db);

    Connection *m_db = nullptr;
    ReportEnv m_env;
    ResultTable m_table;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
};

} // namespace meddesk
