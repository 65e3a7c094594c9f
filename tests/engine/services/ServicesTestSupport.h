/*
 * Captures what shared routines say while a test runs. A MessageLog swaps in its own message
 * handler when built, records each message in order, and puts the previous handler back when
 * destroyed, so nested logs have to end in reverse order.
 */
#pragma once

#include "base/Messages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

namespace meddesk::test {

// What the shared routines said, with the kind and caption of each message.
struct Said {
    MessageKind kind;
    QString caption;
    QString text;
};

class MessageLog {
public:
    MessageLog()
    {
        // The handler keeps a pointer to this object, so the log must stay in place until its
        // destructor has replaced the handler.
        m_previous = setMessageHandler([this](MessageKind kind, const QString &caption, const QString &text) {
            said.append({kind, caption, text});
        });
    }
    ~MessageLog() { setMessageHandler(std::move(m_previous)); }
    QStringList texts() const
    {
        QStringList t;
        for (const Said &s : said)
            t << s.text;
        return t;
    }
    void clear() { said.clear(); }
    QList<Said> said;

private:
    MessageHandler m_previous;
};

inline Decimal Dec(const char *text)
{
    return Decimal::fromString(QString::fromUtf8(text));
}

} // namespace meddesk::test
