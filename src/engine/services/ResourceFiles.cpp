/*
 * Copies a compiled-in Qt resource to disk through a temporary file, so a failed copy leaves an
 * existing target as it was.
 */
#include "services/ResourceFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace meddesk {

bool SaveResourceToFile(const QString &name, const QString &type, const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    // Single dots inside a name are allowed but ".." is not: "a.b" passes, "a..b" and ".a" are
    // refused.
    if (!plain.match(name).hasMatch() || !plain.match(type).hasMatch() || name.contains(QStringLiteral(".."))
        || type.contains(QStringLiteral("..")) || path.isEmpty())
        return false;
    QFile resource(QStringLiteral(":/") + type + u'/' + name);
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = resource.readAll();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(data) != data.size())
        return false;
    return out.commit();
}

} // namespace meddesk
