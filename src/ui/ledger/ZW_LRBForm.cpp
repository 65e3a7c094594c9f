/*
 * Two statement windows on the report frame, each with an extra button that opens the matching
 * definition dialog. Both answer one print variable with the company name and leave the others to
 * the frame.
 */
#include "ui/ledger/ZW_LRBForm.h"

#include "context/LoginContext.h"
#include "ledger/LedgerReports.h"
#include "ui/kit/BarButtons.h"
#include "ui/ledger/ZW_LRB_DYForm.h"

#include <QToolBar>
#include <QToolButton>

namespace meddesk {

namespace {

// The statements' print variable "编制单位", else the frame's.
QVariant StatementVariable(const QString &name, const std::function<QVariant()> &frame)
{
    // The frame is asked through a callback, so its lookup runs only when the name is not the one
    // handled here.
    return name == u"编制单位" ? QVariant(CurrentLogin().CompanyName) : frame();
}

// "定义[&D]" after the format button.
QToolButton *AddDefineButton(QToolBar *bar)
{
    return InsertBarButton(bar, QStringLiteral("tbPrintFormat"), QStringLiteral("tbDefine"), QStringLiteral("定义[&D]"));
}

} // namespace

TFormZW_LRB::TFormZW_LRB(Connection *db, QWidget *parent) : ReportWindow(ProfitStatementReport(), db, parent)
{
    connect(AddDefineButton(toolBar()), &QToolButton::clicked, this, &TFormZW_LRB::tbDefineClick);
}

QVariant TFormZW_LRB::reportVariable(const QString &name) const
{
    // The qualified name is essential: a plain call would reach this override again and never end.
    return StatementVariable(name, [&] { return ReportWindow::reportVariable(name); });
}

QVariant TFormZW_ZCFZB::reportVariable(const QString &name) const
{
    return StatementVariable(name, [&] { return ReportWindow::reportVariable(name); });
}

void TFormZW_LRB::tbDefineClick()
{
    // Modal and on the stack, so the dialog and its unsaved edits are gone when exec returns.
    TFormZW_LRB_DY dialog(this, env().db);
    dialog.exec();
}

TFormZW_ZCFZB::TFormZW_ZCFZB(Connection *db, QWidget *parent) : ReportWindow(BalanceSheetReport(), db, parent)
{
    connect(AddDefineButton(toolBar()), &QToolButton::clicked, this, &TFormZW_ZCFZB::tbDefineClick);
    // Later lookups by object name must use tbSZBL, as tbBL no longer finds this button.
    if (auto *columns = toolBar()->findChild<QToolButton *>(QStringLiteral("tbBL")))
        columns->setObjectName(QStringLiteral("tbSZBL"));
}

void TFormZW_ZCFZB::tbDefineClick()
{
    TFormZW_ZCFZB_DY dialog(this, env().db);
    dialog.exec();
}

} // namespace meddesk
