/*
 * Builds the running account of receivables, payables, advance receipts and prepayments, and loads
 * the open items and the paged balances of business partners. For the running account, a table of
 * document sources pairs each SQL statement with a function that turns a result row into account
 * movements. The same sources are read twice, once summed for the time before the from date and
 * once row by row for the period; the rows are then sorted and balances are carried down them. The
 * report definition hooks this fill in and afterwards reads the net balance back from the finished
 * rows. The open items and the balance page run their own queries and share only small helpers
 * with it.
 */
#include "reports/PartnerAccountReports.h"

#include "reports/ReportColumns.h"
#include "reports/ReportQuery.h"
#include "reports/ResultTable.h"
#include "services/LineArithmetic.h"
#include "services/PagedList.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <QSqlQuery>

#include <array>

namespace meddesk {

namespace {

// The twelve account columns of the running account, account by account: 增加, 减少, 累计余额.
const std::array<const char *, 12> kAccountColumns = {"YS_ZJ", "YS_JS", "YS_YE", "YF_ZJ", "YF_JS", "YF_YE",
                                                      "US_ZJ", "US_JS", "US_YE", "UF_ZJ", "UF_JS", "UF_YE"};

// Year-first, zero-padded text has the same order as the dates themselves, so RQ can be a text
// column and still sort by date.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

ReportDefinition partnerAnalysis()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormJS106");
    d.frame.caption = QStringLiteral("应收应付账款分析表");
    d.frame.menuItem = QStringLiteral("JS_YSYFKFXB");
    d.frame.printCode = QStringLiteral("JS106");
    d.frame.deptBox = false;
    d.frame.partnerBox = true;
    d.frame.partnerKind = QStringLiteral("GHS");
    d.frame.gridHint = QStringLiteral("双击－打开单据");
    d.frame.redRowColumn = QStringLiteral("BDWJS");
    d.frame.gridPrintHeader = false;
    d.frame.gridPrintTitleAlign = 1;
    d.frame.gridPrintLandscape = true;
    d.frame.gridPrintA3 = true;
    d.frame.gridPrintComputerDate = true;
    d.columns << IntegerColumn("SORT", "SORT", true) << TextColumn("RQ", "单据日期", 10, 10) << TextColumn("LX", "单据类型", 16, 16)
              << TextColumn("ID", "单据编号", 16, 16) << TextColumn("ZY", "摘要", 50, 16);
    // These captions are paired by index with kAccountColumns, so both arrays must be changed
    // together and keep the order of increase, decrease and balance within each account.
    static const char *const kCaptions[] = {"应收账款|增加", "应收账款|减少", "应收账款|累计余额", "应付账款|增加",
                                            "应付账款|减少", "应付账款|累计余额", "预收账款|增加", "预收账款|减少",
                                            "预收账款|累计余额", "预付账款|增加", "预付账款|减少", "预付账款|累计余额"};
    for (int i = 0; i < 12; ++i)
        d.columns << FigureColumn(kAccountColumns[i], kCaptions[i]);
    d.columns << FigureColumn("BDWJS", "本单未结算");
    // Date, then source order, then number. The balances are run down the rows in this order, so
    // changing the key changes the balance shown on each row, though not the closing figures.
    d.keyColumns = {QStringLiteral("RQ"), QStringLiteral("SORT"), QStringLiteral("ID")};
    // LX and ID together identify the document to open, so the caption a source writes into LX is
    // more than display text; rewording it would also change what is handed on here.
    d.opens = RowOpens::Document;
    d.openKindColumn = QStringLiteral("LX");
    d.openNumberColumn = QStringLiteral("ID");
    // The fill appends its own opening, period and cumulative rows. A generic total would count
    // those again and would add up running balances.
    d.totals.enabled = false;
    d.dateColumn.clear();
    d.runHook = FillPartnerAnalysis;
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("往来余额"), QStringLiteral("往来单位"),
                        QStringLiteral("地址"),     QStringLiteral("电话"),     QStringLiteral("联系人")};
    // Answers only the net balance, taken from the rows already filled; for any other name it
    // returns an empty variant.
    d.resultVariable = [](const RowSet &rows, const QString &name) -> QVariant {
        if (name == u"往来余额")
            return PartnerAnalysisBalance(rows).toString();
        return {};
    };
    return d;
}

// One source of the running account: its statement (date text, number, summary, then its own
// columns) and how a row's values become the account columns.
struct AnalysisSource {
    // Order of the documents that share a date; it goes into the SORT column, the second part of
    // the key.
    int sort;
    // A bare pointer that is not owned, so it must point to a string literal or something else
    // that outlives the source.
    const char *caption;
    QString sql;
    // The same columns summed over the rows before the from date (grouped where a row's kind
    // decides its accounts), so that those rows never travel one by one.
    QString totalSql;
    bool needsPartner;   // without a partner chosen, only the documents naming one
    // Reads the query by column position and serves both statements, so sql and totalSql must keep
    // each figure at the same index.
    std::function<void(const QSqlQuery &q, QHash<QString, Decimal> &amounts)> amounts;
};

Decimal number(const QSqlQuery &q, int i)
{
    return Decimal::fromVariant(q.value(i));
}

// Sources are described by four small builders, one for each shape of document, plus the write-off
// on its own. To add a source, pick the builder whose columns fit, and keep the figures in the
// positions its amounts function reads.
QList<AnalysisSource> analysisSources()
{
    auto plain = [](int sort, const char *caption, const char *table, const char *due, const char *up, const char *down,
                    bool needsPartner) {
        AnalysisSource s;
        s.sort = sort;
        s.caption = caption;
        s.sql = QStringLiteral("select {DAY(Z.RQ)},Z.ID,Z.ZY,Z.%1,Z.%2,Z.WJS from %3 Z where Z.SH='T'{WHERE}")
                    .arg(QString::fromLatin1(due), QString::fromLatin1(down ? "XJS" : "WJS"), QString::fromLatin1(table));
        // The three empty strings stand in for date, number and summary, so the figures start at
        // index 3 as in the listing. Without a group by, the sum gives one row even when no
        // document matches, with nulls for figures.
        s.totalSql = QStringLiteral("select '','','',sum(Z.%1),sum(Z.%2),sum(Z.WJS) from %3 Z where Z.SH='T'{WHERE}")
                         .arg(QString::fromLatin1(due), QString::fromLatin1(down ? "XJS" : "WJS"), QString::fromLatin1(table));
        s.needsPartner = needsPartner;
        const QString upColumn = QString::fromLatin1(up);
        const QString downColumn = down ? QString::fromLatin1(down) : QString();
        s.amounts = [upColumn, downColumn](const QSqlQuery &q, QHash<QString, Decimal> &a) {
            a[upColumn] = number(q, 3);
            if (!downColumn.isEmpty())
                a[downColumn] = number(q, 4);
            a[QStringLiteral("BDWJS")] = number(q, 5);
        };
        return s;
    };
    QList<AnalysisSource> out;
    // Returns land on the opposite side instead of being negated: a purchase return raises the
    // receivable and a sales return raises the payable. For example, a purchase return with YJS
    // 100 and XJS 40 adds 100 to YS_ZJ and 40 to YS_JS.
    out << plain(2, "采购入库单", "RKD_ZB", "YJS", "YF_ZJ", "YF_JS", false)
        << plain(3, "采购退货单", "THD_ZB", "YJS", "YS_ZJ", "YS_JS", false)
        << plain(4, "销售出库单", "XSD_ZB", "YJS", "YS_ZJ", "YS_JS", false)
        << plain(5, "销售退货单", "XTD_ZB", "YJS", "YF_ZJ", "YF_JS", false);
    // Receipts and payments: an advance raises its account by the total; any other lowers the
    // receivable and the prepayment (or the payable and the advance receipt) by its parts above 0.
    auto money = [](int sort, const char *caption, const char *table, const char *advance, const char *own,
                    const char *ownColumn, const char *other, const char *otherColumn) {
        AnalysisSource s;
        s.sort = sort;
        s.caption = caption;
        s.sql = QStringLiteral("select {DAY(Z.RQ)},Z.ID,Z.ZY,Z.ZJE,Z.WJS,Z.BJ,Z.%1,Z.%2 from %3 Z where Z.SH='T'{WHERE}")
                    .arg(QString::fromLatin1(own), QString::fromLatin1(other), QString::fromLatin1(table));
        // The sums take just the parts above 0, because the listing skips the others row by row.
        // With parts of 80 and -20 on two receipts the result is 80, as it would be if both were
        // listed; a plain sum would give 60. Grouping by BJ keeps advances apart, as they are
        // booked by ZJE instead.
        s.totalSql = QStringLiteral("select '','','',sum(Z.ZJE),sum(Z.WJS),Z.BJ,sum(case when Z.%1>0 then Z.%1 else 0 end),"
                                    "sum(case when Z.%2>0 then Z.%2 else 0 end) from %3 Z where Z.SH='T'{WHERE} group by Z.BJ")
                         .arg(QString::fromLatin1(own), QString::fromLatin1(other), QString::fromLatin1(table));
        s.needsPartner = false;
        const QString advanceColumn = QString::fromLatin1(advance), a1 = QString::fromLatin1(ownColumn),
                      a2 = QString::fromLatin1(otherColumn);
        s.amounts = [advanceColumn, a1, a2](const QSqlQuery &q, QHash<QString, Decimal> &a) {
            // An advance is booked by its whole total and returns early, so its two parts are not
            // booked as well. BDWJS is filled for advances alone; other receipts and payments
            // leave it empty.
            if (q.value(5).toString().trimmed() == u"T") {
                a[advanceColumn] = number(q, 3);
                a[QStringLiteral("BDWJS")] = number(q, 4);
                return;
            }
            // Both parts can apply to one document: a receipt with YSE 70 and YFE 30 adds 70 to
            // YS_JS and 30 to UF_JS.
            if (number(q, 6) > Decimal())
                a[a1] = number(q, 6);
            if (number(q, 7) > Decimal())
                a[a2] = number(q, 7);
        };
        return s;
    };
    out << money(6, "收款单", "SKD_ZB", "US_ZJ", "YSE", "YS_JS", "YFE", "UF_JS")
        << money(7, "付款单", "FKD_ZB", "UF_ZJ", "YFE", "YF_JS", "YSE", "US_JS");
    AnalysisSource writeOff;
    writeOff.sort = 8;
    writeOff.caption = "核销单";
    writeOff.sql = QStringLiteral("select {DAY(Z.RQ)},Z.ID,Z.ZY,Z.ZJE,Z.LX from HXD_ZB Z where Z.SH='T'{WHERE}");
    // Grouped by LX because the kind decides which two accounts are lowered; one sum over all
    // kinds could not be split up afterwards.
    writeOff.totalSql = QStringLiteral("select '','','',sum(Z.ZJE),Z.LX from HXD_ZB Z where Z.SH='T'{WHERE} group by Z.LX");
    writeOff.needsPartner = false;
    writeOff.amounts = [](const QSqlQuery &q, QHash<QString, Decimal> &a) {
        // Indexed by LX. Each pair lowers two accounts that cancel out in PartnerAnalysisBalance,
        // so a write-off leaves the net balance as it was. For kind 0 and an amount of 100, the
        // receivable falls by 100 and the advance receipts fall by 100: -100 + 100 = 0.
        static const char *const kSides[3][2] = {{"US_JS", "YS_JS"}, {"UF_JS", "YF_JS"}, {"YS_JS", "YF_JS"}};
        bool ok = false;
        const int type = q.value(4).toInt(&ok);
        // A kind outside the table yields no movement, which also guards the array index. The
        // document is still listed, just without figures.
        if (!ok || type < 0 || type > 2)
            return;
        a[QString::fromLatin1(kSides[type][0])] = number(q, 3);
        a[QString::fromLatin1(kSides[type][1])] = number(q, 3);
    };
    out << writeOff;
    // For documents whose amount due is ZJE and whose settled part is XJS. They may name no
    // partner, so without a chosen partner those that name none are left out.
    auto byTotal = [](int sort, const char *caption, const char *table, const char *up, const char *down) {
        AnalysisSource s;
        s.sort = sort;
        s.caption = caption;
        s.sql = QStringLiteral("select {DAY(Z.RQ)},Z.ID,Z.ZY,Z.ZJE,Z.XJS,Z.WJS from %1 Z where Z.SH='T'{WHERE}").arg(QString::fromLatin1(table));
        s.totalSql = QStringLiteral("select '','','',sum(Z.ZJE),sum(Z.XJS),sum(Z.WJS) from %1 Z where Z.SH='T'{WHERE}")
                         .arg(QString::fromLatin1(table));
        s.needsPartner = true;
        const QString u = QString::fromLatin1(up), dn = QString::fromLatin1(down);
        s.amounts = [u, dn](const QSqlQuery &q, QHash<QString, Decimal> &a) {
            a[u] = number(q, 3);
            a[dn] = number(q, 4);
            a[QStringLiteral("BDWJS")] = number(q, 5);
        };
        return s;
    };
    out << byTotal(9, "收入单", "SRD_ZB", "YS_ZJ", "YS_JS") << byTotal(10, "支出单", "ZCD_ZB", "YF_ZJ", "YF_JS");
    // Orders with a prepayment asked.
    auto order = [](const char *caption, const char *table, const char *up) {
        AnalysisSource s;
        s.sort = 13;
        s.caption = caption;
        s.sql = QStringLiteral("select {DAY(Z.RQ)},Z.ID,Z.ZY,Z.YJS,Z.WJS from %1 Z where Z.SH='T' and Z.YJS>0{WHERE}")
                    .arg(QString::fromLatin1(table));
        s.totalSql = QStringLiteral("select '','','',sum(Z.YJS),sum(Z.WJS) from %1 Z where Z.SH='T' and Z.YJS>0{WHERE}")
                         .arg(QString::fromLatin1(table));
        s.needsPartner = true;
        const QString u = QString::fromLatin1(up);
        s.amounts = [u](const QSqlQuery &q, QHash<QString, Decimal> &a) {
            a[u] = number(q, 3);
            a[QStringLiteral("BDWJS")] = number(q, 4);
        };
        return s;
    };
    out << order("采购订货单", "DHD_ZB", "UF_ZJ") << order("销售订货单", "XDD_ZB", "US_ZJ");
    return out;
}

// Stores zero as a null value so the cell stays empty instead of holding a 0.
void setFigure(RowSet &rows, int row, const QString &column, const Decimal &value)
{
    rows.setValue(row, column, value.isZero() ? QVariant() : QVariant::fromValue(value));
}

Decimal figure(const RowSet &rows, int row, int column)
{
    return Decimal::fromVariant(rows.value(row, column));
}

} // namespace

// Works in a fixed order: sum the earlier documents, list those of the period, sort, run the
// balances, then append the summary rows. The balances depend on the sort, and the summary rows
// must come last because the balance loop would otherwise count them as movements.
void FillPartnerAnalysis(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    Connection &db = *env.db;
    const QDate opening = ReportOpeningStart(db, QStringLiteral("QCWLD_ZB"), request.to.year());
    // When the opening start lies in the year of the to date, the from date must lie in that year
    // too, since the opening figures hold for that year alone. When it lies in another year, a
    // range across years is let through.
    const bool opened = opening.year() == request.to.year();
    if (opened && request.from.year() != request.to.year())
        throw ServiceError(QStringLiteral("日期范围不能跨年度！"));
    // The period listed row by row; what lies between the range start and the from date summed.
    const SqlCondition range = DateRangeCondition(QStringLiteral("Z.RQ"), request.from, request.to, ReportDateMode::FullDay);
    // Half open, so a document on the from date is not summed here as well as listed. With an
    // opening start of 1 January and a from date of 1 March, January and February are summed and
    // March is listed. If the from date is not after the opening start, nothing matches and the
    // opening sums stay zero.
    const SqlCondition earlier{QStringLiteral("Z.RQ >= ? and Z.RQ < ?"),
                               {QDateTime(opening, QTime(0, 0)), QDateTime(request.from, QTime(0, 0))}};
    RowSet &rows = table.rows();
    std::array<int, 12> column{};
    for (int i = 0; i < 12; ++i)
        column[i] = rows.indexOf(QString::fromLatin1(kAccountColumns[i]));
    // Rows before the from date only feed the opening sums; the others are listed.
    std::array<Decimal, 12> before{}, period{};
    // Picks out the twelve account columns by name, so a BDWJS that a source puts into the amounts
    // is ignored for the earlier documents.
    auto addEarlier = [&](const QHash<QString, Decimal> &amounts) {
        for (int i = 0; i < 12; ++i)
            before[i] += amounts.value(rows.columns()[column[i]].name);
    };
    // Expects the date at index 0 and the number at index 1, as every listing statement selects
    // them. Returns the row index so the caller can add further cells, such as the summary text.
    auto append = [&](int sort, const QString &caption, const QSqlQuery &q, const QHash<QString, Decimal> &amounts) {
        const int row = rows.appendRow();
        rows.setValue(row, u"SORT", sort);
        rows.setValue(row, u"LX", caption);
        rows.setValue(row, u"RQ", q.value(0).toString().left(10));
        rows.setValue(row, u"ID", q.value(1).toString().trimmed());
        for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
            if (!it.value().isZero())
                rows.setValue(row, it.key(), QVariant::fromValue(it.value()));
        return row;
    };

    // The opening documents of the range, one row per document and account kind.
    {
        static const QHash<QString, QString> kByAccount = {{QStringLiteral("应收账款"), QStringLiteral("YS_ZJ")},
                                                           {QStringLiteral("应付账款"), QStringLiteral("YF_ZJ")},
                                                           {QStringLiteral("预付账款"), QStringLiteral("UF_ZJ")},
                                                           {QStringLiteral("预收账款"), QStringLiteral("US_ZJ")}};
        // The first pass feeds the sums and the second lists rows. The total statement keeps the
        // account kind at index 2 and the sums at 3 and 4, so one loop body reads both.
        for (const bool listed : {false, true}) {
            SqlCondition where = listed ? range : earlier;
            if (!request.partner.isEmpty())
                where = where && SqlCondition{QStringLiteral("M.DWBM = ?"), {request.partner}};
            const QString sql = listed ? QStringLiteral("select {DAY(Z.RQ)},Z.ID,M.KXLX,sum(M.YJS),sum(M.WJS) from QCWLD_ZB Z,"
                                                        "QCWLD_MX M where Z.ID=M.ID and Z.SH='T'{WHERE} group by Z.ID,Z.RQ,M.KXLX")
                                       : QStringLiteral("select '','',M.KXLX,sum(M.YJS),sum(M.WJS) from QCWLD_ZB Z,QCWLD_MX M "
                                                        "where Z.ID=M.ID and Z.SH='T'{WHERE} group by M.KXLX");
            QSqlQuery &q = db.query(ExpandReportSql(sql, db.dialect(), nullptr, where.text), where.params);
            while (q.next()) {
                QHash<QString, Decimal> a;
                // The opening amount counts as an increase of its account. An unknown kind gives
                // an empty name and moves no account, but its unsettled amount is still kept on
                // the listed row.
                const QString column = kByAccount.value(q.value(2).toString().trimmed());
                if (!column.isEmpty())
                    a[column] = number(q, 3);
                a[QStringLiteral("BDWJS")] = number(q, 4);
                if (listed)
                    append(1, QStringLiteral("期初往来单"), q, a);
                else
                    addEarlier(a);
            }
            q.finish();
        }
    }
    for (const AnalysisSource &s : analysisSources()) {
        for (const bool listed : {false, true}) {
            SqlCondition where = listed ? range : earlier;
            // A chosen partner narrows every source. Without one, the sources marked needsPartner
            // drop documents that name nobody, in the sums as well as in the listing, so that
            // opening and period figures cover the same documents.
            if (!request.partner.isEmpty())
                where = where && SqlCondition{QStringLiteral("Z.DWBM = ?"), {request.partner}};
            else if (s.needsPartner)
                where = where && SqlCondition{QStringLiteral("Z.DWBM is not null and Z.DWBM <> ''"), {}};
            QSqlQuery &q = db.query(ExpandReportSql(listed ? s.sql : s.totalSql, db.dialect(), nullptr, where.text), where.params);
            while (q.next()) {
                QHash<QString, Decimal> a;
                s.amounts(q, a);
                if (!listed) {
                    addEarlier(a);
                    continue;
                }
                const int row = append(s.sort, QString::fromUtf8(s.caption), q, a);
                rows.setValue(row, u"ZY", q.value(2).toString().trimmed());
            }
            q.finish();
        }
    }
    // Rows arrive source by source, so they must be put in date order before any balance is
    // calculated.
    table.sortByKey();

    // The listed rows in date order run the balances on.
    const int bdwjs = rows.indexOf(QStringLiteral("BDWJS"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int i = 0; i < 12; ++i) {
            // Movements are added to period before this row's balances are worked out, so each
            // balance includes its own document.
            const Decimal v = figure(rows, r, column[i]);
            if (v.isZero())
                rows.setValue(r, column[i], QVariant());
            else
                period[i] += v;
        }
        for (int account = 0; account < 4; ++account) {
            const int up = account * 3, down = up + 1, balance = up + 2;
            // A balance is written only for accounts this document moves; the other accounts stay
            // empty on the row instead of repeating an unchanged figure.
            if (figure(rows, r, column[up]).isZero() && figure(rows, r, column[down]).isZero())
                continue;
            // With 100 up and 30 down before the from date, a first listed increase of 50 gives
            // 100 + 50 - (30 + 0) = 120. A following decrease of 20 gives 150 - 50 = 100.
            const Decimal b = before[up] + period[up] - (before[down] + period[down]);
            rows.setValue(r, column[balance], b.isZero() ? QVariant() : QVariant::fromValue(b));
        }
        if (figure(rows, r, bdwjs).isZero())
            rows.setValue(r, bdwjs, QVariant());
    }

    const QString today = dayText(QDate::currentDate());
    // Writes the sums first and, if asked, then overwrites the balance places with increase minus
    // decrease, since the arrays themselves hold no balances.
    auto summary = [&](int sort, const QString &date, const char *caption, const std::array<Decimal, 12> &sums, bool balances) {
        const int row = rows.appendRow();
        rows.setValue(row, u"SORT", sort);
        if (!date.isEmpty())
            rows.setValue(row, u"RQ", date);
        rows.setValue(row, u"LX", QString::fromUtf8(caption));
        for (int i = 0; i < 12; ++i)
            setFigure(rows, row, rows.columns()[column[i]].name, sums[i]);
        if (balances)
            for (int account = 0; account < 4; ++account)
                setFigure(rows, row, rows.columns()[column[account * 3 + 2]].name, sums[account * 3] - sums[account * 3 + 1]);
    };
    std::array<Decimal, 12> cumulative{};
    for (int i = 0; i < 12; ++i)
        cumulative[i] = before[i] + period[i];
    summary(0, QString(), "期初发生额及余额", before, true);
    std::array<Decimal, 12> periodShown = period;
    // The period row shows movements only, so its balance cells are kept empty.
    for (int account = 0; account < 4; ++account)
        periodShown[account * 3 + 2] = Decimal();
    summary(88, today, "本期发生额", periodShown, false);
    summary(99, today, "累计发生额及余额", cumulative, true);
}

// Needs the rows that FillPartnerAnalysis has finished. It looks for the cumulative row by both
// SORT and caption, not by position, and returns zero if there is none. What the partner owes
// counts as plus and what is owed to the partner as minus: receivable 100, payable 40, advance
// receipts 10 and prepayments 5 give 100 - 40 - 10 + 5 = 55.
Decimal PartnerAnalysisBalance(const RowSet &rows)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, u"SORT").toInt() != 99 || rows.text(r, u"LX") != u"累计发生额及余额")
            continue;
        auto v = [&](const char *c) { return Decimal::fromVariant(rows.value(r, QString::fromLatin1(c))); };
        return v("YS_YE") - v("YF_YE") - v("US_YE") + v("UF_YE");
    }
    return Decimal();
}

namespace {

// One source of an open-items window: its table, caption, order within a date and the column
// standing for the amount due.
struct OpenItemsSource {
    const char *table;
    const char *caption;
    int sort;
    const char *due;
    bool advanceOnly;   // receipts and payments flagged BJ "T"
};

} // namespace

QString OpenItemsCaption(OpenItemsAccount account)
{
    static const char *const kCaptions[] = {"应收账款分析", "应付账款分析", "预收账款分析", "预付账款分析"};
    // Clamped to the table, so a value outside the four accounts gets the nearest caption and does
    // not read past the end.
    return QString::fromUtf8(kCaptions[qBound(0, int(account), 3)]);
}

// Lists what is unsettled for one partner and account since the opening start of the working
// date's year. The working date only selects that year; it sets no upper limit, so later documents
// are listed too. There is no branch for all partners, so the code given is matched as it stands.
RowSet LoadOpenItems(Connection &db, OpenItemsAccount account, const QString &partner, const QDate &workingDate)
{
    static const char *const kAccounts[] = {"应收账款", "应付账款", "预收账款", "预付账款"};
    // Indexed by account like kAccounts, so the order of both must match OpenItemsAccount.
    static const QList<QList<OpenItemsSource>> kSources = {
        {{"XSD_ZB", "销售出库单", 1, "YJS", false}, {"THD_ZB", "采购退货单", 2, "YJS", false}, {"SRD_ZB", "收入单", 3, "ZJE", false}},
        {{"RKD_ZB", "采购入库单", 1, "YJS", false}, {"XTD_ZB", "销售退货单", 2, "YJS", false}, {"ZCD_ZB", "支出单", 3, "ZJE", false}},
        {{"SKD_ZB", "收款单", 1, "ZJE", true}, {"XDD_ZB", "销售订货单", 5, "YJS", false}},
        {{"FKD_ZB", "付款单", 1, "ZJE", true}, {"DHD_ZB", "采购订货单", 5, "YJS", false}},
    };
    const int a = qBound(0, int(account), 3);
    const QDateTime start(ReportOpeningStart(db, QStringLiteral("QCWLD_ZB"), workingDate.year()), QTime(0, 0));
    ResultTable table({{QStringLiteral("SORT"), FieldType::Integer},
                       {QStringLiteral("RQ"), FieldType::Text},
                       {QStringLiteral("LX"), FieldType::Text},
                       {QStringLiteral("ID"), FieldType::Text},
                       {QStringLiteral("YJS"), FieldType::Number},
                       {QStringLiteral("EJS"), FieldType::Number},
                       {QStringLiteral("WJS"), FieldType::Number},
                       {QStringLiteral("CZE"), FieldType::Number},
                       {QStringLiteral("XFE"), FieldType::Number},
                       {QStringLiteral("JYE"), FieldType::Number},
                       {QStringLiteral("JBRMC"), FieldType::Text},
                       {QStringLiteral("BZ"), FieldType::Text}},
                      {QStringLiteral("RQ"), QStringLiteral("SORT"), QStringLiteral("ID")});
    RowSet &rows = table.rows();
    // Each statement selects date text, number, due, settled, unsettled, handler and remark.
    auto read = [&](int sort, const QString &caption, const QString &sql, const QVariantList &params, bool consumption,
                    bool negate) {
        QSqlQuery &q = db.query(ExpandReportSql(sql, db.dialect(), nullptr, QString()), params);
        while (q.next()) {
            const int row = rows.appendRow();
            rows.setValue(row, u"SORT", sort);
            rows.setValue(row, u"LX", caption);
            if (!q.value(0).isNull())
                rows.setValue(row, u"RQ", q.value(0).toString().left(10));
            rows.setValue(row, u"ID", q.value(1).toString().trimmed());
            if (consumption) {
                const Decimal spent = number(q, 2);
                rows.setValue(row, u"XFE", QVariant::fromValue(negate ? -spent : spent));
            } else {
                rows.setValue(row, u"YJS", QVariant::fromValue(number(q, 2)));
                rows.setValue(row, u"EJS", QVariant::fromValue(number(q, 3)));
                rows.setValue(row, u"WJS", QVariant::fromValue(number(q, 4)));
            }
            rows.setValue(row, u"JBRMC", q.value(consumption ? 3 : 5).toString().trimmed());
            rows.setValue(row, u"BZ", q.value(consumption ? 4 : 6).toString().trimmed());
        }
        q.finish();
    };
    // Parameters are bound by position: here the start date comes first, while the statements
    // below expect the partner first.
    read(0, QStringLiteral("期初往来余额单"),
         QStringLiteral("select {DAY(Z.RQ)},Z.ID,M.YJS,M.EJS,M.WJS,M.JBRMC,M.BZ from QCWLD_ZB Z,QCWLD_MX M where Z.ID=M.ID "
                        "and Z.RQ>=? and M.WJS<>0 and M.KXLX=? and M.DWBM=? and Z.SH='T'"),
         {start, QString::fromUtf8(kAccounts[a]), partner}, false, false);
    for (const OpenItemsSource &s : kSources[a]) {
        read(s.sort, QString::fromUtf8(s.caption),
             QStringLiteral("select {DAY(Z.RQ)},Z.ID,Z.%1,Z.EJS,Z.WJS,Z.JBRMC,Z.BZ from %2 Z where Z.DWBM=? and Z.RQ>=? "
                            "and Z.SH='T' and Z.WJS<>0%3")
                 .arg(QString::fromLatin1(s.due), QString::fromLatin1(s.table),
                      s.advanceOnly ? QStringLiteral(" and Z.BJ='T'") : QString()),
             {partner, start}, false, false);
        // The stored value the customer spent on sales, and got back on returns.
        if (account == OpenItemsAccount::AdvanceReceipts && s.sort == 1) {
            // The sort number also marks the return: 3 negates the amount, so value given back
            // reduces what was spent.
            for (const auto &[kind, caption, sort] : {std::tuple{"XSD", "销售出库单", 2}, std::tuple{"XTD", "销售退货单", 3}})
                read(sort, QString::fromUtf8(caption),
                     QStringLiteral("select {DAY(Z.RQ)},Z.ID,J.JSJE,Z.JBRMC,Z.BZ from %1_ZB Z,%1_JS J where Z.ID=J.ID and J.LX=2 "
                                    "and Z.DWBM=? and Z.RQ>=? and Z.SH='T'")
                         .arg(QString::fromLatin1(kind)),
                     {partner, start}, true, sort == 3);
        }
    }
    Decimal open, topUps, spent;
    const bool balances = account == OpenItemsAccount::AdvanceReceipts;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const Decimal w = Decimal::fromVariant(rows.value(r, u"WJS")), x = Decimal::fromVariant(rows.value(r, u"XFE")),
                      c = Decimal::fromVariant(rows.value(r, u"CZE"));
        open += w;
        spent += x;
        topUps += c;
        // JYE is what this row alone contributes, not a running balance. An advance with 200
        // unsettled gives 200, a sale that used 50 gives -50 and a return of 20 gives 20; the
        // total row then shows 200 - 30 = 170.
        if (balances)
            rows.setValue(r, u"JYE", QVariant::fromValue(w + c - x));
    }
    const int total = rows.appendRow();
    rows.setValue(total, u"LX", QStringLiteral("合  计"));
    rows.setValue(total, u"WJS", QVariant::fromValue(open));
    if (balances) {
        rows.setValue(total, u"CZE", QVariant::fromValue(topUps));
        rows.setValue(total, u"XFE", QVariant::fromValue(spent));
        rows.setValue(total, u"JYE", QVariant::fromValue(open + topUps - spent));
    }
    table.sortByKey();
    // Returned by value, because rows refers to data inside the local table, which ends with this
    // function.
    return rows;
}

// Direction uses the same codes as the filter in LoadPartnerBalancePage. 0 shows both signs and
// puts a negative net in brackets without its minus; 1 lists negative nets and turns them
// positive; 2 shows the net as it is; any other value gives empty text.
QString PartnerBalanceText(const Decimal &net, int direction)
{
    switch (direction) {
    case 0:
        return net < Decimal() ? u'(' + FormatNumber(12, 2, false, -net) + u')' : FormatNumber(12, 2, false, net);
    case 1: return FormatNumber(12, 2, false, -net);
    case 2: return FormatNumber(12, 2, false, net);
    default: return QString();
    }
}

PartnerBalancePage LoadPartnerBalancePage(Connection &db, const PartnerBalanceRequest &request, int recordCount, int pageCount)
{
    SqlCondition where;
    // Any kind other than 1 or 2 adds no condition and so lists both.
    if (request.kind == 1 || request.kind == 2)
        where = where && SqlCondition{QStringLiteral("DWLX = ?"), {request.kind}};
    if (request.direction == 1)
        where = where && SqlCondition{QStringLiteral("WLYE < 0"), {}};
    else if (request.direction == 2)
        where = where && SqlCondition{QStringLiteral("WLYE > 0"), {}};
    else if (request.direction == 3)
        where = where && SqlCondition{QStringLiteral("(WLYE = 0 or WLYE is null)"), {}};
    if (!request.filterText.isEmpty())
        where = where && PartnerFilterSql(request.filterItem, request.filterText, {}, PartnerListKind::Plain).bracketed();
    PartnerBalancePage page;
    page.recordCount = recordCount;
    page.pageCount = pageCount;
    // The counts are passed through the page's own fields. A negative page size becomes 0 and a
    // page below 1 becomes 1.
    page.rows = OpenPagedList(db, QStringLiteral("BM_WLDW"), QStringLiteral("BM"), qMax(0, request.pageSize), qMax(1, request.page),
                              where, QStringLiteral("*"), page.recordCount, page.pageCount);
    // The order must match the select below, because one branch reads the sums by position and the
    // other by these names.
    static const char *const kSums[] = {"YUSYE", "YUFYE", "YINSYE", "YINFYE", "WLYE"};
    std::array<Decimal, 5> sums{};
    // Either the database sums everything under the same filter, so the footer covers all pages,
    // or just the rows of the loaded page are added up.
    if (request.totalsOverAll) {
        const RowSet totals = db.select(QStringLiteral("select sum(YUSYE),sum(YUFYE),sum(YINSYE),sum(YINFYE),sum(WLYE) from BM_WLDW") +
                                            JoinCondition(where.text),
                                        where.params);
        for (int i = 0; i < 5 && totals.rowCount() > 0; ++i)
            sums[i] = Decimal::fromVariant(totals.value(0, i));
    } else {
        for (int r = 0; r < page.rows.rowCount(); ++r)
            for (int i = 0; i < 5; ++i)
                sums[i] += Decimal::fromVariant(page.rows.value(r, QString::fromLatin1(kSums[i])));
    }
    // A text column, since the balance may carry brackets or be blank; WLYE keeps the signed
    // number.
    const int hjye = page.rows.addColumn(QStringLiteral("HJYE"), FieldType::Text);
    for (int r = 0; r < page.rows.rowCount(); ++r)
        page.rows.setValue(r, hjye, PartnerBalanceText(Decimal::fromVariant(page.rows.value(r, u"WLYE")), request.direction));
    for (int i = 0; i < 4; ++i)
        page.footers << FormatNumber(12, 2, false, sums[i]);
    // Negated for direction 1 to agree with the rows: nets of -100 and -200 are shown as 100 and
    // 200, and the footer as 300. In direction 0 a negative total keeps its minus sign and gets no
    // brackets.
    page.footers << FormatNumber(12, 2, false, request.direction == 1 ? -sums[4] : sums[4]);
    return page;
}

QList<ReportDefinition> PartnerAccountReports()
{
    return {partnerAnalysis()};
}

} // namespace meddesk
