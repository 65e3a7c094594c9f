/*
 * Runs the write-off document HXD, which sets two groups of a partner's open items against each
 * other without money moving. The type in LX picks a row of typeRows, and that row decides the
 * sources of both sides, the balance rule and the partner balances to change. Lines of both sides
 * share one table and are told apart by POS, 1 or 2, so listing, allocation, checks and posting
 * work side by side on the same rows. The same refusal test runs when the user asks for the audit
 * and again on the stored lines before posting changes the settled rows.
 */
#include "documents/settlement/WriteOff.h"

#include "base/MessageRoutines.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/settlement/OpenAmounts.h"
#include "documents/settlement/SettlementKind.h"
#include "services/PartnerBalance.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <array>

namespace meddesk {

namespace {

using B = BalanceColumn;
using S = SettlementBucket;

enum Group { AdvancesReceived, Prepayments, Receivables, Payables };

const QString kAdvance = QStringLiteral("BJ = 'T'");
const QString kOpening = QStringLiteral("QCWLD");

// Bucket and balance are the same filler on each source, because write-offs take their balances
// from typeRows and PostWriteOff ignores the sums MoveSettledRows returns. Do not read those two
// fields from a write-off source.
QList<OpenItemSource> groupSources(Group g)
{
    auto doc = [](const char *kind, const char *due, const QString &filter = {}) {
        const QString k = QString::fromLatin1(kind);
        return OpenItemSource{k, k + QStringLiteral("_ZB"), QString::fromLatin1(due), filter, {}, S::Main, B::YINSYE};
    };
    // The line kind is plain QCWLD without a suffix: a side has a single opening source, and its
    // KXLX text says which lines belong to it.
    auto opening = [](const char *kxlx) {
        return OpenItemSource{kOpening, QStringLiteral("QCWLD_MX"), QStringLiteral("YJS"), {}, QString::fromUtf8(kxlx),
                              S::Main, B::YINSYE};
    };
    switch (g) {
    case AdvancesReceived: return {doc("XDD", "YJS"), doc("SKD", "ZJE", kAdvance), opening("预收账款")};
    case Prepayments: return {doc("DHD", "YJS"), doc("FKD", "ZJE", kAdvance), opening("预付账款")};
    case Receivables: return {doc("XSD", "YJS"), doc("THD", "YJS"), doc("SRD", "ZJE"), opening("应收账款")};
    case Payables: return {doc("RKD", "YJS"), doc("XTD", "YJS"), doc("ZCD", "ZJE"), opening("应付账款")};
    }
    return {};
}

struct TypeRow {
    const char *caption;
    Group side1, side2;
    bool sumRule;                   // types 3 and 4: the second side carries credits
    std::optional<B> first, second; // the balances lowered by the first side's total
};

// The position of a row is the value stored in LX, counted from 0, so reordering rows would change
// the meaning of stored documents. Types 3 and 4 name no balance: both sides belong to the same
// one, and 100 against -100 leaves it unchanged.
const std::array<TypeRow, 5> &typeRows()
{
    static const std::array<TypeRow, 5> rows{{
        {"预收冲应收", AdvancesReceived, Receivables, false, B::YUSYE, B::YINSYE},
        {"预付冲应付", Prepayments, Payables, false, B::YUFYE, B::YINFYE},
        {"应收冲应付", Receivables, Payables, false, B::YINSYE, B::YINFYE},
        {"应收冲应收", Receivables, Receivables, true, std::nullopt, std::nullopt},
        {"应付冲应付", Payables, Payables, true, std::nullopt, std::nullopt},
    }};
    return rows;
}

// Text that is not a number, or a number outside 0 to 4, counts as type 0, which keeps the index
// into typeRows in range.
int typeOf(const DocumentRows &header)
{
    const int t = header.text(0, u"LX").toInt();
    return t >= 0 && t < 5 ? t : 0;
}

int clampType(int type)
{
    return type >= 0 && type < 5 ? type : 0;
}

// Posting asks for the reversed order, since MoveSettledRows works through the rows in the order
// given and settlements move the last line first.
QList<int> sideRows(const RowSet &lines, int side, bool reversed)
{
    QList<int> rows;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.integer(r, u"POS") == side)
            rows << r;
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

Decimal sideTotal(const RowSet &lines, int side)
{
    Decimal s;
    for (int r : sideRows(lines, side, false))
        s += lines.decimal(r, u"XJS");
    return s;
}

} // namespace

const QStringList &WriteOffTypes()
{
    static const QStringList types = [] {
        QStringList out;
        for (const TypeRow &t : typeRows())
            out << QString::fromUtf8(t.caption);
        return out;
    }();
    return types;
}

// Ten kinds are built once, two per type, so the returned reference stays valid for the life of
// the program. Type 3, side 2 is entry 3 * 2 + 1 = 7; a side other than 2 gives the first.
const SettlementKind &WriteOffSide(int type, int side)
{
    static const std::array<SettlementKind, 10> kinds = [] {
        std::array<SettlementKind, 10> out;
        for (int t = 0; t < 5; ++t)
            for (int p = 0; p < 2; ++p) {
                SettlementKind &k = out[t * 2 + p];
                k.kind = QStringLiteral("HXD");
                k.title = QStringLiteral("核销单");
                k.sources = groupSources(p == 0 ? typeRows()[t].side1 : typeRows()[t].side2);
                k.lineAmountCaption = kWriteOffAmountCaption;
            }
        return out;
    }();
    return kinds[clampType(type) * 2 + (side == 2 ? 1 : 0)];
}

RowSet ListWriteOffSide(Connection &db, int type, int side, const WriteOffQuery &query)
{
    type = clampType(type);
    OpenItemQuery q{query.partner, query.department, !query.byDepartment, query.date};
    // In types 3 and 4 the second side offers just the credits, which are what can offset the
    // first side under the sum rule.
    q.negativeOnly = side == 2 && typeRows()[type].sumRule;
    RowSet listed = ListOpenDocuments(db, WriteOffSide(type, side), q);
    const int pos = listed.addColumn(QStringLiteral("POS"), FieldType::Integer);
    for (int r = 0; r < listed.rowCount(); ++r)
        listed.setValue(r, pos, static_cast<long long>(side));
    return listed;
}

bool WriteOffBalanced(int type, const Decimal &total1, const Decimal &total2)
{
    // Credits carry a minus sign, so types 3 and 4 add the totals where the others subtract: 100
    // and -100 balance in type 3, 100 and 100 in type 0.
    const Decimal d = typeRows()[clampType(type)].sumRule ? total1 + total2 : total1 - total2;
    return (d * Decimal(100) + Decimal::fromParts(5, 1)).truncated(0).isZero();
}

Decimal WriteOffSideTotal(const DocumentRows &lines, int side)
{
    Decimal s;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.integer(r, u"POS") == side)
            s += lines.decimal(r, u"XJS");
    return s;
}

namespace {

// The walk of the receipt's allocation over the lines of one side.
void allocateSide(DocumentRows &lines, int side, const Decimal &amount)
{
    Decimal left = amount;
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (lines.integer(r, u"POS") != side)
            continue;
        const Decimal open = lines.decimal(r, u"WJS");
        // The test is on the amount passed in, not on what is left: an amount of 0 means settle in
        // full, whereas an amount used up exactly gives the next line with a positive open amount
        // 0 and stops.
        if (!amount.isZero() && open > left) {
            lines.setValue(r, u"XJS", QVariant::fromValue(left));
            return;
        }
        lines.setValue(r, u"XJS", QVariant::fromValue(open));
        left -= open;
    }
}

} // namespace

// Fits one side to what the other already has. If the other has nothing, this side is settled in
// full and its total is then spread over the other: 60 and 40 here put 100 on an open 150 there.
void AutoAllocateWriteOff(DocumentRows &lines, int side)
{
    const int other = side == 1 ? 2 : 1;
    const Decimal otherTotal = WriteOffSideTotal(lines, other);
    allocateSide(lines, side, otherTotal);
    const Decimal own = WriteOffSideTotal(lines, side);
    // Without the test for a positive total, a total of 0 would reach allocateSide as its signal
    // to settle the other side in full.
    if (otherTotal.isZero() && own > Decimal())
        allocateSide(lines, other, own);
}

void MirrorWriteOffAmount(DocumentRows &lines, int row)
{
    const int other = lines.integer(row, u"POS") == 1 ? 2 : 1;
    int only = -1;
    int count = 0;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.integer(r, u"POS") == other) {
            only = r;
            ++count;
        }
    // Copied only when the opposite side has exactly one line; with several there is no telling
    // how to split the amount.
    if (count == 1)
        lines.setValue(only, u"XJS", lines.value(row, u"XJS"));
}

// Returns the first refusal found, or an empty text when the audit may go on. Sides without an
// amount are tested before the balance, because two totals of 0 would otherwise count as balanced.
QString WriteOffAuditRefusal(int type, const DocumentRows &lines)
{
    const QString noAmount = QStringLiteral("还没有填写[%1]呢！").arg(kWriteOffAmountCaption);
    const Decimal t1 = WriteOffSideTotal(lines, 1);
    const Decimal t2 = WriteOffSideTotal(lines, 2);
    if (t1.isZero() || t2.isZero())
        return noAmount;
    if (!WriteOffBalanced(type, t1, t2))
        return QStringLiteral("[%1]不平！").arg(kWriteOffAmountCaption);
    // By value, also for the credits of types 3 and 4: such a line takes at least its whole
    // negative open amount.
    for (int side : {1, 2})
        for (int r = 0; r < lines.rowCount(); ++r)
            if (lines.integer(r, u"POS") == side && lines.decimal(r, u"WJS") < lines.decimal(r, u"XJS"))
                return QStringLiteral("当前行的[%1]大于[未结算金额]！").arg(kWriteOffAmountCaption);
    return {};
}

DocumentKind WriteOffKind()
{
    DocumentKind k = NamedKind(QStringLiteral("HXD"), QStringLiteral("核销单"));
    k.firstEmptyLine = false;
    k.lineKeyColumn = QStringLiteral("DJID");
    k.linesOptional = [](const DocumentRows &) { return true; };
    k.headerDefaults = {{QStringLiteral("LX"), QStringLiteral("0")}};
    k.headerChecks = {{QStringLiteral("DWBM"), QStringLiteral("往来单位"), {}},
                      {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
                      {QStringLiteral("JBRBM"), QStringLiteral("经办人"), {}}};
    k.summaryText = [](const DocumentRows &h) {
        return WriteOffTypes().value(typeOf(h)) + QStringLiteral("：") + h.text(0, u"DWMC");
    };
    k.auditDropZeroColumn = QStringLiteral("XJS");
    k.ask = [](Connection &, const LoginContext &, const Document &doc, PostAction action, QVariantMap &) {
        // Cancelling an audit is not tested here; the check concerns amounts about to be settled.
        if (action != PostAction::Audit)
            return true;
        const QString refusal = WriteOffAuditRefusal(typeOf(doc.header), doc.lines);
        return !WarnIf(!refusal.isEmpty(), refusal);
    };
    k.effects = PostWriteOff;
    k.effectLineColumns = {QStringLiteral("POS"), QStringLiteral("DJLX"), QStringLiteral("DJID"), QStringLiteral("WJS"),
                           QStringLiteral("XJS")};
    return k;
}

// Expects to run inside the audit's transaction: a refusal thrown while the second side is moved
// must also undo the updates of the first.
void PostWriteOff(PostingScope &scope)
{
    Connection &db = scope.db;
    const RowSet &header = scope.storedHeader;
    const RowSet &lines = scope.storedLines;
    const bool audit = scope.action == PostAction::Audit;
    const int type = clampType(header.text(0, u"LX").toInt());
    const QString partner = header.text(0, u"DWBM");
    const QString department = header.text(0, u"BMBM");
    // Without a stored answer the write-off stays within the header's department, the narrower
    // choice.
    const bool onBehalf = !scope.answers.value(kByDepartmentState, true).toBool();
    if (audit) {
        // What was checked in the window holds for the lines as stored.
        const QString refusal = WriteOffAuditRefusal(type, DocumentRows(lines));
        if (!refusal.isEmpty())
            throw ServiceError(refusal);
    }
    for (int side : {1, 2})
        MoveSettledRows(db, WriteOffSide(type, side), partner, department, onBehalf, lines,
                        sideRows(lines, side, true), audit);
    const Decimal total = sideTotal(lines, 1);
    const TypeRow &t = typeRows()[type];
    // Both balances change by the first side's total, which can stand for the second because the
    // audit requires the sides to balance. Audit lowers them and cancel, through !audit, raises
    // them by the same sum.
    if (t.first)
        ChangePartnerBalance(db, partner, *t.first, !audit, total);
    if (t.second)
        ChangePartnerBalance(db, partner, *t.second, !audit, total);
    db.execute(QStringLiteral("update HXD_ZB set ZJE = cast(? as numeric) where ID = ?"),
               {total.toSqlValue(), header.value(0, u"ID")});
}

} // namespace meddesk
