#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

namespace meddesk {

class Connection;

// Initials of the characters that the built-in tables do not cover, kept in GG_HZ: given the
// character's two bytes in the Chinese code page, its initial, or 0 when it has none.
using HzLookup = std::function<char(unsigned char lead, unsigned char trail)>;

// The initial letter of one double-byte character of the Chinese code page (lead byte, then
// trail byte): level-1 characters by their position in the pinyin-ordered range, level-2
// characters from the fixed letter table, everything else through `hz`. 0 means no initial;
// three blank places of the level-2 table give a space.
char PinyinInitialOf(unsigned char lead, unsigned char trail, const HzLookup &hz = {});

// The initials of text already in the Chinese code page: single-byte characters are copied,
// each double-byte character gives its initial (or nothing), a lone byte at the end is copied.
QByteArray PinyinInitialsOfBytes(const QByteArray &gbk, const HzLookup &hz = {});

// The pinyin initials (the JP column of every code table) of a name: the name is converted to
// the Chinese code page (GBK) and walked byte by byte. A character the code page cannot hold
// becomes "?", as the system's code-page conversion writes it.
QString PinyinInitials(const QString &text, const HzLookup &hz = {});

// Text in the Chinese code page, and back.
QByteArray ToGbk(const QString &text);
QString FromGbk(const QByteArray &bytes);

// The GG_HZ rows of an account set, read once.
class HzTable {
public:
    HzTable() = default;
    static HzTable load(Connection &db);
    void add(const QString &character, const QString &initial);
    char initialOf(unsigned char lead, unsigned char trail) const;
    HzLookup lookup() const;
    int size() const { return static_cast<int>(m_initials.size()); }

private:
    QHash<quint16, char> m_initials;
};

// PinyinInitials with the account set's GG_HZ, read only when the text needs it.
QString PinyinInitials(Connection &db, const QString &text);

} // namespace meddesk
