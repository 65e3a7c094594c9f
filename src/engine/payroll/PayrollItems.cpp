/*
 * Keeps the payroll item list and the income-tax brackets, and derives from them the column layout
 * and the tax that a payroll sheet uses. An item has no stored column of its own: its place among
 * the items of its kind decides it, so reordering items changes which GZ_MX column they mean. Both
 * dialogs save by replacing the whole table within one transaction. The brackets are loaded in two
 * forms, a RowSet for editing and a typed list for the tax calculation.
 */
#include "payroll/PayrollItems.h"

#include "base/Rounding.h"

#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <algorithm>

namespace meddesk {

namespace {

// Null, or text of blanks only (a Decimal has no text form through QVariant).
bool IsBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

QStringList Numbered(QChar letter, int count)
{
    // Counts from 1, so 'F' with 3 gives F1, F2, F3; index i of the list is therefore slot i + 1.
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QString(letter) + QString::number(i);
    return out;
}

std::optional<Decimal> OptionalDecimal(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Decimal::fromVariant(v);
}


QVariant SqlInt(const QVariant &v)
{
    if (IsBlank(v))
        return QVariant();
    // Blank cells have been answered with null above, so the conversion only sees cells with
    // content and an empty number is not stored as 0.
    return Decimal::fromVariant(v).toLongLong();
}

} // namespace

QVariant PayrollSqlAmount(const QVariant &v)
{
    if (IsBlank(v))
        return QVariant();
    return Decimal::fromVariant(v).rounded(4).toSqlValue();
}

const QStringList &PayrollEarningColumns()
{
    static const QStringList c = Numbered(u'F', kPayrollEarningSlots);
    return c;
}

const QStringList &PayrollDeductionColumns()
{
    static const QStringList c = Numbered(u'K', kPayrollDeductionSlots);
    return c;
}

QStringList PayrollLayout::selectColumns() const
{
    // The order matters beyond the SELECT: amountColumns cuts by position, so a column added at
    // either end needs the cut changed too.
    QStringList out{QStringLiteral("ND"), QStringLiteral("YF"), QStringLiteral("BM"), QStringLiteral("MC")};
    for (const PayrollItem &i : earnings)
        out << i.column;
    out << QStringLiteral("YFXMHJ");
    for (const PayrollItem &i : deductions)
        out << i.column;
    out << QStringLiteral("SDS") << QStringLiteral("KCXMHJ") << QStringLiteral("SFGZ") << QStringLiteral("FYLX");
    return out;
}

QStringList PayrollLayout::amountColumns() const
{
    QStringList out = selectColumns();
    // Drops the four leading columns and the trailing FYLX. With two earnings and one deduction
    // the list has 12 names, and mid(4, 7) leaves F1, F2, YFXMHJ, K1, SDS, KCXMHJ, SFGZ.
    out = out.mid(4, out.size() - 5);
    return out;
}

PayrollLayout PayrollLayoutOf(const RowSet &items)
{
    PayrollLayout layout;
    // Rows must arrive in XH order, because the slot is the number of items of the same kind met
    // so far. KCXM values F, T, F give F1, K1, F2. An item that is not shown takes its slot like
    // the others.
    for (int r = 0; r < items.rowCount(); ++r) {
        PayrollItem item;
        item.deduction = items.text(r, u"KCXM") == u"T";
        item.shown = items.text(r, u"SHOW") == u"T";
        item.name = items.text(r, u"XM");
        QList<PayrollItem> &list = item.deduction ? layout.deductions : layout.earnings;
        const QStringList &names = item.deduction ? PayrollDeductionColumns() : PayrollEarningColumns();
        // Tested before the slot is used: with 30 earnings already placed, the 31st would index
        // past F30.
        if (list.size() >= names.size())
            throw ServiceError(item.deduction ? kTooManyDeductionsText : kTooManyEarningsText);
        item.column = names[list.size()];
        list << item;
    }
    return layout;
}

PayrollLayout LoadPayrollLayout(Connection &db)
{
    return PayrollLayoutOf(LoadPayrollItems(db));
}

RowSet LoadPayrollItems(Connection &db)
{
    const RowSet stored = db.select(QStringLiteral("select XH, XM, KCXM, SHOW from GZ_XM order by XH"));
    // Copied into a RowSet with fixed column types, so the dialog edits the same types whatever
    // the database returned; a null XH stays null and is caught by CheckPayrollItems.
    RowSet items({{QStringLiteral("XH"), FieldType::Integer},
                  {QStringLiteral("XM"), FieldType::Text},
                  {QStringLiteral("KCXM"), FieldType::Text},
                  {QStringLiteral("SHOW"), FieldType::Text}});
    for (int r = 0; r < stored.rowCount(); ++r)
        items.appendRow({stored.value(r, u"XH").isNull() ? QVariant() : QVariant(stored.integer(r, u"XH")),
                         stored.text(r, u"XM"), stored.text(r, u"KCXM"), stored.text(r, u"SHOW")});
    return items;
}

void FillNewPayrollItem(RowSet &items, int row)
{
    items.setValue(row, u"KCXM", QStringLiteral("F"));
    items.setValue(row, u"SHOW", QStringLiteral("T"));
}

MissingItemField CheckPayrollItems(const RowSet &items, const QList<int> &order)
{
    // `order` holds RowSet row numbers in the order the user sees them, so the first gap reported
    // is the topmost one on screen.
    for (int r : order) {
        if (items.value(r, u"XH").isNull() || items.text(r, u"XH").trimmed().isEmpty())
            return {r, QStringLiteral("序号")};
        if (items.text(r, u"XM").trimmed().isEmpty())
            return {r, QStringLiteral("项目名称")};
    }
    return {};
}

void SavePayrollItems(Connection &db, const RowSet &items)
{
    // The kinds' columns suffice, in the order the stored items will have.
    RowSet ordered = items;
    QList<int> rows;
    for (int r = 0; r < items.rowCount(); ++r)
        rows << r;
    // The sort is stable, so items sharing an XH keep their grid order while the slots are
    // counted.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return items.integer(a, u"XH") < items.integer(b, u"XH"); });
    ordered.clearRows();
    for (int r : rows)
        ordered.appendRow(items.row(r));
    // Called only for its exception when a kind has too many items; the layout is dropped. It has
    // to run before the delete below.
    PayrollLayoutOf(ordered);

    Transaction tx(db);
    db.execute(QStringLiteral("delete from GZ_XM"));
    auto insert = db.prepare(QStringLiteral("insert into GZ_XM(XH, XM, KCXM, SHOW) values (?, ?, ?, ?)"));
    // Writes from `items`, not from the sorted copy, since readers order by XH themselves. A KCXM
    // or SHOW other than "T" is stored as "F".
    for (int r = 0; r < items.rowCount(); ++r)
        insert.exec({SqlInt(items.value(r, u"XH")), items.text(r, u"XM").trimmed(),
                     items.text(r, u"KCXM") == u"T" ? QStringLiteral("T") : QStringLiteral("F"),
                     items.text(r, u"SHOW") == u"T" ? QStringLiteral("T") : QStringLiteral("F")});
    tx.commit();
}

RowSet LoadTaxBrackets(Connection &db)
{
    const RowSet stored = db.select(QStringLiteral("select JS, SX, XX, SL, SSKCS from GZ_SL order by JS"));
    RowSet out({{QStringLiteral("JS"), FieldType::Integer},
                {QStringLiteral("SX"), FieldType::Number},
                {QStringLiteral("XX"), FieldType::Number},
                {QStringLiteral("SL"), FieldType::Number},
                {QStringLiteral("SSKCS"), FieldType::Number}});
    for (int r = 0; r < stored.rowCount(); ++r) {
        QList<QVariant> row{stored.value(r, u"JS").isNull() ? QVariant() : QVariant(stored.integer(r, u"JS"))};
        for (const char16_t *c : {u"SX", u"XX", u"SL", u"SSKCS"}) {
            const QVariant v = stored.value(r, c);
            // A null bound stays null instead of turning into 0, because an upper bound of 0 means
            // an open bracket.
            row << (v.isNull() ? QVariant() : QVariant::fromValue(Decimal::fromVariant(v)));
        }
        out.appendRow(row);
    }
    return out;
}

void FillNewTaxBracket(RowSet &brackets, int row)
{
    // The new row must already be in the set, as it is counted too: the third row gets JS 3.
    brackets.setValue(row, u"JS", brackets.rowCount());
}

void SaveTaxBrackets(Connection &db, const RowSet &brackets)
{
    Transaction tx(db);
    db.execute(QStringLiteral("delete from GZ_SL"));
    auto insert = db.prepare(QStringLiteral("insert into GZ_SL(JS, SX, XX, SL, SSKCS) values (?, ?, ?, ?, ?)"));
    // Rates and bounds pass through PayrollSqlAmount like money, so they keep at most 4 decimals
    // and blank cells are stored as null.
    for (int r = 0; r < brackets.rowCount(); ++r)
        insert.exec({SqlInt(brackets.value(r, u"JS")), PayrollSqlAmount(brackets.value(r, u"SX")),
                     PayrollSqlAmount(brackets.value(r, u"XX")), PayrollSqlAmount(brackets.value(r, u"SL")),
                     PayrollSqlAmount(brackets.value(r, u"SSKCS"))});
    tx.commit();
}

QList<TaxBracket> LoadTaxTable(Connection &db)
{
    const RowSet rows = db.select(QStringLiteral("select JS, SX, XX, SL, SSKCS from GZ_SL order by SX, JS"));
    QList<TaxBracket> out;
    // The bounds stay optional so that IncomeTax can tell a missing bound from a bound of 0.
    for (int r = 0; r < rows.rowCount(); ++r)
        out << TaxBracket{OptionalDecimal(rows.value(r, u"SX")), OptionalDecimal(rows.value(r, u"XX")),
                          rows.decimal(r, u"SL"), rows.decimal(r, u"SSKCS")};
    // Brackets without a lower bound sort first on one kind and last on the other; they never
    // match, so their place does not matter.
    return out;
}

Decimal IncomeTax(const QList<TaxBracket> &table, const Decimal &amount, bool taxOn)
{
    // A zero or negative amount, such as pay below the threshold, ends here, so no bracket's
    // deduction can be applied to it.
    if (!taxOn || amount.sign() <= 0)
        return Decimal();
    Decimal rate;
    Decimal deduction;
    // The first match wins, so the order of `table` counts. Take 0 to 500 at 5 less 0, and 500 to
    // 2000 at 10 less 25: an amount of 1000 fails the first upper bound, matches the second
    // bracket and gives 1000 × 10 / 100 − 25 = 75. An amount of exactly 500 stops at the first and
    // gives 25.
    for (const TaxBracket &b : table) {
        if (!b.sx || !b.xx || *b.sx > amount)
            continue;
        if (*b.xx >= amount || b.xx->isZero()) {
            rate = b.sl;
            deduction = b.sskcs;
            break;
        }
    }
    // SL is a percentage, hence the division by 100. Without a matching bracket both values are
    // still 0 and so is the tax.
    return RoundHalfEven(amount * rate / Decimal(100) - deduction, 2);
}

} // namespace meddesk
