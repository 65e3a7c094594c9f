/*
 * Builds the fixed definitions of the bookkeeping reports and reads a single voucher for printing.
 * Each Make function starts from one shared frame, then sets columns, keys and a callback; the
 * accessors at the end build a definition on first use and return the same constant object
 * afterwards. For the statements, ledgers and balance table the callback asks the engine for a
 * RowSet and copies it by column name into the result table. The voucher query instead returns an
 * SQL statement with its bound values. The callbacks keep nothing between runs: the connection and
 * the request arrive as arguments.
 */
#include "ledger/LedgerReports.h"

#include "ledger/AccountLedgers.h"
#include "ledger/BalanceBasis.h"
#include "ledger/StatementFormulas.h"
#include "ledger/Vouchers.h"
#include "reports/ReportQuery.h"
#include "reports/ResultTable.h"
#include "sql/Connection.h"

#include <QDateTime>

namespace meddesk {

namespace {

// The year rule before a run, so that a refused range keeps the last result.
bool WithinOneYear(const ReportRequest &request)
{
    // 31 December to 1 January is refused although it spans two days: BalanceRange takes its year
    // from `from` alone, so the later date would be reckoned against the wrong year's opening
    // figures.
    return CheckBalanceRange(BalanceRange{request.from, request.to});
}

// The frame of a bookkeeping report: no department box, the run checks the year rule.
ReportDefinition BookkeepingReport(const char *formName, const QString &caption, const char *menuItem,
                                   const char *printCode, ReportDates dates = ReportDates::MonthStart)
{
    // These are defaults that a caller may override afterwards, as the ledgers, the balance sheet
    // and the voucher query do with runCheck. The names passed as char pointers must be Latin-1;
    // Chinese text has to come in as a QString, like the caption.
    ReportDefinition d;
    d.frame.formName = QString::fromLatin1(formName);
    d.frame.caption = caption;
    d.frame.menuItem = QString::fromLatin1(menuItem);
    d.frame.printCode = QString::fromLatin1(printCode);
    d.frame.dates = dates;
    d.frame.deptBox = false;
    // A plain column sum would mislead here: the balance table repeats each amount in the rows of
    // all its levels, and the trial balance already brings a total row of its own.
    d.totals.enabled = false;
    d.runCheck = WithinOneYear;
    return d;
}

// The engine's rows into the result, each found by its key `keyColumn` (its place in order when
// empty); columns the result lacks are passed over.
void CopyResultRows(const RowSet &rows, ResultTable &table, QStringView keyColumn = {})
{
    RowSet &out = table.rows();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The key is a single value, so this suits only definitions with one key column. Without a
        // key column the place counts from 1: engine row 0 gets key 1, row 1 gets key 2. With one,
        // two engine rows of equal key share a result row and the later values stay.
        const int row = table.findOrAppend({keyColumn.isEmpty() ? QVariant(r + 1) : rows.value(r, keyColumn)});
        for (const RowSetColumn &c : rows.columns())
            if (c.name != keyColumn && out.hasColumn(c.name))
                out.setValue(row, c.name, rows.value(r, c.name));
    }
}

ReportDefinition MakeTrialBalanceReport()
{
    ReportDefinition d = BookkeepingReport("TFormZW_KMSSPHB", QStringLiteral("科目试算平衡表"), "ZW_KMSSPHB", "ZW202");
    using T = ReportColumnType;
    // The names must equal those of the engine's rows. CopyResultRows passes over a name it can't
    // match, so a misspelt column would stay empty without any error.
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
    // The run adds its own total row "99999" "合 计".
    d.keyColumns = {QStringLiteral("KMBM")};
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期")};
    // The year rule is tested again because TrialBalanceRows leaves it to its caller. Without a
    // connection, or with a refused range, the table stays as it was handed in.
    d.runHook = [](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        const BalanceRange range{request.from, request.to};
        if (env.db && CheckBalanceRange(range))
            CopyResultRows(TrialBalanceRows(*env.db, range), table, u"KMBM");
    };
    return d;
}

// The engine rows also carry KMBM and YSF, which steer the calculation; they have no column here,
// so the copy drops them.
ReportDefinition MakeProfitStatementReport()
{
    ReportDefinition d = BookkeepingReport("TFormZW_LRB", QStringLiteral("利润表"), "ZW_LRB", "ZW301");
    d.frame.gridPrintFooter = QStringLiteral("打印日期：");
    using T = ReportColumnType;
    d.columns = {
        {QStringLiteral("ID"), QStringLiteral("序号"), T::Integer, 0, 4, false, true},
        {QStringLiteral("XM"), QStringLiteral("项目"), T::Text, 50, 30},
        {QStringLiteral("HC"), QStringLiteral("行次"), T::Integer, 0, 4},
        {QStringLiteral("BQ"), QStringLiteral("本期数"), T::Decimal, 0, 14},
        {QStringLiteral("LJ"), QStringLiteral("本年累计数"), T::Decimal, 0, 14},
    };
    d.keyColumns = {QStringLiteral("ID")};
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("编制单位")};
    // The "=" rows arrive with their running results already worked out in ID order, so nothing is
    // added up here.
    d.runHook = [](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        const BalanceRange range{request.from, request.to};
        if (env.db && CheckBalanceRange(range))
            CopyResultRows(ProfitStatementRows(*env.db, range), table, u"ID");
    };
    return d;
}

// Serves both ledgers. The columns are appended in display order, which is why the detail-only
// ones sit in two separate blocks: the voucher number goes before the summary, the source document
// after the balance.
ReportDefinition MakeLedgerReport(LedgerKind kind)
{
    const bool detail = kind == LedgerKind::Detail;
    ReportDefinition d = detail ? BookkeepingReport("TFormZW_MXZ", QStringLiteral("明细账"), "ZW_MXZ", "ZW102")
                                : BookkeepingReport("TFormZW_ZZ", QStringLiteral("总账"), "ZW_ZZ", "ZW101");
    // The window checks the year rule after it has named the account.
    d.runCheck = nullptr;
    d.frame.gridPrintLabel = QStringLiteral("日期:");
    d.frame.gridPrintFooter = QStringLiteral("打印日期：");
    using T = ReportColumnType;
    d.columns = {{QStringLiteral("XH"), QStringLiteral("序号"), T::Integer, 0, 4, false, true},
                 {QStringLiteral("RQ"), QStringLiteral("日期"), T::Date, 0, 10}};
    if (detail) {
        d.columns << ReportColumn{QStringLiteral("PZH"), QStringLiteral("凭证编号"), T::Text, 20, 14};
        d.frame.gridHint = QStringLiteral("双击 － 打开原始单据");
    }
    d.columns << ReportColumn{QStringLiteral("ZY"), QStringLiteral("摘要"), T::Text, 50, 30}
              << ReportColumn{QStringLiteral("JFJE"), QStringLiteral("借方金额"), T::Decimal, 0, 12}
              << ReportColumn{QStringLiteral("DFJE"), QStringLiteral("贷方金额"), T::Decimal, 0, 12}
              << ReportColumn{QStringLiteral("FX"), QStringLiteral("方向"), T::Text, detail ? 6 : 10, 4}
              << ReportColumn{QStringLiteral("YE"), QStringLiteral("余额"), T::Decimal, 0, 12};
    if (detail) {
        d.columns << ReportColumn{QStringLiteral("DJMC"), QStringLiteral("原始单据|类型"), T::Text, 20, 12}
                  << ReportColumn{QStringLiteral("DJID"), QStringLiteral("原始单据|编号"), T::Text, 20, 14};
        // Opening a row needs both the document's kind and its number, so the two names below must
        // stay among the columns just added. The general ledger has neither and leaves these
        // settings alone.
        d.opens = RowOpens::Document;
        d.openKindColumn = QStringLiteral("DJMC");
        d.openNumberColumn = QStringLiteral("DJID");
    }
    // The engine's rows are copied without a key column, so XH is filled with the row's place in
    // the ledger.
    d.keyColumns = {QStringLiteral("XH")};
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("会计科目")};
    // `kind` is captured by value because the hook runs long after this function has returned.
    d.runHook = [kind](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        const BalanceRange range{request.from, request.to};
        // The order matters: with no account chosen the test stops before CheckBalanceRange, so no
        // message about the dates appears.
        if (!env.db || request.account.isEmpty() || !CheckBalanceRange(range))
            return;
        const std::optional<LedgerAccount> account = ReadLedgerAccount(*env.db, request.account);
        if (!account)
            return;
        // An item narrows the ledger only when a code is given and its kind maps to a line column;
        // otherwise the filter stays empty and the whole account is listed.
        std::optional<AuxFilter> item;
        if (!request.auxCode.isEmpty() && !AuxItemColumn(request.auxKind).isEmpty())
            item = AuxFilter{AuxItemColumn(request.auxKind), request.auxCode};
        // Row order is part of the result here, since the numbering follows it.
        CopyResultRows(LedgerRows(*env.db, kind, *account, range, item), table);
    };
    return d;
}

ReportDefinition MakeBalanceTableReport()
{
    ReportDefinition d = BookkeepingReport("TFormZW_KMYEB", QStringLiteral("科目余额表"), "ZW_KMYEB", "ZW201");
    d.frame.gridPrintLabel = QStringLiteral("日期:");
    d.frame.gridPrintFooter = QStringLiteral("打印日期：");
    using T = ReportColumnType;
    d.columns = {
        {QStringLiteral("KMBM"), QStringLiteral("科目编码"), T::Text, 20, 10},
        {QStringLiteral("KMMC"), QStringLiteral("科目名称"), T::Text, 50, 30},
        {QStringLiteral("KMFX"), QStringLiteral("方向"), T::Text, 2, 4, false, true},
        {QStringLiteral("KMCC"), QStringLiteral("级别"), T::Integer, 0, 4, false, true},
    };
    const QList<std::pair<QString, QString>> groups = {
        {QStringLiteral("NCYE"), QStringLiteral("年初余额")}, {QStringLiteral("QCFS"), QStringLiteral("期初发生")},
        {QStringLiteral("QCYE"), QStringLiteral("期初余额")}, {QStringLiteral("BQFS"), QStringLiteral("本期发生")},
        {QStringLiteral("QMYE"), QStringLiteral("期末余额")}, {QStringLiteral("BNLJ"), QStringLiteral("本年累计")}};
    // Each group yields a debit and a credit column: NCYE becomes NCYE_JF "年初余额|借方" and NCYE_DF
    // "年初余额|贷方". Six groups give twelve columns after the four fixed ones.
    for (const auto &[field, caption] : groups) {
        d.columns << ReportColumn{field + QStringLiteral("_JF"), caption + QStringLiteral("|借方"), T::Decimal, 0, 12};
        d.columns << ReportColumn{field + QStringLiteral("_DF"), caption + QStringLiteral("|贷方"), T::Decimal, 0, 12};
    }
    d.keyColumns = {QStringLiteral("KMBM")};
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期")};
    // Accounts of every level are copied, whatever level or node is to be shown; KMCC stays in the
    // result as the level of each row.
    d.runHook = [](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        const BalanceRange range{request.from, request.to};
        if (env.db && CheckBalanceRange(range))
            CopyResultRows(BalanceTableRows(*env.db, range), table, u"KMBM");
    };
    return d;
}

ReportDefinition MakeBalanceSheetReport()
{
    ReportDefinition d = BookkeepingReport("TFormZW_ZCFZB", QStringLiteral("资产负债表"), "ZW_ZCFZB", "ZW302", ReportDates::OneDate);
    // One as-of date: its year start begins the year to date.
    d.runCheck = nullptr;
    d.frame.periodBox = false;
    d.frame.userLayout = true;
    d.frame.columnSettings = true;
    // The grid print: the as-of date in the picker as page header, no footer, A4 landscape.
    d.frame.gridPrintLabel = QStringLiteral("截止日期：");
    d.frame.gridPrintFooter.clear();
    d.frame.gridPrintLandscape = true;
    using T = ReportColumnType;
    d.columns = {{QStringLiteral("ID"), QStringLiteral("序号"), T::Integer, 0, 4, false, true}};
    // One result row holds a line of both halves, told apart by the suffix. `side` is a character,
    // not a number, so "KMMC" + u'1' gives "KMMC1"; the two passes add six columns each.
    for (const auto &[side, caption] : {std::pair{u'1', QStringLiteral("资产")}, std::pair{u'2', QStringLiteral("负债及所有者权益")}}) {
        d.columns << ReportColumn{QStringLiteral("KMMC") + side, caption, T::Text, 50, 24}
                  << ReportColumn{QStringLiteral("HC") + side, QStringLiteral("行次"), T::Integer, 0, 4}
                  << ReportColumn{QStringLiteral("NC") + side, QStringLiteral("年初数"), T::Decimal, 0, 12}
                  << ReportColumn{QStringLiteral("JF") + side, QStringLiteral("借方发生额"), T::Decimal, 0, 12, false, true}
                  << ReportColumn{QStringLiteral("DF") + side, QStringLiteral("贷方发生额"), T::Decimal, 0, 12, false, true}
                  << ReportColumn{QStringLiteral("YE") + side, QStringLiteral("期末数"), T::Decimal, 0, 12};
    }
    d.keyColumns = {QStringLiteral("ID")};
    d.printVariables = {QStringLiteral("截止日期"), QStringLiteral("编制单位")};
    // Only the to date is used. A single date can't cross a year, so no range check is needed.
    d.runHook = [](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        if (env.db)
            CopyResultRows(BalanceSheetRows(*env.db, request.to), table, u"ID");
    };
    return d;
}

ReportDefinition MakeVoucherQueryReport()
{
    ReportDefinition d = BookkeepingReport("TFormZW_JzpzQuery", QStringLiteral("凭证查询"), "ZW_PZCX", "", ReportDates::WorkingDay);
    // A list of any dates.
    d.runCheck = nullptr;
    d.frame.gridHint = QStringLiteral("双击 － 打开原始单据");
    using T = ReportColumnType;
    d.columns = {
        {QStringLiteral("ID"), QStringLiteral("凭证编号"), T::Text, 20, 16},
        {QStringLiteral("RQ"), QStringLiteral("编制日期"), T::Date, 0, 10},
        {QStringLiteral("PZZ"), QStringLiteral("凭证字"), T::Text, 10, 6},
        {QStringLiteral("FJS"), QStringLiteral("附件数量"), T::Integer, 0, 6},
        {QStringLiteral("ZDR"), QStringLiteral("制单人"), T::Text, 20, 8},
        {QStringLiteral("SHR"), QStringLiteral("审核人"), T::Text, 20, 8},
        {QStringLiteral("DJMC"), QStringLiteral("原始单据|类型"), T::Text, 20, 12},
        {QStringLiteral("DJID"), QStringLiteral("原始单据|编号"), T::Text, 20, 14},
        {QStringLiteral("SH"), QStringLiteral("审核"), T::Text, 1, 4},
    };
    d.keyColumns = {QStringLiteral("ID")};
    d.directList = true;
    d.listKey = QStringLiteral("ID");
    // ID settles the order among vouchers of the same date; the statement below names the same
    // order.
    d.listOrder = {QStringLiteral("RQ"), QStringLiteral("ID")};
    d.opens = RowOpens::Document;
    d.openKindColumn = QStringLiteral("DJMC");
    d.openNumberColumn = QStringLiteral("DJID");
    d.printVariables.clear();
    d.statementHook = [](const ReportEnv &, const ReportRequest &request) {
        ReportStatement s;
        // The whole of the to date.
        s.sql = QStringLiteral("select ID, RQ, PZZ, FJS, ZDR, SHR, DJMC, DJID, SH from JZPZ_ZB where RQ >= ? and RQ < ?");
        // From and to both 5 March bind 5 March 00:00 and 6 March 00:00, so a voucher stamped
        // 23:59 on the 5th is still found. Later values must be appended in the order of their
        // question marks.
        s.params = {QDateTime(request.from, QTime(0, 0)), QDateTime(request.to.addDays(1), QTime(0, 0))};
        // A word of blanks only counts as no filter.
        if (!request.voucherWord.trimmed().isEmpty()) {
            s.sql += QStringLiteral(" and PZZ = ?");
            s.params << request.voucherWord.trimmed();
        }
        // Any state other than 1 or 2 adds no condition, so audited and unaudited vouchers are
        // listed together.
        if (request.auditState == 1)
            s.sql += QStringLiteral(" and SH = 'T'");
        else if (request.auditState == 2)
            s.sql += QStringLiteral(" and SH = 'F'");
        s.defaultOrder = {QStringLiteral("RQ"), QStringLiteral("ID")};
        return s;
    };
    return d;
}

} // namespace

// An id that matches no voucher leaves header and lines without rows, and the total keeps its
// initial value.
VoucherPrint ReadVoucherForPrint(Connection &db, const QString &id)
{
    VoucherPrint out;
    out.header = db.select(QStringLiteral("select * from JZPZ_ZB where ID = ?"), {id});
    out.lines = db.select(QStringLiteral("select * from JZPZ_MX where ID = ? order by XH"), {id});
    // Only the debit side is summed; in a balanced voucher the credit side comes to the same. This
    // is done before VoucherPrintRows receives the rows, so the total rests on the amounts as
    // read.
    for (int r = 0; r < out.lines.rowCount(); ++r)
        out.total += out.lines.decimal(r, u"JFJE");
    VoucherPrintRows(out.header, out.lines);
    return out;
}

// The function-local static is built once, on the first call, even when threads call together. The
// reference stays valid until the program ends; a caller wanting changes must copy the definition.
const ReportDefinition &VoucherQueryReport()
{
    static const ReportDefinition definition = MakeVoucherQueryReport();
    return definition;
}

const ReportDefinition &BalanceSheetReport()
{
    static const ReportDefinition definition = MakeBalanceSheetReport();
    return definition;
}

// Both ledgers come from the same builder but need separate statics, since the columns and the
// captured kind differ.
const ReportDefinition &GeneralLedgerReport()
{
    static const ReportDefinition definition = MakeLedgerReport(LedgerKind::General);
    return definition;
}

const ReportDefinition &DetailLedgerReport()
{
    static const ReportDefinition definition = MakeLedgerReport(LedgerKind::Detail);
    return definition;
}

// The definition holds layout and hooks only. The rows of a run go into the caller's ResultTable,
// so several windows can share this object.
const ReportDefinition &BalanceTableReport()
{
    static const ReportDefinition definition = MakeBalanceTableReport();
    return definition;
}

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
