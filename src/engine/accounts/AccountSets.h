#pragma once

#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Schema.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace meddesk {

class SecretBox;

// One row of the account-set registry GG_ZT.
struct AccountSet {
    int xh = 0;
    QString mc;
    QDateTime rq;
    DBKind dbType = DBKind::File;
    QString dbName1;     // file kind: a bare name lies in data/, ".db" added when it has no extension
    QString dbName2;     // server kind: database name
    QString serverName;  // "host", "host:port" or "host,port"
    QString userId;
    QString userPass;    // as stored: encrypted, or clear text kept by an older installation; a
                         // typed one goes in through SecretBox::encrypt
    int timeOut = 15;
    bool isDefault = false;
    int ztType = 0;      // 0 head office, 1 branch
    QString detail;

    int effectiveTimeout() const { return timeOut < 1 ? 15 : timeOut; }
};

// The system database data/zt.db: the registry, the remembered login names and the master
// catalogue. Creates what is missing, and fills the catalogue from the program's own when empty.
void OpenSystemDatabase(Connection &zt, const QString &path = {});

QList<AccountSet> ListAccountSets(Connection &zt);
// Appends a registry row at the end (XH = count + 1); the password is stored encrypted.
void AddAccountSet(Connection &zt, AccountSet set, const SecretBox &secrets);

// The full path of a file account set's database.
QString ResolveAccountFile(const QString &dbName1);
// Connection parameters of an account set (the stored password decrypted).
ConnectionParams AccountSetParams(const AccountSet &set, const SecretBox &secrets);
// Splits "host", "host:port" or "host,port".
void ParseServerName(const QString &serverName, QString &host, int &port);

// Server kind: creates (or, with replace, drops and re-creates) an empty database on the server
// reached by `server` (its database field names the maintenance database, e.g. "postgres").
bool ServerDatabaseExists(const ConnectionParams &server, const QString &name);
void CreateServerDatabase(const ConnectionParams &server, const QString &name, bool replace);
void DropServerDatabase(const ConnectionParams &server, const QString &name);

// Builds a new account set in the open, empty database: tables, indexes, extra columns, seed
// rows and the catalogue copy; a demonstration set also gets its audited opening account
// balances dated 1 January of this year. False when a step failed and was not to be gone past.
bool BuildAccountSet(Connection &db, const Catalogue &catalogue, bool demo, int cmMax,
                     const ContinueQuestion &ask = {});

// First start: when the registry is empty, creates the demonstration account set on the file
// kind and registers it as the default, so a new user can log in at once.
void EnsureDemoAccountSet(Connection &zt, const SecretBox &secrets);

inline const QString kDemoAccountSetName = QStringLiteral("演示帐套");

} // namespace meddesk
