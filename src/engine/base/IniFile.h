#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace meddesk {

// A settings file in INI form, UTF-8, addressed by section and key like the program's
// Default.ini and PrintFormat.ini. Every write goes straight to the file.
class IniFile {
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSection(const QString &section) const; // the keys of a section
    QStringList sections() const;
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Re-reads the file (after another program wrote to it).
    void reload();

private:
    QString groupKey(const QString &section, const QString &key) const;
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace meddesk
