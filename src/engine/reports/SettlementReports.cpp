/*
 * Builds four reports on money received, paid and still open. Three of them are driven by one
 * table of document kinds: each kind becomes one statement over its header and settlement lines,
 * and its flag decides whether the amount counts as received or paid. Two of these three also
 * finish their rows in a run hook. The fourth, the unsettled documents, has no sources at all: its
 * hook picks the tables by the chosen account type, queries them one after another and appends the
 * rows and a total itself.
 */
#include "reports/SettlementReports.h"

#include "reports/ReportColumns.h"
#include "reports/ReportQuery.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"

#include <QSqlQuery>

#include <QDate>

namespace meddesk {

// The order of the entries matters: all receipts stand before the first payment, because
// moneyColumns puts the receipts total where the payments begin. The kind is the prefix of the
// table names, and the column name serves as both field and target. The caption is written between
// quotes into SQL, so it must not hold a quote itself. The list is built once and the reference
// stays valid.
const QList<MoneySource> &MoneySources()
{
    static const QList<MoneySource> sources = {
        {"XDD", true, "销售订货单", "SK_XDD", 0},  {"XSD", true, "销售出库单", "SK_XSD", 1},
        {"THD", true, "采购退货单", "SK_THD", 2},  {"SKD", true, "收款单", "SK_SKD", 3},
        {"SRD", true, "收入单", "SK_SRD", 4},      {"DHD", false, "采购订货单", "FK_DHD", 7},
        {"RKD", false, "采购入库单", "FK_RKD", 5}, {"XTD", false, "销售退货单", "FK_XTD", 6},
        {"FKD", false, "付款单", "FK_FKD", 7},     {"ZCD", false, "支出单", "FK_ZCD", 8},
        {"FSD", false, "待摊费用发生单", "FK_FSD", 9},
    };
    return sources;
}

// Cuts between characters, so no two-byte character is split and the result can be shorter than
// the limit. "A销售出库单" has 11 bytes; cut to 10 it becomes "A销售出库" with 9, since one more character
// would make 11. A text that fits comes back unchanged.
QString CutToGbkBytes(const QString &text, int bytes)
{
    if (ToGbk(text).size() <= bytes)
        return text;
    QString out;
    for (const QChar c : text) {
        if (ToGbk(out + c).size() > bytes)
            break;
        out += c;
    }
    return out;
}

namespace {

const QString kMoneyWhere = QStringLiteral(" where Z.ID=J.ID and Z.SH='T'{WHERE}");

// For XSD this reads XSD_ZB as Z and XSD_JS as J. The text begins with a space and ends in
// {WHERE}, so it can follow a select list directly and take a group by after it.
QString moneyFrom(const MoneySource &s)
{
    return QStringLiteral(" from %1_ZB Z,%1_JS J").arg(QString::fromLatin1(s.kind)) + kMoneyWhere;
}

// The fourteen amount columns of the two summaries and the three worked out from the others.
void moneyColumns(ReportDefinition &d)
{
    ReportComputed receipts{QStringLiteral("SK_HJ"), {}, {}, {}, {}};
    ReportComputed payments{QStringLiteral("FK_HJ"), {}, {}, {}, {}};
    for (const MoneySource &s : MoneySources()) {
        // Puts the receipts total between the last receipt and the first payment. It happens once,
        // since payments.plus is no longer empty after the first payment has been added.
        if (!s.receipt && payments.plus.isEmpty())
            d.columns << FigureColumn("SK_HJ", "收款|合计");
        const QString caption = QString::fromUtf8(s.receipt ? "收款|" : "付款|") + QString::fromUtf8(s.caption);
        ReportColumn c = FigureColumn(s.column, "", QByteArray(s.kind) == "FSD" ? 14 : 10);
        c.caption = caption;
        d.columns << c;
        (s.receipt ? receipts : payments).plus << c.field;
    }
    d.columns << FigureColumn("FK_HJ", "付款|合计") << FigureColumn("SFKJE", "余额");
    // The balance comes last because it reads both totals: receipts of 500 and 300 less payments
    // of 200 leave 600.
    d.computed = {receipts, payments, Difference("SFKJE", "SK_HJ", "FK_HJ")};
    d.dateMode = ReportDateMode::FullDay;
    d.totals.label = QStringLiteral("合  计");
}

// The lists of one row per document: the kind order within a date (hidden), date, kind, number and
// summary, the amounts, partner, handler and remark; ordered by date, kind order and number.
void documentColumns(ReportDefinition &d, const QList<ReportColumn> &amounts, int partnerWidth)
{
    d.columns << IntegerColumn("SORT", "SORT", true) << TextColumn("RQ", "单据日期", 10, 10) << TextColumn("LX", "单据类型", 16, 16)
              << TextColumn("ID", "单据编号", 16, 16) << TextColumn("ZY", "摘要", 50, 16) << amounts
              << TextColumn("DWMC", "往来单位", 50, partnerWidth) << TextColumn("JBRMC", "经办人", 10, 10)
              << TextColumn("BZ", "备注", 200, 50);
    // The total row of the analysis is looked up by these three values in this order, so a change
    // here has to be made there too.
    d.keyColumns = {QStringLiteral("RQ"), QStringLiteral("SORT"), QStringLiteral("ID")};
    d.opens = RowOpens::Document;
    d.openKindColumn = QStringLiteral("LX");
    d.openNumberColumn = QStringLiteral("ID");
    d.frame.gridHint = QStringLiteral("双击－打开单据");
    // Both reports built on these columns append a total row of their own in their run hook, so a
    // second one must not be made.
    d.totals.enabled = false;
}

ReportDefinition summaryByGrouping()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormJS101");
    d.frame.caption = QStringLiteral("收款付款情况汇总表");
    d.frame.menuItem = QStringLiteral("JS_SFKHZB");
    d.frame.printCode = QStringLiteral("JS101");
    d.frame.titleWithGrouping = true;
    d.frame.timedPrintDates = true;
    ReportColumn code = TextColumn("BM", "编码", 10, 10);
    code.hidden = true;
    d.columns << code << TextColumn("MC", "日期", 10, 10);
    moneyColumns(d);
    // The date groupings group and name by the same text, so the name column stays in sight. Each
    // grouping names the header columns it reads: the date texts are made once per date and time.
    d.groupings = {Grouping("部门", "Z.BMBM", "Z.BMMC"),
                   {QStringLiteral("日期"), QStringLiteral("{DAY(Z.RQ)}"), QStringLiteral("{DAY(Z.RQ)}"), false, {}},
                   {QStringLiteral("年月"), QStringLiteral("{YM(Z.RQ)}"), QStringLiteral("{YM(Z.RQ)}"), false, QStringLiteral("上旬")},
                   Grouping("经办人", "Z.JBRBM", "Z.JBRMC"), Grouping("制单人", "Z.ZDR", "Z.ZDR"),
                   Grouping("审核人", "Z.SHR", "Z.SHR")};
    // Runs parallel to d.groupings by index. A grouping added above needs its entry here at the
    // same place, or the loop reads past the end of the array.
    const char *const groupColumns[] = {"Z.BMBM,Z.BMMC", "Z.RQ", "Z.RQ", "Z.JBRBM,Z.JBRMC", "Z.ZDR", "Z.SHR"};
    for (int i = 0; i < d.groupings.size(); ++i) {
        d.groupings[i].columns = QString::fromLatin1(groupColumns[i]);
        d.groupingCaptions << d.groupings[i].item;
    }
    d.defaultGrouping = 1;
    // Each source sums its lines per value of the grouping's columns (through the money indexes
    // for the dates), then per group.
    for (const MoneySource &s : MoneySources()) {
        ReportSource src;
        // The outer select gives the inner result the alias Z again, so the grouping texts written
        // for the header also work on it. Two receipts of one day, 100 at 09:00 and 50 at 15:00,
        // are two inner rows by Z.RQ and one outer row of 150 by day. The inner select must
        // therefore deliver each column that the grouping reads.
        src.sql = QStringLiteral("select {GROUP},sum(JSJE) from (select {GROUPCOLUMNS},sum(J.JSJE) JSJE") + moneyFrom(s) +
                  QStringLiteral(" group by {GROUPCOLUMNS}) Z group by {GROUPBY}");
        src.targets = QStringList{QStringLiteral("BM"), QStringLiteral("MC"), QString::fromLatin1(s.column)};
        src.mode = SourceMode::Add;
        d.sources << src;
    }
    // A group name holds at most ten bytes.
    d.runHook = [](const ReportEnv &, const ReportRequest &, ResultTable &table) {
        RowSet &rows = table.rows();
        const int mc = rows.indexOf(QStringLiteral("MC"));
        // Shortens just the shown name; the code in BM keeps its full length, so rows stay
        // distinct. A yyyy-MM-dd text is exactly ten bytes and passes whole.
        for (int r = 0; r < rows.rowCount(); ++r)
            rows.setValue(r, mc, CutToGbkBytes(rows.value(r, mc).toString(), 10));
    };
    d.printVariables << QStringLiteral("名称");
    return d;
}

ReportDefinition summaryByMethod()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormJS102");
    d.frame.caption = QStringLiteral("收款付款情况明细表");
    d.frame.menuItem = QStringLiteral("JS_SFKMXB");
    d.frame.printCode = QStringLiteral("JS102");
    d.frame.personBoxes = true;
    d.frame.gridHint = QStringLiteral("双击 －收款付款情况分析");
    d.frame.timedPrintDates = true;
    d.opens = RowOpens::Report;
    // This has to equal the form name set in analysisPerDocument.
    d.openReport = QStringLiteral("TFormJS107");
    d.columns << TextColumn("BM", "结算方式|编码", 6, 6) << TextColumn("MC", "结算方式|名称", 20, 10);
    moneyColumns(d);
    for (const MoneySource &s : MoneySources()) {
        ReportSource src;
        src.sql = QStringLiteral("select J.BM,J.MC,sum(J.JSJE)") + moneyFrom(s) + QStringLiteral(" group by J.BM,J.MC");
        src.targets = QStringList{QStringLiteral("BM"), QStringLiteral("MC"), QString::fromLatin1(s.column)};
        src.mode = SourceMode::Add;
        d.sources << src;
    }
    return d;
}

ReportDefinition analysisPerDocument()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormJS107");
    d.frame.caption = QStringLiteral("收款付款情况分析表");
    d.frame.menuItem = QStringLiteral("JS_SFKFXB");
    d.frame.printCode = QStringLiteral("JS107");
    d.frame.personBoxes = true;
    d.frame.methodBox = true;
    // These texts have to equal the captions in MoneySources, which each source below carries as
    // its kind.
    for (const char *k : {"采购订货单", "采购入库单", "采购退货单", "销售订货单", "销售出库单", "销售退货单", "收款单", "付款单",
                          "收入单", "支出单", "待摊费用发生单"})
        d.frame.kindItems << QString::fromUtf8(k);
    documentColumns(d, {FigureColumn("ZJ", "金额|增加"), FigureColumn("JS", "金额|减少")}, 30);
    d.methodColumn = QStringLiteral("J.BM");
    d.dateMode = ReportDateMode::FullDay;
    for (const MoneySource &s : MoneySources()) {
        // FSD is read without a partner name. The column has to be absent from the select list,
        // the group by and the targets alike, or the later values land in the wrong columns.
        const bool partnerless = QByteArray(s.kind) == "FSD";
        const QString columns = partnerless ? QStringLiteral("Z.RQ,Z.ID,Z.ZY,Z.BZ,Z.JBRMC") : QStringLiteral("Z.RQ,Z.ID,Z.ZY,Z.BZ,Z.DWMC,Z.JBRMC");
        ReportSource src;
        // The first arg fills %1 with the order number, the second call %2 and %3. For XSD the
        // list begins {DAY(Z.RQ)},1,'销售出库单',Z.ID. Documents whose settlement lines cancel out to
        // zero are dropped by the having clause.
        src.sql = QStringLiteral("select {DAY(Z.RQ)},%1,'%2',Z.ID,Z.ZY,Z.BZ,%3Z.JBRMC,sum(J.JSJE)")
                      .arg(s.sort)
                      .arg(QString::fromUtf8(s.caption), partnerless ? QString() : QStringLiteral("Z.DWMC,")) +
                  moneyFrom(s) + QStringLiteral(" group by ") + columns + QStringLiteral(" having sum(J.JSJE)<>0");
        src.targets = QStringList{QStringLiteral("RQ"), QStringLiteral("SORT"), QStringLiteral("LX"), QStringLiteral("ID"),
                                  QStringLiteral("ZY"), QStringLiteral("BZ")};
        if (!partnerless)
            src.targets << QStringLiteral("DWMC");
        src.targets << QStringLiteral("JBRMC") << QString::fromLatin1(s.receipt ? "ZJ" : "JS");
        src.byMethod = true;
        src.kind = QString::fromUtf8(s.caption);
        d.sources << src;
    }
    // The total row "合 计" is dated by the computer and sorts after the kinds of that date.
    d.runHook = [](const ReportEnv &, const ReportRequest &, ResultTable &table) {
        RowSet &rows = table.rows();
        Decimal in, out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            in += Decimal::fromVariant(rows.value(r, QStringLiteral("ZJ")));
            out += Decimal::fromVariant(rows.value(r, QStringLiteral("JS")));
        }
        // The row is made after the loop, so it is not added into its own sums. The number 99 lies
        // above the highest kind order, 9. Documents dated later than today still sort behind it,
        // as the date is the first key.
        const int row = table.findOrAppend({QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 99, QString()});
        rows.setValue(row, rows.indexOf(QStringLiteral("LX")), QStringLiteral("合 计"));
        if (!in.isZero())
            rows.setValue(row, rows.indexOf(QStringLiteral("ZJ")), QVariant::fromValue(in));
        if (!out.isZero())
            rows.setValue(row, rows.indexOf(QStringLiteral("JS")), QVariant::fromValue(out));
    };
    // The grid print: centred, no header, the computer's date, A3 landscape; the print's dates
    // are the pickers' own.
    d.frame.gridPrintHeader = false;
    d.frame.gridPrintTitleAlign = 1;
    d.frame.gridPrintLandscape = true;
    d.frame.gridPrintA3 = true;
    d.frame.gridPrintComputerDate = true;
    d.frame.pickerPrintDates = true;
    d.printVariables << QStringLiteral("单据类型") << QStringLiteral("结算方式") << QStringLiteral("经办人") << QStringLiteral("制单人")
                     << QStringLiteral("审核人");
    return d;
}

// One source of the unsettled documents: its table, kind caption and order within a date, the
// column standing for the amount due, its deadline column (a text one compared as text) and
// whether it is read with the overdue box ticked.
struct UnsettledSource {
    const char *table;
    const char *caption;
    int sort;
    const char *due;
    const char *deadline;
    bool textDeadline;
    bool advanceOnly;   // receipts and payments flagged BJ "T"
    bool withOverdue;
};

// The index is the account type in the order of the radio buttons: receivable, payable, advances
// received, advances paid. Values outside are clamped, so -1 reads the first list and 7 the last.
// FillUnsettledDocuments clamps in the same way, which keeps the tables and the account text in
// step.
const QList<UnsettledSource> &unsettledSources(int account)
{
    static const QList<UnsettledSource> receivable = {{"XSD_ZB", "销售出库单", 1, "YJS", "SKQZ", true, false, true},
                                                      {"THD_ZB", "采购退货单", 2, "YJS", "SKQZ", false, false, true},
                                                      {"SRD_ZB", "收入单", 3, "ZJE", "", false, false, false}};
    static const QList<UnsettledSource> payable = {{"RKD_ZB", "采购入库单", 1, "YJS", "FKQZ", false, false, true},
                                                   {"XTD_ZB", "销售退货单", 2, "YJS", "FKQZ", false, false, true},
                                                   {"ZCD_ZB", "支出单", 3, "ZJE", "", false, false, false}};
    static const QList<UnsettledSource> advanceIn = {{"XDD_ZB", "销售订货单", 1, "YJS", "", false, false, true},
                                                     {"SKD_ZB", "收款单", 1, "ZJE", "", false, true, true}};
    static const QList<UnsettledSource> advanceOut = {{"DHD_ZB", "采购订货单", 1, "YJS", "", false, false, true},
                                                      {"FKD_ZB", "付款单", 1, "ZJE", "", false, true, true}};
    static const QList<QList<UnsettledSource>> all = {receivable, payable, advanceIn, advanceOut};
    return all[qBound(0, account, 3)];
}

ReportDefinition unsettledDocuments()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormJS108");
    d.frame.caption = QStringLiteral("未结清业务单据清册");
    d.frame.menuItem = QStringLiteral("CX_WJQDJQC");
    d.frame.dates = ReportDates::OneDate;
    d.frame.periodBox = false;
    d.frame.partnerBox = true;
    d.frame.partnerKind = QStringLiteral("GHS");
    d.frame.overdueBox = true;
    d.frame.titleWithGrouping = true;
    documentColumns(d, {FigureColumn("YJS", "应结算"), FigureColumn("EJS", "已结算"), FigureColumn("WJS", "未结算")}, 20);
    // These are not real groupings: the choice only arrives in the hook as request.grouping, 0 to
    // 3, and selects the tables to read. Their order must stay that of unsettledSources and
    // kAccounts.
    for (const char *item : {"应收账款", "应付帐款", "预收帐款", "预付帐款"})
        d.groupings << ReportGrouping{QString::fromUtf8(item), QStringLiteral("Z.ID"), QStringLiteral("Z.ID"), false, {}};
    d.groupingLabel = QStringLiteral("款项类型");
    d.groupingButtons = {QStringLiteral("RadioGroup1_0"), QStringLiteral("RadioGroup1_1"), QStringLiteral("RadioGroup1_2"),
                         QStringLiteral("RadioGroup1_3")};
    d.dateColumn.clear();
    d.runHook = FillUnsettledDocuments;
    d.frame.gridPrintHeader = false;
    d.frame.partnerInUseOnly = true;
    d.frame.partnerByPhone = true;
    d.printVariables.clear();
    return d;
}

} // namespace

void FillUnsettledDocuments(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    Connection &db = *env.db;
    const int account = qBound(0, request.grouping, 3);
    // The overdue box counts for receivables and payables only; for the two kinds of advances it
    // is ignored.
    const bool overdue = request.overdueOnly && account < 2;
    const QDate from = ReportOpeningStart(db, QStringLiteral("QCWLD_ZB"), request.to.year());
    // The conditions shared by both kinds of statement. The opening lines pass false, because
    // their period is tested on the date of their header further down.
    auto common = [&](bool dated) {
        SqlCondition where;
        if (dated)
            where = DateRangeCondition(QStringLiteral("Z.RQ"), from, request.to, ReportDateMode::FullDay);
        if (!request.partner.isEmpty())
            where = where && SqlCondition{QStringLiteral("Z.DWBM = ?"), {request.partner}};
        return where && DeptCondition(QStringLiteral("Z.BMBM"), request.dept, env);
    };
    // Overdue means strictly before the working date, so a document due on that day is not listed.
    // A text deadline can be compared as yyyy-MM-dd since this form sorts like the dates; an empty
    // one has to be shut out first, as it would sort before any date and count as overdue.
    auto deadline = [&](const QString &column, bool text) {
        if (text)
            return SqlCondition{column + QStringLiteral(" <> '' and ") + column + QStringLiteral(" < ?"),
                                {env.workingDate.toString(QStringLiteral("yyyy-MM-dd"))}};
        return SqlCondition{column + QStringLiteral(" < ?"), {QDateTime(env.workingDate, QTime(0, 0))}};
    };
    RowSet &rows = table.rows();
    Decimal open;
    // Appends one row per record and adds its unsettled amount to open. The statement must return
    // eleven columns in the order of kFields, since they are read by position; the ninth,
    // values[8], is WJS.
    auto read = [&](const QString &sql, const SqlCondition &where, bool opening) {
        QSqlQuery &q = db.query(ExpandReportSql(sql, db.dialect(), nullptr, where.text), where.params);
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < 11; ++i)
                values << q.value(i);
            const int row = rows.appendRow();
            static const char *const kFields[] = {"RQ", "SORT", "LX", "ID", "ZY", "BZ", "YJS", "EJS", "WJS", "DWMC", "JBRMC"};
            for (int i = 0; i < 11; ++i) {
                const int c = rows.indexOf(QString::fromLatin1(kFields[i]));
                const QVariant &v = values[i];
                if (v.isNull())
                    continue;
                if (rows.columns()[c].type == FieldType::Number)
                    rows.setValue(row, c, QVariant::fromValue(Decimal::fromVariant(v)));
                else if (rows.columns()[c].type == FieldType::Integer)
                    rows.setValue(row, c, v.toInt());
                else
                    rows.setValue(row, c, v.toString().trimmed());
            }
            // Overwrites the summary written just above, so opening lines can be told apart: "运费"
            // becomes "期初往来余额-运费".
            if (opening) {
                const QString zy = values[4].toString().trimmed();
                rows.setValue(row, rows.indexOf(QStringLiteral("ZY")),
                              zy.isEmpty() ? QStringLiteral("期初往来余额") : QStringLiteral("期初往来余额-") + zy);
            }
            open += Decimal::fromVariant(values[8]);
        }
        q.finish();
    };
    // Compared with KXLX for equality, so the captions of the radio buttons cannot stand in for
    // these texts: three of them are written with 帐 instead of 账.
    static const char *const kAccounts[] = {"应收账款", "应付账款", "预收账款", "预付账款"};
    SqlCondition opening = SqlCondition{QStringLiteral("Z.KXLX = ?"), {QString::fromUtf8(kAccounts[account])}} && common(false);
    if (overdue)
        opening = opening && deadline(QStringLiteral("Z.JSQZ"), false);
    // An opening line counts when its header is audited and dated within the period; its own date
    // DJRQ is shown but not tested. Text and parameters come from the same range call, so the
    // placeholders and their values stay in step.
    opening = opening && SqlCondition{QStringLiteral("Z.ID in (select H.ID from QCWLD_ZB H where H.SH = 'T' and ") +
                                          DateRangeCondition(QStringLiteral("H.RQ"), from, request.to, ReportDateMode::FullDay).text +
                                          QStringLiteral(")"),
                                      DateRangeCondition(QStringLiteral("H.RQ"), from, request.to, ReportDateMode::FullDay).params};
    read(QStringLiteral("select {DAY(Z.DJRQ)},0,Z.DJLX,Z.DJID,Z.ZY,Z.BZ,Z.YJS,Z.EJS,Z.WJS,Z.DWMC,Z.JBRMC from QCWLD_MX Z "
                        "where Z.WJS<>0{WHERE}"),
         opening, true);
    for (const UnsettledSource &s : unsettledSources(account)) {
        if (overdue && !s.withOverdue)
            continue;
        SqlCondition where = common(true);
        if (overdue && *s.deadline)
            where = where && deadline(QStringLiteral("Z.") + QString::fromLatin1(s.deadline), s.textDeadline);
        if (s.advanceOnly)
            where = where && SqlCondition{QStringLiteral("Z.BJ = 'T'"), {}};
        // The due column lands in YJS by position, whatever its name: for SRD_ZB it is Z.ZJE. The
        // orders start at 1, so opening lines with their 0 come first within a date.
        read(QStringLiteral("select {DAY(Z.RQ)},%1,'%2',Z.ID,Z.ZY,Z.BZ,Z.%3,Z.EJS,Z.WJS,Z.DWMC,Z.JBRMC from %4 Z "
                            "where Z.SH='T' and Z.WJS<>0{WHERE}")
                 .arg(s.sort)
                 .arg(QString::fromUtf8(s.caption), QString::fromLatin1(s.due), QString::fromLatin1(s.table)),
             where, false);
    }
    // Appended after all reads, when open is complete, and also when no document was found. It
    // carries no date or number, just the label and the sum.
    const int total = rows.appendRow();
    rows.setValue(total, rows.indexOf(QStringLiteral("LX")), QStringLiteral("合  计"));
    rows.setValue(total, rows.indexOf(QStringLiteral("WJS")), QVariant::fromValue(open));
}

QList<ReportDefinition> SettlementReports()
{
    return {summaryByGrouping(), summaryByMethod(), analysisPerDocument(), unsettledDocuments()};
}

} // namespace meddesk
