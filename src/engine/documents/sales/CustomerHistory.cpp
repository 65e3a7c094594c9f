/*
 * Builds the lists shown about a customer: receivables that are overdue, the purchase history with
 * its totals, and the lines behind one history row. Both lists begin at the date
 * CustomerHistoryStart works out and are assembled in memory, since each joins two kinds of
 * documents. The LX text put into a history row is what PurchaseHistoryLines later takes to choose
 * the table, so both must use the same constants. Nothing is written to the database.
 */
#include "documents/sales/CustomerHistory.h"

#include "base/DateText.h"
#include "sql/Connection.h"

#include <algorithm>

namespace meddesk {

namespace {

QVariant dec(const Decimal &v)
{
    return QVariant::fromValue(v);
}

// Dates may be stored as text, so they are parsed into real ones. An empty or unreadable date
// becomes a null that still has the date-time type, as the column expects.
QVariant when(const QVariant &stored)
{
    const QDateTime dt = DateTimeFromVariant(stored);
    return dt.isValid() ? QVariant(dt) : QVariant(QMetaType::fromType<QDateTime>());
}

// Rows are appended by position, so the order here must match both appendRow calls in
// OverdueUnpaid.
RowSet overdueTable()
{
    return RowSet({{QStringLiteral("SORT"), FieldType::Integer}, {QStringLiteral("RQ"), FieldType::DateTime},
                   {QStringLiteral("LX"), FieldType::Text},      {QStringLiteral("ID"), FieldType::Text},
                   {QStringLiteral("ZY"), FieldType::Text},      {QStringLiteral("YJS"), FieldType::Number},
                   {QStringLiteral("EJS"), FieldType::Number},   {QStringLiteral("WJS"), FieldType::Number},
                   {QStringLiteral("JSQZ"), FieldType::DateTime}, {QStringLiteral("BMMC"), FieldType::Text},
                   {QStringLiteral("JBRMC"), FieldType::Text},   {QStringLiteral("BZ"), FieldType::Text}});
}

// Like the overdue table but with ZSL and without ZY and JSQZ. The totals row and the document
// rows in PurchaseHistory follow this order.
RowSet historyTable()
{
    return RowSet({{QStringLiteral("SORT"), FieldType::Integer}, {QStringLiteral("RQ"), FieldType::DateTime},
                   {QStringLiteral("LX"), FieldType::Text},      {QStringLiteral("ID"), FieldType::Text},
                   {QStringLiteral("ZSL"), FieldType::Number},   {QStringLiteral("YJS"), FieldType::Number},
                   {QStringLiteral("EJS"), FieldType::Number},   {QStringLiteral("WJS"), FieldType::Number},
                   {QStringLiteral("BMMC"), FieldType::Text},    {QStringLiteral("JBRMC"), FieldType::Text},
                   {QStringLiteral("BZ"), FieldType::Text}});
}

} // namespace

// The count covers the year as a half-open range: for a working date of 2024-05-10 it runs from
// 2024-01-01 up to but not including 2025-01-01. It is not limited to a customer, so one audited
// opening document moves the start for everyone.
QDateTime CustomerHistoryStart(Connection &db, const QDate &workingDate)
{
    const QDate first(workingDate.year(), 1, 1);
    const QVariant found = db.scalar(QStringLiteral("select count(*) from QCWLD_ZB where SH = 'T' and RQ >= ? and RQ < ?"),
                                     {DayStartText(first), DayStartText(first.addYears(1))});
    // Without an opening document there is no carried-over balance to start from, so a date before
    // any real document takes in the whole history.
    return QDateTime(found.toLongLong() > 0 ? first : QDate(1899, 1, 1), QTime(0, 0));
}

// Collects both kinds of receivables into one table and sorts them afterwards. An empty customer
// gives the empty table with its columns, so callers can bind it all the same.
RowSet OverdueUnpaid(Connection &db, const QString &customer, const QDate &workingDate)
{
    RowSet out = overdueTable();
    if (customer.isEmpty())
        return out;
    const QString start = DateTimeText(CustomerHistoryStart(db, workingDate));
    const QString end = DayEndText(workingDate);

    // The date to pass is the one of the line, M.JSQZ, while the start applies to the date of the
    // header. The kind of balance is matched by its text, which keeps the partner's other balances
    // out.
    const RowSet opening = db.select(QStringLiteral("select Z.ID, Z.RQ, M.ZY, M.YJS, M.EJS, M.WJS, M.JSQZ, M.BMMC, "
                                                    "M.JBRMC, M.BZ from QCWLD_MX M join QCWLD_ZB Z on Z.ID = M.ID "
                                                    "where Z.SH = 'T' and Z.RQ >= ? and M.JSQZ < ? and M.WJS > 0 "
                                                    "and M.KXLX = '应收账款' and M.DWBM = ?"),
                                     {start, end, customer});
    for (int r = 0; r < opening.rowCount(); ++r)
        out.appendRow({0, when(opening.value(r, u"RQ")), kOpeningBalanceDocText, opening.text(r, u"ID"),
                       opening.text(r, u"ZY"), dec(opening.decimal(r, u"YJS")), dec(opening.decimal(r, u"EJS")),
                       dec(opening.decimal(r, u"WJS")), when(opening.value(r, u"JSQZ")), opening.text(r, u"BMMC"),
                       opening.text(r, u"JBRMC"), opening.text(r, u"BZ")});

    // SKQZ holds the due day as "yyyy-MM-dd": it is compared with the day of the period's end, so
    // a document due on the working date itself is overdue.
    const Dialect &d = db.dialect();
    // The period's end is bound as a date-time and cut to its day text by the dialect, so that
    // both sides of the comparison have the same form. On a working date of 2024-05-10, an SKQZ of
    // 2024-05-10 is included and 2024-05-11 is not.
    const RowSet sales = db.select(QStringLiteral("select ID, RQ, ZY, YJS, EJS, WJS, SKQZ, BMMC, JBRMC, BZ from XSD_ZB "
                                                  "where SH = 'T' and DWBM = ? and RQ > ? and SKQZ <= %1 and WJS > 0 "
                                                  "order by RQ, ID")
                                       .arg(d.dateText(d.dateTimeParameter())),
                                   {customer, start, end});
    for (int r = 0; r < sales.rowCount(); ++r)
        out.appendRow({1, when(sales.value(r, u"RQ")), kSalesOutboundText, sales.text(r, u"ID"), sales.text(r, u"ZY"),
                       dec(sales.decimal(r, u"YJS")), dec(sales.decimal(r, u"EJS")), dec(sales.decimal(r, u"WJS")),
                       when(sales.value(r, u"SKQZ")), sales.text(r, u"BMMC"), sales.text(r, u"JBRMC"),
                       sales.text(r, u"BZ")});

    // By SORT, RQ, ID (the opening lines come in no order of their own).
    QList<int> order(out.rowCount());
    // Row numbers are sorted rather than rows; the table is then rebuilt in that order.
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // SORT leads the key, so an opening line of March stands before an outbound of February. Rows
    // with equal keys, such as several opening lines of one document, keep the order in which they
    // were read.
    std::stable_sort(order.begin(), order.end(), [&out](int a, int b) {
        const auto key = [&out](int r) {
            return std::make_tuple(out.integer(r, u"SORT"), out.dateTime(r, u"RQ"), out.text(r, u"ID"));
        };
        return key(a) < key(b);
    });
    RowSet sorted = overdueTable();
    for (int r : order)
        sorted.appendRow(out.row(r));
    return sorted;
}

// Puts an empty totals row at index 0, appends the documents while adding them up, and fills in
// the sums at the end. For an empty customer the totals row remains alone, with sums of 0.
RowSet PurchaseHistory(Connection &db, const QString &customer, const QDate &workingDate)
{
    RowSet out = historyTable();
    Decimal yjs, ejs, wjs;
    // The totals row has no date, kind or number: it sorts first.
    out.appendRow({QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<QDateTime>()), kHistoryTotalText,
                   QString(), QVariant(), QVariant(), QVariant(), QVariant(), QString(), QString(), QString()});
    // The customer and the start are bound twice, once for each half of the union.
    if (!customer.isEmpty()) {
        const QString start = DateTimeText(CustomerHistoryStart(db, workingDate));
        // Outbounds and returns merged by RQ, SORT, ID.
        const RowSet rows = db.select(
            QStringLiteral("select 0 as SORT, ID, RQ, ZSL, YJS, EJS, WJS, BMMC, JBRMC, BZ from XSD_ZB "
                           "where SH = 'T' and DWBM = ? and RQ >= ? "
                           "union all select 1 as SORT, ID, RQ, ZSL, YJS, EJS, WJS, BMMC, JBRMC, BZ from XTD_ZB "
                           "where SH = 'T' and DWBM = ? and RQ >= ? order by RQ, SORT, ID"),
            {customer, start, customer, start});
        for (int r = 0; r < rows.rowCount(); ++r) {
            // Returns are stored with positive figures here and turned negative on reading. An
            // outbound with YJS 500 and a return with YJS 80 appear as 500 and -80 and give a
            // total of 420.
            const bool isReturn = rows.integer(r, u"SORT") == 1;
            const auto sign = [isReturn](const Decimal &v) { return isReturn ? -v : v; };
            const Decimal y = sign(rows.decimal(r, u"YJS")), e = sign(rows.decimal(r, u"EJS")),
                          w = sign(rows.decimal(r, u"WJS"));
            // The signed values are added, the same ones the row shows, so the totals row equals
            // the sum of the rows below it.
            yjs += y;
            ejs += e;
            wjs += w;
            out.appendRow({isReturn ? 1 : 0, when(rows.value(r, u"RQ")), isReturn ? kSalesReturnText : kSalesOutboundText,
                           rows.text(r, u"ID"), dec(sign(rows.decimal(r, u"ZSL"))), dec(y), dec(e), dec(w),
                           rows.text(r, u"BMMC"), rows.text(r, u"JBRMC"), rows.text(r, u"BZ")});
        }
    }
    // Row 0 is the totals row appended first; nothing may be inserted before it. ZSL is not summed
    // and stays null there.
    out.setValue(0, u"YJS", dec(yjs));
    out.setValue(0, u"EJS", dec(ejs));
    out.setValue(0, u"WJS", dec(wjs));
    return out;
}

RowSet PurchaseHistoryLines(Connection &db, const QString &kindText, const QString &number)
{
    const QString table = kindText == kSalesReturnText ? QStringLiteral("XTD_MX") : QStringLiteral("XSD_MX");
    // For another kind the query still runs, on XSD_MX with a condition that is never true. The
    // result then has the usual columns and no rows, and the caller needs no special case.
    const bool none = kindText != kSalesOutboundText && kindText != kSalesReturnText;
    return db.select(QStringLiteral("select XH, SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, SCPH, YXQZ, JLDW, SL, YJ, ZK, DJ, "
                                    "JE, SE, HJ from %1 where ID = ?%2 order by XH")
                         .arg(table, none ? QStringLiteral(" and 1 = 0") : QString()),
                     {number});
}

} // namespace meddesk
