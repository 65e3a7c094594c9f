#pragma once

#include "base/Decimal.h"
#include "sql/Connection.h"

#include <QString>

#include <memory>

namespace meddesk {

class IniFile;
class SecretBox;

// Section JK of Default.ini: the head office's database and the exchange files. The password
// lives here in clear only in memory; the file holds it encrypted.
struct ExchangeSettings {
    QString server;   // host[:port], or a name the server-address lookup resolves
    QString user;     // empty: the operating-system login (peer or GSS)
    QString password;
    QString dbname;
    QString file2;    // the head office's base-data export
    QString file3;    // the branch's business-data export
    QString file4;    // the branch's base-data receive
    bool wldwImport = true;
    bool wldwExport = true;
    int activePage = 0;
    Decimal share = Decimal(1); // BL: the share of business documents a branch's file sends
};

inline const QString kExchangeSection = QStringLiteral("JK");

// The settings with their defaults: the files in `backupFolder` ("BaseData.db",
// "BusinessData<userDept>.db"). A password kept in clear by an older installation is read as it
// is (and stored encrypted by the next write).
ExchangeSettings ReadExchangeSettings(const IniFile &ini, const SecretBox &secrets, const QString &backupFolder,
                                      const QString &userDept);
// The head office's four keys, the password sealed.
void WriteHeadOfficeSettings(IniFile &ini, const SecretBox &secrets, const ExchangeSettings &settings);
// The window's own keys: the files, the partner boxes and the page.
void WriteExchangeChoices(IniFile &ini, const ExchangeSettings &settings);

// This account set's secret signing key for the exchange files it writes: [JK] SignKey, kept
// sealed by `secrets`; made on first use, its public half then kept in clear as [JK]
// SignPublicKey, to be handed to the receiving side.
QByteArray ExchangeSigningKey(IniFile &ini, const SecretBox &secrets);
// The public key a sender's files must verify under: [JK] "PublicKey_" + the branch's code at the
// head office, "PublicKey_" + kHeadOfficePeer at a branch (base64). Empty when none is held: the
// files of that sender are received unsigned.
inline const QString kHeadOfficePeer = QStringLiteral("HeadOffice");
QByteArray PeerPublicKey(const IniFile &ini, const QString &peer);
void WritePeerPublicKey(IniFile &ini, const QString &peer, const QByteArray &publicKey);

// The connection to the head office's PostgreSQL database on a connection of its own name.
// Refusals and failures throw ServiceError with the message to show: "[服务器]还没有配置！",
// "[数据库]还没有配置！", or "数据库链接失败！原因：" and the reason (never the password). A login
// name holding "MD5" in any case logs in with the password's MD5Upper digest.
std::unique_ptr<Connection> ConnectHeadOffice(const ExchangeSettings &settings);

} // namespace meddesk
