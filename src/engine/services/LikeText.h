#pragma once

#include <QString>

namespace meddesk {

// Typed search texts match literally: "%", "_" and the escape character itself are escaped with
// "!", and every pattern that holds typed text is compared with " like ? escape '!'".
inline const QString kLikeEscapeClause = QStringLiteral(" escape '!'");

inline QString EscapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch == u'!' || ch == u'%' || ch == u'_')
            out += u'!';
        out += ch;
    }
    return out;
}

// Patterns of typed text: begins with, contains.
inline QString PrefixPattern(const QString &text) { return EscapeLike(text) + u'%'; }
inline QString ContainsPattern(const QString &text) { return u'%' + EscapeLike(text) + u'%'; }

} // namespace meddesk
