/*
 * Takes a stocktake from counting to posting. Counts reach the preparation table PDD_FB through
 * scans, a terminal file or typing; GenerateFromPreparation compares them with the book stock in
 * KC_KCDTB and writes document lines, while GenerateFromBookStock lists the stock itself for
 * counting on the document. The line routines keep SL and JE in step with what is typed, and the
 * totals take only lines with FLAG "T". StocktakeKind joins this to the general document flow,
 * where the audit posts SL onto stock. Both generators clear the lines they are given, and row
 * order matters throughout, because a count is spread by expiry.
 */
#include "documents/inventory/Stocktake.h"

#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "base/Rounding.h"
#include "documents/DocumentService.h"
#include "documents/StockPosting.h"
#include "documents/inventory/InventoryKinds.h"
#include "services/Defaults.h"
#include "services/LikeText.h"
#include "services/LineImport.h"
#include "services/StoredNumbers.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QHash>

#include <stdexcept>

namespace meddesk {

namespace {

const QString kDifferenceCaption = QStringLiteral("盈亏金额");

// Turns a null string into an empty one for use as a key parameter: in SQL a comparison with NULL
// is true for no row, whereas an empty code can still match rows stored with an empty code.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant dec(const Decimal &d)
{
    return QVariant::fromValue(d);
}

// The product is rounded to 2 decimals first, so the range check sees the amount that is stored:
// 1.234 × 3 = 3.702 becomes 3.70. A negative quantity, a shortage, gives a negative amount.
Decimal differenceAmount(const Decimal &cost, const Decimal &quantity)
{
    return CheckRange(kDifferenceCaption, (cost * quantity).rounded(2));
}

// Stock rows in the order a count spreads over them: earliest expiry first (no expiry before
// any), then batch.
const QString kCountOrder = QStringLiteral("case when YXQZ is null then 0 else 1 end, YXQZ, SCPH, PSID");

// The batch columns a count line copies from its stock row.
const QStringList kBatchColumns = {QStringLiteral("SCPH"), QStringLiteral("SCRQ"), QStringLiteral("YXQZ"),
                                   QStringLiteral("MJPH"), QStringLiteral("MJRQ"), QStringLiteral("MJXQ"),
                                   QStringLiteral("PSID"), QStringLiteral("JGBM")};

// The device columns a preparation row and a generated line share.
const QStringList kPreparedColumns = {QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("XHGG"),
                                      QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
                                      QStringLiteral("YXQX"), QStringLiteral("JLDW"), QStringLiteral("HWBH"),
                                      QStringLiteral("CB")};

// The name must be a table of the built-in catalogue, as the result is dereferenced directly.
// Column order follows the catalogue, and PreparationRows relies on that order when it copies
// values by index.
QList<RowSetColumn> catalogueColumns(const QString &table)
{
    QList<RowSetColumn> columns;
    for (const ColumnDef &d : Catalogue::builtIn().table(table)->columns)
        columns.append({d.name, d.fieldType()});
    return columns;
}

// Brings a value read from the database to the type its catalogue column declares, so that later
// code meets the same types whatever the driver returned. Null stays an empty variant instead of
// turning into 0 or empty text.
QVariant typed(const QVariant &v, FieldType type)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Number: return dec(Decimal::fromVariant(v));
    case FieldType::Integer: return QVariant(v.toLongLong());
    case FieldType::Text: return v.toString();
    default: return v;
    }
}

// XH follows the row index, so numbering starts at 1 only on an emptied set; both generators call
// removeAllLines first.
int newLine(DocumentRows &lines, const QString &number)
{
    const int r = lines.appendRow();
    lines.setValue(r, u"ID", number);
    lines.setValue(r, u"XH", r + 1);
    return r;
}

void removeAllLines(DocumentRows &lines)
{
    // Runs from the last row down, so that a removal does not shift the rows still to be visited.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        lines.removeRow(r);
}

} // namespace

QString BookQuantityChangedMessage(const Decimal &quantity)
{
    return QStringLiteral("当前行器械的[帐面数量]发生变化，其值(即当前库存数量)为") + quantity.toString()
           + QStringLiteral("。\r\n\r\n建议在该盘点单中取消选择该器械或重新生成盘点单。");
}

// Starts from the general warehouse document and replaces the parts in which a stocktake differs.
// The base kind gets StockDirection::None because the posting is done by the effects routine
// below, with its own settings.
DocumentKind StocktakeKind()
{
    // The stock leg is the kind's own: a signed difference on every line, verified on request.
    DocumentKind k = WarehouseDocumentKind({QStringLiteral("PDD"), QStringLiteral("盘点单"), QStringLiteral("库管员"),
                                            StockDirection::None, false});
    LineCheck batch = BatchGivenCheck();
    // The batch check is kept to the quiet saves, so a count still in progress can be stored
    // before its batches are filled in.
    batch.quietOnly = true;
    k.lineChecks = {batch};
    k.noLinesText = kStocktakeNoLinesText;
    // Whatever is not exactly "T" counts as unselected, an empty FLAG included; the same test is
    // used in the question below and in SelectedTotals.
    k.quietDropsLine = [](const DocumentRows &lines, int row) { return lines.text(row, u"FLAG") != u"T"; };
    k.beforeAuditSave = [](const Document &doc) {
        // Asks at most once: the first unselected line that names a device raises the question,
        // and the answer decides whether the audit goes on. Unselected lines without a device code
        // hold nothing to lose and raise no question.
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            if (!doc.lines.text(r, u"SPBM").trimmed().isEmpty() && doc.lines.text(r, u"FLAG") != u"T")
                return ShowMessageBox(kDropUnselectedQuestion, kPromptCaption, mb::Question) == IdYes;
        return true;
    };
    // Works from the stored header and lines, not from what the window shows, so the posting
    // matches what was saved.
    k.effects = [](PostingScope &scope) {
        const RowSet &header = scope.storedHeader;
        StockPostingSettings s;
        // The direction is fixed as incoming and the sign of the difference does the rest: SL 2
        // raises the stock row by 2, SL -3 lowers it by 3.
        s.direction = StockDirection::Incoming;
        s.stockDept = StockDeptOf(scope.db, header.text(0, u"BMBM"));
        // A stocktake covers one warehouse, so the place comes from the header for the whole
        // document and is not looked up per line.
        s.warehouseFromLine = false;
        s.headerWarehouse = header.text(0, u"CKBM");
        s.headerWarehouseName = header.text(0, u"CKMC");
        s.valueColumn = QStringLiteral("JE");
        s.priceDecimals = scope.login.PriceDecimals;
        s.allowNegative = scope.login.AllowNegativeStock;
        s.writeSterileDates = false;
        // Lines take part whatever their CB, because a counted difference has to reach stock for
        // each kind of device.
        s.everyLine = true;
        const RowSet &lines = scope.storedLines;
        // The comparison with ZMSL is attached only for an audit, and only when the user asked for
        // it; other actions post without it. An empty string lets the line pass, a text refuses
        // it. With ZMSL 10 and 8 now in stock, the message names 8. The lambda refers to the
        // stored lines, so it must not outlive this call.
        if (scope.action == PostAction::Audit && scope.answers.value(kStocktakeVerifyState).toBool())
            s.lineTest = [&lines](int line, const StockKey &, const Decimal &quantity) {
                return quantity == lines.decimal(line, u"ZMSL") ? QString() : BookQuantityChangedMessage(quantity);
            };
        PostStockLines(scope.db, s, scope.action, lines, &scope.notices);
    };
    // The header counts the selected lines.
    k.totalsRoutine = [](const LoginContext &, DocumentRows &header, DocumentRows &lines) {
        // Both sums are range checked before they are written to the header. They are net figures,
        // so either may be negative.
        const StocktakeTotals t = SelectedTotals(lines);
        header.setValue(0, u"ZSL", QVariant::fromValue(CheckRange(QStringLiteral("总数量"), t.quantity)));
        header.setValue(0, u"ZJE", QVariant::fromValue(CheckRange(QStringLiteral("总金额"), t.amount)));
    };
    return k;
}

// ---- Line arithmetic ----------------------------------------------------------------------------

void StocktakeCountTyped(DocumentRows &lines, int row)
{
    // Typing a count also selects the line, which brings it into the totals and keeps the quiet
    // saves from dropping it. With ZMSL 10, SPSL 8 and DJ 12.50, SL becomes -2 and JE -25.00.
    lines.setValue(row, u"FLAG", QStringLiteral("T"));
    const Decimal difference = lines.decimal(row, u"SPSL") - lines.decimal(row, u"ZMSL");
    lines.setValue(row, u"SL", dec(difference));
    lines.setValue(row, u"JE", dec(differenceAmount(lines.decimal(row, u"DJ"), difference)));
}

void StocktakeCostTyped(DocumentRows &lines, int row)
{
    // Uses the SL already on the line, so a caller that changes SL or DJ must set them before
    // calling. FLAG is left alone: a new cost does not select a line.
    lines.setValue(row, u"JE", dec(differenceAmount(lines.decimal(row, u"DJ"), lines.decimal(row, u"SL"))));
}

StocktakeTotals SelectedTotals(const DocumentRows &lines)
{
    // Surplus and shortage offset each other: selected lines with SL 3 and -5 total -2. Without
    // selected lines both sums keep their initial value.
    StocktakeTotals t;
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (lines.text(r, u"FLAG") != u"T")
            continue;
        t.quantity += lines.decimal(r, u"SL");
        t.amount += lines.decimal(r, u"JE");
    }
    return t;
}

void SelectAllLines(DocumentRows &lines, bool selected)
{
    for (int r = 0; r < lines.rowCount(); ++r)
        lines.setValue(r, u"FLAG", selected ? QStringLiteral("T") : QStringLiteral("F"));
}

void FillCountFromStockRow(DocumentRows &lines, int row, const RowSet *stock, int stockRow, const QString &batch)
{
    // A row index outside the set is treated like a missing stock, so the -1 that MatchingStockRow
    // returns for an empty set can be passed straight in.
    const bool has = stock && stockRow >= 0 && stockRow < stock->rowCount();
    // The batch comes from the argument and not from the stock row, so a batch that was typed
    // stays on the line even when no stock row belongs to it. The loop below skips SCPH for that
    // reason.
    lines.setValue(row, u"SCPH", batch.isEmpty() ? QVariant() : QVariant(batch));
    for (const QString &c : kBatchColumns)
        if (c != u"SCPH")
            lines.setValue(row, c, has ? stock->value(stockRow, c) : QVariant());
    if (!has) {
        // Old figures are cleared, the count included, so that nothing from a previously chosen
        // batch stays beside the new one.
        for (const char *c : {"ZMSL", "SPSL", "SL", "JE", "KCJE"})
            lines.setValue(row, QString::fromLatin1(c), QVariant());
        lines.setValue(row, u"DJ", dec(Decimal()));
        return;
    }
    const Decimal book = stock->decimal(stockRow, u"KCSL");
    lines.setValue(row, u"ZMSL", dec(book));
    // A row with stock proposes its book quantity as the count, replacing a count already on the
    // line, and leaves SL empty until one is typed. With a book quantity of zero the existing
    // count is kept and is itself the difference: SPSL 4 gives SL 4, and at DJ 2.50 JE is 10.00.
    if (!book.isZero()) {
        lines.setValue(row, u"SPSL", dec(book));
        lines.setValue(row, u"SL", QVariant());
    } else {
        lines.setValue(row, u"SL", lines.value(row, u"SPSL"));
    }
    lines.setValue(row, u"KCJE", stock->value(stockRow, u"KCJE"));
    lines.setValue(row, u"DJ", dec(stock->decimal(stockRow, u"CBJJ")));
    // Comes last because it reads the DJ and SL set just above.
    StocktakeCostTyped(lines, row);
}

RowSet StocktakeStockRows(Connection &db, const StockLinePlace &place, const QString &device, const QString &batch)
{
    QString sql = QStringLiteral("select SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, KCSL, KCJE, CBJJ from KC_KCDTB "
                                 "where BMBM = ? and CKBM = ? and SPBM = ? and KCSL <> 0");
    QVariantList params{nonNull(place.stockDept), nonNull(place.warehouse), device};
    // Null and empty differ here: a null batch leaves the condition out and returns the rows of
    // all batches, while an empty, non-null batch still restricts the result to rows whose SCPH is
    // empty text.
    if (!batch.isNull()) {
        sql += QStringLiteral(" and SCPH = ?");
        params << batch;
    }
    return db.select(sql + QStringLiteral(" order by ") + kCountOrder, params);
}

int MatchingStockRow(const RowSet &rows, const QString &mjph, const QString &psid, const QString &jgbm)
{
    // The given values must all match on the same row, and an empty one matches anything. Rows
    // arrive in counting order, so among several matches the earliest expiry wins. The fall-back
    // to row 0 means that a result of 0 does not prove a match.
    for (int r = 0; r < rows.rowCount(); ++r)
        if ((mjph.isEmpty() || rows.text(r, u"MJPH") == mjph) && (psid.isEmpty() || rows.text(r, u"PSID") == psid)
            && (jgbm.isEmpty() || rows.text(r, u"JGBM") == jgbm))
            return r;
    return rows.isEmpty() ? -1 : 0;
}

void WriteDeviceLocation(Connection &db, const QString &device, const QString &location)
{
    // An empty location is stored as NULL. The change applies to the device itself, so it stays
    // even if the document being edited is never saved.
    db.execute(QStringLiteral("update BM_SP set HWBH = ? where BM = ?"),
               {location.isEmpty() ? QVariant() : QVariant(location), device});
}

// ---- Generation ---------------------------------------------------------------------------------

int GenerateFromPreparation(Connection &db, const StockLinePlace &place, const QString &number, DocumentRows &lines)
{
    const RowSet prepared = db.select(QStringLiteral("select SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, YXQX, JLDW, HWBH, CB, "
                                                     "SPSL from PDD_FB where CKBM = ? order by XH"),
                                      {nonNull(place.warehouse)});
    // The warehouse's stock in one read, each device's rows earliest expiry first.
    const RowSet stock = db.select(QStringLiteral("select SPBM, SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, KCSL, "
                                                  "KCJE, CBJJ from KC_KCDTB where BMBM = ? and CKBM = ? and KCSL <> 0 "
                                                  "order by SPBM, ")
                                       + kCountOrder,
                                   {nonNull(place.stockDept), nonNull(place.warehouse)});
    // Maps a device code to the indexes of its stock rows. Indexes are appended in query order, so
    // each list keeps earliest expiry first, which the spreading below depends on.
    QHash<QString, QList<int>> rowsOf;
    for (int s = 0; s < stock.rowCount(); ++s)
        rowsOf[stock.text(s, u"SPBM")].append(s);

    // The old lines go only after both reads have succeeded; a failing query leaves the document
    // as it was.
    removeAllLines(lines);
    int differing = 0;
    for (int p = 0; p < prepared.rowCount(); ++p) {
        Decimal count = prepared.decimal(p, u"SPSL");
        const QList<int> rows = rowsOf.value(prepared.text(p, u"SPBM"));
        Decimal book;
        for (int s : rows)
            book += stock.decimal(s, u"KCSL");
        // The test is on the device's total, not on single batches. With 10 and 5 in stock, a
        // count of 15 produces no line at all.
        if (book == count)
            continue;
        ++differing;
        const QString cb = prepared.text(p, u"CB");
        // Adds what the lines of a device have in common. They start selected, since they belong
        // to a device that differs; the cost is passed in because it belongs to the stock row and
        // not to the preparation row.
        auto appendPrepared = [&](const Decimal &cost) {
            const int r = newLine(lines, number);
            for (const QString &c : kPreparedColumns)
                lines.setValue(r, c, prepared.value(p, c));
            lines.setValue(r, u"FLAG", QStringLiteral("T"));
            lines.setValue(r, u"DJ", dec(cost));
            return r;
        };
        // Nothing is in stock, so the whole count is the difference. The count cannot be zero
        // here, as it would have equalled the zero book total and been skipped above. Without a
        // stock row there is no cost, so DJ and JE are 0 until a cost is typed.
        if (rows.isEmpty()) {
            const int r = appendPrepared(Decimal());
            lines.setValue(r, u"ZMSL", dec(Decimal()));
            lines.setValue(r, u"SPSL", dec(count));
            lines.setValue(r, u"SL", dec(count));
            lines.setValue(r, u"JE", dec(differenceAmount(Decimal(), count)));
            continue;
        }
        for (int i = 0; i < rows.size(); ++i) {
            const int s = rows[i];
            const Decimal held = stock.decimal(s, u"KCSL");
            const Decimal cost = stock.decimal(s, u"CBJJ");
            const int r = appendPrepared(cost);
            if (cb == u"M") {
                // Counted per device: no batch data, the whole count on the first row.
                lines.setValue(r, u"ZMSL", dec(held));
                // On the first row this is the full count; the subtraction at the end of the loop
                // then leaves 0 for the others. With 10 and 5 in stock and a count of 12, the
                // lines get SPSL 12 and 0, SL 2 and -5, together -3 = 12 - 15.
                lines.setValue(r, u"SPSL", dec(count));
                lines.setValue(r, u"SL", dec(count - held));
                lines.setValue(r, u"JE", dec(differenceAmount(cost, count - held)));
            } else {
                for (const QString &c : kBatchColumns)
                    lines.setValue(r, c, stock.value(s, c));
                // Each batch is first taken as counted at its book quantity, with SL and JE left
                // unset; only the last row may be changed below.
                lines.setValue(r, u"ZMSL", dec(held));
                lines.setValue(r, u"SPSL", dec(held));
            }
            lines.setValue(r, u"KCJE", stock.value(s, u"KCJE"));
            if (i + 1 == rows.size()) {
                // The latest-expiring batch takes the rest of the count.
                if (cb == u"A") {
                    // At this point count holds what the earlier batches left over. With 10 and 5
                    // in stock and a count of 12, the first line keeps SPSL 10, and the last gets
                    // SPSL 2 and SL -3, the device's whole difference.
                    lines.setValue(r, u"SPSL", dec(count));
                    lines.setValue(r, u"SL", dec(count - held));
                    lines.setValue(r, u"JE", dec(differenceAmount(cost, count - held)));
                }
                break;
            }
            // Takes off what this line has used, read back from the line so that both ways of
            // counting share the step.
            count -= lines.decimal(r, u"SPSL");
        }
    }
    return differing;
}

namespace {

// The prefix conditions of the book-stock and missed-goods lists, on BM_SP as P.
QString prefixConditions(const QString &category, const QString &location, QVariantList &params)
{
    QString sql;
    // Each condition adds its text and its parameter together, because the marks are matched by
    // position. Callers must put parameters for earlier marks in the list beforehand and those for
    // later marks afterwards.
    if (!location.isEmpty()) {
        sql += QStringLiteral(" and P.HWBH like ?") + kLikeEscapeClause;
        params << PrefixPattern(location);
    }
    // An empty category and "%" both mean no restriction, so no condition is written for them.
    if (!category.isEmpty() && category != u"%") {
        sql += QStringLiteral(" and P.LB like ?") + kLikeEscapeClause;
        params << PrefixPattern(category);
    }
    return sql;
}

} // namespace

int GenerateFromBookStock(Connection &db, const StockLinePlace &place, const BookStockFilter &filter,
                          const QString &number, DocumentRows &lines)
{
    QVariantList params{nonNull(place.stockDept), nonNull(place.warehouse)};
    QString sql = QStringLiteral("select P.BM, P.MC, P.XHGG, P.CLMC, P.SCCJ, P.ZCZH, P.YXQX, P.JLDW, P.HWBH, P.CB_FLAG, "
                                 "K.SCPH, K.SCRQ, K.YXQZ, K.MJPH, K.MJRQ, K.MJXQ, K.PSID, K.JGBM, K.KCSL, K.KCJE, "
                                 "K.CBJJ from KC_KCDTB K join BM_SP P on P.BM = K.SPBM "
                                 "where K.BMBM = ? and K.CKBM = ?");
    // Without the option only rows above zero are listed; with it the condition is dropped
    // altogether, which brings in rows at zero as well as negative ones.
    if (!filter.withNegative)
        sql += QStringLiteral(" and K.KCSL > 0");
    sql += prefixConditions(filter.category, filter.location, params);
    sql += QStringLiteral(" order by P.LB, P.BM, case when K.YXQZ is null then 0 else 1 end, K.YXQZ, K.SCPH, K.PSID");
    const RowSet stock = db.select(sql, params);

    // As in the other generator, the lines are cleared only once the stock has been read.
    removeAllLines(lines);
    for (int s = 0; s < stock.rowCount(); ++s) {
        const int r = newLine(lines, number);
        lines.setValue(r, u"SPBM", stock.value(s, u"BM"));
        lines.setValue(r, u"SPMC", stock.value(s, u"MC"));
        for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW", "HWBH", "KCJE"})
            lines.setValue(r, QString::fromLatin1(c), stock.value(s, QString::fromLatin1(c)));
        for (const QString &c : kBatchColumns)
            lines.setValue(r, c, stock.value(s, c));
        // The device table calls this column CB_FLAG, while document and preparation rows call it
        // CB.
        lines.setValue(r, u"CB", stock.value(s, u"CB_FLAG"));
        lines.setValue(r, u"DJ", dec(stock.decimal(s, u"CBJJ")));
        lines.setValue(r, u"ZMSL", dec(stock.decimal(s, u"KCSL")));
        lines.setValue(r, u"SPSL", dec(stock.decimal(s, u"KCSL")));
        // Lines start unselected with the count equal to the book quantity and no SL or JE.
        // StocktakeCountTyped selects a line once its count is typed; lines nobody touched are
        // dropped by the quiet saves.
        lines.setValue(r, u"FLAG", QStringLiteral("F"));
    }
    return stock.rowCount();
}

// ---- Missed goods -------------------------------------------------------------------------------

RowSet MissedAgainstPreparation(Connection &db, const QString &stockDept, const QString &warehouse,
                                const QString &category, const QString &location)
{
    QVariantList params{nonNull(stockDept), nonNull(warehouse)};
    // Stock rows are summed over their batches, so a device appears once: batches of 10 and 5 show
    // as 15.
    QString sql = QStringLiteral("select P.BM, P.MC, P.XHGG, P.CLMC, P.SCCJ, P.ZCZH, P.JLDW, sum(K.KCSL) as KCSL, "
                                 "P.HWBH, P.LB from BM_SP P join KC_KCDTB K on K.SPBM = P.BM "
                                 "where K.BMBM = ? and K.CKBM = ?");
    sql += prefixConditions(category, location, params);
    sql += QStringLiteral(" and not exists (select 1 from PDD_FB F where F.CKBM = ? and F.SPBM = P.BM) "
                          "group by P.LB, P.BM, P.MC, P.XHGG, P.CLMC, P.SCCJ, P.ZCZH, P.JLDW, P.HWBH "
                          "order by P.LB, P.BM");
    // Added after prefixConditions has run, because the mark inside "not exists" comes after the
    // prefix marks in the statement.
    params << nonNull(warehouse);
    return db.select(sql, params);
}

RowSet MissedAgainstDocument(Connection &db, const QString &number, const QString &stockDept,
                             const QString &warehouse, const QString &category, const QString &location)
{
    QVariantList params{nonNull(stockDept), nonNull(warehouse)};
    QString sql = QStringLiteral("select P.BM, P.MC, P.XHGG, P.CLMC, P.SCCJ, P.ZCZH, K.SCPH, K.SCRQ, K.YXQZ, P.JLDW, "
                                 "K.KCSL, K.CBJJ, K.KCJE, P.HWBH from BM_SP P join KC_KCDTB K on K.SPBM = P.BM "
                                 "where K.BMBM = ? and K.CKBM = ?");
    // The prefix parameters must enter the list before the document number, whose mark stands last
    // in the statement.
    sql += prefixConditions(category, location, params);
    // A line covers every row of its device and batch; a line without batch the rows without one.
    sql += QStringLiteral(" and not exists (select 1 from PDD_MX M where M.ID = ? and M.SPBM = K.SPBM "
                          "and coalesce(M.SCPH, '') = coalesce(K.SCPH, '')) order by P.LB, P.BM, K.SCPH");
    params << number;
    return db.select(sql, params);
}

// ---- The preparation table ----------------------------------------------------------------------

RowSet EmptyPreparationRows()
{
    return RowSet(catalogueColumns(QStringLiteral("PDD_FB")));
}

RowSet PreparationRows(Connection &db, const QString &warehouse)
{
    RowSet out = EmptyPreparationRows();
    QStringList names;
    for (const RowSetColumn &c : out.columns())
        names << c.name;
    // The select list is built from the catalogue columns in their own order, so column c of the
    // raw result and column c of the typed set are the same column.
    const RowSet raw = db.select(QStringLiteral("select %1 from PDD_FB where CKBM = ? order by XH")
                                     .arg(names.join(QStringLiteral(", "))),
                                 {nonNull(warehouse)});
    for (int r = 0; r < raw.rowCount(); ++r) {
        QList<QVariant> values;
        for (int c = 0; c < out.columnCount(); ++c)
            values.append(typed(raw.value(r, c), out.columns()[c].type));
        out.appendRow(values);
    }
    return out;
}

void SavePreparationRows(Connection &db, const QString &warehouse, RowSet &rows)
{
    // Rows without a device code, such as an entry row left blank, are removed before numbering so
    // that XH has no gaps.
    for (int r = rows.rowCount() - 1; r >= 0; --r)
        if (rows.text(r, u"SPBM").trimmed().isEmpty())
            rows.removeRow(r);
    const TableDef *def = Catalogue::builtIn().table(QStringLiteral("PDD_FB"));
    QStringList names, marks;
    QList<const ColumnDef *> defs;
    // Names, marks and column definitions are collected in the order of the row set's columns; the
    // insert below pairs them by index. Each column must exist in the catalogue table.
    for (const RowSetColumn &c : rows.columns()) {
        names << c.name;
        marks << QStringLiteral("?");
        defs << def->column(c.name);
    }
    // The delete and the inserts belong together: done separately, a failing insert would leave
    // the warehouse with its old rows gone and the new ones incomplete.
    Transaction tx(db);
    db.execute(QStringLiteral("delete from PDD_FB where CKBM = ?"), {nonNull(warehouse)});
    auto insert = db.prepare(QStringLiteral("insert into PDD_FB(%1) values(%2)")
                                 .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Number and warehouse are set on the caller's rows, overwriting what was there. Rows from
        // a terminal file carry no warehouse and receive it here.
        rows.setValue(r, u"XH", r + 1);
        rows.setValue(r, u"CKBM", nonNull(warehouse));
        QVariantList params;
        for (int c = 0; c < rows.columnCount(); ++c)
            params << StoredValue(defs[c], rows.value(r, c));
        insert.exec(params);
    }
    tx.commit();
}

void FillPreparationRow(RowSet &rows, int row, const RowSet &device)
{
    // Reads row 0 of the device set, which must therefore hold a row. SPSL is left to the caller,
    // and XH is given only when missing, so filling an existing row does not move it.
    rows.setValue(row, u"SPBM", device.value(0, u"BM"));
    rows.setValue(row, u"SPMC", device.value(0, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW", "HWBH"})
        rows.setValue(row, QString::fromLatin1(c), device.value(0, QString::fromLatin1(c)));
    rows.setValue(row, u"CB", device.value(0, u"CB_FLAG"));
    if (rows.value(row, u"XH").isNull())
        rows.setValue(row, u"XH", row + 1);
}

int ScanIntoPreparation(RowSet &rows, const RowSet &device)
{
    const QString code = device.text(0, u"BM");
    // A repeated scan adds to the first row with the same code: SPSL 4 becomes 5, and no second
    // row is made.
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.text(r, u"SPBM") == code) {
            rows.setValue(r, u"SPSL", dec(rows.decimal(r, u"SPSL") + Decimal(1)));
            return r;
        }
    }
    // Only the last row is considered for reuse, and only when its device code is empty; otherwise
    // a row is appended, also when the set is empty.
    int r = rows.rowCount() - 1;
    if (r < 0 || !rows.text(r, u"SPBM").isEmpty()) {
        r = rows.appendRow();
        rows.setValue(r, u"XH", r + 1);
    }
    FillPreparationRow(rows, r, device);
    rows.setValue(r, u"SPSL", dec(Decimal(1)));
    return r;
}

bool CorrectLastScan(RowSet &rows, int row, const Decimal &remembered, const Decimal &typed)
{
    if (row < 0 || row >= rows.rowCount())
        return false;
    // The remembered amount is the part of SPSL that the typed one replaces. If a scan raised SPSL
    // from 5 to 6, remembered is 1, and typing 12 gives 6 - 1 + 12 = 17.
    const Decimal corrected = rows.decimal(row, u"SPSL") - remembered + typed;
    // Tested before anything is written, so a refused quantity leaves the row as it was.
    if (!FitsNumericColumn(corrected, 18, 4))
        return false;
    rows.setValue(row, u"SPSL", dec(corrected));
    return true;
}

QString UnknownBarcodeMessage(const QString &barcode)
{
    return QStringLiteral("该条码(") + barcode + QStringLiteral(")无符合条件的器械与之对应！");
}

TerminalRead ReadTerminalFile(Connection &db, const QString &path)
{
    const Sheet sheet = ReadXlsSheet(path);
    // Collects each barcode once, so a file that repeats the same goods does not repeat the
    // lookup. A row with no cells reads as an empty code and is skipped.
    QStringList barcodes;
    for (const QStringList &cells : sheet.rows) {
        const QString code = cells.value(0).trimmed();
        if (!code.isEmpty() && !barcodes.contains(code))
            barcodes << code;
    }
    // The devices of the barcodes, active or not, the first by code for each; read in chunks of
    // one statement width (the last padded with its last barcode).
    constexpr int kWidth = 100;
    QStringList marks;
    for (int i = 0; i < kWidth; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("select TM, BM, MC, XHGG, CLMC, SCCJ, ZCZH, YXQX, JLDW, HWBH, CB_FLAG from BM_SP "
                                       "where TM in (%1) order by BM")
                            .arg(marks.join(QStringLiteral(", ")));
    QHash<QString, RowSet> deviceOf;
    // The statement always has 100 marks, so its text is the same for each chunk. For 250 barcodes
    // it runs three times, the last time with 50 barcodes and 50 repeats of the final one; repeats
    // inside "in" do not add rows.
    for (int first = 0; first < barcodes.size(); first += kWidth) {
        QVariantList params;
        for (int i = 0; i < kWidth; ++i)
            params << barcodes.at(std::min<int>(first + i, static_cast<int>(barcodes.size()) - 1));
        const RowSet found = db.select(sql, params);
        for (int r = 0; r < found.rowCount(); ++r) {
            const QString tm = found.text(r, u"TM");
            // Rows come ordered by BM, so keeping the first for a barcode picks the lowest device
            // code when several devices share it.
            if (deviceOf.contains(tm))
                continue;
            // Stored as a set of one row, because FillPreparationRow reads its device from row 0.
            RowSet one(found.columns());
            one.appendRow(found.row(r));
            deviceOf.insert(tm, one);
        }
    }

    TerminalRead read;
    read.rows = EmptyPreparationRows();
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const QStringList &cells = sheet.rows[i];
        const QString code = cells.value(0).trimmed();
        if (code.isEmpty())
            continue;
        const auto it = deviceOf.constFind(code);
        if (it == deviceOf.constEnd()) {
            // Reading stops at the first barcode without a device. The code is not empty here, so
            // complete() turns false; rows gathered up to this point are still in the result.
            read.unknownBarcode = code;
            return read;
        }
        bool ok = false;
        Decimal quantity = Decimal::fromString(cells.value(1).trimmed(), &ok);
        // A missing, unreadable or zero quantity counts as one piece, so a file with barcodes
        // alone is one piece per row.
        if (!ok || quantity.isZero())
            quantity = Decimal(1);
        // One quantity that does not fit the column rejects the whole file, and the message shows
        // the cell as it was read.
        if (!FitsNumericColumn(quantity, 18, 4))
            throw std::runtime_error(formatMessage(kRangeMessage, {QStringLiteral("实盘数量"), cells.value(1)})
                                         .toStdString());
        const int r = read.rows.appendRow();
        read.rows.setValue(r, u"XH", r + 1);
        FillPreparationRow(read.rows, r, *it);
        read.rows.setValue(r, u"SPSL", dec(quantity));
    }
    return read;
}

} // namespace meddesk
