/*
 * Gives shell tests three helpers: one captures messages in memory, one opens the demonstration
 * database and one writes an employee row to log in with. A test opens the connection first, since
 * the employee helper runs its SQL on the connection it is given.
 */
#pragma once

#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "sql/Connection.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace meddesk::uitest {

// What the windows said through the engine's message handler.
struct Said {
    MessageKind kind;
    QString caption;
    QString text;
};

// The installed handler captures this object's address, so the recorder must stay in place while
// installed. Nested recorders must end in reverse order, because each puts back the handler it
// found.
class SaidRecorder {
public:
    SaidRecorder()
    {
        m_previous = setMessageHandler(
            [this](MessageKind k, const QString &caption, const QString &text) { said.append({k, caption, text}); });
    }
    ~SaidRecorder() { setMessageHandler(std::move(m_previous)); }
    QStringList texts() const
    {
        QStringList out;
        for (const Said &s : said)
            out << s.text;
        return out;
    }
    QList<Said> said;

private:
    MessageHandler m_previous;
};

// A connection to the demonstration account set the login dialog lays out at first start.
inline void OpenDemo(Connection &db)
{
    ConnectionParams p;
    p.kind = DBKind::File;
    p.file = ProgramPath(QStringLiteral("data/demo.db"));
    db.open(p);
}

inline void AddEmployee(Connection &db, const QString &bm, const QString &mc, const QString &dlmc, const QString &password,
                        bool inUse, const QString &menuRights = {})
{
    // Clearing the code first lets a test add the same employee again with other values.
    db.execute(QStringLiteral("delete from BM_YG where BM=?"), {bm});
    // ID takes the last four characters of the code: "010023" gives "0023", and a shorter code is
    // used whole.
    db.execute(QStringLiteral("insert into BM_YG(BM,ID,MC,DLMC,MM,QY_FLAG,BMBM,QX_CD) values(?,?,?,?,?,?,?,?)"),
               {bm, bm.right(4), mc, dlmc, HashPassword(password), inUse ? QStringLiteral("T") : QStringLiteral("F"),
                QStringLiteral("01"), menuRights});
}

} // namespace meddesk::uitest
