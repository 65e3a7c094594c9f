/*
 * Reads, checks and writes the line-based text format that describes a printed page: page, font
 * and row settings, then bands that each hold their elements. Parsing goes line by line: tokenize
 * splits a line, Attrs hands out its attributes by name, and whatever is left over is an error, so
 * a misspelt attribute is reported and not ignored. The first meaningful line must be the header
 * with the version, and an element belongs to the band most recently opened. Checks that need the
 * whole format, such as band heights against the paper, run after the last line. toText writes the
 * same syntax back, so a change to the syntax has to be made in both directions. Errors are thrown
 * as PrintFormatError, mostly with a line number.
 */
#include "services/PrintFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

#include <cmath>
#include <optional>

namespace meddesk {

namespace {

struct BandName {
    BandKind kind;
    const char *name;
};
// Serves both directions: parse looks a kind up by name and BandKindName a name by kind. A kind
// without an entry here could not be read and would be written with an empty name.
constexpr BandName kBandNames[] = {
    {BandKind::Title, "title"},           {BandKind::PageHeader, "pageheader"},
    {BandKind::ColumnHeader, "columnheader"}, {BandKind::GroupHeader, "groupheader"},
    {BandKind::Detail, "detail"},         {BandKind::GroupFooter, "groupfooter"},
    {BandKind::PageFooter, "pagefooter"}, {BandKind::Summary, "summary"},
};

// Entries must be lower case, because parse lowers the type before it looks it up.
const QStringList &barcodeTypes()
{
    static const QStringList types = {QStringLiteral("code128"), QStringLiteral("code39"), QStringLiteral("ean13"),
                                      QStringLiteral("qrcode"), QStringLiteral("datamatrix"), QStringLiteral("pdf417"),
                                      QStringLiteral("gs1-128")};
    return types;
}

// Being noreturn lets functions such as readAlign and flag end with a call to this and no return
// value.
[[noreturn]] void fail(int line, const QString &what)
{
    throw PrintFormatError(QStringLiteral("第%1行：%2").arg(line).arg(what));
}

// One token of a line: a bare word, a quoted text, or key=value.
struct Token {
    QString key;     // empty for a bare word or quoted text
    QString value;
    // Tells "5" from 5 for positional values: an element's text must be quoted, while a band kind
    // must not be.
    bool quoted = false;
};

// Expects i on the opening quote and leaves it just behind the closing one, so tokenize can go on
// from there. The escapes are those quote writes: \n, \t, \" and \\; another letter after a
// backslash is an error.
QString readQuoted(const QString &s, qsizetype &i, int line)
{
    // s[i] is the opening quote.
    QString out;
    ++i;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'"') {
            ++i;
            return out;
        }
        if (c == u'\\') {
            // A backslash as the last character has nothing to escape; leaving the loop reports it
            // as an unfinished quote.
            if (i + 1 >= s.size())
                break;
            const QChar n = s[i + 1];
            if (n == u'n')
                out += u'\n';
            else if (n == u't')
                out += u'\t';
            else if (n == u'"' || n == u'\\')
                out += n;
            else
                fail(line, QStringLiteral("引号内的“\\%1”不是认得的转义。").arg(n));
            // Steps over the backslash and the escaped character together, so an escaped quote
            // does not end the text.
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    fail(line, QStringLiteral("引号没有结束。"));
}

// Splits a line at white space outside quotes. For example text x=1 "a b" gives the bare word
// text, the key x with value 1, and the quoted value a b.
QList<Token> tokenize(const QString &s, int line)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (s[i] == u'"') {
            t.value = readQuoted(s, i, line);
            t.quoted = true;
        } else {
            qsizetype start = i;
            // Stops at "=" and at a quote as well as at a space. The word can only be empty when
            // it starts at "=", and that case fails below, so each pass moves forward and an empty
            // key always means a positional value.
            while (i < s.size() && !s[i].isSpace() && s[i] != u'=' && s[i] != u'"')
                ++i;
            const QString word = s.mid(start, i - start);
            if (i < s.size() && s[i] == u'=') {
                if (word.isEmpty())
                    fail(line, QStringLiteral("“=”前缺少属性名。"));
                // Keys are lowered here, so the names asked for through Attrs must be written in
                // lower case.
                t.key = word.toLower();
                ++i;
                if (i < s.size() && s[i] == u'"') {
                    t.value = readQuoted(s, i, line);
                    t.quoted = true;
                } else {
                    // An unquoted value runs to the next space and may itself contain "=" or a
                    // quote. The image data attribute depends on this, since base64 text can end
                    // in "=".
                    start = i;
                    while (i < s.size() && !s[i].isSpace())
                        ++i;
                    t.value = s.mid(start, i - start);
                }
            } else if (i < s.size() && s[i] == u'"') {
                // Catches input such as abc"def", where a space or "=" was probably left out.
                fail(line, QStringLiteral("“%1”后面的引号不该紧接着出现。").arg(word));
            } else {
                t.value = word;
            }
        }
        tokens.append(t);
    }
    return tokens;
}

// The attributes and positional values of one line, taken one by one so that anything left
// over is reported.
class Attrs {
public:
    // Starts at 1 because token 0 is the keyword the caller has already read. Only the text of a
    // keyed value is kept, so x="5" and x=5 mean the same.
    Attrs(const QList<Token> &tokens, int line, const QString &keyword) : m_line(line), m_keyword(keyword)
    {
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            const Token &t = tokens[i];
            if (t.key.isEmpty()) {
                m_positional.append(t);
            } else {
                if (m_values.contains(t.key))
                    fail(line, QStringLiteral("属性“%1”写了两次。").arg(t.key));
                m_values.insert(t.key, t.value);
            }
        }
    }

    bool has(const QString &key) const { return m_values.contains(key); }

    // Removes what it returns. A second take of the same key finds nothing, and finish can treat
    // every remaining key as unknown.
    std::optional<QString> take(const QString &key)
    {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        // Copied before the erase, which invalidates the iterator.
        QString v = it.value();
        m_values.erase(it);
        return v;
    }

    // The range applies to written values only; the default is returned unchecked. Callers use
    // this to pass a default outside the range, such as -1 for margins, and so recognise a missing
    // attribute.
    double number(const QString &key, double def, double min, double max, bool required = false)
    {
        const std::optional<QString> v = take(key);
        if (!v) {
            if (required)
                fail(m_line, QStringLiteral("“%1”缺少属性“%2”。").arg(m_keyword, key));
            return def;
        }
        bool ok = false;
        const double d = v->toDouble(&ok);
        if (!ok || !std::isfinite(d))
            fail(m_line, QStringLiteral("属性“%1”的值“%2”不是数字。").arg(key, *v));
        if (d < min || d > max)
            fail(m_line, QStringLiteral("属性“%1”的值“%2”超出范围（%3 至 %4）。")
                             .arg(key, *v, QString::number(min), QString::number(max)));
        return d;
    }

    // As with number, the default skips the range check, so rows can use -1 for a count that was
    // not given.
    int integer(const QString &key, int def, int min, int max)
    {
        const std::optional<QString> v = take(key);
        if (!v)
            return def;
        bool ok = false;
        const int n = v->toInt(&ok);
        if (!ok)
            fail(m_line, QStringLiteral("属性“%1”的值“%2”不是整数。").arg(key, *v));
        if (n < min || n > max)
            fail(m_line, QStringLiteral("属性“%1”的值“%2”超出范围（%3 至 %4）。").arg(key, *v).arg(min).arg(max));
        return n;
    }

    bool flag(const QString &key, bool def)
    {
        const std::optional<QString> v = take(key);
        if (!v)
            return def;
        const QString s = v->toLower();
        if (s == u"yes" || s == u"true" || s == u"1")
            return true;
        if (s == u"no" || s == u"false" || s == u"0")
            return false;
        fail(m_line, QStringLiteral("属性“%1”的值“%2”应为 yes 或 no。").arg(key, *v));
    }

    // The element's text: the one quoted value, or text="...".
    QString text(bool required)
    {
        std::optional<QString> v = take(QStringLiteral("text"));
        if (!m_positional.isEmpty()) {
            const Token t = m_positional.takeFirst();
            if (v)
                fail(m_line, QStringLiteral("文字写了两次。"));
            if (!t.quoted)
                fail(m_line, QStringLiteral("不认识的“%1”（文字要放在引号里）。").arg(t.value));
            v = t.value;
        }
        if (!v && required)
            fail(m_line, QStringLiteral("“%1”缺少文字。").arg(m_keyword));
        return v.value_or(QString());
    }

    // Takes the next value without a key, quoted or not; the caller decides which it accepts.
    std::optional<Token> positional()
    {
        if (m_positional.isEmpty())
            return std::nullopt;
        return m_positional.takeFirst();
    }

    // Has to be called after the last take for a line, since it reports whatever nobody asked for.
    void finish() const
    {
        if (!m_positional.isEmpty())
            fail(m_line, QStringLiteral("多余的“%1”。").arg(m_positional.first().value));
        if (!m_values.isEmpty()) {
            QStringList keys = m_values.keys();
            // The hash has no fixed order; sorting makes the same mistake name the same attribute
            // each time.
            keys.sort();
            fail(m_line, QStringLiteral("“%1”不认识属性“%2”。").arg(m_keyword, keys.first()));
        }
    }

private:
    int m_line;
    QString m_keyword;
    QList<Token> m_positional;
    QHash<QString, QString> m_values;
};

// Upper limit in millimetres for positions, sizes and band heights.
constexpr double kMaxMm = 3000;

// Size 0 stands for no size given, and toText leaves it out again. The same goes for an empty
// family.
void readFont(Attrs &a, PrintFont &f)
{
    if (auto v = a.take(QStringLiteral("family")))
        f.family = *v;
    f.size = a.number(QStringLiteral("size"), 0, 0, 300);
    f.bold = a.flag(QStringLiteral("bold"), false);
    f.italic = a.flag(QStringLiteral("italic"), false);
    f.underline = a.flag(QStringLiteral("underline"), false);
}

HAlign readAlign(Attrs &a, int line)
{
    const QString v = a.take(QStringLiteral("align")).value_or(QStringLiteral("left")).toLower();
    if (v == u"left")
        return HAlign::Left;
    if (v == u"center" || v == u"centre")
        return HAlign::Center;
    if (v == u"right")
        return HAlign::Right;
    fail(line, QStringLiteral("对齐方式“%1”应为 left、center 或 right。").arg(v));
}

// The default is middle, and toText omits the attribute for that value; the two must change
// together.
VAlign readVAlign(Attrs &a, int line)
{
    const QString v = a.take(QStringLiteral("valign")).value_or(QStringLiteral("middle")).toLower();
    if (v == u"top")
        return VAlign::Top;
    if (v == u"middle")
        return VAlign::Middle;
    if (v == u"bottom")
        return VAlign::Bottom;
    fail(line, QStringLiteral("垂直对齐方式“%1”应为 top、middle 或 bottom。").arg(v));
}

// All four values are required, so the 0 defaults are not used. Positions may be negative, sizes
// may not.
void readBox(Attrs &a, PrintElement &e)
{
    e.x = a.number(QStringLiteral("x"), 0, -kMaxMm, kMaxMm, true);
    e.y = a.number(QStringLiteral("y"), 0, -kMaxMm, kMaxMm, true);
    e.w = a.number(QStringLiteral("w"), 0, 0, kMaxMm, true);
    e.h = a.number(QStringLiteral("h"), 0, 0, kMaxMm, true);
}

// Accepts a plain file name such as logo.png and refuses separators of both kinds, a colon, "."
// and "..", so the name cannot lead out of the format file's folder.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u".." &&
           !name.contains(u':');
}

struct PageSize {
    const char *name;
    double w, h;
};
// Sizes are in millimetres and upright, width before height; orientation=landscape swaps them.
constexpr PageSize kPageSizes[] = {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250},
                                   {"Letter", 215.9, 279.4}};

// Writes at most three decimals and drops trailing zeros: 12.500 becomes 12.5 and 210.000 becomes
// 210.
QString num(double v)
{
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    // A tiny negative such as -0.0001 rounds to -0.000 and is trimmed to -0, which is written as
    // plain 0.
    if (s == u"-0")
        s = QStringLiteral("0");
    return s;
}

// The counterpart of readQuoted. Line breaks must be escaped because parse splits the file into
// lines before it looks at quotes.
QString quote(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

QString BandKindName(BandKind kind)
{
    for (const BandName &b : kBandNames)
        if (b.kind == kind)
            return QString::fromLatin1(b.name);
    return {};
}

// The pointer goes into bands, so it is only good until that list changes. Null means the format
// has no such band.
const PrintBand *PrintFormat::band(BandKind kind) const
{
    for (const PrintBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

PrintFormat PrintFormat::parse(const QByteArray &bytes)
{
    PrintFormat f;
    QByteArray data = bytes;
    // A leading byte order mark is cut off so that it cannot become part of the first word, which
    // is compared with kMagic.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder decode(QStringDecoder::Utf8);
    // The decoder does its work in this conversion to QString, so hasError has a meaning only
    // afterwards.
    const QString text = decode(data);
    if (decode.hasError())
        throw PrintFormatError(QStringLiteral("文件不是 UTF-8 文本。"));

    const QStringList lines = text.split(u'\n');
    bool headerSeen = false;
    bool pageSeen = false;
    PrintBand *current = nullptr;
    for (int n = 0; n < lines.size(); ++n) {
        // Counts from 1 and includes blank and comment lines, so the number matches what an editor
        // shows.
        const int line = n + 1;
        QString s = lines[n];
        if (s.endsWith(u'\r'))
            s.chop(1);
        const QString trimmed = s.trimmed();
        // A "#" starts a comment only at the beginning of a line; later in a line it is ordinary
        // text, as in fill=#ff0000. After this test the line has at least one token.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const QList<Token> tokens = tokenize(trimmed, line);
        const Token &first = tokens.first();
        if (!first.key.isEmpty() || first.quoted)
            fail(line, QStringLiteral("行首应是项目名，而不是“%1”。").arg(trimmed.left(20)));
        const QString keyword = first.value.toLower();

        // The first line that is not blank or a comment must be the header. Unlike the other
        // keywords, kMagic is compared with its exact case.
        if (!headerSeen) {
            if (first.value.toLatin1() != kMagic)
                throw PrintFormatError(QStringLiteral("这不是打印格式文件（第一行应为“%1 %2”）。")
                                           .arg(QString::fromLatin1(kMagic))
                                           .arg(kVersion));
            if (tokens.size() != 2 || !tokens[1].key.isEmpty())
                fail(line, QStringLiteral("文件头缺少版本号。"));
            bool ok = false;
            const int version = tokens[1].value.toInt(&ok);
            if (!ok || version < 1)
                fail(line, QStringLiteral("版本号“%1”不对。").arg(tokens[1].value));
            // Older versions are read, newer ones refused, since they may hold items this code
            // does not know.
            if (version > kVersion)
                throw PrintFormatError(QStringLiteral("打印格式文件的版本[%1]比本程序能读的版本[%2]新，请升级程序。")
                                           .arg(version)
                                           .arg(kVersion));
            f.version = version;
            headerSeen = true;
            continue;
        }

        Attrs a(tokens, line, keyword);
        if (keyword == u"name") {
            f.name = a.text(true);
        } else if (keyword == u"page") {
            if (pageSeen)
                fail(line, QStringLiteral("“page”写了两次。"));
            pageSeen = true;
            // The named size is set first, so an explicit width or height replaces just that side:
            // size=A4 width=100 gives 100 by 297.
            if (auto size = a.take(QStringLiteral("size"))) {
                bool found = false;
                for (const PageSize &p : kPageSizes) {
                    if (size->compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
                        f.pageWidth = p.w;
                        f.pageHeight = p.h;
                        found = true;
                    }
                }
                if (!found)
                    fail(line, QStringLiteral("不认识的纸张“%1”（可用 A3、A4、A5、B5、Letter，或写 width 和 height）。").arg(*size));
            }
            f.pageWidth = a.number(QStringLiteral("width"), f.pageWidth, 20, kMaxMm);
            f.pageHeight = a.number(QStringLiteral("height"), f.pageHeight, 20, kMaxMm);
            // Applied after the sizes are known, and it swaps only when the sides do not fit yet.
            // A4 with landscape gives 297 by 210, and width=297 height=210 with landscape stays as
            // it is.
            const QString orientation = a.take(QStringLiteral("orientation")).value_or(QString()).toLower();
            if (orientation == u"landscape") {
                if (f.pageWidth < f.pageHeight)
                    std::swap(f.pageWidth, f.pageHeight);
            } else if (orientation == u"portrait") {
                if (f.pageWidth > f.pageHeight)
                    std::swap(f.pageWidth, f.pageHeight);
            } else if (!orientation.isEmpty()) {
                fail(line, QStringLiteral("方向“%1”应为 portrait 或 landscape。").arg(orientation));
            }
            f.landscape = f.pageWidth > f.pageHeight;
            // Sets all four sides first and single sides then override it: margins=10 left=20
            // gives 20 on the left and 10 elsewhere. The -1 marks the attribute as absent, because
            // a written value cannot be below 0.
            const double all = a.number(QStringLiteral("margins"), -1, 0, 500);
            if (all >= 0)
                f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = all;
            f.marginLeft = a.number(QStringLiteral("left"), f.marginLeft, 0, 500);
            f.marginTop = a.number(QStringLiteral("top"), f.marginTop, 0, 500);
            f.marginRight = a.number(QStringLiteral("right"), f.marginRight, 0, 500);
            f.marginBottom = a.number(QStringLiteral("bottom"), f.marginBottom, 0, 500);
            if (f.contentWidth() < 5 || f.contentHeight() < 5)
                fail(line, QStringLiteral("页边距太大，纸上没有可打印的地方。"));
        } else if (keyword == u"font") {
            if (auto v = a.take(QStringLiteral("family")))
                f.fontFamily = *v;
            f.fontSize = a.number(QStringLiteral("size"), f.fontSize, 1, 300);
        } else if (keyword == u"rows") {
            // The number may be written as count=20 or simply as 20; if both appear, the bare one
            // wins. The bare value bypasses integer, hence its own range check.
            int rows = a.integer(QStringLiteral("count"), -1, 0, 10000);
            if (auto p = a.positional()) {
                bool ok = false;
                rows = p->value.toInt(&ok);
                if (!ok || rows < 0 || rows > 10000)
                    fail(line, QStringLiteral("每页行数“%1”不对。").arg(p->value));
            }
            if (rows < 0)
                fail(line, QStringLiteral("“rows”缺少每页行数。"));
            f.rowsPerPage = rows;
        } else if (keyword == u"band") {
            const std::optional<Token> kindToken = a.positional();
            if (!kindToken || kindToken->quoted)
                fail(line, QStringLiteral("“band”缺少带区类别。"));
            // Built locally and appended only once all its attributes have been checked.
            PrintBand b;
            b.line = line;
            bool found = false;
            for (const BandName &bn : kBandNames) {
                if (kindToken->value.compare(QLatin1String(bn.name), Qt::CaseInsensitive) == 0) {
                    b.kind = bn.kind;
                    found = true;
                }
            }
            if (!found)
                fail(line, QStringLiteral("不认识的带区“%1”（可用 title、pageheader、columnheader、groupheader、"
                                          "detail、groupfooter、pagefooter、summary）。")
                               .arg(kindToken->value));
            // Each kind may appear once, which is why band can return the first match.
            if (f.band(b.kind))
                fail(line, QStringLiteral("带区“%1”写了两次。").arg(BandKindName(b.kind)));
            b.height = a.number(QStringLiteral("height"), 0, 0.5, kMaxMm, true);
            // The field is taken for group bands only. On another band it stays in the Attrs
            // object and finish reports it as unknown.
            if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) {
                b.groupField = a.take(QStringLiteral("field")).value_or(QString()).trimmed();
                if (b.groupField.isEmpty())
                    fail(line, QStringLiteral("分组带区缺少属性“field”。"));
            }
            a.finish();
            f.bands.append(b);
            // Appending can move the list's storage, so the pointer is taken anew after each
            // append.
            current = &f.bands.last();
            continue;
        } else if (keyword == u"text" || keyword == u"line" || keyword == u"box" || keyword == u"image" ||
                   keyword == u"barcode") {
            if (!current)
                fail(line, QStringLiteral("“%1”前面还没有带区（先写 band）。").arg(keyword));
            PrintElement e;
            e.line = line;
            if (keyword == u"text") {
                e.kind = ElementKind::Text;
                readBox(a, e);
                e.text = a.text(false);
                // The font attributes are read before width, which for a text means the line width
                // of its frame and not the size of the box; that is w.
                readFont(a, e.font);
                e.align = readAlign(a, line);
                e.valign = readVAlign(a, line);
                e.wrap = a.flag(QStringLiteral("wrap"), false);
                e.shrink = a.flag(QStringLiteral("shrink"), false);
                // Raised to upper case first, so frame=lt is accepted and stored as LT. Order and
                // repetition of the letters are not checked.
                e.frame = a.take(QStringLiteral("frame")).value_or(QString()).toUpper();
                for (const QChar c : std::as_const(e.frame))
                    if (!QStringLiteral("LTRB").contains(c))
                        fail(line, QStringLiteral("边框“%1”只能由 L、T、R、B 组成。").arg(e.frame));
                e.lineWidth = a.number(QStringLiteral("width"), e.lineWidth, 0, 10);
                // -1 means no number of decimals was given, and it may also be written out; toText
                // omits it.
                e.decimals = a.integer(QStringLiteral("decimals"), -1, -1, 8);
            } else if (keyword == u"line") {
                e.kind = ElementKind::Line;
                e.x = a.number(QStringLiteral("x1"), 0, -kMaxMm, kMaxMm, true);
                e.y = a.number(QStringLiteral("y1"), 0, -kMaxMm, kMaxMm, true);
                // The end point is stored as a distance from the start and may be negative: x1=10
                // x2=4 gives w=-6. x and y must therefore be read first. toText adds the two again
                // to get x2.
                e.w = a.number(QStringLiteral("x2"), 0, -kMaxMm, kMaxMm, true) - e.x;
                e.h = a.number(QStringLiteral("y2"), 0, -kMaxMm, kMaxMm, true) - e.y;
                e.lineWidth = a.number(QStringLiteral("width"), e.lineWidth, 0, 10);
            } else if (keyword == u"box") {
                e.kind = ElementKind::Box;
                readBox(a, e);
                e.lineWidth = a.number(QStringLiteral("width"), e.lineWidth, 0, 10);
                e.fill = a.take(QStringLiteral("fill")).value_or(QString());
                static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
                if (!e.fill.isEmpty() && !colour.match(e.fill).hasMatch())
                    fail(line, QStringLiteral("填充色“%1”应写成 #rrggbb。").arg(e.fill));
            } else if (keyword == u"image") {
                e.kind = ElementKind::Image;
                readBox(a, e);
                e.imageFile = a.take(QStringLiteral("file")).value_or(QString());
                const std::optional<QString> data = a.take(QStringLiteral("data"));
                // True when both are missing or both are present, so exactly one source gets
                // through. An empty file name counts as missing.
                if (e.imageFile.isEmpty() == !data.has_value())
                    fail(line, QStringLiteral("图片要写 file 或 data 其中之一。"));
                if (!e.imageFile.isEmpty() && !isBareName(e.imageFile))
                    fail(line, QStringLiteral("图片文件“%1”只能是格式文件旁边的文件名，不能带路径。").arg(e.imageFile));
                if (data) {
                    // With the abort option a wrong character makes the decoding fail; by default
                    // such characters would be skipped and damaged data accepted.
                    auto decoded = QByteArray::fromBase64Encoding(data->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                    if (!decoded || decoded.decoded.isEmpty())
                        fail(line, QStringLiteral("图片数据不是 base64 文字。"));
                    e.imageData = decoded.decoded;
                }
            } else {
                e.kind = ElementKind::Barcode;
                readBox(a, e);
                // Unlike a text element, a barcode must have its content written, though the
                // quotes may be empty.
                e.text = a.text(true);
                e.barcodeType = a.take(QStringLiteral("type")).value_or(QStringLiteral("code128")).toLower();
                if (!barcodeTypes().contains(e.barcodeType))
                    fail(line, QStringLiteral("不认识的条码类型“%1”（可用 %2）。").arg(e.barcodeType, barcodeTypes().join(u'、')));
                e.showText = a.flag(QStringLiteral("showtext"), true);
                readFont(a, e.font);
            }
            // Checked before the append, so no element with unknown attributes enters the band.
            a.finish();
            current->elements.append(e);
            continue;
        } else {
            fail(line, QStringLiteral("不认识的项目“%1”。").arg(first.value));
        }
        // Reached by name, page, font and rows; bands and elements have called finish themselves
        // and continued.
        a.finish();
    }
    if (!headerSeen)
        throw PrintFormatError(QStringLiteral("文件是空的（第一行应为“%1 %2”）。").arg(QString::fromLatin1(kMagic)).arg(kVersion));
    // Done after the loop because a page line may follow the bands, and the printable height is
    // final only now.
    for (const PrintBand &b : f.bands) {
        if (b.height > f.contentHeight())
            fail(b.line, QStringLiteral("带区“%1”高 %2 毫米，超过了纸张可打印的高度 %3 毫米。")
                             .arg(BandKindName(b.kind), num(b.height), num(f.contentHeight())));
    }
    const PrintBand *gh = f.band(BandKind::GroupHeader);
    const PrintBand *gf = f.band(BandKind::GroupFooter);
    // Compared only when both group bands exist; a header or a footer alone is accepted. Letter
    // case does not count.
    if (gh && gf && gh->groupField.compare(gf->groupField, Qt::CaseInsensitive) != 0)
        fail(gf->line, QStringLiteral("分组头和分组尾的 field 不一样。"));
    // Every page carries its headers and footer; one detail row must fit beside them.
    double fixed = 0;
    // The sum is the worst case of a page that starts with the title and still has to show a row:
    // heights of 20, 10, 8, 10, 7 and 6 need 61 mm. Group footer and summary are left out of it.
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::PageFooter,
                       BandKind::GroupHeader, BandKind::Detail})
        if (const PrintBand *b = f.band(k))
            fixed += b->height;
    if (fixed > f.contentHeight())
        throw PrintFormatError(QStringLiteral("标题、页头、列头、分组头、明细和页脚带区共高 %1 毫米，一页纸（可打印 %2 毫米）放不下。")
                                   .arg(num(fixed), num(f.contentHeight())));
    return f;
}

// Adds the file name to a parse error by catching it and throwing a new one, since parse sees only
// bytes.
PrintFormat PrintFormat::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw PrintFormatError(QStringLiteral("打印格式文件(%1)不存在！").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw PrintFormatError(QStringLiteral("打印格式文件(%1)打不开：%2").arg(path, file.errorString()));
    // Checked before readAll, so an oversized file (above 64 MiB) is not pulled into memory.
    if (file.size() > 64 * 1024 * 1024)
        throw PrintFormatError(QStringLiteral("打印格式文件(%1)太大。").arg(path));
    const QByteArray bytes = file.readAll();
    try {
        return parse(bytes);
    } catch (const PrintFormatError &e) {
        throw PrintFormatError(QStringLiteral("打印格式文件(%1)有错误：%2").arg(QFileInfo(path).fileName(), e.message()));
    }
}

// Writes the current state and not the original lines: comments, named paper sizes and orientation
// are not kept, and the page is given by its final width and height. Attributes at their default
// are mostly omitted, which relies on parse filling in the same defaults.
QByteArray PrintFormat::toText() const
{
    QStringList out;
    out << QStringLiteral("%1 %2").arg(QString::fromLatin1(kMagic)).arg(version);
    if (!name.isEmpty())
        out << QStringLiteral("name ") + quote(name);
    out << QStringLiteral("page width=%1 height=%2 left=%3 top=%4 right=%5 bottom=%6")
               .arg(num(pageWidth), num(pageHeight), num(marginLeft), num(marginTop), num(marginRight), num(marginBottom));
    // Both markers are replaced in one call, so a family name that happens to contain %2 stays
    // intact; chained calls would replace it.
    out << QStringLiteral("font family=%1 size=%2").arg(quote(fontFamily), num(fontSize));
    // 0 is what parse accepts as the lowest value; it is written by leaving the line out.
    if (rowsPerPage > 0)
        out << QStringLiteral("rows %1").arg(rowsPerPage);
    for (const PrintBand &b : bands) {
        out << QString();
        QString head = QStringLiteral("band %1 height=%2").arg(BandKindName(b.kind), num(b.height));
        if (!b.groupField.isEmpty())
            head += QStringLiteral(" field=") + quote(b.groupField);
        out << head;
        for (const PrintElement &e : b.elements) {
            QString s;
            // Shared by text and barcode, the two kinds for which parse calls readFont. It
            // captures the loop's element by reference and is used only within the same pass.
            auto fontText = [&e]() {
                QString t;
                if (!e.font.family.isEmpty())
                    t += QStringLiteral(" family=") + quote(e.font.family);
                if (e.font.size > 0)
                    t += QStringLiteral(" size=") + num(e.font.size);
                if (e.font.bold)
                    t += QStringLiteral(" bold=yes");
                if (e.font.italic)
                    t += QStringLiteral(" italic=yes");
                if (e.font.underline)
                    t += QStringLiteral(" underline=yes");
                return t;
            };
            const QString geometry =
                QStringLiteral("x=%1 y=%2 w=%3 h=%4").arg(num(e.x), num(e.y), num(e.w), num(e.h));
            switch (e.kind) {
            case ElementKind::Text:
                s = QStringLiteral("text ") + geometry + fontText();
                if (e.align != HAlign::Left)
                    s += e.align == HAlign::Center ? QStringLiteral(" align=center") : QStringLiteral(" align=right");
                if (e.valign != VAlign::Middle)
                    s += e.valign == VAlign::Top ? QStringLiteral(" valign=top") : QStringLiteral(" valign=bottom");
                if (e.wrap)
                    s += QStringLiteral(" wrap=yes");
                if (e.shrink)
                    s += QStringLiteral(" shrink=yes");
                if (!e.frame.isEmpty())
                    s += QStringLiteral(" frame=") + e.frame + QStringLiteral(" width=") + num(e.lineWidth);
                if (e.decimals >= 0)
                    s += QStringLiteral(" decimals=%1").arg(e.decimals);
                s += u' ' + quote(e.text);
                break;
            case ElementKind::Line:
                // Turns the stored distance back into an end point, the reverse of the subtraction
                // in parse.
                s = QStringLiteral("line x1=%1 y1=%2 x2=%3 y2=%4 width=%5")
                        .arg(num(e.x), num(e.y), num(e.x + e.w), num(e.y + e.h), num(e.lineWidth));
                break;
            case ElementKind::Box:
                s = QStringLiteral("box ") + geometry + QStringLiteral(" width=") + num(e.lineWidth);
                if (!e.fill.isEmpty())
                    s += QStringLiteral(" fill=") + e.fill;
                break;
            case ElementKind::Image:
                s = QStringLiteral("image ") + geometry;
                // A file name takes precedence over embedded data, because parse refuses an image
                // line that has both.
                if (!e.imageFile.isEmpty())
                    s += QStringLiteral(" file=") + quote(e.imageFile);
                else
                    s += QStringLiteral(" data=") + QString::fromLatin1(e.imageData.toBase64());
                break;
            case ElementKind::Barcode:
                s = QStringLiteral("barcode ") + geometry + QStringLiteral(" type=") + e.barcodeType + fontText();
                if (!e.showText)
                    s += QStringLiteral(" showtext=no");
                s += u' ' + quote(e.text);
                break;
            }
            out << s;
        }
    }
    return (out.join(u'\n') + u'\n').toUtf8();
}

// QSaveFile writes to a temporary file and replaces the target in commit. If opening or writing
// fails, commit is not reached and an existing file keeps its content.
void PrintFormat::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toText()) < 0 || !file.commit())
        throw PrintFormatError(QStringLiteral("打印格式文件(%1)写不进去：%2").arg(path, file.errorString()));
}

// Judges by the part after the last dot, ignoring case, so Label.v2.FRF counts. The file is not
// opened and need not exist.
bool IsPrintFormatFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"mpf" || suffix == u"frf" || suffix == u"rmf";
}

// Every other non-empty path counts as a receipt format, including one without a suffix. An empty
// path is neither of the two.
bool IsReceiptFormatFile(const QString &path)
{
    return !path.isEmpty() && !IsPrintFormatFile(path);
}

} // namespace meddesk
