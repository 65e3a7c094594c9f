/*
 * Answers the variables a print refers to by name, from a document's header and lines and from
 * database lookups. DocumentVariables::value is the entry: a name with a dot goes to field, which
 * reads the header or a related table, and other names are tested one after another. Related rows
 * are cached per table and code in m_rows, so one instance can serve a whole print. Two results
 * mean nothing to print: kNoAnswer, chiefly for unknown names, and empty text.
 */
#include "services/PrintVariables.h"

#include "base/DateText.h"
#include "context/LoginContext.h"
#include "services/GridLayout.h"
#include "services/LineArithmetic.h"
#include "sql/Connection.h"

#include <QDateTime>

#include <algorithm>

namespace meddesk {

PrintContext PrintContextFromLogin(const LoginContext &login)
{
    PrintContext c;
    c.userCode = login.UserCode;
    c.userDisplayName = login.UserDisplayName;
    c.computerName = login.ComputerName;
    c.maySeeCost = !login.HideCost;
    c.qtyDecimals = login.QtyDecimals;
    c.priceDecimals = login.PriceDecimals;
    c.separatorLeft = login.SeparatorLeft;
    c.separatorRight = login.SeparatorRight;
    return c;
}

// DocumentVariables::field blanks these columns whatever the prefix. MM and PWD are compared whole
// because such short runs occur inside unrelated names, such as COMMENT.
bool IsSecretColumn(const QString &column)
{
    const QString c = column.trimmed().toUpper();
    return c.contains(u"PASSWORD") || c.contains(u"USERPASS") || c == u"PWD" || c == u"MM";
}

bool IsPrintCostColumn(const QString &column)
{
    return IsCostColumn(column.trimmed(), kPrintExtraCostColumns);
}

namespace {

// The tables a field reference may read, with the header column holding the row's code.
struct RelatedTable {
    const char16_t *prefix;
    const char16_t *table;
    const char16_t *headerColumn; // nullptr: the line's SPBM; empty: the one options row
};
constexpr RelatedTable kRelated[] = {
    {u"BM_WLDW", u"BM_WLDW", u"DWBM"}, {u"BM_BM", u"BM_BM", u"BMBM"},   {u"BM_DCBM", u"BM_BM", u"DCBMBM"},
    {u"BM_DRBM", u"BM_BM", u"DRBMBM"}, {u"BM_SP", u"BM_SP", nullptr},  {u"GG_XTBL", u"GG_XTBL", u""},
};

QString general(const Decimal &d)
{
    return d.toString();
}

} // namespace

DocumentVariables::DocumentVariables(Connection &db, const RowSet &header, const RowSet &lines, const Decimal &total,
                                     const QString &title, const PrintContext &ctx)
    : m_db(db), m_header(header), m_lines(lines), m_total(total), m_title(title), m_ctx(ctx)
{
}

// The function captures this, so the object must outlive the function handed to a print.
std::function<QString(const QString &, int)> DocumentVariables::source()
{
    return [this](const QString &name, int line) { return value(name, line); };
}

QVariant DocumentVariables::headerValue(const QString &column) const
{
    if (m_header.rowCount() == 0 || !m_header.hasColumn(column))
        return {};
    return m_header.value(0, column);
}

QVariant DocumentVariables::lineValue(int line, const QString &column) const
{
    if (line < 0 || line >= m_lines.rowCount() || !m_lines.hasColumn(column))
        return {};
    return m_lines.value(line, column);
}

Decimal DocumentVariables::headerNumber(const QString &column) const
{
    return Decimal::fromVariant(headerValue(column));
}

// Returns a reference into the cache, which the callers here read out before they ask for another
// row. A code without a row is cached as an empty set too, so it is not queried again.
const RowSet &DocumentVariables::related(const QString &table, const QString &code)
{
    // The separator keeps table and code apart in the key, so that AB with C and A with BC do not
    // collide.
    const QString key = table + u'\x1f' + code;
    auto it = m_rows.find(key);
    if (it != m_rows.end())
        return it.value();
    // The table name comes from the fixed list above; the code is bound.
    RowSet rows = table == u"GG_XTBL" ? m_db.select(QStringLiteral("select * from GG_XTBL order by ID"))
                                       : m_db.select(QStringLiteral("select * from %1 where BM = ?").arg(table), {code});
    return m_rows.insert(key, rows).value();
}

const RowSet &DocumentVariables::partner()
{
    return related(QStringLiteral("BM_WLDW"), headerValue(QStringLiteral("DWBM")).toString());
}

// Expects prefix and column in upper case, as value() passes them, since the prefixes are compared
// exactly. The secret and cost tests come first so that they cover the header and the related
// tables alike.
QString DocumentVariables::field(const QString &prefix, const QString &column, int line)
{
    if (IsSecretColumn(column))
        return {};
    if (!m_ctx.maySeeCost && IsPrintCostColumn(column))
        return {};
    if (prefix == u"SQL_ZB") {
        if (!m_header.hasColumn(column))
            return kNoAnswer;
        return PrintValueText(headerValue(column));
    }
    for (const RelatedTable &r : kRelated) {
        if (prefix != QStringView(r.prefix))
            continue;
        const QString table = QString::fromUtf16(r.table);
        QString code;
        if (r.headerColumn == nullptr)
            code = lineValue(line, QStringLiteral("SPBM")).toString();
        else if (*r.headerColumn)
            code = headerValue(QString::fromUtf16(r.headerColumn)).toString();
        const RowSet &rows = related(table, code);
        // Testing the column before the row count tells a wrong column, answered kNoAnswer, from a
        // code that has no row, answered empty.
        if (!rows.hasColumn(column))
            return kNoAnswer;
        if (rows.rowCount() == 0)
            return {};
        return PrintValueText(rows.value(0, column));
    }
    return kNoAnswer;
}

// Names are matched in upper case, so Title and TITLE are the same variable. Numbers passed
// through general() carry no fixed number of places; Expander applies an element's decimals
// afterwards by parsing the text.
QString DocumentVariables::value(const QString &rawName, int line)
{
    const QString name = rawName.trimmed().toUpper();
    if (name.isEmpty())
        return kNoAnswer;

    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        QString column = name.mid(dot + 1).trimmed();
        if (column.startsWith(u'"'))
            column.remove(0, 1);
        if (column.endsWith(u'"'))
            column.chop(1);
        column = column.trimmed();
        const QString prefix = name.left(dot).trimmed();
        if (column.isEmpty())
            return kNoAnswer;
        return field(prefix, column, line);
    }

    if (name == u"TITLE") {
        const RowSet &options = related(QStringLiteral("GG_XTBL"), QString());
        const QString shortName = options.rowCount() > 0 ? options.text(0, u"DWJC") : QString();
        return shortName + m_title;
    }
    if (name == u"DXJE")
        return QStringLiteral("合计：") + AmountInCapitals(m_total) + QStringLiteral(" ￥") +
               FormatNumber(12, 2, false, m_total);
    if (name == u"DX")
        return AmountInCapitals(m_total);
    if (name == u"JQH")
        return m_ctx.computerName;
    if (name == u"NOW")
        return DateTimeText(QDateTime::currentDateTime());
    if (name == u"CZYBM")
        return m_ctx.userCode;
    if (name == u"RECORDCOUNT")
        return QString::number(m_lines.rowCount());
    if (name == u"PJLX") {
        const QVariant v = headerValue(QStringLiteral("PJLX"));
        if (v.isNull())
            return kNoAnswer;
        bool ok = false;
        const int kind = v.toString().trimmed().toInt(&ok);
        // A failed conversion leaves kind at 0, which without this test would print as 收据.
        if (!ok)
            return kNoAnswer;
        switch (kind) {
        case 0:
            return QStringLiteral("收据");
        case 1:
            return QStringLiteral("普通发票");
        case 2:
            return QStringLiteral("增值税发票");
        default:
            return kNoAnswer;
        }
    }
    if (name == u"PMGG")
        return lineValue(line, QStringLiteral("SPMC")).toString() + lineValue(line, QStringLiteral("XHGG")).toString();
    // YXQX decides the answer: a stored 0 prints 长期, a positive number such as 365 prints the date
    // held in column YXQZ, and a negative one gives kNoAnswer. The date is read, not worked out
    // from YXQX.
    if (name == u"YXQZ") {
        const QVariant yxqx = lineValue(line, QStringLiteral("YXQX"));
        const Decimal days = Decimal::fromVariant(yxqx);
        if (!yxqx.isNull() && days.isZero())
            return QStringLiteral("长期");
        if (days > Decimal()) {
            const QDateTime expiry = DateTimeFromVariant(lineValue(line, QStringLiteral("YXQZ")));
            return expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        return kNoAnswer;
    }
    if (name == u"ZQHJ" || name == u"YJHJ")
        return general(headerNumber(QStringLiteral("ZHJ")) + headerNumber(QStringLiteral("ZZK")));
    if (name == u"LSJHJ")
        return general(headerNumber(QStringLiteral("ZHJ")) - headerNumber(QStringLiteral("ZSE")) +
                       headerNumber(QStringLiteral("YHE")));
    if (name == u"ZK_ADD_TJ")
        return general(headerNumber(QStringLiteral("ZZK")) + headerNumber(QStringLiteral("TJE")));
    // These names share one partner row, found by the header's DWBM; without that row they print
    // empty. DWLB is the name left after the four tests below, and needs a second query with the
    // row's LB.
    if (name == u"QZ_ALL" || name == u"QZ_PRIOR" || name == u"CZ_ALL" || name == u"CZ_PRIOR" || name == u"DWLB") {
        const RowSet &p = partner();
        if (p.rowCount() == 0)
            return {};
        if (name == u"QZ_ALL")
            return general(p.decimal(0, u"WLYE"));
        if (name == u"QZ_PRIOR")
            return general(p.decimal(0, u"WLYE") - headerNumber(QStringLiteral("WJS")));
        if (name == u"CZ_ALL")
            return general(p.decimal(0, u"CARD_YE"));
        if (name == u"CZ_PRIOR")
            return general(p.decimal(0, u"CARD_YE") - headerNumber(QStringLiteral("HJ")));
        const QVariant mc = m_db.scalar(QStringLiteral("select MC from BM_DWLB where BM = ?"), {p.text(0, u"LB")});
        return mc.isNull() ? QString() : mc.toString();
    }
    if (name == u"HYKH") {
        const QVariant card = m_db.scalar(QStringLiteral("select CARD from HY_CARD where KHBM = ?"),
                                          {headerValue(QStringLiteral("DWBM")).toString()});
        return card.isNull() ? QString() : card.toString();
    }
    if (name == u"KCSL") {
        const QVariant sum = m_db.scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ?"),
                                         {headerValue(QStringLiteral("BMBM")).toString(),
                                          lineValue(line, QStringLiteral("CKBM")).toString(),
                                          lineValue(line, QStringLiteral("SPBM")).toString()});
        // Summing no rows yields SQL NULL, which goes through Decimal::fromVariant here instead of
        // giving kNoAnswer.
        return general(Decimal::fromVariant(sum).rounded(4));
    }
    if (name == u"BZSL_JS" || name == u"BZSL_SS" || name == u"BZSL_DW") {
        if (line < 0 || line >= m_lines.rowCount())
            return {};
        const PackageSplit s = SplitPackages(m_db, m_lines, line);
        if (name == u"BZSL_JS")
            return general(s.packages);
        if (name == u"BZSL_SS")
            return general(s.loose);
        return general(s.packages) + QStringLiteral("件") + general(s.loose) +
               lineValue(line, QStringLiteral("JLDW")).toString();
    }
    // Packages and loose pieces are added separately, and loose ones are not made up into
    // packages: a line with 2 packages and 3 loose and one with 1 and 4 give 3 and 7. The splits
    // are worked out afresh at each use of the name.
    if (name == u"BZSLHJ") {
        Decimal packages, loose;
        for (int r = 0; r < m_lines.rowCount(); ++r) {
            const PackageSplit s = SplitPackages(m_db, m_lines, r);
            packages += s.packages;
            loose += s.loose;
        }
        return QStringLiteral("整件数合计:") + general(packages) + QStringLiteral("  散装数合计:") + general(loose);
    }
    return kNoAnswer;
}

// Builds a new DocumentVariables per call, so its cached rows last for one name; for many names
// one instance with source() saves queries.
QString ReportVariable(Connection &db, const RowSet &header, const RowSet &lines, int line, const QString &name,
                       const Decimal &total, const QString &title, const PrintContext &ctx)
{
    DocumentVariables v(db, header, lines, total, title, ctx);
    return v.value(name, line);
}

Decimal PageSubtotal(const RowSet &lines, const QString &column, int rowsPerPage, int line)
{
    const int n = lines.rowCount();
    if (n == 0 || !lines.hasColumn(column))
        return {};
    int first = 0;
    int last = n - 1;
    if (rowsPerPage > 0) {
        const int at = std::clamp(line, 0, n - 1);
        first = at / rowsPerPage * rowsPerPage;
        last = std::min(first + rowsPerPage, n) - 1;
    }
    Decimal sum;
    for (int r = first; r <= last; ++r)
        sum += lines.decimal(r, column);
    return sum;
}

} // namespace meddesk
