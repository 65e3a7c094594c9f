/*
 * Sends message boxes through ShowMessageBox: a box with just OK goes to showMessage, a box with a
 * choice to the one prompt handler kept for the whole process. The input checks build on this
 * through warn and return true when they warned, whereas the integer and decimal converters return
 * true for valid text. ScriptedPrompts swaps the handler for its own lifetime and then puts the
 * previous one back.
 */
#include "base/MessageRoutines.h"

#include "base/DateText.h"

#include <QDebug>

namespace meddesk {

namespace mb {

int buttons(int flags)
{
    return flags & 0x00F;
}

int icon(int flags)
{
    return flags & 0x0F0;
}

QList<int> buttonList(int flags)
{
    switch (buttons(flags)) {
    case OkCancel:
        return {IdOk, IdCancel};
    case AbortRetryIgnore:
        return {IdAbort, IdRetry, IdIgnore};
    case YesNoCancel:
        return {IdYes, IdNo, IdCancel};
    case YesNo:
        return {IdYes, IdNo};
    case RetryCancel:
        return {IdRetry, IdCancel};
    default:
        return {IdOk};
    }
}

int defaultButton(int flags)
{
    const QList<int> list = buttonList(flags);
    // The third hex digit is a zero-based position in the list: 0x124 gives buttons {IdYes, IdNo}
    // and index 1, so IdNo. A position past the end, as in 0x224, falls back to the first button.
    const int index = (flags & 0xF00) >> 8;
    return index < list.size() ? list[index] : list.first();
}

} // namespace mb

namespace {

PromptHandler &promptHandler()
{
    // Built on first use, so a handler can be installed even during static initialization.
    static PromptHandler h;
    return h;
}

MessageKind kindOf(int flags)
{
    switch (mb::icon(flags)) {
    case mb::IconError:
        return MessageKind::Error;
    case mb::IconWarning:
        return MessageKind::Warning;
    // The question icon and a box without an icon both end up as information.
    default:
        return MessageKind::Information;
    }
}

// The constant true lets a check be written as "condition && warn(...)": the box appears only when
// the condition holds, and the result tells whether it did.
bool warn(const QString &text)
{
    ShowMessageBox(text, kPromptCaptionColon, mb::Warning);
    return true;
}

} // namespace

PromptHandler setPromptHandler(PromptHandler handler)
{
    PromptHandler old = std::move(promptHandler());
    promptHandler() = std::move(handler);
    return old;
}

int ShowMessageBox(const QString &text, const QString &caption, int flags)
{
    if (mb::buttons(flags) == mb::Ok) {
        showMessage(kindOf(flags), text, caption);
        return IdOk;
    }
    if (promptHandler())
        return promptHandler()(text, caption, flags);
    // With no handler nobody can answer, so the question is logged and the default button taken.
    qInfo().noquote() << caption << text;
    return mb::defaultButton(flags);
}

int ShowErrorBox(const QString &text, const QString &reason, const QString &caption, int flags)
{
    return ShowMessageBox(text + QStringLiteral("原因：") + reason, caption, flags);
}

bool CheckRequired(const QString &text, const QString &field)
{
    return text.isEmpty() && warn(QStringLiteral("请先填写[%1]！").arg(field));
}

bool CheckChosen(const QString &text, const QString &field)
{
    return text.isEmpty() && warn(QStringLiteral("请先选择[%1]！").arg(field));
}

bool CheckSigned(const QString &text, const QString &field)
{
    return text.isEmpty() && warn(QStringLiteral("[%1]还没有签字！").arg(field));
}

bool CheckNonZero(const Decimal &value, const QString &field)
{
    return value.isZero() && warn(QStringLiteral("[%1]不能为零！").arg(field));
}

bool CheckDateField(const QString &text, const QString &field, bool expiry, const QDate &workingDate)
{
    if (text.isEmpty())
        return warn(QStringLiteral("请先填写[%1]！").arg(field));
    if (text == u"长期")
        return false;
    const QDateTime dt = ParseDateTime(text);
    if (!dt.isValid())
        return warn(QStringLiteral("[%1]格式不正确！").arg(field));
    // The expiry day itself still passes: with working date 2026-12-21, "2026-12-21" is accepted
    // and "2026-12-20" warns.
    if (expiry && dt.date() < workingDate)
        return warn(QStringLiteral("[%1]已过期！").arg(field));
    return false;
}

bool ConfirmLeaveUnsaved()
{
    // With no handler installed the default button of mb::Question is No, so this returns false.
    return ShowMessageBox(QStringLiteral("数据还没有保存，您确信要退出吗？"), kPromptCaption, mb::Question) == IdYes;
}

bool WarnIf(bool condition, const QString &text)
{
    return condition && warn(text);
}

bool CheckPassword(const QString &typed, const QString &expected, const QString &message)
{
    return typed != expected && warn(message);
}

bool CheckIntegerValue(const QString &text, const QString &field, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        if (!field.isEmpty())
            warn(QStringLiteral("[%1]不是合法的整数！").arg(field));
        return false;
    }
    // The output is assigned only on success; after a failure the caller's value is unchanged.
    value = v;
    return true;
}

bool CheckInteger(const QString &text, const QString &field)
{
    int ignored = 0;
    return CheckIntegerValue(text, field, ignored);
}

bool CheckDecimal(const QString &text, const QString &field, Decimal &value)
{
    bool ok = false;
    Decimal v;
    try {
        v = Decimal::fromString(text, &ok);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok) {
        if (!field.isEmpty())
            warn(QStringLiteral("[%1]不是合法的小数！").arg(field));
        return false;
    }
    value = v;
    return true;
}

ScriptedPrompts::ScriptedPrompts(QList<int> answers) : m_answers(std::move(answers))
{
    // The handler captures this, so the object must stay at its address while installed. OK-only
    // boxes never reach it and are not recorded.
    m_previous = setPromptHandler([this](const QString &text, const QString &caption, int flags) {
        asked.append({text, caption, flags});
        return m_answers.isEmpty() ? mb::defaultButton(flags) : m_answers.takeFirst();
    });
}

ScriptedPrompts::~ScriptedPrompts()
{
    // Nested instances must end in reverse order of creation, or a handler of a destroyed object
    // would be reinstalled.
    setPromptHandler(std::move(m_previous));
}

} // namespace meddesk
