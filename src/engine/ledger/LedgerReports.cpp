#include "ledger/LedgerReports.h"

#include "ledger/BalanceBasis.h"
#include "reports/ReportQuery.h"
#include "reports/ResultTable.h"

namespace meddesk {

namespace {

ReportDefinition MakeTrialBalanceReport()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormZW_KMSSPHB");
    d.frame.caption = QStringLiteral("科目试算平衡表");
    d.frame.menuItem = QStringLiteral("ZW_KMSSPHB");
    d.frame.printCode = QStringLiteral("ZW202");
    d.frame.dates = ReportDates::MonthStart;
    d.frame.deptBox = false;
    using T = ReportColumnType;
    d.columns = {
        {QStringLiteral("KMBM"), QStringLiteral("科目|编码"), T::Text, 20, 10},
        {QStringLiteral("KMMC"), QStringLiteral("科目|名称"), T::Text, 30, 20},
        {QStringLiteral("FX"), QStringLiteral("方向"), T::Text, 2, 4, false, true},
        {QStringLiteral("QCJFYE"), QStringLiteral("期初余额|借方"), T::Decimal, 0, 12},
        {QStringLiteral("QCDFYE"), QStringLiteral("期初余额|贷方"), T::Decimal, 0, 12},
        {QStringLiteral("BQJFJE"), QStringLiteral("本期发生额|借方"), T::Decimal, 0, 12},
        {QStringLiteral("BQDFJE"), QStringLiteral("本期发生额|贷方"), T::Decimal, 0, 12},
        {QStringLiteral("QMJFYE"), QStringLiteral("期末余额|借方"), T::Decimal, 0, 12},
        {QStringLiteral("QMDFYE"), QStringLiteral("期末余额|贷方"), T::Decimal, 0, 12},
    };
    d.keyColumns = {QStringLiteral("KMBM")};
    // The run adds its own total row "99999" "合 计".
    d.totals.enabled = false;
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期")};
    d.runHook = [](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        const BalanceRange range{request.from, request.to};
        if (!env.db || !CheckBalanceRange(range))
            return;
        const RowSet rows = TrialBalanceRows(*env.db, range);
        RowSet &out = table.rows();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int row = table.findOrAppend({rows.text(r, u"KMBM")});
            for (const RowSetColumn &c : rows.columns())
                if (out.hasColumn(c.name))
                    out.setValue(row, c.name, rows.value(r, c.name));
        }
    };
    return d;
}

ReportDefinition MakeProfitStatementReport()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormZW_LRB");
    d.frame.caption = QStringLiteral("利润表");
    d.frame.menuItem = QStringLiteral("ZW_LRB");
    d.frame.printCode = QStringLiteral("ZW301");
    d.frame.dates = ReportDates::MonthStart;
    d.frame.deptBox = false;
    using T = ReportColumnType;
    d.columns = {
        {QStringLiteral("ID"), QStringLiteral("序号"), T::Integer, 0, 4, false, true},
        {QStringLiteral("XM"), QStringLiteral("项目"), T::Text, 50, 30},
        {QStringLiteral("HC"), QStringLiteral("行次"), T::Integer, 0, 4},
        {QStringLiteral("BQ"), QStringLiteral("本期数"), T::Decimal, 0, 14},
        {QStringLiteral("LJ"), QStringLiteral("本年累计数"), T::Decimal, 0, 14},
    };
    d.keyColumns = {QStringLiteral("ID")};
    d.totals.enabled = false;
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("编制单位")};
    d.runHook = [](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        const BalanceRange range{request.from, request.to};
        if (!env.db || !CheckBalanceRange(range))
            return;
        const RowSet rows = ProfitStatementRows(*env.db, range);
        RowSet &out = table.rows();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int row = table.findOrAppend({rows.value(r, u"ID")});
            for (const char16_t *c : {u"XM", u"HC", u"BQ", u"LJ"})
                out.setValue(row, c, rows.value(r, c));
        }
    };
    return d;
}

} // namespace

const ReportDefinition &ProfitStatementReport()
{
    static const ReportDefinition definition = MakeProfitStatementReport();
    return definition;
}

const ReportDefinition &TrialBalanceReport()
{
    static const ReportDefinition definition = MakeTrialBalanceReport();
    return definition;
}

} // namespace meddesk
