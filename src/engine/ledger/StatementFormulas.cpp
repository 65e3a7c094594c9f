/*
 * Parses and evaluates the line formulas of the balance sheet, computes the sheet from account
 * movements and opening figures, and loads and saves the statement definitions. BalanceSheetRows
 * first spreads the amounts over the definition's rows by account code, then walks each side in ID
 * order and fills a StatementLineTables from which later formula lines draw. A formula therefore
 * sees only lines computed before it. CheckStatementFormulas uses the same parser as the
 * evaluation, so a formula that can be saved is one that can be evaluated.
 */
#include "ledger/StatementFormulas.h"

#include "base/Messages.h"
#include "ledger/BalanceBasis.h"
#include "services/OpeningBalances.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

std::optional<QList<FormulaTerm>> ParseStatementFormula(const QString &text)
{
    QString s = text;
    s.remove(u' ');
    if (s.isEmpty())
        return std::nullopt;
    QList<FormulaTerm> terms;
    int i = 0;
    while (i < s.size()) {
        FormulaTerm term;
        if (s[i] == u'+' || s[i] == u'-') {
            term.sign = s[i] == u'-' ? -1 : 1;
            ++i;
        } else if (!terms.isEmpty()) {
            return std::nullopt; // two terms without a sign between them
        }
        if (i >= s.size() || s[i].toUpper() != u'H')
            return std::nullopt;
        ++i;
        const int start = i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
            ++i;
        // At most six digits are taken, so the largest line number is 999999 and toInt cannot
        // overflow.
        if (i == start || i - start > 6)
            return std::nullopt;
        term.line = s.mid(start, i - start).toInt();
        terms.append(term);
    }
    return terms;
}

QString CheckStatementFormulas(const RowSet &definition)
{
    // Both sides of a row are checked before the next row, so the refusal names the first bad
    // formula in reading order. A definition without a formula column passes for that side, and a
    // blank formula marks a plain line.
    for (int r = 0; r < definition.rowCount(); ++r)
        for (const auto &[name, formula] : {std::pair{u"KMMC1", u"GS1"}, std::pair{u"KMMC2", u"GS2"}}) {
            if (!definition.hasColumn(formula))
                continue;
            const QString text = definition.text(r, formula);
            if (text.trimmed().isEmpty() || ParseStatementFormula(text))
                continue;
            return formatMessage(kBadFormulaPattern,
                                 {definition.text(r, u"ID"), definition.text(r, name).trimmed(), text});
        }
    return {};
}

// A negative size makes empty tables. All four lists have the same length, which lets size() look
// at one of them and store() check the line number once for all.
StatementLineTables::StatementLineTables(int size)
    : nc(qMax(size, 0)), jf(qMax(size, 0)), df(qMax(size, 0)), ye(qMax(size, 0))
{
}

void StatementLineTables::store(int line, const Decimal &ncValue, const Decimal &jfValue, const Decimal &dfValue,
                                const Decimal &yeValue)
{
    if (line < 1 || line > size())
        return;
    // Line numbers start at 1 and list positions at 0. Storing a number a second time replaces the
    // earlier figures.
    nc[line - 1] = ncValue;
    jf[line - 1] = jfValue;
    df[line - 1] = dfValue;
    ye[line - 1] = yeValue;
}

StatementFigures EvaluateStatementFormula(const QList<FormulaTerm> &terms, const StatementLineTables &tables)
{
    StatementFigures f;
    for (const FormulaTerm &t : terms) {
        if (t.line < 1 || t.line > tables.size())
            continue;
        const int i = t.line - 1;
        const Decimal sign(t.sign);
        f.nc += sign * tables.nc[i];
        f.jf += sign * tables.jf[i];
        f.df += sign * tables.df[i];
        f.ye += sign * tables.ye[i];
    }
    return f;
}

int BalanceSheetSide(const QString &code)
{
    if (code.startsWith(u'1') || code.startsWith(u'4'))
        return 1;
    if (code.startsWith(u'2') || code.startsWith(u'3'))
        return 2;
    return 0;
}

bool AccountListHolds(const QString &list, const QString &code)
{
    // Splitting an empty list yields one empty entry, so without this test an account without a
    // code would match every line that has no account list.
    if (code.isEmpty())
        return false;
    for (const QString &entry : list.split(u','))
        if (entry.trimmed() == code)
            return true;
    return false;
}

RowSet BalanceSheetRows(Connection &db, const QDate &asOf)
{
    RowSet out = LoadStatementDefinition(db, StatementKind::BalanceSheet);
    // Zeros are emptied before the calculation too, so a formula stored as "0" makes a plain line
    // instead of a text that does not parse.
    EmptyZeroTexts(out);
    for (const char *side : {"1", "2"})
        for (const char *c : {"NC", "JF", "DF", "YE"})
            out.addColumn(QString::fromLatin1(c) + QString::fromLatin1(side), FieldType::Number);
    out.addColumn(QStringLiteral("FX1"), FieldType::Text);
    out.addColumn(QStringLiteral("FX2"), FieldType::Text);
    auto col = [](const char *name, int side) { return QString::fromLatin1(name) + QString::number(side); };
    // The first row in ID order wins, so an account listed on two lines of a side is counted once.
    // The result -1 means that no line holds it.
    auto firstLine = [&](int side, const QString &code) {
        for (int r = 0; r < out.rowCount(); ++r)
            if (AccountListHolds(out.text(r, col("KMBM", side)), code))
                return r;
        return -1;
    };
    // Skipping zeros leaves a field empty until a real amount arrives; later amounts are added to
    // what is there.
    auto add = [&](int row, const QString &column, const Decimal &d) {
        if (!d.isZero())
            out.setValue(row, column, QVariant::fromValue(out.decimal(row, column) + d));
    };
    // The year-to-date movements by path.
    const BalanceRange range{QDate(asOf.year(), 1, 1), asOf};
    const RowSet paths = PathMovements(db, range, MovementSpan::YearToDate);
    for (int p = 0; p < paths.rowCount(); ++p) {
        const int side = BalanceSheetSide(paths.text(p, u"KM1BM"));
        if (side == 0)
            continue;
        int row = -1;
        // The levels are tried from the top and the search ends at the first match, so a path is
        // added to one row at most. A path whose first-level code is listed goes to that row even
        // if its second-level code stands on another.
        for (const char16_t *level : {u"KM1BM", u"KM2BM", u"KM3BM"}) {
            const QString code = paths.text(p, level);
            if (!code.isEmpty() && (row = firstLine(side, code)) >= 0)
                break;
        }
        if (row < 0)
            continue;
        add(row, col("JF", side), paths.decimal(p, u"JF"));
        add(row, col("DF", side), paths.decimal(p, u"DF"));
    }
    // The opening figures of the year's list.
    const RowSet accounts =
        OpenOpeningBalances(db, QStringLiteral("select * from BM_KM where FL <> '*' order by BM"), {}, {}, asOf.year());
    for (int a = 0; a < accounts.rowCount(); ++a) {
        const QString code = accounts.text(a, u"BM");
        const int side = BalanceSheetSide(code);
        const int row = side == 0 ? -1 : firstLine(side, code);
        if (row < 0)
            continue;
        // Several accounts may share a row. Their amounts add up, but the direction is overwritten
        // by each, so the highest code in BM order decides it.
        out.setValue(row, col("FX", side), accounts.text(a, u"FX"));
        add(row, col("NC", side), accounts.decimal(a, u"NC"));
        // The opening list's accumulated amounts join the voucher movements already added above,
        // so JF and DF hold both parts.
        add(row, col("JF", side), accounts.decimal(a, u"LJ_JF"));
        add(row, col("DF", side), accounts.decimal(a, u"LJ_DF"));
    }
    // The lines, side 1 then side 2, through the line tables.
    for (int side = 1; side <= 2; ++side) {
        // The tables are sized by the largest line number of the side, not by the number of rows,
        // because numbers may have gaps. Each side gets its own tables, so a formula cannot reach
        // across to the other side.
        int size = 0;
        for (int r = 0; r < out.rowCount(); ++r)
            size = qMax(size, static_cast<int>(out.integer(r, col("HC", side))));
        StatementLineTables tables(size);
        for (int r = 0; r < out.rowCount(); ++r) {
            const int line = static_cast<int>(out.integer(r, col("HC", side)));
            if (line <= 0)
                continue;
            const QString formula = out.text(r, col("GS", side)).trimmed();
            // The amounts gathered on the row itself are the starting point, for formula lines as
            // well.
            StatementFigures f{out.decimal(r, col("NC", side)), out.decimal(r, col("JF", side)),
                               out.decimal(r, col("DF", side)), Decimal()};
            if (!formula.isEmpty()) {
                const StatementFigures terms =
                    EvaluateStatementFormula(ParseStatementFormula(formula).value_or(QList<FormulaTerm>{}), tables);
                // The terms are added to the row's own opening and movement figures, but the
                // balance is taken from the terms alone. A text that does not parse counts as
                // having no terms and gives a balance of 0.
                f.nc += terms.nc;
                f.jf += terms.jf;
                f.df += terms.df;
                f.ye = terms.ye;
            } else {
                // With an opening figure of 100, debits of 50 and credits of 30, a debit account
                // ends at 120 and one of the other direction at 80. A row that no account gave a
                // direction uses the second form.
                f.ye = out.text(r, col("FX", side)) == u"借" ? f.nc + f.jf - f.df : f.df - f.jf + f.nc;
            }
            // The result must be stored before the next row is read, since a later formula may
            // refer to this line, including one that was itself computed by a formula.
            tables.store(line, f.nc, f.jf, f.df, f.ye);
            for (const auto &[name, value] : {std::pair{"NC", f.nc}, std::pair{"JF", f.jf}, std::pair{"DF", f.df},
                                              std::pair{"YE", f.ye}})
                out.setValue(r, col(name, side), value.isZero() ? QVariant() : QVariant::fromValue(value));
        }
    }
    return out;
}

namespace {

// One list serves both the select and the update, so what is loaded and what is saved cannot drift
// apart. ID is left out because it is the key. Saving recognises line numbers by the prefix "HC",
// which a new line number column must share.
const QStringList &DefinitionColumns(StatementKind kind)
{
    static const QStringList profit = {QStringLiteral("KMBM"), QStringLiteral("XM"), QStringLiteral("HC"),
                                       QStringLiteral("YSF")};
    static const QStringList sheet = {QStringLiteral("KMBM1"), QStringLiteral("KMMC1"), QStringLiteral("HC1"),
                                      QStringLiteral("GS1"),   QStringLiteral("KMBM2"), QStringLiteral("KMMC2"),
                                      QStringLiteral("HC2"),   QStringLiteral("GS2")};
    return kind == StatementKind::Profit ? profit : sheet;
}

QString DefinitionTable(StatementKind kind)
{
    return kind == StatementKind::Profit ? QStringLiteral("GG_LRB") : QStringLiteral("GG_ZCFZB");
}

} // namespace

void EmptyZeroTexts(RowSet &rows)
{
    for (int r = rows.rowCount() - 1; r >= 0; --r)
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant &v = rows.value(r, c);
            // Only a text of exactly "0" is emptied; fields already null are passed over.
            if (!v.isNull() && rows.text(r, rows.columns()[c].name) == u"0")
                rows.setValue(r, c, QVariant());
        }
}

RowSet LoadStatementDefinition(Connection &db, StatementKind kind)
{
    return db.select(QStringLiteral("select ID, %1 from %2 order by ID")
                         .arg(DefinitionColumns(kind).join(QStringLiteral(", ")), DefinitionTable(kind)));
}

void SaveStatementDefinition(Connection &db, StatementKind kind, const RowSet &rows)
{
    // The check runs before the transaction is opened, so a refused sheet causes no database work.
    // The profit statement is saved without this check.
    if (kind == StatementKind::BalanceSheet)
        if (const QString refusal = CheckStatementFormulas(rows); !refusal.isEmpty())
            throw ServiceError(refusal);
    const QStringList &columns = DefinitionColumns(kind);
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("update %1 set %2 where ID = ?").arg(DefinitionTable(kind), sets.join(QStringLiteral(", ")));
    Transaction tx(db);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList params;
        // The parameters must follow the order of the placeholders: the columns as listed, then
        // the ID for the where clause. Rows are only updated; a row whose ID is not stored changes
        // nothing.
        for (const QString &c : columns) {
            QVariant v = rows.value(r, c);
            // A line number left empty is the heading's 0.
            if (c.startsWith(u"HC") && (v.isNull() || v.toString().trimmed().isEmpty()))
                v = 0;
            params << v;
        }
        params << rows.value(r, u"ID");
        db.execute(sql, params);
    }
    tx.commit();
}

} // namespace meddesk
