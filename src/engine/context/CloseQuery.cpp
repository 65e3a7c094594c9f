/*
 * Settles what happens when the main window is asked to close. DecideCloseQuestion picks a
 * question from plain facts, DecideClose maps the answer to a decision, and RunCloseQuery gathers
 * the facts, shows the box and joins the two. Once a question is asked, an answer that is neither
 * Yes nor No keeps the window open.
 */
#include "context/CloseQuery.h"

#include "base/MessageRoutines.h"
#include "sql/Connection.h"

#include <QNetworkInterface>

namespace meddesk {

CloseQuestion DecideCloseQuestion(bool backupAllowed, DBKind kind, bool serverOnThisComputer)
{
    if (!backupAllowed)
        return CloseQuestion::None;
    if (kind == DBKind::File || serverOnThisComputer)
        return CloseQuestion::Backup;
    return CloseQuestion::Exit;
}

CloseDecision DecideClose(CloseQuestion question, int answer)
{
    switch (question) {
    case CloseQuestion::None:
        return CloseDecision::Close;
    case CloseQuestion::Backup:
        if (answer == IdYes)
            return CloseDecision::BackupThenClose;
        if (answer == IdNo)
            return CloseDecision::Close;
        return CloseDecision::Stay;
    case CloseQuestion::Exit:
        return answer == IdYes ? CloseDecision::Close : CloseDecision::Stay;
    }
    return CloseDecision::Stay;
}

int CloseQuestionFlags(CloseQuestion question)
{
    if (question == CloseQuestion::Backup)
        return mb::YesNoCancel | mb::IconQuestion | mb::DefaultButton2;
    return mb::YesNo | mb::IconQuestion;
}

bool IsLocalAddress(const QString &address, const QList<QHostAddress> &ownAddresses)
{
    QHostAddress a;
    // Only numeric addresses parse; a host name is not looked up and gives false.
    if (!a.setAddress(address.trimmed()))
        return false;
    if (a.isLoopback())
        return true;
    // The tolerant comparison lets an IPv4 address equal its IPv6-mapped form, since either side
    // may report it that way.
    for (const QHostAddress &own : ownAddresses)
        if (own.isEqual(a, QHostAddress::TolerantConversion))
            return true;
    return false;
}

bool IsServerOnThisComputer(Connection &db)
{
    try {
        if (!db.isOpen() || db.kind() != DBKind::Server)
            return false;
        // host() strips the netmask that PostgreSQL may add to an inet value, which would keep the
        // text from parsing as an address.
        const QVariant v = db.scalar(QStringLiteral("select host(inet_server_addr())"));
        if (v.isNull() || v.toString().isEmpty())
            return true;
        return IsLocalAddress(v.toString(), QNetworkInterface::allAddresses());
    } catch (...) {
        return false;
    }
}

CloseDecision RunCloseQuery(bool backupAllowed, Connection *db)
{
    // A null `db` is treated as the File kind, so with the backup right it leads to the Backup
    // question.
    const DBKind kind = db ? db->kind() : DBKind::File;
    // The order of the tests keeps the server from being queried when the answer could not change
    // the question.
    const bool local = backupAllowed && kind == DBKind::Server && db && IsServerOnThisComputer(*db);
    const CloseQuestion q = DecideCloseQuestion(backupAllowed, kind, local);
    if (q == CloseQuestion::None)
        return CloseDecision::Close;
    const QString text = q == CloseQuestion::Backup ? kBackupOnExitText : kConfirmExitText;
    return DecideClose(q, ShowMessageBox(text, kCloseCaption, CloseQuestionFlags(q)));
}

} // namespace meddesk
