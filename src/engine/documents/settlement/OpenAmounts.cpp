/*
 * Lists what a partner still has open, spreads an amount over it and, on audit or cancel, moves
 * the settled amounts in the source documents and the partner's balance. The sources of a
 * SettlementKind tie the steps together: ListOpenDocuments writes a source's lineKind into DJLX,
 * and MoveSettledRows uses it to find the table again. PostSettlement runs MoveSettledRows on the
 * stored lines and posts the returned sums per balance column. An audit takes amounts from WJS to
 * EJS and a cancel returns them; the audit tests WJS inside the update, so a list that has gone
 * stale cannot overdraw a document.
 */
#include "documents/settlement/OpenAmounts.h"

#include "base/Rounding.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/settlement/SettlementKind.h"
#include "services/PartnerBalance.h"
#include "services/StoredNumbers.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <map>

namespace meddesk {

namespace {

// Midnight at the start of the day, so that RQ >= ? includes documents dated on that day at
// whatever time.
QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QList<RowSetColumn> listedColumns()
{
    return {{QStringLiteral("DJLX"), FieldType::Text},  {QStringLiteral("DJID"), FieldType::Text},
            {QStringLiteral("DJRQ"), FieldType::DateTime}, {QStringLiteral("ZY"), FieldType::Text},
            {QStringLiteral("YJS"), FieldType::Number}, {QStringLiteral("EJS"), FieldType::Number},
            {QStringLiteral("WJS"), FieldType::Number}, {QStringLiteral("XJS"), FieldType::Number},
            {QStringLiteral("JBRMC"), FieldType::Text}, {QStringLiteral("ZDR"), FieldType::Text},
            {QStringLiteral("SHR"), FieldType::Text},   {QStringLiteral("BZ"), FieldType::Text}};
}

QVariant amount(const QVariant &v)
{
    // Keeps a null as null; converting it would show a missing amount as a number.
    return v.isNull() ? QVariant() : QVariant::fromValue(Decimal::fromVariant(v));
}

QString deletedText(const QString &number)
{
    return QStringLiteral("被结算的单据[%1]已不存在，不能审核！").arg(number);
}

QString notAuditedText(const QString &number)
{
    return QStringLiteral("单据[%1]已取消审核，不能结算！").arg(number);
}

// The catalogue scale of an open-amount column (4 for every settled table).
int scaleOf(const QString &table, QStringView column)
{
    // A table or column the catalogue does not know falls back to 4 instead of failing.
    const TableDef *t = Catalogue::builtIn().table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    return c ? c->scale : 4;
}

} // namespace

bool OpenAmountsDiffer(const QString &table, const Decimal &a, const Decimal &b)
{
    const int scale = scaleOf(table, u"WJS");
    // Both sides are rounded to the column's scale first, so digits the column cannot hold do not
    // count. At scale 4, 10.00001 and 10.00002 are the same amount.
    return a.rounded(scale) != b.rounded(scale);
}

bool AmountsAgree(const Decimal &a, const Decimal &b)
{
    // The sign of the difference does not matter, and a difference equal to the bound still counts
    // as agreement.
    return (a - b).abs() <= Decimal::fromParts(1, 2);
}

// For a document of 10 May 2024 the query covers 1 January 2024 up to but not including 1 January
// 2025. An audited opening document in that span makes 1 January 2024 the start; otherwise 1899
// stands in for no lower limit. The opening may be dated later in the year than the document.
QDate SettlementStartDate(Connection &db, const QDate &documentDate)
{
    const QDate first(documentDate.year(), 1, 1);
    const QVariant found = db.scalar(
        QStringLiteral("select case when exists (select 1 from QCWLD_ZB where SH = 'T' and RQ >= ? and RQ < ?) "
                       "then 1 else 0 end"),
        {dayStart(first), dayStart(first.addYears(1))});
    return found.toInt() == 1 ? first : QDate(1899, 1, 1);
}

RowSet ListOpenDocuments(Connection &db, const SettlementKind &kind, const OpenItemQuery &query)
{
    RowSet out(listedColumns());
    // A missing department gives an empty list even with onBehalf set, although the queries below
    // would then not filter by it.
    if (query.partner.isEmpty() || query.department.isEmpty())
        return out;
    const QDateTime start = dayStart(SettlementStartDate(db, query.date));
    // The %1 takes the table alias: "M." in the joined opening query, nothing in the single-table
    // one. Negative rests are listed in both modes.
    const QString open = query.negativeOnly ? QStringLiteral("coalesce(%1WJS, 0) < 0") : QStringLiteral("coalesce(%1WJS, 0) <> 0");
    for (const OpenItemSource &s : kind.sources) {
        // Table and column names come from the kind's fixed list of sources.
        QString sql;
        QVariantList params;
        if (s.isOpening()) {
            sql = QStringLiteral("select M.DJID, M.DJRQ, M.ZY, M.%1 as YJS, M.EJS, M.WJS, M.JBRMC, M.ZDR, M.SHR, M.BZ "
                                 "from QCWLD_MX M join QCWLD_ZB Z on Z.ID = M.ID where Z.SH = 'T' and Z.RQ >= ? "
                                 "and M.KXLX = ? and M.DWBM = ? and %2")
                      .arg(s.dueColumn, open.arg(QStringLiteral("M.")));
            params << start << s.openingType << query.partner;
            // Settling on behalf drops the department condition, so open items of other
            // departments are offered as well. MoveSettledRows has to be given the same setting to
            // find opening lines again.
            if (!query.onBehalf) {
                sql += QStringLiteral(" and M.BMBM = ?");
                params << query.department;
            }
            sql += QStringLiteral(" order by M.ID, M.XH");
        } else {
            sql = QStringLiteral("select ID as DJID, RQ as DJRQ, ZY, %1 as YJS, EJS, WJS, JBRMC, ZDR, SHR, BZ from %2 "
                                 "where SH = 'T' and RQ >= ? and DWBM = ? and %3")
                      .arg(s.dueColumn, s.table, open.arg(QString()));
            params << start << query.partner;
            if (!query.onBehalf) {
                sql += QStringLiteral(" and BMBM = ?");
                params << query.department;
            }
            if (!s.filter.isEmpty())
                sql += QStringLiteral(" and ") + s.filter;
            sql += QStringLiteral(" order by RQ, ID");
        }
        const RowSet found = db.select(sql, params);
        for (int r = 0; r < found.rowCount(); ++r) {
            const int o = out.appendRow();
            // DJLX is the link back to the source: SumSettlementLines and MoveSettledRows look it
            // up to get the bucket, table and balance column.
            out.setValue(o, u"DJLX", s.lineKind);
            out.setValue(o, u"DJID", found.text(r, u"DJID"));
            out.setValue(o, u"DJRQ", found.value(r, u"DJRQ"));
            QString zy = found.text(r, u"ZY");
            // Opening lines carry the source's summary in front: summary S with text T reads
            // "S-T", and with no text just "S".
            if (s.isOpening())
                zy = zy.isEmpty() ? s.openingSummary() : s.openingSummary() + QStringLiteral("-") + zy;
            out.setValue(o, u"ZY", zy);
            // XJS is left unset here; AllocateAmount or the user fills it in.
            for (const char16_t *c : {u"YJS", u"EJS", u"WJS"})
                out.setValue(o, c, amount(found.value(r, c)));
            for (const char16_t *c : {u"JBRMC", u"ZDR", u"SHR", u"BZ"})
                out.setValue(o, c, found.value(r, c));
        }
    }
    return out;
}

SettlementTotals SumSettlementLines(const SettlementKind &kind, const DocumentRows &lines)
{
    SettlementTotals t;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const OpenItemSource *s = kind.source(lines.text(r, u"DJLX"));
        (s && s->bucket == SettlementBucket::Advance ? t.advance : t.main) += lines.decimal(r, u"XJS");
    }
    return t;
}

void ApplySettlementTotals(const SettlementKind &kind, const SettlementTotals &totals, DocumentRows &header,
                           DocumentRows *method, bool keepAmounts)
{
    // Both bucket sums are refreshed even on an audited document or with keepAmounts. Only TJE,
    // ZJE and the settlement row below are held back in those cases.
    header.setValue(0, kind.mainBucketColumn, QVariant::fromValue(CheckRange(kind.mainBucketName, totals.main)));
    header.setValue(0, kind.advanceBucketColumn,
                    QVariant::fromValue(CheckRange(kind.advanceBucketName, totals.advance)));
    if (keepAmounts || header.text(0, u"SH") == u"T")
        return;
    header.setValue(0, u"TJE", QVariant());
    header.setValue(0, u"ZJE", QVariant::fromValue(totals.total()));
    if (method && method->rowCount() > 0)
        method->setValue(0, kind.methodAmount, QVariant::fromValue(totals.total()));
}

void AllocateAmount(DocumentRows &lines, const Decimal &amount)
{
    Decimal left = amount;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const Decimal open = lines.decimal(r, u"WJS");
        // Amount 100 over rests of 60 and 70 gives 60, then the remaining 40, and the walk ends. A
        // negative rest is taken whole and adds to what is left: with -20 and 130, the second line
        // gets 120. An amount of zero means no limit, so each line is settled in full.
        if (!amount.isZero() && open > left) {
            lines.setValue(r, u"XJS", QVariant::fromValue(left));
            return;
        }
        lines.setValue(r, u"XJS", QVariant::fromValue(open));
        left -= open;
    }
}

// Moves the given rows one at a time and returns the settled sum per balance column, leaving the
// balance itself to the caller. On audit, a row that cannot be moved throws and no sums are
// returned.
std::map<BalanceColumn, Decimal> MoveSettledRows(Connection &db, const SettlementKind &kind, const QString &partner,
                                                 const QString &department, bool onBehalf, const RowSet &lines,
                                                 const QList<int> &rows, bool audit)
{
    std::map<BalanceColumn, Decimal> moved;
    for (int r : rows) {
        const QString lineKind = lines.text(r, u"DJLX");
        const QString number = lines.text(r, u"DJID");
        const Decimal xjs = lines.decimal(r, u"XJS");
        // The settled table comes from the kind's own list, never from the stored text.
        const OpenItemSource *s = kind.source(lineKind);
        if (!s)
            throw ServiceError(QStringLiteral("单据[%1]的类型[%2]不能在%3中结算！").arg(number, lineKind, kind.title));
        if (xjs.isZero())
            continue;
        // Added before the row is updated, so on cancel the amount counts towards the partner's
        // balance even if the opening line behind it is gone.
        moved[s->balance] += xjs;
        const QVariant x = QVariant::fromValue(xjs);
        const QString table = s->table;
        // Settle and cancel cycles stay on the columns' grid on the file kind (no 2.13e-14 left).
        const Dialect &d = db.dialect();
        // Audit raises EJS and lowers WJS, cancel does the reverse, always by the same amount.
        // Each change binds one value, hence the two x ahead of the key.
        const QString changes = StoredChange(d, table, QStringLiteral("EJS"), audit ? u'+' : u'-') + QStringLiteral(", ")
                                + StoredChange(d, table, QStringLiteral("WJS"), audit ? u'-' : u'+');
        QString where;
        QVariantList key;
        QString audited; // the settled document's own audit flag; an opening line's is its document's
        if (s->isOpening()) {
            // An opening line is identified by its number, partner and type, not by a document ID.
            // If several match, the descending order picks the one with the highest ID, then XH.
            QString find = QStringLiteral("select ID, XH from QCWLD_MX where DJID = ? and DWBM = ? and KXLX = ?");
            QVariantList params{number, partner, s->openingType};
            if (!onBehalf) {
                find += QStringLiteral(" and BMBM = ?");
                params << department;
            }
            find += QStringLiteral(" order by ID desc, XH desc");
            const RowSet row = db.select(find, params);
            if (row.isEmpty()) {
                if (audit)
                    throw ServiceError(deletedText(number));
                continue;
            }
            if (audit) {
                // The opening document stays locked until this settlement commits, so its audit
                // cannot be cancelled in between.
                const QString lock = db.kind() == DBKind::Server ? QStringLiteral(" for share") : QString();
                if (db.scalar(QStringLiteral("select SH from QCWLD_ZB where ID = ?") + lock, {row.value(0, u"ID")})
                        .toString() != u"T")
                    throw ServiceError(notAuditedText(number));
            }
            where = QStringLiteral("ID = ? and XH = ?");
            // From here on the key is the exact row found, so the update cannot touch other
            // opening lines with the same number.
            key << row.value(0, u"ID") << row.value(0, u"XH");
        } else {
            where = QStringLiteral("ID = ?");
            key << number;
            audited = QStringLiteral(" and SH = 'T'");
        }
        if (audit) {
            // The open amount and the audit flag are checked as they stand now, so two computers
            // never settle one document twice and a document whose audit was cancelled after the
            // settlement listed it is never settled.
            const int changed =
                db.execute(QStringLiteral("update %1 set %2 where %3%4 and %5 >= %6")
                               .arg(table, changes, where, audited, StoredExpression(d, table, QStringLiteral("WJS"), QStringLiteral("WJS")),
                                    StoredExpression(d, table, QStringLiteral("WJS"), QStringLiteral("?"))),
                           QVariantList{x, x} + key + QVariantList{x});
            // With WJS 100, a settlement of 80 leaves 20. A second one of 80 then fails 20 >= 80
            // and changes no row, and the query below finds out which message fits.
            if (changed == 1)
                continue;
            // The opening line's document was tested above.
            const RowSet found =
                db.select(QStringLiteral("select %1 from %2 where %3")
                              .arg(s->isOpening() ? QStringLiteral("ID") : QStringLiteral("SH"), table, where),
                          key);
            if (found.isEmpty())
                throw ServiceError(deletedText(number));
            // Opening lines are excluded because the query read their ID instead of SH; the flag
            // belongs to their QCWLD_ZB document.
            if (!s->isOpening() && found.text(0, u"SH") != u"T")
                throw ServiceError(notAuditedText(number));
            throw ServiceError(kind.lineAboveOpenText() + QStringLiteral("\n单据编号：") + number);
        }
        db.execute(QStringLiteral("update %1 set %2 where %3").arg(table, changes, where), QVariantList{x, x} + key);
    }
    return moved;
}

void PostSettlement(PostingScope &scope, const SettlementKind &kind)
{
    Connection &db = scope.db;
    const RowSet &header = scope.storedHeader;
    const bool audit = scope.action == PostAction::Audit;
    const QString partner = header.text(0, u"DWBM");

    // A document with BJ = 'T' settles no lines: its whole ZJE goes to the advance balance.
    if (header.text(0, u"BJ") == u"T") {
        const Decimal zje = header.decimal(0, u"ZJE");
        // Read as stored: a later document that used part of it refuses the cancel.
        if (!audit && OpenAmountsDiffer(kind.kind + QStringLiteral("_ZB"), header.decimal(0, u"WJS"), zje))
            throw RuleRefusal(kSettledText);
        ChangePartnerBalance(db, partner, kind.advanceBalance, audit, zje);
        return;
    }

    // The answer decides whether opening lines are searched within the department or across all of
    // them. Without a stored answer it reads as false.
    const bool onBehalf = scope.answers.value(kOnBehalfState).toBool();
    QList<int> rows;
    for (int r = scope.storedLines.rowCount() - 1; r >= 0; --r)
        rows << r;
    const std::map<BalanceColumn, Decimal> moved =
        MoveSettledRows(db, kind, partner, header.text(0, u"BMBM"), onBehalf, scope.storedLines, rows, audit);
    for (const auto &[column, sum] : moved) {
        // The sums are keyed by balance column only, so the bucket is taken from the first source
        // that uses the column. Sources sharing a column are therefore treated as one bucket.
        const OpenItemSource *first = nullptr;
        for (const OpenItemSource &s : kind.sources)
            if (s.balance == column && !first)
                first = &s;
        // The advance side moves only by a positive part.
        if (first && first->bucket == SettlementBucket::Advance && sum <= Decimal())
            continue;
        // The direction flag is the opposite of the one passed in the BJ branch: settling lines on
        // audit moves the balance the other way from posting an advance.
        ChangePartnerBalance(db, partner, column, !audit, sum);
    }
}

bool SaveAuditedRemark(Connection &db, const SettlementKind &kind, const QString &number, const QString &remark)
{
    // BZ is the only column handed over, so amounts and the audit flag are not part of this
    // update.
    return SaveAuditedColumns(db, kind.kind + QStringLiteral("_ZB"), number, {{QStringLiteral("BZ"), remark}});
}

} // namespace meddesk
