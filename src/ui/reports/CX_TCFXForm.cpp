/*
 * Shows one employee's commission lines in a grid that can be printed or exported. The constructor
 * builds the toolbar, grid and columns without reading anything; CreateForEmployee then runs the
 * analysis once, hands the rows to the model and returns the dialog for the caller to show. Print
 * and export both work on that grid under the window title, so neither runs the analysis again.
 */
#include "ui/reports/CX_TCFXForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

TFormCX_TCFX::TFormCX_TCFX(QWidget *owner, Connection *db)
    : QDialog(owner), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin()))
{
    setObjectName(QStringLiteral("FormCX_TCFX"));
    setWindowTitle(QStringLiteral("提成分析"));
    setModal(true);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormCX_TCFX::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormCX_TCFX::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QDialog::reject);
    DBGridEh1 = AddResultGrid(this, m_model);
    m_model->setClientDataSet(true);
    // The floor of 6 pixels for a character keeps the columns readable when the font reports a
    // smaller average width.
    SetReportColumns(m_model, CommissionAnalysisColumns(), {}, m_env, qMax(6, fontMetrics().averageCharWidth()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(DBGridEh1, 1);
    setWindowState(Qt::WindowMaximized);
}

TFormCX_TCFX *TFormCX_TCFX::CreateForEmployee(QWidget *owner, const QString &dept, const QDate &from, const QDate &to,
                                              const QString &employee, Connection *db)
{
    auto *dialog = new TFormCX_TCFX(owner, db);
    // Without a connection the caller still gets a dialog, with its columns set and no rows
    // loaded, so the result is not null.
    if (!dialog->m_db)
        return dialog;
    try {
        // m_table is assigned when the analysis succeeds. After a caught failure it is still the
        // default table, and the steps below run on that, so the dialog is returned after the
        // message as well.
        dialog->m_table = CommissionAnalysis(dialog->m_env, {dept, from, to, employee}, CommissionRatesSetting());
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
    }
    dialog->m_model->setRowSet(dialog->m_table.rows());
    if (dialog->m_model->rowCount() > 0)
        dialog->DBGridEh1->setCurrentIndex(dialog->m_model->index(0, 0));
    ApplyGridLayout(dialog->DBGridEh1);
    return dialog;
}

void TFormCX_TCFX::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    spec.pageFooter = QStringLiteral("制表日期：") + DateText(m_env.workingDate);
    PrintTable(this, spec, *DBGridEh1);
}

void TFormCX_TCFX::tbDCClick()
{
    ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

} // namespace meddesk
