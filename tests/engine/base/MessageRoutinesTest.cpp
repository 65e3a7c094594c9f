/*
 * Checks the input checks and message boxes by catching what they would show. A Recorder takes the
 * place of the global message handler while it lives and keeps each message, so a test can compare
 * the return value with the exact wording, caption and kind. Questions take another route: they go
 * to the prompt handler, where ScriptedPrompts supplies the answers, and must leave no trace in
 * the Recorder.
 */
#include "base/MessageRoutines.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Every warning of the checks, with its caption and kind.
struct Shown {
    MessageKind kind;
    QString caption;
    QString text;
};

// Installs its handler on construction and puts the previous one back on destruction, so recorders
// have to be destroyed in the reverse order of their creation. The handler captures this, so the
// object must stay where it was built.
class Recorder {
public:
    Recorder()
    {
        // setMessageHandler hands back the handler it replaces, which is kept for the destructor.
        m_previous = setMessageHandler(
            [this](MessageKind k, const QString &caption, const QString &text) { shown.append({k, caption, text}); });
    }
    ~Recorder() { setMessageHandler(std::move(m_previous)); }
    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
    // Filled in the order the messages arrive.
    QList<Shown> shown;

private:
    MessageHandler m_previous;
};

} // namespace

TEST(MessageRoutines, ChecksWarnInTheFixedWordingsAndTellWhetherTheyWarned)
{
    // A fixed day is passed to the date checks, so the expiry cases do not depend on the clock.
    const QDate today(2026, 3, 12);
    // The result has two opposite senses. The required, chosen, signed, non-zero, date, password
    // and WarnIf checks return true when they warned, so the caller should stop; CheckInteger and
    // CheckDecimal return true when the text is valid. An empty caption silences those two without
    // changing their result. A date counts as expired only when it lies before today: 2026-03-12
    // passes on that same day, and 2026-03-11 does not.
    struct Case {
        const char *what;
        std::function<bool()> check;
        bool result;
        const char *message; // nullptr: silent
    } cases[] = {
        {"required empty", [] { return CheckRequired(QString(), QStringLiteral("供货单位")); }, true, "请先填写[供货单位]！"},
        {"required blanks pass", [] { return CheckRequired(QStringLiteral("  "), QStringLiteral("供货单位")); }, false, nullptr},
        {"chosen empty", [] { return CheckChosen(QString(), QStringLiteral("仓库")); }, true, "请先选择[仓库]！"},
        {"chosen", [] { return CheckChosen(QStringLiteral("01"), QStringLiteral("仓库")); }, false, nullptr},
        {"signed empty", [] { return CheckSigned(QString(), QStringLiteral("质量负责人")); }, true, "[质量负责人]还没有签字！"},
        {"non-zero 0", [] { return CheckNonZero(Decimal(0), QStringLiteral("数量")); }, true, "[数量]不能为零！"},
        {"non-zero 0.0001", [] { return CheckNonZero(Decimal::fromString(u"0.0001"), QStringLiteral("数量")); }, false, nullptr},
        {"date empty", [&] { return CheckDateField(QString(), QStringLiteral("有效期至"), true, today); }, true, "请先填写[有效期至]！"},
        {"date long-term", [&] { return CheckDateField(QStringLiteral("长期"), QStringLiteral("有效期至"), true, today); }, false, nullptr},
        {"date long-term no flag", [&] { return CheckDateField(QStringLiteral("长期"), QStringLiteral("有效期至"), false, today); }, false, nullptr},
        {"date malformed", [&] { return CheckDateField(QStringLiteral("2026-13-01"), QStringLiteral("有效期至"), false, today); }, true, "[有效期至]格式不正确！"},
        {"date today not expired", [&] { return CheckDateField(QStringLiteral("2026-03-12"), QStringLiteral("有效期至"), true, today); }, false, nullptr},
        {"date with time", [&] { return CheckDateField(QStringLiteral("2026-03-12 08:30:00"), QStringLiteral("有效期至"), true, today); }, false, nullptr},
        {"date yesterday expired", [&] { return CheckDateField(QStringLiteral("2026-03-11"), QStringLiteral("有效期至"), true, today); }, true, "[有效期至]已过期！"},
        {"date yesterday no flag", [&] { return CheckDateField(QStringLiteral("2026-03-11"), QStringLiteral("有效期至"), false, today); }, false, nullptr},
        {"warn-if", [] { return WarnIf(true, QStringLiteral("该单已审核通过，不能删除！")); }, true, "该单已审核通过，不能删除！"},
        {"warn-if not", [] { return WarnIf(false, QStringLiteral("x")); }, false, nullptr},
        {"password case", [] { return CheckPassword(QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("密码不正确！")); }, true, "密码不正确！"},
        {"password same", [] { return CheckPassword(QStringLiteral("ABC"), QStringLiteral("ABC"), QStringLiteral("密码不正确！")); }, false, nullptr},
        {"integer", [] { return CheckInteger(QStringLiteral("-12"), QStringLiteral("件数")); }, true, nullptr},
        {"integer bad silent", [] { return CheckInteger(QStringLiteral("12a"), QString()); }, false, nullptr},
        {"integer bad", [] { return CheckInteger(QStringLiteral("1.5"), QStringLiteral("件数")); }, false, "[件数]不是合法的整数！"},
        {"decimal exponent", [] { Decimal d; return CheckDecimal(QStringLiteral("1.5e2"), QStringLiteral("单价"), d) && d == Decimal(150); }, true, nullptr},
        {"decimal bad", [] { Decimal d; return CheckDecimal(QStringLiteral("1,5"), QStringLiteral("单价"), d); }, false, "[单价]不是合法的小数！"},
        {"decimal bad silent", [] { Decimal d; return CheckDecimal(QStringLiteral("abc"), QString(), d); }, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case keeps one case's messages out of the next one's count.
        Recorder r;
        EXPECT_EQ(c.check(), c.result);
        if (c.message) {
            // Must stop the test here, since the lines below read the first entry.
            ASSERT_EQ(r.shown.size(), 1);
            EXPECT_EQ(r.shown[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(r.shown[0].caption, QStringLiteral("提示："));
            EXPECT_EQ(r.shown[0].kind, MessageKind::Warning);
        } else {
            EXPECT_TRUE(r.shown.isEmpty());
        }
    }
    int value = 0;
    // Blanks around the number are accepted.
    EXPECT_TRUE(CheckIntegerValue(QStringLiteral(" 42 "), QString(), value));
    EXPECT_EQ(value, 42);
    // The number does not fit a 32-bit int: the call fails and leaves the earlier 42 in place, so
    // callers must look at the result and not at the value.
    EXPECT_FALSE(CheckIntegerValue(QStringLiteral("99999999999"), QString(), value));
    EXPECT_EQ(value, 42);
}

TEST(MessageRoutines, BoxesAndQuestions)
{
    Recorder r;
    // The box joins the text and the reason with "原因：" and is sent as a warning, not as an error.
    EXPECT_EQ(ShowErrorBox(QStringLiteral("删除失败！"), QStringLiteral("磁盘已满")), IdOk);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Information), IdOk);
    // The icon bits in the flags decide the kind of message the handler receives.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("出错"), QStringLiteral("提示："), mb::Ok | mb::IconError), IdOk);
    ASSERT_EQ(r.shown.size(), 3);
    EXPECT_EQ(r.shown[0].text, QStringLiteral("删除失败！原因：磁盘已满"));
    EXPECT_EQ(r.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(r.shown[1].kind, MessageKind::Information);
    EXPECT_EQ(r.shown[2].kind, MessageKind::Error);

    // Questions go to the prompt handler; unanswered ones take their default button.
    ScriptedPrompts prompts({IdYes});
    // Uses up the only scripted answer, so the three questions after it fall back to their default
    // buttons.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示："), mb::Question), IdYes);
    // mb::Question has No as its default, so an unanswered confirmation does not go ahead.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("q2"), QStringLiteral("提示"), mb::Question), IdNo);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("q3"), QStringLiteral("提示"), mb::QuestionYesDefault), IdYes);
    // The third of the buttons Yes, No and Cancel is the default here.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("q4"), QStringLiteral("提示"), mb::YesNoCancel | mb::DefaultButton3), IdCancel);
    // Questions that got no scripted answer are recorded as well.
    ASSERT_EQ(prompts.asked.size(), 4);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("提示："));
    // 0x124 is made of 0x4 for Yes and No, 0x20 for the question icon and 0x100 for the second
    // button as default; these are the Windows message box values. QuestionYesDefault below is the
    // same without 0x100.
    EXPECT_EQ(prompts.asked[0].flags, 0x124);
    EXPECT_EQ(r.shown.size(), 3); // questions are not plain messages

    EXPECT_EQ(mb::Warning, 0x30);
    EXPECT_EQ(mb::QuestionYesDefault, 0x24);
    EXPECT_EQ(mb::buttonList(mb::Question), (QList<int>{IdYes, IdNo}));
}
