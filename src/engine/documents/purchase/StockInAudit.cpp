/*
 * Carries an audited or cancelled stock-in over to other tables: the device master BM_SP, the
 * source order DHD_MX, and the generated DHD, SHD and YSD documents. The three public functions do
 * not call each other; each takes the row sets of the stock-in and writes straight through the
 * connection it is given. No transaction is opened or committed here, so the caller's transaction
 * decides whether these writes stand together. The order and the back-fill take a PostAction and
 * know both directions, while the device master update has no reverse.
 */
#include "documents/purchase/StockInAudit.h"

#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "documents/DocumentService.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"

#include <QHash>

namespace meddesk {

namespace {

// Gives a null value for a column the row set does not have. The copying code below relies on
// this: a stock-in without an optional column writes null to the target instead of failing on the
// lookup.
QVariant valueOf(const RowSet &rows, int row, QStringView column)
{
    return rows.hasColumn(column) ? rows.value(row, column) : QVariant();
}

// The sale prices a markup sets: FD_PFJ → PFJ, FD_LSJ → LSJ, FD1..FD5 → P1..P5.
const std::pair<const char *, const char *> kMarkups[] = {{"FD_PFJ", "PFJ"}, {"FD_LSJ", "LSJ"}, {"FD1", "P1"},
                                                          {"FD2", "P2"},     {"FD3", "P3"},     {"FD4", "P4"},
                                                          {"FD5", "P5"}};

// The suffix that locks the rows read until the transaction ends. It is added for the Server kind
// alone; for other kinds the select runs unchanged.
QString forUpdate(Connection &db)
{
    return db.kind() == DBKind::Server ? QStringLiteral(" for update") : QString();
}

} // namespace

// Handles one line per call. It collects assignments and bound values step by step and sends them
// as a single update, so a column for which no rule applies is left out of the statement and keeps
// its stored value.
void UpdateGoodsOnStockIn(Connection &db, const LoginContext &login, const RowSet &header, const RowSet &lines,
                          int row, bool typedPrices)
{
    const QString code = lines.text(row, u"SPBM");
    // Read with the lock because the flags and markups decide what is written further down; on a
    // server nobody can change them between this read and the update.
    const RowSet goods = db.select(QStringLiteral("select CB_FLAG, YXQX, FD_PFJ, FD_LSJ, FD1, FD2, FD3, FD4, FD5 "
                                                  "from BM_SP where BM = ?")
                                       + forUpdate(db),
                                   {code});
    // A device code missing from BM_SP ends the call without an error or a message.
    if (goods.isEmpty())
        return;
    QStringList assignments;
    QVariantList params;
    // Appends to both lists at once. The placeholders are matched by position, so a column must
    // not be added to one list without its value in the other.
    auto set = [&](const QString &column, const QVariant &value) {
        assignments << column + QStringLiteral(" = ?");
        params << value;
    };
    // Shelf life in whole days from the line's dates; missing dates leave it.
    if (goods.text(0, u"CB_FLAG") == u"A" && goods.integer(0, u"YXQX") > 0) {
        // Both dates are needed for a new value. For example, made on 2024-01-01 and expiring on
        // 2026-01-01 gives 731 days, as 2024 is a leap year.
        const QDateTime made = lines.hasColumn(u"SCRQ") ? lines.dateTime(row, u"SCRQ") : QDateTime();
        const QDateTime expires = lines.hasColumn(u"YXQZ") ? lines.dateTime(row, u"YXQZ") : QDateTime();
        if (made.isValid() && expires.isValid())
            set(QStringLiteral("YXQX"), static_cast<long long>(made.date().daysTo(expires.date())));
    }
    // The tracked price comes from the line column named in the login settings, DJ when none is
    // named. It feeds GZJ and the markups, while JJ is taken from DJ whatever column is tracked.
    const QString track = login.JJTrackField.isEmpty() ? QStringLiteral("DJ") : login.JJTrackField;
    const Decimal price = Decimal::fromVariant(valueOf(lines, row, track));
    // A free line, or one whose tracking column is absent, must not wipe the stored purchase
    // prices, so GZJ and JJ change together or not at all.
    if (price.sign() > 0) {
        set(QStringLiteral("GZJ"), QVariant::fromValue(price));
        set(QStringLiteral("JJ"), QVariant::fromValue(Decimal::fromVariant(valueOf(lines, row, u"DJ"))));
    }
    set(QStringLiteral("GHSBM"), header.value(0, u"DWBM"));
    set(QStringLiteral("GHSMC"), header.value(0, u"DWMC"));
    // The setting wins over typed prices: with it on, PFJ and LSJ of the line are not looked at.
    // Markups are percentages: a price of 200 with a markup of 15 gives 200 * (15 / 100 + 1) =
    // 230. A markup of 0 means the sale price is not derived, and the stored one stays.
    if (login.AutoPriceUpdate) {
        for (const auto &[markup, column] : kMarkups) {
            const Decimal m = goods.decimal(0, QString::fromLatin1(markup));
            if (m.isZero())
                continue;
            // A price out of range is stored as 0 without a message.
            const Decimal p = RoundChecked(login.PriceDecimals, QString(), price * (m / Decimal(100) + Decimal(1)));
            set(QString::fromLatin1(column), QVariant::fromValue(p));
        }
    } else if (typedPrices) {
        set(QStringLiteral("PFJ"), valueOf(lines, row, u"PFJ"));
        set(QStringLiteral("LSJ"), valueOf(lines, row, u"LSJ"));
    }
    // The code goes in last because its placeholder is the one in the where clause. The assignment
    // list cannot be empty here, since the supplier columns are set unconditionally.
    params << code;
    db.execute(QStringLiteral("update BM_SP set ") + assignments.join(QStringLiteral(", "))
                   + QStringLiteral(" where BM = ?"),
               params);
}

// Works in three steps: find the first order line of each device, add up the movements in memory,
// then write each touched order line once. Cancel applies the same lines with opposite signs, so
// it undoes an audit of the same lines.
void AdvanceSourceOrder(Connection &db, const QString &orderNumber, const RowSet &lines, PostAction action)
{
    if (orderNumber.trimmed().isEmpty())
        return;
    // The order's lines by device, read once and locked; written from exact figures.
    const RowSet order = db.select(QStringLiteral("select XH, SPBM, YDSL, WDSL from DHD_MX where ID = ? order by SPBM, XH")
                                       + forUpdate(db),
                                   {orderNumber});
    // The select is sorted by device and then XH, so the first row met for a device is its lowest
    // XH. A device ordered on several lines therefore has its whole quantity booked on that one,
    // even beyond what the line has open.
    QHash<QString, int> firstOf;
    for (int r = 0; r < order.rowCount(); ++r)
        if (!firstOf.contains(order.text(r, u"SPBM")))
            firstOf.insert(order.text(r, u"SPBM"), r);
    // Running figures per order row, so that several stock-in lines of one device add up instead
    // of overwriting each other. With YDSL 4 and WDSL 6, lines of 2 and 3 leave 9 and 1 on audit;
    // cancelling them returns to 4 and 6.
    QHash<int, std::pair<Decimal, Decimal>> moved; // order row → YDSL, WDSL
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        if (lines.text(r, u"CB") == u"N")
            continue;
        // A device that is not on the order is passed over; the stock-in may hold more than was
        // ordered.
        const auto it = firstOf.constFind(lines.text(r, u"SPBM"));
        if (it == firstOf.constEnd())
            continue;
        // The stored figures are loaded at the first movement of an order row only; later lines
        // continue from the running ones.
        auto at = moved.find(*it);
        if (at == moved.end())
            at = moved.insert(*it, {order.decimal(*it, u"YDSL"), order.decimal(*it, u"WDSL")});
        const Decimal sl = lines.decimal(r, u"SL");
        if (action == PostAction::Audit) {
            at->first += sl;
            at->second -= sl;
        } else {
            at->first -= sl;
            at->second += sl;
        }
    }
    // The index given to value() below is the position in this column list, 0 for YDSL and 1 for
    // WDSL, so the order here has to stay in step with the calls.
    static const StoredRow quantities(QStringLiteral("DHD_MX"), {QStringLiteral("YDSL"), QStringLiteral("WDSL")});
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        db.execute(QStringLiteral("update DHD_MX set YDSL = ?, WDSL = ? where ID = ? and XH = ?"),
                   {quantities.value(0, QVariant::fromValue(it->first)),
                    quantities.value(1, QVariant::fromValue(it->second)), orderNumber, order.value(it.key(), u"XH")});
}

namespace {

// Describes one generated document. The kind doubles as the prefix of its two tables, _ZB for the
// header and _MX for the lines, and also selects the column variations further down.
struct BackFill {
    const char *kind;      // DHD, SHD, YSD
    const char *title;     // in the notice
    const char *stateKey;
};

// The state keys repeat the texts of the kGenerate...State constants in the header; a key changed
// in one place only would read as off, and its document would no longer be generated.
const BackFill kBackFills[] = {{"DHD", "采购订货单", "GenerateDHD"},
                               {"SHD", "采购收货单", "GenerateSHD"},
                               {"YSD", "采购验收单", "GenerateYSD"}};

// Columns carried over under the same name from the stock-in header to all three kinds, so each
// must exist in DHD_ZB, SHD_ZB and YSD_ZB.
const QStringList &HeaderColumns()
{
    static const QStringList c{QStringLiteral("DWBM"),  QStringLiteral("DWMC"),  QStringLiteral("BMBM"),
                               QStringLiteral("BMMC"),  QStringLiteral("JBRBM"), QStringLiteral("JBRMC"),
                               QStringLiteral("ZDR"),   QStringLiteral("SHR"),   QStringLiteral("ZSL"),
                               QStringLiteral("ZJS"),   QStringLiteral("ZSS"),   QStringLiteral("ZJE"),
                               QStringLiteral("ZSE"),   QStringLiteral("ZHJ")};
    return c;
}

// The order line has the shelf life YXQX where the other two kinds have the batch, serial and date
// columns. The acceptance alone adds CCTJ and YSTJ.
QStringList LineColumns(const QString &kind)
{
    QStringList c{QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("XHGG"), QStringLiteral("CLMC"),
                  QStringLiteral("SCCJ"), QStringLiteral("ZCZH")};
    if (kind == u"DHD")
        c << QStringLiteral("YXQX");
    else
        c << QStringLiteral("SCPH") << QStringLiteral("SCRQ") << QStringLiteral("YXQZ") << QStringLiteral("MJPH")
          << QStringLiteral("MJRQ") << QStringLiteral("MJXQ") << QStringLiteral("PSID") << QStringLiteral("JGBM");
    c << QStringLiteral("JLDW") << QStringLiteral("MJSL") << QStringLiteral("CB") << QStringLiteral("SL")
      << QStringLiteral("JS") << QStringLiteral("SS") << QStringLiteral("YJ") << QStringLiteral("YJ_HS")
      << QStringLiteral("ZK") << QStringLiteral("DJ") << QStringLiteral("DJ_HS") << QStringLiteral("JE")
      << QStringLiteral("RT") << QStringLiteral("SE") << QStringLiteral("HJ") << QStringLiteral("PFJ")
      << QStringLiteral("LSJ");
    if (kind == u"YSD")
        c << QStringLiteral("CCTJ") << QStringLiteral("YSTJ");
    return c;
}

// Columns and values must have the same length and order. Table and column names go into the SQL
// text itself, so they have to come from the constants of this file; values are bound.
void insertRow(Connection &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("insert into %1(%2) values(%3)")
                   .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               StoredRow(table, columns).values(values));
}

} // namespace

// Treats each kind on its own: remove the earlier generated document, then on audit check that the
// number is free and write header and lines anew. Auditing again after a change thus rebuilds the
// documents instead of duplicating them.
void BackFillGspDocuments(Connection &db, const RowSet &header, const RowSet &lines, PostAction action,
                          const QVariantMap &state, QStringList &notices)
{
    const QString number = header.text(0, u"ID");
    const QDateTime rq = header.dateTime(0, u"RQ");
    for (const BackFill &b : kBackFills) {
        // A cancel removes what the audit generated whatever the setting says now.
        if (action == PostAction::Audit && !state.value(QString::fromLatin1(b.stateKey)).toBool())
            continue;
        const QString kind = QString::fromLatin1(b.kind);
        const QString headTable = kind + QStringLiteral("_ZB");
        const QString lineTable = kind + QStringLiteral("_MX");
        // Only a document this stock-in wrote is replaced; the lines go with their header.
        const int removed = db.execute(
            QStringLiteral("delete from %1 where ID = ? and SC_RKD = ?").arg(headTable), {number, number});
        // The generated lines carry no SC_RKD, so the header's removal is the only proof that they
        // belong to this stock-in. Deleting them unconditionally would empty a user's own document
        // with the same number.
        if (removed > 0)
            db.execute(QStringLiteral("delete from %1 where ID = ?").arg(lineTable), {number});
        if (action == PostAction::Cancel)
            continue;
        // Whatever still holds the number after the delete was not written by this stock-in. Only
        // this kind is skipped; the loop goes on with the next.
        if (db.exists(QStringLiteral("select 1 from %1 where ID = ?").arg(headTable), {number})) {
            notices << formatMessage(kBackFillTakenPattern, {number, QString::fromUtf8(b.title)});
            continue;
        }

        // SH is 'T' from the start, so the document is created as already audited. The null in
        // third place is a slot for RQ, filled by index in the branches below; keep it third in
        // both lists.
        QStringList columns{QStringLiteral("ID"), QStringLiteral("SH"), QStringLiteral("RQ"), QStringLiteral("SC_RKD")};
        QVariantList values{number, QStringLiteral("T"), QVariant(), number};
        if (kind == u"DHD") {
            // The order is dated back from the stock-in, and JHRQ takes the stock-in's own date.
            // With 3 days and a stock-in of 10 May the order is dated 7 May; without a setting the
            // count is 0 and both dates agree.
            const int days = state.value(kGenerateDHDDaysState).toInt();
            values[2] = rq.isValid() ? QVariant(rq.addDays(-days)) : QVariant();
            columns << QStringLiteral("JHRQ");
            values << (rq.isValid() ? QVariant(rq) : QVariant());
        } else {
            values[2] = rq.isValid() ? QVariant(rq) : QVariant();
        }
        for (const QString &c : HeaderColumns()) {
            columns << c;
            values << valueOf(header, 0, c);
        }
        if (kind == u"SHD") {
            columns << QStringLiteral("SHTX_JL") << QStringLiteral("YSGJ_JL") << QStringLiteral("DHYP_JL");
            values << QStringLiteral("相符") << QStringLiteral("合格") << QStringLiteral("合格");
        }
        insertRow(db, headTable, columns, values);

        const QStringList lineColumns = LineColumns(kind);
        // Every line is copied with its XH, including those with CB 'N' that the source order
        // update leaves out.
        for (int r = 0; r < lines.rowCount(); ++r) {
            QStringList names{QStringLiteral("ID"), QStringLiteral("XH")};
            QVariantList v{number, valueOf(lines, r, u"XH")};
            for (const QString &c : lineColumns) {
                names << c;
                v << valueOf(lines, r, c);
            }
            // The acceptance passes the full quantity: HGSL is the line's SL, and the check
            // columns get fixed results. Names and values are paired by position across the two
            // statements.
            if (kind == u"YSD") {
                names << QStringLiteral("DHRQ") << QStringLiteral("HGSL") << QStringLiteral("CY_SL")
                      << QStringLiteral("CY_HG") << QStringLiteral("CY_BZ") << QStringLiteral("CY_WG")
                      << QStringLiteral("CY_SMS") << QStringLiteral("JYBGS") << QStringLiteral("YSJL");
                v << (rq.isValid() ? QVariant(rq) : QVariant()) << valueOf(lines, r, u"SL") << QStringLiteral("1")
                  << QStringLiteral("1") << QStringLiteral("合格") << QStringLiteral("合格") << QStringLiteral("有")
                  << QStringLiteral("有") << QStringLiteral("合格");
            }
            insertRow(db, lineTable, names, v);
        }
    }
}

} // namespace meddesk
