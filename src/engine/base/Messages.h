#pragma once

#include <QString>

#include <functional>

namespace meddesk {

// How a message reaches the user. The engine never shows a window itself: the program installs
// a handler that shows message boxes; tests install one that records what was said.
enum class MessageKind { Information, Warning, Error };

using MessageHandler = std::function<void(MessageKind kind, const QString &caption, const QString &text)>;

// Installs the handler and returns the previous one. Without a handler messages go to the log.
MessageHandler setMessageHandler(MessageHandler handler);

// The caption every information and error box carries unless a routine names another.
inline const QString kPromptCaption = QStringLiteral("提示");

void showMessage(MessageKind kind, const QString &text, const QString &caption = kPromptCaption);
inline void showInformation(const QString &text, const QString &caption = kPromptCaption)
{
    showMessage(MessageKind::Information, text, caption);
}
inline void showError(const QString &text, const QString &caption = kPromptCaption)
{
    showMessage(MessageKind::Error, text, caption);
}

// Fills "%s" placeholders of the system's message patterns in order ("[%s]的值[%s]...").
QString formatMessage(const QString &pattern, const QStringList &values);

} // namespace meddesk
