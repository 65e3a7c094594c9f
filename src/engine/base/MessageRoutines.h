#pragma once

#include "base/Decimal.h"
#include "base/Messages.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace meddesk {

// Message-box flags as the windows pass them: the buttons in the low digit, the icon in the
// second, the default button in the third.
namespace mb {
inline constexpr int Ok = 0x000;
inline constexpr int OkCancel = 0x001;
inline constexpr int AbortRetryIgnore = 0x002;
inline constexpr int YesNoCancel = 0x003;
inline constexpr int YesNo = 0x004;
inline constexpr int RetryCancel = 0x005;
inline constexpr int IconError = 0x010;
inline constexpr int IconQuestion = 0x020;
inline constexpr int IconWarning = 0x030;
inline constexpr int IconInformation = 0x040;
inline constexpr int DefaultButton2 = 0x100;
inline constexpr int DefaultButton3 = 0x200;

// The combinations the system uses.
inline constexpr int Information = Ok;                                  // OK, no icon
inline constexpr int Warning = Ok | IconWarning;                        // 0x30
inline constexpr int Question = YesNo | IconQuestion | DefaultButton2;  // 0x124, No is the default
inline constexpr int QuestionYesDefault = YesNo | IconQuestion;         // 0x24
inline constexpr int InformationIcon = Ok | IconInformation;            // 0x40

int buttons(int flags);
int icon(int flags);
// The buttons a box with these flags offers, in order, and the one Enter presses.
QList<int> buttonList(int flags);
int defaultButton(int flags);
} // namespace mb

// The button codes a box returns.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdAbort = 3;
inline constexpr int IdRetry = 4;
inline constexpr int IdIgnore = 5;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

// The caption of information, warnings, failures and the checks below.
inline const QString kPromptCaptionColon = QStringLiteral("提示：");

// Asks the user a question (a box with more than the OK button) and returns the button pressed.
// The program installs one that shows a modal message box; tests install one that answers.
using PromptHandler = std::function<int(const QString &text, const QString &caption, int flags)>;
PromptHandler setPromptHandler(PromptHandler handler);

// Shows a message box. A box with the OK button only goes to the message handler of
// base/Messages.h (its icon picks the kind) and returns IdOk; a question goes to the prompt
// handler, and without one answers with its default button.
int ShowMessageBox(const QString &text, const QString &caption = kPromptCaptionColon, int flags = mb::Warning);
// Asks "数据还没有保存，您确信要退出吗？" (caption "提示", Yes/No, No the default); true on Yes.
bool ConfirmLeaveUnsaved();
// The text immediately followed by "原因：" and the reason ("保存失败！原因：...").
int ShowErrorBox(const QString &text, const QString &reason, const QString &caption = kPromptCaptionColon,
                 int flags = mb::Warning);

// Input checks. Each warns with the fixed wording (caption "提示：", warning) and tells the
// caller whether it warned, so a window stops at the first that returns true.
bool CheckRequired(const QString &text, const QString &field); // "请先填写[field]！"
bool CheckChosen(const QString &text, const QString &field);   // "请先选择[field]！"
bool CheckSigned(const QString &text, const QString &field);   // "[field]还没有签字！"
bool CheckNonZero(const Decimal &value, const QString &field); // "[field]不能为零！"
// Empty: "请先填写[field]！"; "长期" passes; not a date: "[field]格式不正确！"; with `expiry`, a
// date before the working date: "[field]已过期！".
bool CheckDateField(const QString &text, const QString &field, bool expiry, const QDate &workingDate);
// Shows `text` when the condition holds, and returns the condition.
bool WarnIf(bool condition, const QString &text);
// Warns with `message` when the two texts differ; letter case counts.
bool CheckPassword(const QString &typed, const QString &expected, const QString &message);

// The converters return true when the text is valid; with an empty field name they say nothing.
bool CheckInteger(const QString &text, const QString &field);                  // "[field]不是合法的整数！"
bool CheckIntegerValue(const QString &text, const QString &field, int &value); // as CheckInteger
bool CheckDecimal(const QString &text, const QString &field, Decimal &value);  // "[field]不是合法的小数！"

// Answers the questions asked while it lives with the given buttons in turn (then with each
// box's default button) and records what was asked. For tests and scripted runs.
class ScriptedPrompts {
public:
    struct Asked {
        QString text;
        QString caption;
        int flags = 0;
    };
    explicit ScriptedPrompts(QList<int> answers = {});
    ~ScriptedPrompts();
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    void answerNext(int button) { m_answers.append(button); }
    QList<Asked> asked;

private:
    PromptHandler m_previous;
    QList<int> m_answers;
};

} // namespace meddesk
