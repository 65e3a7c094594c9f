/*
 * Wraps one QSettings object in INI format behind section and key names, which groupKey joins into
 * a single path. The integer and boolean readers parse what readString returns, and the matching
 * writers format their value and hand it to writeString. Writes and deletions sync at once, while
 * reads are answered by the QSettings object.
 */
#include "base/IniFile.h"

namespace meddesk {

IniFile::IniFile(const QString &path) : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
}

QString IniFile::groupKey(const QString &section, const QString &key) const
{
    // QSettings keeps keys without a section in "General"; the INI files here always name one.
    return section + u'/' + key;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const QVariant v = m_settings->value(groupKey(section, key));
    if (!v.isValid())
        return def;
    // An unquoted value with commas comes back as a list: it is still one text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key arrives here as an empty text, which toInt rejects, so absent, blank and
    // malformed values all give the default.
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty())
        return def;
    // Only the words true and false ignore letter case; "t" or "yes" falls through to the default.
    if (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"T")
        return true;
    if (v == u"0" || v.compare(u"false", Qt::CaseInsensitive) == 0 || v == u"F")
        return false;
    return def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(groupKey(section, key), value);
    m_settings->sync();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    return m_settings->childGroups().contains(section);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return m_settings->contains(groupKey(section, key));
}

QStringList IniFile::readSection(const QString &section) const
{
    // The group is state of the shared QSettings object: left open, it would prefix the keys of
    // later calls.
    m_settings->beginGroup(section);
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    return keys;
}

QStringList IniFile::sections() const
{
    return m_settings->childGroups();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    m_settings->remove(groupKey(section, key));
    m_settings->sync();
}

void IniFile::eraseSection(const QString &section)
{
    // Removes the section with the keys below it; since no group is open, an empty name clears all
    // settings.
    m_settings->remove(section);
    m_settings->sync();
}

} // namespace meddesk
