/*
 * Builds the running stock ledger of one device and carries out two repairs on the figures behind
 * it. RunStockLedger reads the movement view from the base start, StockMoveOf turns each row into
 * a LedgerMove, ComputeLedger sorts them, carries the balance and appends the totals, and
 * LedgerRowSet makes the result a table. UpdateStockFromLedger brings a stock row to the closing
 * figures held in a LedgerRunState; RecostLedgerRow puts a new unit cost on a document's lines and
 * carries the difference to its header and the stock. Both repairs throw on a refusal, write
 * inside one Transaction and change stock through PostStockLines.
 */
#include "reports/StockLedger.h"

#include "base/DateText.h"
#include "base/Rounding.h"
#include "documents/StockPosting.h"
#include "reports/ReportQuery.h"
#include "reports/SettlementReports.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QSqlQuery>

#include <algorithm>

namespace meddesk {

namespace {

// At or below this quantity no average cost is worked out, which also keeps averageOf from
// dividing by zero or by a negative balance.
const Decimal kQuantityFloor = Decimal::fromString(QStringLiteral("0.0001"));

// Keeps an empty field apart from a stored 0, so that the ledger can show the first as blank and
// the second as a figure.
std::optional<Decimal> figure(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Decimal::fromVariant(v);
}

// An empty figure adds nothing to the running sums.
Decimal sumOf(const std::optional<Decimal> &v) { return v.value_or(Decimal()); }

std::optional<Decimal> shownWhenNonZero(const Decimal &v)
{
    return v.isZero() ? std::nullopt : std::optional<Decimal>(v);
}

// Empty unless the quantity is above the floor: a value of 20 over 3 gives 6.67 at two decimals,
// while a quantity of 0.0001 or -3 gives no average at all.
std::optional<Decimal> averageOf(const Decimal &value, const Decimal &quantity, int decimals)
{
    if (quantity <= kQuantityFloor)
        return std::nullopt;
    return RoundAddingHalf(value / quantity, decimals);
}

// An empty figure becomes an invalid QVariant, so the table cell stays empty instead of showing 0.
QVariant cell(const std::optional<Decimal> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

} // namespace

// Reads the row by position, so the indexes 1 to 12 must follow the order of kLedgerViewColumns;
// index 0, SORT, was already used by the caller to pick the source.
LedgerMove StockMoveOf(const StockMoveSource &s, const QVariantList &row)
{
    LedgerMove m;
    m.sort = s.sort;
    m.lx = s.caption;
    m.id = row.value(1).toString();
    m.rq = DateTimeFromVariant(row.value(2));
    // Dropping the time puts these movements at midnight, so ComputeLedger orders them before any
    // timed movement of the same day and, among themselves, by SORT, ID and SCPH.
    if (s.dateOnly && m.rq.isValid())
        m.rq = QDateTime(m.rq.date(), QTime(0, 0));
    m.scph = row.value(3).toString();
    m.jbrmc = row.value(4).toString();
    // The limit counts GBK bytes, not characters: 98 bytes hold 49 Chinese characters. The suffix
    // is joined on before the cut, so a long ZY can push it out.
    m.zy = CutToGbkBytes(row.value(5).toString() + s.suffixBefore + row.value(6).toString() + s.suffixAfter,
                         kLedgerSummaryBytes);
    m.rksl = figure(row.value(7));
    m.rkdj = figure(row.value(8));
    m.rkje = figure(row.value(9));
    m.cksl = figure(row.value(10));
    m.ckdj = figure(row.value(11));
    m.ckje = figure(row.value(12));
    return m;
}

// Makes one pass over the sorted movements with four running sums. Receipts of 10 for 50 followed
// by an issue of 4 for 20 leave JCSL 6, JCJE 30 and CBJJ 5.00. The balance depends on the order,
// so nothing may be filtered out or reordered after the sort.
LedgerResult ComputeLedger(QList<LedgerMove> moves, const QDate &from, const QDate &to, int priceDecimals)
{
    // Within the same moment SORT decides, so the order of the sources also settles which balance
    // each row shows; movements equal in all four keys keep the order they were read in.
    std::stable_sort(moves.begin(), moves.end(), [](const LedgerMove &a, const LedgerMove &b) {
        if (a.rq != b.rq)
            return a.rq < b.rq;
        if (a.sort != b.sort)
            return a.sort < b.sort;
        if (a.id != b.id)
            return a.id < b.id;
        return a.scph < b.scph;
    });
    LedgerResult result;
    // One more than the movements, for the totals row.
    result.rows.reserve(moves.size() + 1);
    Decimal rksl, rkje, cksl, ckje;
    for (LedgerMove &m : moves) {
        LedgerRow row;
        // Moves only the LedgerMove part into the row, leaving the balance fields to be filled
        // below; m must not be read after this, which is why the sums use row.
        static_cast<LedgerMove &>(row) = std::move(m);
        rksl += sumOf(row.rksl);
        rkje += sumOf(row.rkje);
        cksl += sumOf(row.cksl);
        ckje += sumOf(row.ckje);
        const Decimal q = rksl - cksl, v = rkje - ckje;
        row.jcsl = shownWhenNonZero(q);
        row.jcje = shownWhenNonZero(v);
        row.cbjj = averageOf(v, q, priceDecimals);
        // Hiding comes after the sums, so an earlier movement still counts in the balance that the
        // first visible row starts from. A row without a valid date is hidden too, and counted
        // likewise.
        row.hidden = !row.rq.isValid() || row.rq.date() < from;
        result.rows.append(std::move(row));
    }
    // Taken from the sums again rather than from the last row, so a run without movements still
    // gets a totals row and closing figures of 0.
    const Decimal q = rksl - cksl, v = rkje - ckje;
    // The totals of receipts and issues are left empty at 0 or below, unlike the closing balance,
    // which shows negative figures as well.
    auto positive = [](const Decimal &d) { return d.sign() > 0 ? std::optional<Decimal>(d) : std::nullopt; };
    LedgerRow totals;
    totals.sort = kLedgerTotalsSort;
    totals.rq = QDateTime(to, QTime(23, 59, 59));
    totals.lx = kLedgerTotalsCaption;
    totals.rksl = positive(rksl);
    totals.rkje = positive(rkje);
    totals.cksl = positive(cksl);
    totals.ckje = positive(ckje);
    // The price is the average over all receipts, hidden ones included: 50 for 10 gives 5.00. The
    // test on the sign also rules out a division by zero.
    if (rksl.sign() > 0)
        totals.rkdj = RoundAddingHalf(rkje / rksl, priceDecimals);
    if (cksl.sign() > 0)
        totals.ckdj = RoundAddingHalf(ckje / cksl, priceDecimals);
    totals.jcje = shownWhenNonZero(v);
    totals.jcsl = shownWhenNonZero(q);
    totals.cbjj = averageOf(v, q, priceDecimals);
    result.rows.append(std::move(totals));
    // The closing figures stay unrounded and are set even at 0, where the totals row shows an
    // empty field; a stock update needs the plain number.
    result.closingQuantity = q;
    result.closingValue = v;
    return result;
}

// Refuses a from date outside the year that the opening stock belongs to. With a base start of 1
// January 2024 and a to date in March 2024, a from date in December 2023 throws; when the base
// start lies in another year than the to date, the range may span years.
QDate LedgerBaseStart(Connection &db, const QDate &from, const QDate &to)
{
    const QDate start = ReportOpeningStart(db, QStringLiteral("QCKCD_ZB"), to.year());
    if (start.year() == to.year() && from.year() != to.year())
        throw ServiceError(kCrossYearMessage);
    return start;
}

// Reads from the base start and not from the requested from date, since the balance needs every
// earlier movement; ComputeLedger then hides the rows before the range.
LedgerResult RunStockLedger(Connection &db, const ReportEnv &env, const LedgerRequest &request, int priceDecimals)
{
    const QDate start = LedgerBaseStart(db, request.from, request.to);
    const bool byBatch = !request.batch.isEmpty() && request.batch != kLedgerAllBatches;
    const bool byDept = !request.dept.isEmpty() && request.dept != u"%";
    // A warehouse narrows the run only together with a chosen department; without one it is
    // ignored.
    const bool byWarehouse = byDept && !request.warehouse.isEmpty() && request.warehouse != u"%";
    // Each condition carries its own parameters, so text and values stay in step however many
    // conditions are joined.
    SqlCondition where{QStringLiteral("SPBM = ?"), {request.goods}};
    where = where && DateRangeCondition(QStringLiteral("RQ"), start, request.to, ReportDateMode::FullDay);
    where = where && DeptCondition(QStringLiteral("BMBM"), byDept ? request.dept : QStringLiteral("%"), env);
    if (byWarehouse)
        where = where && SqlCondition{QStringLiteral("CKBM = ?"), {request.warehouse}};
    if (byBatch)
        where = where && SqlCondition{QStringLiteral("SCPH = ?"), {request.batch}};
    QList<LedgerMove> moves;
    const QList<StockMoveSource> &sources = StockMoveSources();
    QSqlQuery &q = db.query(QStringLiteral("select ") + kLedgerViewColumns.join(u',') + QStringLiteral(" from ") +
                                kStockMovesView + QStringLiteral(" where ") + where.text,
                            where.params);
    // One buffer serves all rows, since StockMoveOf takes its values out of it before the next row
    // is read.
    QVariantList row(kLedgerViewColumns.size());
    while (q.next()) {
        for (int c = 0; c < row.size(); ++c)
            row[c] = q.value(c);
        // SORT is the source's place in StockMoveSources counted from 1, so 1 picks element 0. A
        // value outside the list has no caption or suffix to use, and its row is left out of the
        // ledger and its balance.
        const int sort = q.value(0).toInt();
        if (sort >= 1 && sort <= sources.size())
            moves.append(StockMoveOf(sources.at(sort - 1), row));
    }
    q.finish();
    return ComputeLedger(std::move(moves), request.from, request.to, priceDecimals);
}

// The values of each appended row must stand in the same order as the columns declared here. The
// hidden flag has no column, so a caller that hides rows has to take it from the LedgerResult,
// whose rows have the same indexes.
RowSet LedgerRowSet(const LedgerResult &result)
{
    RowSet rows({{QStringLiteral("SORT"), FieldType::Integer}, {QStringLiteral("RQ"), FieldType::DateTime},
                 {QStringLiteral("LX"), FieldType::Text},      {QStringLiteral("ID"), FieldType::Text},
                 {QStringLiteral("ZY"), FieldType::Text},      {QStringLiteral("SCPH"), FieldType::Text},
                 {QStringLiteral("RKSL"), FieldType::Number},  {QStringLiteral("RKDJ"), FieldType::Number},
                 {QStringLiteral("RKJE"), FieldType::Number},  {QStringLiteral("CKSL"), FieldType::Number},
                 {QStringLiteral("CKDJ"), FieldType::Number},  {QStringLiteral("CKJE"), FieldType::Number},
                 {QStringLiteral("JCSL"), FieldType::Number},  {QStringLiteral("CBJJ"), FieldType::Number},
                 {QStringLiteral("JCJE"), FieldType::Number},  {QStringLiteral("JBRMC"), FieldType::Text}});
    for (const LedgerRow &r : result.rows)
        rows.appendRow({r.sort, r.rq, r.lx, r.id, r.zy, r.scph, cell(r.rksl), cell(r.rkdj), cell(r.rkje), cell(r.cksl),
                        cell(r.ckdj), cell(r.ckje), cell(r.jcsl), cell(r.cbjj), cell(r.jcje), r.jbrmc});
    return rows;
}

// Joins one select per line table with union and sorts the distinct batches; a device costed by
// "M" gets an empty list without that query being sent.
QStringList LedgerBatches(Connection &db, const QString &goods)
{
    if (GoodsCostMethod(db, goods) == u"M")
        return {};
    QStringList parts;
    QVariantList params;
    for (const char *t : {"QCKCD_MX", "RKD_MX", "THD_MX", "DBD_MX", "BYD_MX", "PDD_MX", "XTD_MX", "XSD_MX"}) {
        // Each part brings one placeholder, so goods must be added once per table or the
        // parameters no longer match the statement.
        parts << QStringLiteral("select SCPH from %1 where SPBM = ?").arg(QString::fromLatin1(t));
        params << goods;
    }
    QStringList batches;
    QSqlQuery &q = db.query(QStringLiteral("select distinct SCPH from (") + parts.join(QStringLiteral(" union ")) +
                                QStringLiteral(") B where SCPH is not null order by SCPH"),
                            params);
    while (q.next())
        batches << q.value(0).toString();
    q.finish();
    return batches;
}

// Trimmed so that the comparisons with "M" and "A" also hold for a value padded with blanks.
QString GoodsCostMethod(Connection &db, const QString &goods)
{
    return db.scalar(QStringLiteral("select CB_FLAG from BM_SP where BM = ?"), {goods}).toString().trimmed();
}

// ---- 更新库存 ----

namespace {

const QString kMultipleRows = QStringLiteral("台帐的结存不只属于一条库存记录，不能更新库存！");

// The stock rows the last run's figures cover: the department and those below it.
RowSet coveredStockRows(Connection &db, const LedgerRunState &state, bool locked)
{
    // Takes in the departments below the chosen one, because the ledger's own figures include
    // their movements.
    SqlCondition where = PrefixRangeCondition(QStringLiteral("BMBM"), state.dept);
    where = where && SqlCondition{QStringLiteral("CKBM = ? and SPBM = ?"), {state.warehouse, state.goods}};
    if (!state.batch.isEmpty())
        where = where && SqlCondition{QStringLiteral("SCPH = ?"), {state.batch}};
    QString sql = QStringLiteral("select BMBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, KCJE from KC_KCDTB where ") + where.text +
                  QStringLiteral(" order by BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM");
    // The lock is asked for only on the server database and holds until the transaction of
    // UpdateStockFromLedger ends.
    if (locked && db.kind() == DBKind::Server)
        sql += QStringLiteral(" for update");
    return db.select(sql, where.params);
}

} // namespace

// Checks the cheap conditions first and returns the first refusal met. The costing method is read
// only when no batch was chosen, as only a device costed by "A" then needs one.
QString UpdateStockRefusal(Connection &db, const LedgerRunState &state)
{
    if (state.dept.isEmpty() || state.dept == u"%")
        return QStringLiteral("请先选择具体的[部门]作为条件汇总！");
    if (state.warehouse.isEmpty() || state.warehouse == u"%")
        return QStringLiteral("请先选择具体的[仓库]作为条件汇总！");
    if (state.batch.isEmpty() && GoodsCostMethod(db, state.goods) == u"A")
        return QStringLiteral("请先选择具体的[生产批号]作为条件汇总！");
    const RowSet rows = coveredStockRows(db, state, false);
    // No row passes, since the update can create it. A single row passes only if it belongs to the
    // chosen department itself: one held by a department below would otherwise receive figures
    // under the wrong department.
    if (rows.rowCount() > 1 || (rows.rowCount() == 1 && rows.text(0, u"BMBM") != state.dept))
        return kMultipleRows;
    return {};
}

// Posts a difference instead of overwriting: a row with KCSL 8 and KCJE 80 against a closing 10
// and 95 gets a line of SL 2 and JE 15. With no row yet, the whole closing balance is posted as
// the line.
void UpdateStockFromLedger(Connection &db, const LedgerRunState &state, int priceDecimals)
{
    Transaction tx(db);
    // Asked again here because the stock may have changed since the caller last checked.
    const QString refusal = UpdateStockRefusal(db, state);
    if (!refusal.isEmpty())
        throw ServiceError(refusal);
    // This second read takes the lock, and the differences are worked out from it, so on the
    // server the row cannot change between reading and posting.
    const RowSet rows = coveredStockRows(db, state, true);
    if (rows.rowCount() > 1)
        throw ServiceError(kMultipleRows);
    RowSet line({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SCPH"), FieldType::Text},
                 {QStringLiteral("MJPH"), FieldType::Text}, {QStringLiteral("PSID"), FieldType::Text},
                 {QStringLiteral("JGBM"), FieldType::Text}, {QStringLiteral("CKBM"), FieldType::Text},
                 {QStringLiteral("CKMC"), FieldType::Text}, {QStringLiteral("SL"), FieldType::Number},
                 {QStringLiteral("JE"), FieldType::Number}});
    // The row's figures move by the difference to the ledger's closing balance.
    if (rows.rowCount() == 1)
        line.appendRow({state.goods, rows.text(0, u"SCPH"), rows.text(0, u"MJPH"), rows.text(0, u"PSID"),
                        rows.text(0, u"JGBM"), state.warehouse, rows.text(0, u"CKMC"),
                        QVariant::fromValue(state.closingQuantity - rows.decimal(0, u"KCSL")),
                        QVariant::fromValue(state.closingValue - rows.decimal(0, u"KCJE"))});
    else
        line.appendRow({state.goods, state.batch, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                        state.warehouse, state.warehouseName, QVariant::fromValue(state.closingQuantity),
                        QVariant::fromValue(state.closingValue)});
    StockPostingSettings settings;
    // Always incoming, with the sign of the line giving the way: a ledger below the stock row
    // makes SL or JE negative.
    settings.direction = StockDirection::Incoming;
    settings.stockDept = state.dept;
    settings.priceDecimals = priceDecimals;
    settings.allowNegative = true;
    settings.writeSterileDates = false;
    settings.datesOnlyIntoNewRows = true;
    settings.everyLine = true;
    PostStockLines(db, settings, PostAction::Audit, line);
    tx.commit();
}

// ---- 重摊成本 ----

namespace {

// Describes how one kind of document stores its cost, so that RecostLedgerRow can build its
// statements without a branch per kind. The prefix names the tables, with _ZB for the header and
// _MX for the lines.
struct RecostKind {
    const char *caption;
    const char *prefix;
    const char *lineCost;     // the line's cost amount
    const char *lineMargin;   // what takes the difference on the line; null: none
    bool byUnitCost;          // CBJJ carries the cost, else DJ
    const char *headerCost;
    const char *headerMargin;
    bool lineWarehouse;       // the stock row's warehouse from the line
    bool raised;              // the stock value goes up by the difference
};

// The list is static, so the pointers that recostKind hands out stay valid.
const QList<RecostKind> &recostKinds()
{
    static const QList<RecostKind> kinds = {
        {"销售出库单", "XSD", "XSCB", "XSML", true, "ZCB", "ZML", true, true},
        {"销售退货单", "XTD", "XSCB", "XSML", true, "ZCB", "ZML", true, false},
        {"调拨单", "DBD", "DBCB", "DBCE", true, "ZCB", "ZCE", false, true},
        {"报损单", "BSD", "JE", nullptr, false, "ZJE", nullptr, false, true},
        {"报溢单", "BYD", "JE", nullptr, false, "ZJE", nullptr, false, false},
        {"盘点单", "PDD", "JE", nullptr, false, "ZJE", nullptr, false, false},
        {"期初库存单", "QCKCD", "JE", nullptr, false, "ZJE", nullptr, true, false},
    };
    return kinds;
}

// Needs the exact caption; null means the kind cannot be recosted.
const RecostKind *recostKind(const QString &caption)
{
    for (const RecostKind &k : recostKinds())
        if (caption == QString::fromUtf8(k.caption))
            return &k;
    return nullptr;
}

} // namespace

QString RecostKindRefusal(const QString &caption)
{
    return recostKind(caption) ? QString() : QStringLiteral("[重摊成本]仅适用于") + kRecostKinds + QStringLiteral("！");
}

// Opening stock is never looked up for a voucher number. An unknown kind also gives an empty text
// here, so RecostKindRefusal has to be asked first, as RecostLedgerRow does.
QString RecostBookedRefusal(Connection &db, const QString &caption, const QString &id)
{
    const RecostKind *k = recostKind(caption);
    if (!k || QString::fromLatin1(k->prefix) == u"QCKCD")
        return {};
    const QString pzh = db.scalar(QStringLiteral("select PZH from %1_ZB where ID = ?").arg(QString::fromLatin1(k->prefix)), {id})
                            .toString()
                            .trimmed();
    return pzh.isEmpty() ? QString() : QStringLiteral("该单据已记帐,不能再重新分摊成本！");
}

// Works with the difference d = old cost amount - SL * cost. A line of 10 at an old amount of 50
// with a new cost of 4 gives d = 10: its cost amount becomes 40, its margin rises by 10, and the
// header moves by the sum of all lines. A negative total means that the cost went up.
Decimal RecostLedgerRow(Connection &db, const QString &caption, const QString &id, const QString &goods,
                        const QString &batch, const Decimal &cost, int priceDecimals)
{
    const RecostKind *k = recostKind(caption);
    if (!k)
        throw ServiceError(RecostKindRefusal(caption));
    const QString refusal = RecostBookedRefusal(db, caption, id);
    if (!refusal.isEmpty())
        throw ServiceError(refusal);
    const QString prefix = QString::fromLatin1(k->prefix), costColumn = QString::fromLatin1(k->lineCost);
    const QString priceColumn = k->byUnitCost ? QStringLiteral("CBJJ") : QStringLiteral("DJ");
    const QString marginColumn = k->lineMargin ? QString::fromLatin1(k->lineMargin) : QString();
    const bool transfer = prefix == u"DBD";

    Transaction tx(db);
    SqlCondition lineWhere{QStringLiteral("ID = ? and SPBM = ?"), {id, goods}};
    if (!batch.isEmpty())
        lineWhere = lineWhere && SqlCondition{QStringLiteral("SCPH = ?"), {batch}};
    // A transfer's lines are read without a warehouse, as its sending warehouse comes from the
    // header.
    const RowSet lines = db.select(QStringLiteral("select XH, SL, %1%2%3 from %4_MX where ")
                                           .arg(costColumn, marginColumn.isEmpty() ? QString() : u',' + marginColumn,
                                                prefix == u"DBD" ? QString() : QStringLiteral(",CKBM,CKMC"), prefix) +
                                       lineWhere.text + QStringLiteral(" order by XH"),
                                   lineWhere.params);
    Decimal total;
    // The placeholders run price, cost, margin if there is one, ID, XH; the parameters in the loop
    // are added in that same order.
    const QString lineUpdate =
        QStringLiteral("update %1_MX set %2 = ?, %3 = ?%4 where ID = ? and XH = ?")
            .arg(prefix, priceColumn, costColumn, marginColumn.isEmpty() ? QString() : u',' + marginColumn + QStringLiteral(" = ?"));
    QString lastWarehouse, lastWarehouseName;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const Decimal amount = lines.decimal(r, costColumn);
        const Decimal d = CheckRange(QStringLiteral("成本差额"), amount - lines.decimal(r, u"SL") * cost);
        total += d;
        // amount - d is SL * cost again, so the line's cost amount agrees with its new unit cost.
        QVariantList params{QVariant::fromValue(cost), QVariant::fromValue(CheckRange(QStringLiteral("成本金额"), amount - d))};
        if (!marginColumn.isEmpty())
            params << QVariant::fromValue(CheckRange(QStringLiteral("成本差额"), lines.decimal(r, marginColumn) + d));
        params << id << lines.value(r, u"XH");
        db.execute(lineUpdate, params);
        if (prefix != u"DBD") {
            lastWarehouse = lines.text(r, u"CKBM");
            lastWarehouseName = lines.text(r, u"CKMC");
        }
    }
    const QString headerCost = QString::fromLatin1(k->headerCost);
    const QString headerMargin = k->headerMargin ? QString::fromLatin1(k->headerMargin) : QString();
    // The transfer's sending columns are renamed to BMBM, CKBM and CKMC, so the posting below
    // reads the same names for every kind that keeps its warehouse on the header.
    const RowSet header =
        db.select(QStringLiteral("select %1%2,%3 from %4_ZB where ID = ?")
                      .arg(headerCost, headerMargin.isEmpty() ? QString() : u',' + headerMargin,
                           transfer ? QStringLiteral("DCBMBM as BMBM,DCCKBM as CKBM,DCCKMC as CKMC")
                                    : (k->lineWarehouse ? QStringLiteral("BMBM") : QStringLiteral("BMBM,CKBM,CKMC")),
                           prefix),
                  {id});
    // Thrown after the lines were updated; leaving without the commit undoes them.
    if (header.rowCount() != 1)
        throw ServiceError(QStringLiteral("单据[%1]不存在！").arg(id));
    // The header moves by the total instead of being summed anew, because the document may hold
    // lines of other devices or batches that this call did not read.
    QVariantList headerParams{QVariant::fromValue(CheckRange(QStringLiteral("成本金额"), header.decimal(0, headerCost) - total))};
    if (!headerMargin.isEmpty())
        headerParams << QVariant::fromValue(CheckRange(QStringLiteral("成本差额"), header.decimal(0, headerMargin) + total));
    headerParams << id;
    db.execute(QStringLiteral("update %1_ZB set %2 = ?%3 where ID = ?")
                   .arg(prefix, headerCost, headerMargin.isEmpty() ? QString() : u',' + headerMargin + QStringLiteral(" = ?")),
               headerParams);

    // The sending row (or the row the lines entered) takes the difference as a value-only line;
    // a transfer's receiving row entered at the transfer's JE, which this leaves alone.
    if (!lines.isEmpty()) {
        // Without matching lines the total is 0 and no stock line is posted.
        const bool fromHeader = !k->lineWarehouse;
        RowSet line({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SCPH"), FieldType::Text},
                     {QStringLiteral("CKBM"), FieldType::Text}, {QStringLiteral("CKMC"), FieldType::Text},
                     {QStringLiteral("SL"), FieldType::Number}, {QStringLiteral("JE"), FieldType::Number}});
        // SL is 0, so only the value moves. With a total of 10, a sales outbound adds 10 to the
        // stock value, since less cost left with the goods; a sales return takes 10 off, since the
        // goods came back at less.
        line.appendRow({goods, batch, fromHeader ? header.text(0, u"CKBM") : lastWarehouse,
                        fromHeader ? header.text(0, u"CKMC") : lastWarehouseName, QVariant::fromValue(Decimal()),
                        QVariant::fromValue(CheckRange(QStringLiteral("库存金额"), k->raised ? total : -total))});
        StockPostingSettings settings;
        settings.direction = StockDirection::Incoming;
        settings.stockDept = header.text(0, u"BMBM");
        settings.priceDecimals = priceDecimals;
        settings.allowNegative = true;
        settings.writeSterileDates = false;
        settings.datesOnlyIntoNewRows = true;
        settings.everyLine = true;
        // Set here and not in UpdateStockFromLedger: this line has no MJPH, PSID or JGBM to name
        // one stock row within the batch.
        settings.firstRowOfBatch = true;
        PostStockLines(db, settings, PostAction::Audit, line);
    }
    tx.commit();
    // The total is returned only after the commit, so a caller that receives it knows the new cost
    // was written.
    return total;
}

} // namespace meddesk
