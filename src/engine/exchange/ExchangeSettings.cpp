/*
 * Keeps the exchange's settings in one ini section and turns them into usable values: the settings
 * struct, signing keys and an open head office connection. The password and the secret signing key
 * pass through SecretBox in both directions, while public keys are stored as plain Base64. Saving
 * is split into two functions, so storing the connection details leaves the paths and options
 * alone, and the other way round.
 */
#include "exchange/ExchangeSettings.h"

#include "accounts/AccountSets.h"
#include "base/IniFile.h"
#include "base/Md5.h"
#include "base/Secrets.h"
#include "context/ServerLookup.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeSignature.h"
#include "services/ServiceError.h"

#include <QDir>
#include <QUuid>

namespace meddesk {

ExchangeSettings ReadExchangeSettings(const IniFile &ini, const SecretBox &secrets, const QString &backupFolder,
                                      const QString &userDept)
{
    const QString &s = kExchangeSection;
    ExchangeSettings out;
    out.server = ini.readString(s, QStringLiteral("Server"));
    out.user = ini.readString(s, QStringLiteral("User"));
    out.password = secrets.decrypt(ini.readString(s, QStringLiteral("Password")));
    out.dbname = ini.readString(s, QStringLiteral("Dbname"));
    // File2 and File4 fall back to the same base data file. File3 carries the department in its
    // name, so department 03 gets BusinessData03.db and departments sharing a folder do not
    // collide.
    const QString baseData = QDir(backupFolder).filePath(QStringLiteral("BaseData.db"));
    out.file2 = ini.readString(s, QStringLiteral("File2"), baseData);
    out.file3 = ini.readString(s, QStringLiteral("File3"),
                               QDir(backupFolder).filePath(QStringLiteral("BusinessData") + userDept + QStringLiteral(".db")));
    out.file4 = ini.readString(s, QStringLiteral("File4"), baseData);
    out.wldwImport = ini.readBool(s, QStringLiteral("wldw_import"), true);
    out.wldwExport = ini.readBool(s, QStringLiteral("wldw_export"), true);
    out.activePage = ini.readInteger(s, QStringLiteral("ActivePageIndex"), 0);
    bool ok = false;
    // Text that is not a number counts as 1, which exports every document in the range. Neither
    // write function stores BL, so saving the settings leaves the ini entry as it is.
    const Decimal share = Decimal::fromString(ini.readString(s, QStringLiteral("BL"), QStringLiteral("1")), &ok);
    out.share = ok ? share : Decimal(1);
    return out;
}

void WriteHeadOfficeSettings(IniFile &ini, const SecretBox &secrets, const ExchangeSettings &settings)
{
    const QString &s = kExchangeSection;
    ini.writeString(s, QStringLiteral("Server"), settings.server);
    ini.writeString(s, QStringLiteral("User"), settings.user);
    // Must stay the counterpart of the decrypt in ReadExchangeSettings; a password written in
    // plain here would not be read back correctly.
    ini.writeString(s, QStringLiteral("Password"), secrets.seal(settings.password));
    ini.writeString(s, QStringLiteral("Dbname"), settings.dbname);
}

void WriteExchangeChoices(IniFile &ini, const ExchangeSettings &settings)
{
    const QString &s = kExchangeSection;
    ini.writeString(s, QStringLiteral("File2"), settings.file2);
    ini.writeString(s, QStringLiteral("File3"), settings.file3);
    ini.writeString(s, QStringLiteral("File4"), settings.file4);
    ini.writeBool(s, QStringLiteral("wldw_import"), settings.wldwImport);
    ini.writeBool(s, QStringLiteral("wldw_export"), settings.wldwExport);
    ini.writeInteger(s, QStringLiteral("ActivePageIndex"), settings.activePage);
}

QByteArray ExchangeSigningKey(IniFile &ini, const SecretBox &secrets)
{
    const QString &s = kExchangeSection;
    // The stored form is Base64 text sealed by SecretBox, so it is unsealed first and decoded
    // second.
    const QByteArray held =
        QByteArray::fromBase64(secrets.decrypt(ini.readString(s, QStringLiteral("SignKey"))).toLatin1());
    // The stored key is tested by deriving its public key. When none results, as with a missing
    // entry, a new pair is made, and peers holding the earlier public key then need the new one to
    // check this writer's files.
    if (!PublicKeyOf(held).isEmpty())
        return held;
    const SigningKeys keys = NewSigningKeys();
    // Both halves are written together so that the public key on record matches the secret one.
    // Later calls return the held key and write nothing.
    ini.writeString(s, QStringLiteral("SignKey"), secrets.seal(QString::fromLatin1(keys.secretKey.toBase64())));
    ini.writeString(s, QStringLiteral("SignPublicKey"), QString::fromLatin1(keys.publicKey.toBase64()));
    return keys.secretKey;
}

QByteArray PeerPublicKey(const IniFile &ini, const QString &peer)
{
    // Each peer has its own entry, for example PublicKey_03 for peer 03. Spaces around the text
    // are dropped, and a missing entry gives an empty array.
    return QByteArray::fromBase64(ini.readString(kExchangeSection, QStringLiteral("PublicKey_") + peer).trimmed().toLatin1());
}

void WritePeerPublicKey(IniFile &ini, const QString &peer, const QByteArray &publicKey)
{
    ini.writeString(kExchangeSection, QStringLiteral("PublicKey_") + peer, QString::fromLatin1(publicKey.toBase64()));
}

std::unique_ptr<Connection> ConnectHeadOffice(const ExchangeSettings &settings)
{
    // Works on a copy, which the address lookup below receives, so the refusal can still quote the
    // server as it was configured.
    QString server = settings.server.trimmed();
    if (server.isEmpty())
        throw ServiceError(QStringLiteral("[服务器]还没有配置！"));
    if (settings.dbname.trimmed().isEmpty())
        throw ServiceError(QStringLiteral("[数据库]还没有配置！"));
    // A true result means failure: the address could not be resolved, and the run stops before a
    // connection is tried.
    if (ResolveServerAddress(server))
        throw ServiceError(kConnectFailedText + QStringLiteral("无法解析服务器[%1]的地址").arg(settings.server.trimmed()));
    ConnectionParams p;
    p.kind = DBKind::Server;
    // Splits the server text into the host and port of the connection parameters.
    ParseServerName(server, p.host, p.port);
    p.database = settings.dbname.trimmed();
    p.user = settings.user.trimmed();
    // The user name decides the form of the password: when it contains MD5 in upper or lower case,
    // the password's MD5 text is sent, otherwise the password as stored. Only the user name is
    // trimmed, since spaces may belong to a password.
    p.password = p.user.contains(QStringLiteral("MD5"), Qt::CaseInsensitive) ? MD5Upper(settings.password)
                                                                              : settings.password;
    auto db = std::make_unique<Connection>(QStringLiteral("headoffice-") + QUuid::createUuid().toString(QUuid::Id128));
    try {
        db->open(p);
    } catch (const DbError &e) {
        // Turns the database error into a ServiceError with the same prefix as the address
        // failure, so callers handle both alike.
        throw ServiceError(kConnectFailedText + e.message());
    }
    return db;
}

} // namespace meddesk
