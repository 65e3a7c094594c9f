#pragma once

// The string literals of C++ sources and whether one reads as SQL: the scans over the sources
// that keep SQL where it belongs.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace meddesk::test {

// A folder of the source tree ("src/engine"), named by the build: a compiler cache may hand the
// compiler relative paths, so __FILE__ cannot be trusted to find it.
inline QString SourceFolder(const QString &relative)
{
    return QStringLiteral(MEDDESK_SOURCE_DIR) + u'/' + relative;
}

struct Literal {
    int line = 0;
    QString text;
};

// The string literals of a C++ source, adjacent literals joined as the compiler joins them;
// comments and character literals are skipped.
inline QList<Literal> StringLiterals(const QString &src)
{
    QList<Literal> out;
    qsizetype lastEnd = -1;
    const qsizetype n = src.size();
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < n;) {
        if (src.mid(i, 2) == u"//") {
            const qsizetype j = src.indexOf(u'\n', i);
            i = j < 0 ? n : j;
            continue;
        }
        if (src.mid(i, 2) == u"/*") {
            const qsizetype j = src.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            continue;
        }
        if (src[i] == u'\'') {
            qsizetype j = i + 1;
            while (j < n && src[j] != u'\'')
                j += src[j] == u'\\' ? 2 : 1;
            i = j + 1;
            continue;
        }
        // A literal is " or a literal prefix (u8, u, U, L, R, u8R, ...) followed by ".
        qsizetype j = i;
        if (isIdent(src[i])) {
            while (j < n && isIdent(src[j]))
                ++j;
            static const QStringList prefixes = {QStringLiteral("u8"), QStringLiteral("u"), QStringLiteral("U"),
                                                 QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("u8R"),
                                                 QStringLiteral("uR"), QStringLiteral("UR"), QStringLiteral("LR")};
            if (j >= n || src[j] != u'"' || !prefixes.contains(src.mid(i, j - i))) {
                i = j;
                continue;
            }
        } else if (src[i] != u'"') {
            ++i;
            continue;
        }
        const bool raw = j > i && src[j - 1] == u'R';
        const qsizetype start = i;
        QString text;
        qsizetype end;
        if (raw) {
            const qsizetype paren = src.indexOf(u'(', j + 1);
            const QString delim = u')' + src.mid(j + 1, paren - j - 1) + u'"';
            const qsizetype close = src.indexOf(delim, paren + 1);
            text = src.mid(paren + 1, close - paren - 1);
            end = close + delim.size();
        } else {
            qsizetype k = j + 1;
            while (k < n && src[k] != u'"') {
                if (src[k] == u'\\' && k + 1 < n) {
                    const QChar e = src[k + 1];
                    text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                    k += 2;
                } else {
                    text += src[k++];
                }
            }
            end = k + 1;
        }
        if (lastEnd >= 0 && !out.isEmpty() && src.mid(lastEnd, start - lastEnd).trimmed().isEmpty())
            out.last().text += text;
        else
            out.append({static_cast<int>(src.left(start).count(u'\n')) + 1, text});
        lastEnd = end;
        i = end;
    }
    return out;
}

inline bool LooksLikeSql(const QString &s)
{
    static const QRegularExpression start(
        QStringLiteral(R"(^\s*(select|insert|update|delete|create|drop|alter|from|left\s+join|inner\s+join|join|where|union|with)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inside(
        QStringLiteral(R"(\b(select\s.*\sfrom|insert\s+into|update\s+\w+\s+set|delete\s+from|create\s+table|alter\s+table)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return start.match(s).hasMatch() || inside.match(s).hasMatch();
}

} // namespace meddesk::test
