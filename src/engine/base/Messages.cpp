/*
 * Passes user messages to one process-wide replaceable handler, or to the log when none is set,
 * and fills the placeholders of message patterns.
 */
#include "base/Messages.h"

#include <QDebug>
#include <QStringList>

namespace meddesk {

namespace {
MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}
} // namespace

MessageHandler setMessageHandler(MessageHandler h)
{
    MessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void showMessage(MessageKind kind, const QString &text, const QString &caption)
{
    if (handler()) {
        // Caption and text swap places here: the handler takes the caption first.
        handler()(kind, caption, text);
        return;
    }
    qInfo().noquote() << caption << text;
}

QString formatMessage(const QString &pattern, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
            // Placeholders beyond the last value become empty text, and surplus values are
            // ignored.
            out += next < values.size() ? values[next] : QString();
            ++next;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace meddesk
