#include "ledger/StatementFormulas.h"

#include "base/Messages.h"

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
        if (i == start || i - start > 6)
            return std::nullopt;
        term.line = s.mid(start, i - start).toInt();
        terms.append(term);
    }
    return terms;
}

QString CheckStatementFormulas(const RowSet &definition)
{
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

StatementLineTables::StatementLineTables(int size)
    : nc(qMax(size, 0)), jf(qMax(size, 0)), df(qMax(size, 0)), ye(qMax(size, 0))
{
}

void StatementLineTables::store(int line, const Decimal &ncValue, const Decimal &jfValue, const Decimal &dfValue,
                                const Decimal &yeValue)
{
    if (line < 1 || line > size())
        return;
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

} // namespace meddesk
