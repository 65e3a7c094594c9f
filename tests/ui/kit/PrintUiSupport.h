/*
 * Gives a print test a built file database inside a program folder that lasts as long as one
 * object, a record of the messages raised meanwhile, and small helpers for file contents. A test
 * holds a PrintAccountSet, works through db() and path(), and can read a produced PDF back with
 * PdfText.
 */
#pragma once

// A file account set in a temporary program folder for the print window tests, a recorder of
// what the engine says, and the text of a PDF file.

#include "accounts/AccountSets.h"
#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "sql/Connection.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace meddesk::test {

class PrintAccountSet {
public:
    PrintAccountSet()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        OpenProgramFolder(m_dir.filePath(QStringLiteral("home")));
        ConnectionParams params;
        params.kind = DBKind::File;
        params.file = m_dir.filePath(QStringLiteral("print.db"));
        m_db = std::make_unique<Connection>(QStringLiteral("print"));
        m_db->open(params);
        if (!BuildAccountSet(*m_db, Catalogue::builtIn(), false, 0))
            throw std::runtime_error("account set not built");
    }
    // The connection goes before the program folder is closed, the reverse of the constructor's
    // order; m_dir deletes the files after that.
    ~PrintAccountSet()
    {
        m_db.reset();
        CloseProgramFolder();
    }
    Connection &db() { return *m_db; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    // Declared before m_db, so it is destroyed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_db;
};

class SaidLog {
public:
    SaidLog()
    {
        // The lambda holds this, so the object must stay at one address until the destructor puts
        // the previous handler back.
        m_previous = setMessageHandler([this](MessageKind, const QString &caption, const QString &text) {
            texts << text;
            captions << caption;
        });
    }
    ~SaidLog() { setMessageHandler(std::move(m_previous)); }
    QStringList texts;
    QStringList captions;

private:
    MessageHandler m_previous;
};

// The text of a PDF file as pdftotext reads it; empty when it cannot.
inline QString PdfText(const QString &pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    // The final dash makes pdftotext write to standard output, which is read below.
    p.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}

// An unreadable file and an empty one give the same empty result.
inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace meddesk::test
