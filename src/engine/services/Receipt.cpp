/*
 * Turns a receipt format and one document into the bytes a receipt printer takes, and sends them
 * to a device file or a print queue. A format is decoded as UTF-8 or GB18030, parsed as INI text
 * and held as three lists of template lines. One expander per receipt replaces the variables in
 * those lines from the header, the current line, the print context and the database, keeping the
 * partner row it has read. The expanded text is encoded line by line and framed with printer
 * control codes. Printing resolves the target first, so an unusable port is reported before a
 * template is expanded.
 */
#include "services/Receipt.h"

#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "services/LineArithmetic.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringConverter>

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace meddesk {

// ---- Code page -------------------------------------------------------------------------------

namespace {

// Converts in rounds of at most 4096 output bytes. iconv advances src and lowers srcLeft itself,
// so each round resumes where the last one stopped.
QByteArray convert(const char *to, const char *from, const QByteArray &in, const QByteArray &replacement)
{
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as the pointer value -1, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw ServiceError(QStringLiteral("系统不支持%1编码。").arg(QString::fromLatin1(to)));
    QByteArray out;
    QByteArray buffer(4096, '\0');
    QByteArray input = in;
    char *src = input.data();
    size_t srcLeft = static_cast<size_t>(input.size());
    while (srcLeft > 0) {
        char *dst = buffer.data();
        size_t dstLeft = static_cast<size_t>(buffer.size());
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Appended before the result is checked, because iconv may have converted a good part of
        // the input before it stopped at an error.
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(dstLeft));
        if (r == static_cast<size_t>(-1)) {
            // E2BIG only means that the 4096-byte buffer is full. The loop goes on with a fresh
            // buffer and nothing is skipped.
            if (errno == E2BIG)
                continue;
            // An invalid or incomplete sequence: skip one byte of it.
            out.append(replacement);
            // Stepping over one byte guarantees progress, so malformed input cannot loop forever.
            // Each skipped byte leaves one replacement: three bad bytes in a row give three.
            ++src;
            --srcLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray ToPrinterBytes(const QString &text)
{
    // The text goes through UTF-8 because iconv works on bytes. A character it cannot convert
    // leaves question marks instead of stopping the receipt.
    return convert("GB18030", "UTF-8", text.toUtf8(), QByteArrayLiteral("?"));
}

QString FromChineseCodePage(const QByteArray &bytes)
{
    // The replacement bytes are U+FFFD in UTF-8, so the result of the conversion is still valid
    // UTF-8 for fromUtf8.
    return QString::fromUtf8(convert("UTF-8", "GB18030", bytes, QByteArrayLiteral("\xEF\xBF\xBD")));
}

// ---- Widths ----------------------------------------------------------------------------------

namespace {

int charWidth(char32_t c)
{
    // Two columns hold for anything outside ASCII, accented Latin letters included, not only for
    // Chinese characters.
    return c < 0x80 ? 1 : 2;
}

// The characters of a text with their widths, surrogate pairs kept together.
struct Piece {
    QString text;
    // In printer columns, 1 or 2. A surrogate pair is two QChars but a single piece of width 2.
    int width;
};

QList<Piece> pieces(QStringView s)
{
    QList<Piece> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The bounds test comes before the look at the next unit. A surrogate without its partner
        // falls to the other branch and counts as one character of width 2.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.append({s.mid(i, 2).toString(), 2});
            ++i;
        } else {
            out.append({QString(s[i]), charWidth(s[i].unicode())});
        }
    }
    return out;
}

} // namespace

int DisplayWidth(QStringView text)
{
    int w = 0;
    for (const Piece &p : pieces(text))
        w += p.width;
    return w;
}

// Adds `width` blanks on the side to be filled and then takes whole pieces from the other side
// until the next would not fit. The blanks ensure there is enough to take, so padding and cutting
// share one loop.
QString PadToWidth(const QString &text, int width, const QString &alignment)
{
    if (width <= 0)
        return text;
    const QString blanks(width, u' ');
    const QList<Piece> ps = pieces(alignment == u"L" ? text + blanks : blanks + text);
    QString out;
    int used = 0;
    if (alignment == u"L") {
        for (const Piece &p : ps) {
            if (used + p.width > width)
                break;
            out += p.text;
            used += p.width;
        }
        // The remainder is 0, or 1 when a wide character straddles the limit. For example, 中文 cut
        // to 3 columns takes 中 (2), refuses 文 (2 + 2 > 3) and ends with one blank.
        out += QString(width - used, u' ');
    } else {
        QStringList back;
        // Taken from the end so that the right edge stays fixed: 12.50 in 8 columns takes its five
        // characters and then three of the blanks in front.
        for (qsizetype i = ps.size() - 1; i >= 0; --i) {
            if (used + ps[i].width > width)
                break;
            back.prepend(ps[i].text);
            used += ps[i].width;
        }
        out = QString(width - used, u' ') + back.join(QString());
    }
    return out;
}

// ---- The format file -------------------------------------------------------------------------

namespace {

using Sections = QHash<QString, QHash<QString, QString>>;

// Blanks outside the quotes go and blanks inside stay, which is how a template line keeps its
// indentation. Only one pair of quotes is removed, and a lone quote character is left as it is.
QString unquoteValue(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        v = v.mid(1, v.size() - 2);
    return v;
}

// Section and key names are stored in lower case, so lookups must use lower case too. Keys in
// front of the first section header land in the section with the empty name.
Sections parseIni(const QString &text)
{
    Sections sections;
    QString current;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            current = t.mid(1, t.size() - 2).trimmed().toLower();
            // The bare index creates the section even when no key follows. A section header that
            // appears twice continues the same section.
            sections[current];
            continue;
        }
        // Only the first equals sign separates key and value, so a template may contain more of
        // them. A line without one, or beginning with one, is ignored.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        // The first of several equal keys wins.
        if (!sections[current].contains(key))
            sections[current].insert(key, unquoteValue(line.mid(eq + 1)));
    }
    return sections;
}

// The counterpart of unquoteValue: quotes are added just where reading would otherwise change the
// value. Inner quotes need no escape because reading strips only the outer pair. A value "a" with
// its own quotes is written ""a"" and comes back as "a".
QString quoteValue(const QString &v)
{
    const bool needs = !v.isEmpty() && (v.front().isSpace() || v.back().isSpace() ||
                                        (v.size() >= 2 && ((v.front() == u'"' && v.back() == u'"') ||
                                                           (v.front() == u'\'' && v.back() == u'\''))));
    return needs ? u'"' + v + u'"' : v;
}

// Count alone decides how many lines there are. Without a readable, positive Count the section is
// empty even if it has lines.
QStringList readLines(const Sections &s, const QString &section, QChar letter)
{
    QStringList out;
    const QHash<QString, QString> keys = s.value(section);
    bool ok = false;
    const int count = keys.value(QStringLiteral("count")).trimmed().toInt(&ok);
    if (!ok || count <= 0)
        return out;
    // Numbering starts at 0, and at most 1000 lines are read whatever Count says. A number missing
    // in between gives an empty template line, which still prints as a blank line.
    for (int i = 0; i < std::min(count, 1000); ++i)
        out << keys.value(QString(letter).toLower() + QString::number(i));
    return out;
}

} // namespace

ReceiptFormat ReceiptFormat::parse(const QByteArray &raw)
{
    QByteArray bytes = raw;
    // The byte order mark has to go first. In the code page fallback its bytes would decode as
    // other characters, and the first section header would no longer begin with a bracket.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // hasError is meaningful only after the line above has run the decoder. Plain ASCII is valid
    // UTF-8, so the fallback is reached only by files with bytes that do not form UTF-8.
    if (utf8.hasError())
        text = FromChineseCodePage(bytes);
    const Sections s = parseIni(text);
    const QHash<QString, QString> pub = s.value(QStringLiteral("public"));
    ReceiptFormat f;
    f.port = pub.value(QStringLiteral("xpport"), QStringLiteral("LPT1"));
    // The default passed to value() covers a missing key only; a key that is present but empty
    // needs this second test.
    if (f.port.isEmpty())
        f.port = QStringLiteral("LPT1");
    f.printer = pub.value(QStringLiteral("xpprinter"));
    // The blank-line counts stay text, so that toText writes back what was read. feedCount
    // interprets them when the receipt is built.
    f.blankBefore = pub.value(QStringLiteral("kh_bt"), QStringLiteral("0"));
    f.blankAfter = pub.value(QStringLiteral("kh_bw"), QStringLiteral("0"));
    // Exactly 1 switches the flag on; any other value, or none, leaves it off.
    f.cutPaper = pub.value(QStringLiteral("qz_auto")).trimmed() == u"1";
    f.openDrawer = pub.value(QStringLiteral("qx_auto")).trimmed() == u"1";
    f.title = readLines(s, QStringLiteral("title"), u'T');
    f.data = readLines(s, QStringLiteral("data"), u'D');
    f.footer = readLines(s, QStringLiteral("footer"), u'F');
    return f;
}

ReceiptFormat ReceiptFormat::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ServiceError(QStringLiteral("小票打印格式文件(%1)打不开：%2").arg(path, file.errorString()));
    // The size is tested before reading, so a wrongly chosen large file is refused without being
    // loaded. Exactly 4 MiB still passes.
    if (file.size() > 4 * 1024 * 1024)
        throw ServiceError(QStringLiteral("小票打印格式文件(%1)太大。").arg(path));
    return parse(file.readAll());
}

// Keys are written in mixed case, which parse folds to lower case. The result is always UTF-8, so
// a format loaded from the Chinese code page changes encoding when it is saved.
QByteArray ReceiptFormat::toText() const
{
    QStringList out;
    out << QStringLiteral("[Public]") << QStringLiteral("XPPort=") + quoteValue(port)
        << QStringLiteral("KH_BT=") + quoteValue(blankBefore) << QStringLiteral("KH_BW=") + quoteValue(blankAfter)
        << QStringLiteral("QZ_Auto=") + (cutPaper ? u'1' : u'0') << QStringLiteral("QX_Auto=") + (openDrawer ? u'1' : u'0');
    auto section = [&out](const QString &name, QChar letter, const QStringList &lines) {
        // Count is taken from the list itself and so agrees with the numbered lines that follow, 0
        // to Count - 1.
        out << QString() << u'[' + name + u']' << QStringLiteral("Count=%1").arg(lines.size());
        for (int i = 0; i < lines.size(); ++i)
            out << QString(letter) + QString::number(i) + u'=' + quoteValue(lines[i]);
    };
    section(QStringLiteral("Title"), u'T', title);
    section(QStringLiteral("Data"), u'D', data);
    section(QStringLiteral("Footer"), u'F', footer);
    return (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void ReceiptFormat::save(const QString &path) const
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If one of the
    // three steps fails, the old format file is left as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toText()) < 0 || !file.commit())
        throw ServiceError(QStringLiteral("小票打印格式文件(%1)写不进去：%2").arg(path, file.errorString()));
}

// ---- Expansion -------------------------------------------------------------------------------

ReceiptExpander::ReceiptExpander(Connection &db, const RowSet &header, const RowSet &lines, const PrintContext &ctx)
    : m_db(db), m_header(header), m_lines(lines), m_ctx(ctx)
{
}

// An empty header or an unknown column gives an invalid QVariant, so a variable without data
// prints as empty instead of failing.
QVariant ReceiptExpander::header(const QString &column) const
{
    if (m_header.rowCount() == 0 || !m_header.hasColumn(column))
        return {};
    return m_header.value(0, column);
}

// Row -1 is a legal argument meaning that there is no current line. ReceiptBytes passes it for the
// title and footer of a document without lines.
QVariant ReceiptExpander::line(int row, const QString &column) const
{
    if (row < 0 || row >= m_lines.rowCount() || !m_lines.hasColumn(column))
        return {};
    return m_lines.value(row, column);
}

const RowSet &ReceiptExpander::partner()
{
    // The optional separates "not read yet" from "read, no such partner", so an unknown partner is
    // not queried again either. If the query throws, nothing is kept.
    if (!m_partner)
        m_partner = m_db.select(QStringLiteral("select * from BM_WLDW where BM = ?"), {header(QStringLiteral("DWBM")).toString()});
    return *m_partner;
}

namespace {

// Gives null and invalid values as empty text. A string is treated as a date only if it has dashes
// in the places of 2024-05-01 and also parses; otherwise it is printed unchanged.
QString textOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Dates read back as text from the file kind.
        if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
            const QDateTime dt = ParseDateTime(s);
            if (dt.isValid())
                return PrintValueText(dt);
        }
        return s;
    }
    return PrintValueText(v);
}

// Shows the date without its time of day. A value that is not a date falls back to its ordinary
// text.
QString dateOf(const QVariant &v)
{
    const QDateTime dt = DateTimeFromVariant(v);
    return dt.isValid() ? DateText(dt.date()) : textOf(v);
}

// The names are plain char16_t literals, which lets the table be constexpr.
struct ColumnVariable {
    const char16_t *name;
    bool fromHeader;
    const char16_t *column;
    // Also decides the alignment, since it becomes Value::number: true is padded on the left,
    // false on the right.
    bool number;
};

// Variables that are one column of the header (H) or of the current line (L). Numbers show
// with two decimals unless said otherwise, empty for 0.
constexpr ColumnVariable kColumnVariables[] = {
    {u"id", true, u"ID", false},         {u"jbrbm", true, u"JBRBM", false}, {u"jbrmc", true, u"JBRMC", false},
    {u"dwbm", true, u"DWBM", false},     {u"dwmc", true, u"DWMC", false},   {u"bmmc", true, u"BMMC", false},
    {u"ckmc", false, u"CKMC", false},    {u"jsfs", true, u"JSFSMC", false}, {u"spbm", false, u"SPBM", false},
    {u"spmc", false, u"SPMC", false},    {u"xhgg", false, u"XHGG", false},  {u"sccj", false, u"SCCJ", false},
    {u"zczh", false, u"ZCZH", false},    {u"scph", false, u"SCPH", false},  {u"jldw", false, u"JLDW", false},
    {u"zk", false, u"ZK", true},         {u"se", false, u"SE", true},       {u"je", false, u"JE", true},
    {u"hj", false, u"HJ", true},         {u"zke", false, u"ZKJE", true},    {u"zhj", true, u"ZHJ", true},
    {u"tje", true, u"TJE", true},        {u"yjs", true, u"YJS", true},      {u"xjs", true, u"XJS", true},
    {u"wjs", true, u"WJS", true},        {u"zzk", true, u"ZZK", true},      {u"yhe", true, u"YHE", true},
    {u"sk", true, u"SK", true},          {u"zl", true, u"ZL", true},        {u"jbr", true, u"JBR", false},
    {u"gbr", true, u"GBR", false},       {u"csje", true, u"CSJE", true},    {u"kdsl", true, u"SL1", true},
    {u"tdsl", true, u"SL2", true},       {u"czsl", true, u"SL3", true},     {u"bbsk", true, u"XJ1", true},
    {u"bbtk", true, u"XJ2", true},       {u"bbcz", true, u"XJ3", true},     {u"qxje", true, u"QXJE", true},
    {u"yyje", true, u"YYJE", true},      {u"bbye", true, u"BBYE", true},    {u"yjs_jb", true, u"YJS1", true},
    {u"ejs_jb", true, u"EJS1", true},    {u"wjs_jb", true, u"WJS1", true},  {u"tje_jb", true, u"TJE1", true},
    {u"zzk_jb", true, u"ZZK1", true},    {u"jsfs_jb", false, u"MC", false}, {u"jsje_jb", false, u"YE", true},
    {u"bcjf", true, u"BCJF", true},
};

// Callers choose the decimals: 2 for the table's columns, and the print context's settings for
// quantity and prices.
QString number(const QVariant &v, int decimals)
{
    return FormatNumber(12, decimals, false, Decimal::fromVariant(v));
}

} // namespace

// The table is searched first, so an entry there would hide a branch of the same name below. Names
// are compared exactly, including case.
std::optional<ReceiptExpander::Value> ReceiptExpander::value(const QString &name, int row)
{
    for (const ColumnVariable &c : kColumnVariables) {
        if (name != QStringView(c.name))
            continue;
        const QString column = QString::fromUtf16(c.column);
        const QVariant v = c.fromHeader ? header(column) : line(row, column);
        if (c.number)
            return Value{number(v, 2), true};
        return Value{textOf(v), false};
    }
    if (name == u"czybm")
        return Value{m_ctx.userCode, false};
    if (name == u"czymc")
        return Value{m_ctx.userDisplayName, false};
    if (name == u"rq")
        return Value{textOf(header(QStringLiteral("RQ"))), false};
    // The clock is read at each use, so a receipt that names this variable twice may show two
    // different times.
    if (name == u"now")
        return Value{DateTimeText(QDateTime::currentDateTime()), false};
    if (name == u"jqh")
        return Value{m_ctx.computerName, false};
    if (name == u"yxqz")
        return Value{dateOf(line(row, QStringLiteral("YXQZ"))), false};
    // The two columns are joined without a blank between them.
    if (name == u"pmgg")
        return Value{line(row, QStringLiteral("SPMC")).toString() + line(row, QStringLiteral("XHGG")).toString(), false};
    if (name == u"sl")
        return Value{number(line(row, QStringLiteral("SL")), m_ctx.qtyDecimals), true};
    if (name == u"yj")
        return Value{number(line(row, QStringLiteral("YJ")), m_ctx.priceDecimals), true};
    if (name == u"dj")
        return Value{number(line(row, QStringLiteral("DJ")), m_ctx.priceDecimals), true};
    if (name == u"dj_hs")
        return Value{number(line(row, QStringLiteral("DJ_HS")), m_ctx.priceDecimals), true};
    if (name == u"zk_add_tj")
        return Value{FormatNumber(12, 2, false,
                                  Decimal::fromVariant(header(QStringLiteral("ZZK"))) +
                                      Decimal::fromVariant(header(QStringLiteral("TJE")))),
                     true};
    // The partner row is read only for these names, so a format that uses none of them costs no
    // query. A missing partner gives an empty value, not nullopt, so the variable disappears from
    // the line.
    if (name == u"ljjf" || name == u"syjf" || name == u"qz_all" || name == u"qz_prior" || name == u"dwlb") {
        const RowSet &p = partner();
        if (p.rowCount() == 0)
            return Value{QString(), false};
        if (name == u"ljjf")
            return Value{textOf(p.value(0, u"LJJF")), false};
        if (name == u"syjf")
            return Value{textOf(p.value(0, u"SYJF")), false};
        if (name == u"qz_all")
            return Value{p.decimal(0, u"WLYE").toString(), false};
        // The partner's WLYE less this document's WJS: with WLYE 500 and WJS 120 the value is 380.
        if (name == u"qz_prior")
            return Value{(p.decimal(0, u"WLYE") - Decimal::fromVariant(header(QStringLiteral("WJS")))).toString(), false};
        // Only dwlb gets this far. It needs a second query, which runs at each use because only
        // the partner row is kept.
        const QVariant mc = m_db.scalar(QStringLiteral("select MC from BM_DWLB where BM = ?"), {p.text(0, u"LB")});
        return Value{mc.isNull() ? QString() : mc.toString(), false};
    }
    if (name == u"hwbh") {
        const QString spbm = line(row, QStringLiteral("SPBM")).toString();
        QString place = m_db.scalar(QStringLiteral("select HWBH from SP_HWBH where BMBM = ? and CKBM = ? and SPBM = ?"),
                                    {header(QStringLiteral("BMBM")).toString(), header(QStringLiteral("CKBM")).toString(), spbm})
                            .toString();
        // The place recorded for this BMBM, CKBM and SPBM comes first. The one in BM_SP is asked
        // for only if that is missing or empty.
        if (place.isEmpty())
            place = m_db.scalar(QStringLiteral("select HWBH from BM_SP where BM = ?"), {spbm}).toString();
        return Value{place, false};
    }
    // Takes CKBM from the current line, while hwbh takes it from the header. The sum is queried
    // each time the variable is met, so in a body line it costs one query per document line.
    if (name == u"kcsl") {
        const QVariant sum = m_db.scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ?"),
                                         {header(QStringLiteral("BMBM")).toString(), line(row, QStringLiteral("CKBM")).toString(),
                                          line(row, QStringLiteral("SPBM")).toString()});
        return Value{Decimal::fromVariant(sum).rounded(4).toString(), false};
    }
    // Distinct from an empty value: expand keeps the placeholder as written for nullopt, but
    // removes it for empty text.
    return std::nullopt;
}

// Copies plain text and replaces variables in one pass. With brackets as separators, "No
// [spbm,6]x" has open 3 and close 10, so the inner text is "spbm,6". A code A01 gives "No A01
// x", and the search resumes at 11.
QString ReceiptExpander::expand(const QString &text, int row)
{
    const QString &left = m_ctx.separatorLeft;
    const QString &right = m_ctx.separatorRight;
    // An empty separator would match at every position, so no name could be delimited.
    if (left.isEmpty() || right.isEmpty())
        return text;
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(left, i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        // Searching starts behind the opening separator, so the two separators may be the same
        // text.
        const qsizetype close = text.indexOf(right, open + left.size());
        if (close < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        // Runs to the nearest closing separator. A second opening separator before it becomes part
        // of the name, which then matches nothing, and the whole stretch is kept.
        const QString inner = text.mid(open + left.size(), close - open - left.size()).trimmed();
        QString name = inner;
        int width = 0;
        const qsizetype comma = inner.indexOf(u',');
        if (comma >= 0) {
            name = inner.left(comma).trimmed();
            bool ok = false;
            width = inner.mid(comma + 1).trimmed().toInt(&ok);
            // An unreadable or negative width counts as 0, and PadToWidth then leaves the value at
            // its natural length.
            if (!ok || width < 0)
                width = 0;
            // Bounds the blanks that a single variable can produce.
            width = std::min(width, 1000);
        }
        const std::optional<Value> v = value(name, row);
        if (v)
            out += PadToWidth(v->text, width, v->number ? QStringLiteral("R") : QStringLiteral("L"));
        else
            out += QStringView(text).mid(open, close + right.size() - open);
        i = close + right.size();
    }
    return out;
}

// Builds a new expander on each call, so the partner row is not shared between calls. ReceiptBytes
// uses one expander for the whole receipt instead.
QString ExpandReceiptLine(Connection &db, const RowSet &header, const RowSet &lines, int row, const QString &line,
                          const PrintContext &ctx)
{
    ReceiptExpander e(db, header, lines, ctx);
    return e.expand(line, row);
}

// ---- The byte stream -------------------------------------------------------------------------

namespace {

// Empty lines to send, one more than the value: "0" gives 1 and "3" gives 4. Unreadable text
// counts as 0 and gives 1, a negative value gives none, and 500 is held at 100 and gives 101.
int feedCount(const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        return 1;
    if (n < 0)
        return 0;
    return std::min(n, 100) + 1;
}

} // namespace

QByteArray ReceiptBytes(Connection &db, const RowSet &header, const RowSet &lines, const ReceiptFormat &format,
                        const PrintContext &ctx)
{
    static const QByteArray crlf = QByteArrayLiteral("\r\n");
    ReceiptExpander e(db, header, lines, ctx);
    QByteArray out = QByteArrayLiteral("\x1C\x26");
    for (int i = 0; i < feedCount(format.blankBefore); ++i)
        out += crlf;
    // Line variables in the title and footer show the first document line. With no lines, -1 makes
    // them empty.
    const int first = lines.rowCount() > 0 ? 0 : -1;
    for (const QString &t : format.title)
        out += ToPrinterBytes(e.expand(t, first)) + crlf;
    // All body templates are printed for one document line before the next line starts, so an item
    // may take several printed rows.
    for (int r = 0; r < lines.rowCount(); ++r)
        for (const QString &d : format.data)
            out += ToPrinterBytes(e.expand(d, r)) + crlf;
    for (const QString &f : format.footer)
        out += ToPrinterBytes(e.expand(f, first)) + crlf;
    for (int i = 0; i < feedCount(format.blankAfter); ++i)
        out += crlf;
    // Follows the closing feed, so the empty lines after the footer belong to this receipt and not
    // to the next.
    if (format.cutPaper)
        out += QByteArrayLiteral("\x1B\x69");
    // The length is explicit because the third byte is zero; without it the array would end after
    // two bytes.
    if (format.openDrawer)
        out += QByteArray("\x1B\x70\x00\x19\xFA", 5);
    out += QByteArrayLiteral("\x1C\x2E");
    return out;
}

// ---- The printer -----------------------------------------------------------------------------

namespace {

const QString kSettingsSection = QStringLiteral("Receipt");

// Compares without regard to case. A port outside these three gets an empty text, which
// ResolveReceiptTarget turns into an error.
QString defaultDevice(const QString &port)
{
    if (port.compare(u"LPT1", Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/lp0");
    if (port.compare(u"LPT2", Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/lp1");
    if (port.compare(u"LPT3", Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/lp2");
    return {};
}

// One wording for two cases: a port without a device, and a device that cannot be opened.
QString portOpenFailure(const QString &port)
{
    return QStringLiteral("未能打开") + port + QStringLiteral("端口！");
}

} // namespace

ReceiptTarget ResolveReceiptTarget(const ReceiptFormat &format, const IniFile &settings, const QStringList &installedQueues)
{
    ReceiptTarget t;
    const QString port = format.port.trimmed();
    if (port == kDriverPort) {
        t.queue = true;
        // A queue name is used only if it is installed. If neither this one nor the configured one
        // is, queueName stays empty and the receipt goes to the default queue, so this branch
        // never throws.
        if (!format.printer.isEmpty() && installedQueues.contains(format.printer))
            t.queueName = format.printer;
        else {
            const QString configured = settings.readString(kSettingsSection, QStringLiteral("Queue"));
            if (!configured.isEmpty() && installedQueues.contains(configured))
                t.queueName = configured;
        }
        return t;
    }
    // Only a port name, never a path: the settings of this computer say which device it is.
    const bool plainName = !port.isEmpty() && !port.contains(u'/') && !port.contains(u'\\') && !port.contains(u'.') &&
                           !port.contains(u':');
    if (plainName) {
        // The port is looked up as spelled, then in upper case with the built-in device as
        // default. With no settings, lpt1 becomes /dev/lp0, while COM1 finds nothing and ends in
        // the error below.
        t.device = settings.readString(kSettingsSection, port);
        if (t.device.isEmpty())
            t.device = settings.readString(kSettingsSection, port.toUpper(), defaultDevice(port));
    }
    if (t.device.isEmpty())
        throw ServiceError(portOpenFailure(port));
    return t;
}

// Waits up to five seconds for lpstat. A failure or timeout looks the same as having no queues,
// and the resolver then chooses the default queue.
QStringList InstalledPrintQueues()
{
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty())
        return {};
    QProcess p;
    p.start(lpstat, {QStringLiteral("-e")});
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QStringList queues;
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            queues << line.trimmed();
    return queues;
}

bool PrintReceipt(Connection &db, const RowSet &header, const RowSet &lines, const ReceiptFormat &format,
                  const PrintContext &ctx, const IniFile &settings)
{
    // Returns false so that each failing step can show its reason and leave in one statement.
    const auto failed = [](const QString &reason) {
        showMessage(MessageKind::Error, QStringLiteral("打印失败！原因：") + reason, kPromptCaption);
        return false;
    };
    ReceiptTarget target;
    try {
        // lpstat is run only for the queue port; a device port does not need the list. The try
        // block covers just this step, so errors from ReceiptBytes reach the caller.
        target = ResolveReceiptTarget(format, settings,
                                      format.port.trimmed() == kDriverPort ? InstalledPrintQueues() : QStringList());
    } catch (const ServiceError &e) {
        return failed(e.message());
    }

    if (target.queue) {
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty())
            return failed(QStringLiteral("没有正确安装打印机驱动程序！"));
        // The complete stream exists before lp starts, so an error while filling the lines leaves
        // no partial job in the queue.
        const QByteArray bytes = ReceiptBytes(db, header, lines, format, ctx);
        QStringList args;
        if (!target.queueName.isEmpty())
            args << QStringLiteral("-d") << target.queueName;
        // With raw the spooler passes the control codes through unfiltered. The final dash makes
        // lp read the receipt from standard input.
        args << QStringLiteral("-o") << QStringLiteral("raw") << QStringLiteral("-");
        QProcess p;
        p.start(lp, args);
        if (!p.waitForStarted(5000))
            return failed(QStringLiteral("没有正确安装打印机驱动程序！"));
        p.write(bytes);
        // lp reads until its input ends. Without closing the channel it would keep waiting and the
        // 30 seconds below would run out.
        p.closeWriteChannel();
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            // What lp wrote to standard error is shown as the reason; the general text appears
            // only if it wrote nothing.
            const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            return failed(why.isEmpty() ? QStringLiteral("没有正确安装打印机驱动程序！") : why);
        }
        return true;
    }

    QFile device(target.device);
    // The device is opened before the templates are expanded, so a port that cannot be opened
    // costs no queries. Unbuffered, so the count returned by write reflects what went to the
    // device.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failed(portOpenFailure(format.port.trimmed()));
    const QByteArray bytes = ReceiptBytes(db, header, lines, format, ctx);
    // Part of the receipt may already be on paper here, so a short write throws instead of
    // returning false like the failures before it.
    if (device.write(bytes) != bytes.size())
        throw ServiceError(QStringLiteral("打印失败！原因：") + device.errorString());
    device.close();
    return true;
}

} // namespace meddesk
