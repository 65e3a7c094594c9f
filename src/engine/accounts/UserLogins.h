#pragma once

#include <QString>

namespace meddesk {

class Connection;

// The database logins of a server-kind account set. A login is a PostgreSQL role that may log
// in; it is made a member of the account set's owner role ("<database>_owner", created on first
// use with every right on the database, its schema, tables and sequences), which stands in for
// the database owner. A login whose name holds "MD5" in any letter case gets the upper-case MD5
// digest of the typed password as its server password, exactly as the login sends it. Names and
// passwords reach the server's statements only as identifiers and literals that the server
// itself quotes (format with %I and %L over bound parameters).

struct UserLoginResult {
    bool ok = false;
    QString message; // caption "提示："
};

// Page "新建用户": checks, then creates the role and its owner membership. A role created before
// the membership fails stays on the server.
UserLoginResult CreateServerLogin(Connection &db, const QString &userName, const QString &password,
                                  const QString &verification);

// Page "修改密码": checks, proves the old password by signing in with it (a second connection to
// the same server and database), then sets the new one.
UserLoginResult ChangeServerLoginPassword(Connection &db, const QString &userName, const QString &oldPassword,
                                          const QString &newPassword, const QString &verification);

// The owner role of the connection's database.
QString OwnerRoleName(Connection &db);

} // namespace meddesk
