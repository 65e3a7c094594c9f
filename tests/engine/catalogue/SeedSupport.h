#pragma once

#include "base/RowFile.h"
#include "sql/Catalogue.h"
#include "sql/Schema.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace meddesk::test {

inline const QString kFormalSeedFolder = QStringLiteral(":/seed/formal");
inline const QString kDemoSeedFolder = QStringLiteral(":/seed/demo");

// The seed files compiled into the program, as full resource paths.
inline QStringList SeedFiles(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        out << folder + u'/' + name;
    return out;
}

// The seed file a new account set of the given kind loads into `table`, empty when none: a
// demonstration set takes the demo file first, a formal set skips the device, partner and
// category tables.
inline QString SeedFileFor(const QString &table, bool demo)
{
    if (!demo && kFormalSkipTables.split(u',').contains(table, Qt::CaseInsensitive))
        return {};
    QStringList folders;
    if (demo)
        folders << kDemoSeedFolder;
    folders << kFormalSeedFolder;
    for (const QString &f : folders) {
        const QString path = f + u'/' + table + QStringLiteral(".dat");
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace meddesk::test
