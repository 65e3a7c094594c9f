/*
 * Checks how customer messages are encoded, sent and answered, with a fake HTTP server on the
 * loopback as the SMS gateways and the chat service. The first tests call the encoding, splitting
 * and template functions directly. The SmsTest fixture writes addresses and an account to a
 * temporary ini file and has CustomerMessages load them; its tests set server.respond, send, and
 * compare the recorded requests and the texts shown to the user with the expected ones. The last
 * test starts from a sale's header row and looks the customer up in the database.
 */
#include "base/IniFile.h"
#include "base/Md5.h"
#include "base/MessageRoutines.h"
#include "base/Secrets.h"
#include "context/RememberedPassword.h"
#include "context/ServerLookup.h"
#include "documents/sales/Sms.h"
#include "engine/context/FakeHttpServer.h"
#include "engine/sales/SalesTestSupport.h"
#include "services/Pinyin.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Encoding goes by the bytes of the target character set: a space becomes a plus sign, a few
// punctuation marks stay, and other bytes become a percent sign with two lowercase hex digits. The
// gateways compare nothing here, but the request tests below expect exactly these strings, so a
// change of case or of the unescaped marks breaks them too.
TEST(FormEncodeTest, BytesByTheFormRule)
{
    const std::vector<std::pair<QString, const char *>> gbk = {
        {QStringLiteral("abcXYZ019"), "abcXYZ019"},
        {QStringLiteral("!$'()*-.@_"), "!$'()*-.@_"},
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("&=?/%+~,#"), "%26%3d%3f%2f%25%2b%7e%2c%23"},
        {QStringLiteral("中文"), "%d6%d0%ce%c4"},
        {QStringLiteral("\r\n"), "%0d%0a"},
        {QString(), ""},
    };
    for (const auto &[text, encoded] : gbk)
        EXPECT_EQ(FormEncode(text), QString::fromLatin1(encoded)) << text.toStdString();
    // The chat service takes UTF-8 where the gateways take GBK: the same 中 is three bytes here, e4
    // b8 ad, and two bytes, d6 d0, in the table above.
    EXPECT_EQ(EncodeMessageValue(QStringLiteral("中 a&")), QStringLiteral("%e4%b8%ad+a%26"));
}

TEST(FormEncodeTest, MobileNumbersAndReplyPieces)
{
    // A number needs eleven digits and a leading 1. The second digit is checked as well: 3, 5, 6,
    // 7, 8 and 9 pass here, while 12345678901 is refused although its length is right.
    const std::vector<std::pair<const char *, bool>> mobiles = {
        {"13900001111", true}, {"15900001111", true}, {"18900001111", true}, {"17012345678", true},
        {"19912345678", true}, {"16612345678", true}, {"12345678901", false}, {"1390000111", false},
        {"139000011112", false}, {"1390000111a", false}, {"", false},        {"23900001111", false},
    };
    for (const auto &[number, ok] : mobiles)
        EXPECT_EQ(IsMobileNumber(QString::fromLatin1(number)), ok) << number;

    // A blank separates pieces just as the given separator does, unless the piece is in double
    // quotes. An unquoted reason of two words therefore falls apart into two pieces, and a quoted
    // one stays whole and loses its quotes. Empty input gives no pieces, not one empty piece.
    EXPECT_EQ(SplitReply(QStringLiteral("1:ok"), u':'), (QStringList{QStringLiteral("1"), QStringLiteral("ok")}));
    EXPECT_EQ(SplitReply(QStringLiteral("0:\"no money left\""), u':'),
              (QStringList{QStringLiteral("0"), QStringLiteral("no money left")}));
    EXPECT_EQ(SplitReply(QStringLiteral("0:no money"), u':'),
              (QStringList{QStringLiteral("0"), QStringLiteral("no"), QStringLiteral("money")}));
    EXPECT_EQ(SplitReply(QStringLiteral("107|2026"), u'|'), (QStringList{QStringLiteral("107"), QStringLiteral("2026")}));
    EXPECT_TRUE(SplitReply(QString(), u'|').isEmpty());
}

TEST(FormEncodeTest, ConsumptionTextPlaceholders)
{
    RowSet customer({{QStringLiteral("BM"), FieldType::Text},     {QStringLiteral("MC"), FieldType::Text},
                     {QStringLiteral("XB"), FieldType::Text},     {QStringLiteral("CARD_YE"), FieldType::Number},
                     {QStringLiteral("LJJF"), FieldType::Number}, {QStringLiteral("SYJF"), FieldType::Number}});
    // XB is empty at first, and the form of address then falls back to 先生; only after it is set to
    // 女 below does the text say 女士.
    customer.appendRow({QStringLiteral("C001"), QStringLiteral("王小明"), QString(), DecV("12.50"),
                        DecV("300"), DecV("40")});
    const QString text = CustomerMessages::ComposeConsumptionText(
        QStringLiteral("[会员姓氏][会员称谓]/[会员姓名]/[会员卡号]/[卡号尾号]/[业务时间]/[消费金额]/[充值余额]/[本次积分]/"
                       "[累计积分]/[剩余积分]/[公司简称]/[充值金额]"),
        customer, QStringLiteral("CARD123456"), Decimal(), Dec("88.50"), QStringLiteral("康华"),
        QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)));
    // Numbers lose their trailing zeros (88.50 gives 88.5), the surname is the first character of
    // the name, and the tail of the card number is its last four characters. The empty Decimal
    // prints as 0. [充值金额] isn't a placeholder this function knows, so it stays in the text as
    // written.
    EXPECT_EQ(text, QStringLiteral("王先生/王小明/CARD123456/3456/2026-03-05 14:03:09/88.5/12.5/0/300/40/康华/[充值金额]"));
    customer.setValue(0, u"XB", QStringLiteral("女"));
    EXPECT_EQ(CustomerMessages::ComposeConsumptionText(QStringLiteral("[会员称谓]"), customer, {}, {}, {}, {}, {}),
              QStringLiteral("女士"));
}

// The gateways and the message service as a fake peer on the loopback.
class SmsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three addresses end differently on purpose of coverage: with a path but no slash,
        // bare, and with a slash. The requests checked below have exactly one slash at the joint.
        // The addresses are written before account() loads the settings.
        ini.writeString(kSmsSection, kSmsGatewayAKey, server.base() + QStringLiteral("/a"));
        ini.writeString(kSmsSection, kSmsGatewayBKey, server.base());
        ini.writeString(kSmsSection, kMessageServiceKey, server.base() + u'/');
        account(0);
    }

    // Writes a complete account and loads it at once, so a test can switch the gateway kind
    // halfway. The default user id contains an ampersand, which would split the query in two if it
    // were sent unencoded.
    void account(int provider, const QString &id = QStringLiteral("corp&1"))
    {
        SmsSettings s;
        s.userId = id;
        s.userName = QStringLiteral("user");
        s.providerType = provider;
        s.content2 = QStringLiteral("[会员姓名]您好，消费[消费金额]元");
        s.sendWay2 = 1;
        // The password goes in as clear text together with the secret box; what ends up in the ini
        // file is the encrypted form, as FailuresKeepTheSecrets checks.
        WriteSmsSettings(ini, secrets, s, kPassword);
        messages.LoadSmsSettings(true);
    }

    static QStringList numbers(int count)
    {
        QStringList out;
        // The counter is padded to eight digits, which makes eleven with the prefix: index 200
        // gives 13900000200. A number thus shows its position in the list, and so the batch it
        // belongs to.
        for (int i = 0; i < count; ++i)
            out << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        return out;
    }
    // The query values of a request.
    static QString param(const FakeHttpServer::Request &r, const char *key)
    {
        // The value comes back still encoded, so it has to be compared with encoded text. Names
        // are case-sensitive, and a parameter that is absent gives the same empty string as one
        // without a value.
        const QByteArray target = r.target;
        const QList<QByteArray> items = target.mid(target.indexOf('?') + 1).split('&');
        for (const QByteArray &item : items)
            if (item.startsWith(QByteArray(key) + '='))
                return QString::fromLatin1(item.mid(qstrlen(key) + 1));
        return {};
    }

    // The space and the ampersand change under encoding while the at sign stays, so a request
    // shows whether the password went through the form rule.
    const QString kPassword = QStringLiteral("p@ss w&rd");
    // Members are initialised in the order of declaration. The directory has to come before the
    // ini file and the secret box, which take their paths from it, and these two and the transport
    // before the messages object built from them.
    QTemporaryDir dir;
    IniFile ini{dir.filePath(QStringLiteral("Default.ini"))};
    SecretBox secrets{dir.filePath(QStringLiteral("secret.key"))};
    FakeHttpServer server;
    NetworkTransport transport{1500};
    CustomerMessages messages{transport, ini, secrets};
    MessageRecorder said;
};

// 250 numbers go out as 100, 100 and 50, with a success message after each batch. The list of
// numbers is the last parameter and its commas stay unencoded, so the part before it is the same
// in the three requests and can be compared as a prefix.
TEST_F(SmsTest, KindASendsGetBatchesOfAHundredWithEveryValueEncoded)
{
    server.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::ok("1:ok"); };
    ASSERT_TRUE(messages.SendSms(numbers(250), QStringLiteral("您好 A&B"), QStringLiteral("2026-03-05 10:00")));
    ASSERT_EQ(server.requests.size(), 3);
    const int sizes[] = {100, 100, 50};
    for (int i = 0; i < 3; ++i) {
        const auto &r = server.requests[i];
        EXPECT_EQ(r.method, "GET");
        EXPECT_TRUE(r.target.startsWith("/a/?CORPID=corp%261&USERNAME=user&PASSWORD=p@ss+w%26rd&CONTENT=%c4%fa%ba%c3+A%26B"
                                        "&sendtime=2026-03-05+10%3a00&MOBILE="))
            << r.target.toStdString();
        EXPECT_EQ(param(r, "MOBILE").split(u',').size(), sizes[i]);
        EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
    }
    // The third batch starts at index 200: no number is repeated or lost where the batches meet.
    EXPECT_EQ(param(server.requests[2], "MOBILE").split(u',').first(), QStringLiteral("13900000200"));
    EXPECT_EQ(said.texts, (QStringList{QStringLiteral("恭喜你第1次成功发送100条短信！"), QStringLiteral("恭喜你第2次成功发送100条短信！"),
                                      QStringLiteral("恭喜你第3次成功发送50条短信！")}));
}

// This kind takes its parameters in the query as well, although it is a POST: the body is empty
// and the length header says 0. The password travels only as its uppercase MD5 digest. 250 numbers
// make two batches, 200 and 50.
TEST_F(SmsTest, KindBPostsHttp10BatchesOfTwoHundredWithTheDigest)
{
    account(1);
    server.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::ok("100|1"); };
    ASSERT_TRUE(messages.SendSms(numbers(250), QStringLiteral("hi"), QString()));
    ASSERT_EQ(server.requests.size(), 2);
    for (const auto &r : server.requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.version, "HTTP/1.0");
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_EQ(r.headers.value("content-length"), "0");
        EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
        // With an empty send time nothing stands between the content and the numbers. The cut at
        // the mobile parameter leaves exactly the part that doesn't change from batch to batch.
        EXPECT_EQ(r.target.left(r.target.indexOf("&mobile=")),
                  ("/tx/?uid=corp%261&pwd=" + MD5Upper(kPassword) + "&content=hi").toLatin1());
        EXPECT_TRUE(param(r, "USERNAME").isEmpty());
    }
    EXPECT_EQ(param(server.requests[0], "mobile").split(u',').size(), 200);
    EXPECT_EQ(param(server.requests[1], "mobile").split(u',').size(), 50);
}

// The replies of both kinds: success goes on, a refusal stops the batches with its reason and an
// empty reply ends the sending quietly.
TEST_F(SmsTest, RepliesOfBothKinds)
{
    struct Case {
        const char *name;
        int provider;
        QByteArray second; // the second batch's reply (the first succeeds)
        int requests;
        const char *last; // the last message; nullptr: none after the first success
        bool result;
    };
    // Kind A counts a first piece of 1 as success and shows the second piece as the reason
    // otherwise. Kind B goes by a number: 100 is success, 107 and 114 have texts of their own, and
    // an unknown code or a word is a refusal with an empty reason. An empty reply also stops after
    // two requests, but the result stays true and no message is added.
    const std::vector<Case> cases = {
        {"AAllSent", 0, "1:ok", 3, "恭喜你第3次成功发送50条短信！", true},
        {"AQuotedReason", 0, "0:\"余额 不足\"", 2, "不好意思，余额 不足", false},
        {"ARefused", 0, "0:余额不足", 2, "不好意思，余额不足", false},
        {"ARefusedWithoutReason", 0, "2", 2, "不好意思，", false},
        {"AEmpty", 0, "", 2, nullptr, true},
        {"BAllSent", 1, "100", 3, "恭喜你第3次成功发送50条短信！", true},
        {"BTooFast", 1, "107|x", 2, "不好意思，频率过快", false},
        {"BLocked", 1, "114", 2, "不好意思，账号被锁，10分钟后登录", false},
        {"BUnknownCode", 1, "999", 2, "不好意思，", false},
        {"BNotANumber", 1, "ok", 2, "不好意思，", false},
        {"BEmpty", 1, "", 2, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        account(c.provider);
        // Requests and messages pile up in objects that outlive the loop, so both are emptied for
        // each case; otherwise the counts and the first message would belong to an earlier one.
        server.requests.clear();
        said.clear();
        // The request being answered is already in the list, so a size of 1 means the first batch.
        // Later batches, the third included, get the case's own reply.
        server.respond = [&](const FakeHttpServer::Request &) {
            // The gateways answer in GBK.
            return FakeHttpServer::ok(server.requests.size() == 1 ? QByteArray(c.provider ? "100" : "1")
                                                                  : ToGbk(QString::fromUtf8(c.second)));
        };
        // Kind A: 250 numbers are three batches; kind B: 450 are three.
        EXPECT_EQ(messages.SendSms(numbers(c.provider ? 450 : 250), QStringLiteral("t"), QString()), c.result);
        EXPECT_EQ(server.requests.size(), c.requests);
        const QString first = QStringLiteral("恭喜你第1次成功发送%1条短信！").arg(c.provider ? 200 : 100);
        ASSERT_FALSE(said.texts.isEmpty());
        EXPECT_EQ(said.texts.first(), first);
        // When no further message is expected, the last text must still be the first success,
        // which proves that the empty reply showed nothing.
        EXPECT_EQ(said.texts.last(), c.last ? QString::fromUtf8(c.last) : first) << said.texts.join(u'|').toStdString();
    }
}

// A moved gateway is followed, for the GET and the HTTP/1.0 POST alike.
TEST_F(SmsTest, RedirectsAreFollowed)
{
    for (int provider : {0, 1}) {
        SCOPED_TRACE(provider);
        account(provider);
        server.requests.clear();
        said.clear();
        // Only a target outside /moved is redirected, so the second request ends the chain. The
        // old target is kept behind the new prefix, query included. For kind B the method has to
        // stay POST, where many HTTP clients would turn a redirected POST into a GET.
        server.respond = [&](const FakeHttpServer::Request &r) {
            if (!r.target.startsWith("/moved"))
                return FakeHttpServer::redirect("/moved" + r.target);
            return FakeHttpServer::ok(provider ? "100" : "1");
        };
        EXPECT_TRUE(messages.SendSms(numbers(1), QStringLiteral("t"), QString()));
        ASSERT_EQ(server.requests.size(), 2);
        EXPECT_TRUE(server.requests[1].target.startsWith("/moved/"));
        EXPECT_EQ(server.requests[1].method, provider ? "POST" : "GET");
        EXPECT_EQ(said.texts, QStringList{QStringLiteral("恭喜你第1次成功发送1条短信！")});
    }
}

// A failed request shows its reason but neither the address, the password nor its digest, and
// the log holds none of them either.
TEST_F(SmsTest, FailuresKeepTheSecrets)
{
    // A Qt message handler is a plain function pointer, so the lambda can't capture anything; it
    // can reach this list only because the list is static. Being static, it also outlives a run of
    // the test and has to be cleared first.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    struct Case {
        const char *name;
        int provider;
        bool refused; // no peer at the address
        // The delay of 4000 is well above the 1500 given to the transport, so the request is given
        // up before the reply arrives.
        int delayMs;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"A500", 0, false, 0, "提交数据失败！原因：HTTP 500"},
        {"B500", 1, false, 0, "提交数据失败！原因：HTTP 500"},
        {"ARefused", 0, true, 0, "提交数据失败！原因：连接被拒绝"},
        {"BRefused", 1, true, 0, "提交数据失败！原因：连接被拒绝"},
        {"ATimeOut", 0, false, 4000, "提交数据失败！原因：请求超时"},
        {"BTimeOut", 1, false, 4000, "提交数据失败！原因：请求超时"},
    };
    // The checks in this loop must not leave the test early: the former message handler is put
    // back only after it, and later tests would otherwise log into this list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.delayMs = c.delayMs;
        server.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::status(500, "no"); };
        QString base = server.base();
        if (c.refused) {
            // Listening on port 0 lets the system pick a free port. The server object is destroyed
            // at the end of this block, which leaves an address where nobody listens and the
            // connection is refused.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        ini.writeString(kSmsSection, kSmsGatewayAKey, base);
        ini.writeString(kSmsSection, kSmsGatewayBKey, base);
        account(c.provider);
        said.clear();
        EXPECT_FALSE(messages.SendSms(numbers(1), QStringLiteral("t"), QString()));
        EXPECT_EQ(said.texts, QStringList{QString::fromUtf8(c.message)});
    }
    qInstallMessageHandler(previous);
    const QString everything = said.texts.join(u'|') + logged.join(u'|');
    // The password is looked for in its clear form, in both percent encodings (a space is %20 in
    // one and a plus sign in the other) and as its digest. The host and a parameter name stand for
    // the address as a whole.
    for (const QString &secret : {kPassword, QString(QUrl::toPercentEncoding(kPassword)), FormEncode(kPassword),
                                  MD5Upper(kPassword), QStringLiteral("127.0.0.1"), QStringLiteral("CORPID")})
        EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();
    EXPECT_TRUE(SecretBox::isEncrypted(ini.readString(kSmsSection, QStringLiteral("Pwd"))));
    // The file is opened only if it exists, since the right side isn't evaluated otherwise. If it
    // does exist, the clear password mustn't be in it.
    EXPECT_FALSE(QFile(ini.path()).exists() && [&] {
        QFile f(ini.path());
        f.open(QIODevice::ReadOnly);
        return f.readAll().contains(kPassword.toUtf8());
    }());
}

// The consumption SMS: the mobile filter, the send ways and the question, then the text sent.
TEST_F(SmsTest, ConsumptionSmsFilters)
{
    struct Case {
        const char *name;
        const char *mobile;
        int sendWay;
        const char *content;
        int answer;
        int asked;
        int requests;
    };
    // Send way 0 never sends, 1 sends at once and 2 asks first. Cases with a bad number, no
    // template or send way 0 end without a question. In AskedNo the question is asked and nothing
    // goes out.
    const std::vector<Case> cases = {
        {"Sent", "13900001111", 1, "[会员姓名]您好", IdYes, 0, 1},
        {"NewerPrefix", "17012345678", 1, "[会员姓名]您好", IdYes, 0, 1},
        {"TenDigits", "1390000111", 1, "[会员姓名]您好", IdYes, 0, 0},
        {"TwelveDigits", "139000011112", 1, "[会员姓名]您好", IdYes, 0, 0},
        {"Never", "13900001111", 0, "[会员姓名]您好", IdYes, 0, 0},
        {"NoTemplate", "13900001111", 1, "", IdYes, 0, 0},
        {"AskedNo", "13900001111", 2, "[会员姓名]您好", IdNo, 1, 0},
        {"AskedYes", "13900001111", 2, "[会员姓名]您好", IdYes, 1, 1},
        {"NoMobile", "", 1, "[会员姓名]您好", IdYes, 0, 0},
    };
    server.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::ok("1"); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ini.writeString(kSmsSection, QStringLiteral("Content2"), QString::fromUtf8(c.content));
        ini.writeInteger(kSmsSection, QStringLiteral("SendWay2"), c.sendWay);
        // A new object for each case, made after the ini values are written, so it works with this
        // case's template and send way and not with settings loaded earlier.
        CustomerMessages fresh(transport, ini, secrets);
        RowSet customer({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text},
                         {QStringLiteral("SJ"), FieldType::Text}});
        customer.appendRow({QStringLiteral("C001"), QStringLiteral("甲医院"), QString::fromLatin1(c.mobile)});
        server.requests.clear();
        ScriptedPrompts prompts({c.answer});
        fresh.SendConsumptionSms(customer, QString(), Decimal(), Dec("12.5"), QStringLiteral("康华"));
        EXPECT_EQ(prompts.asked.size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(prompts.asked.first().text, QStringLiteral("需要短信提示吗?"));
            // The preselected button is No, so pressing Enter without reading doesn't send an SMS.
            EXPECT_EQ(mb::defaultButton(prompts.asked.first().flags), IdNo);
        }
        ASSERT_EQ(server.requests.size(), c.requests);
        if (c.requests) {
            EXPECT_EQ(param(server.requests[0], "CONTENT"), FormEncode(QStringLiteral("甲医院您好")));
            EXPECT_EQ(param(server.requests[0], "MOBILE"), QString::fromLatin1(c.mobile));
        }
    }
}

// Without an account the settings dialog is shown; the account it saves sends at once, none
// sends nothing.
TEST_F(SmsTest, MissingAccountOpensTheSettings)
{
    account(0, QString());
    server.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::ok("1"); };
    int shown = 0;
    // This dialog saves nothing, as when the user cancels it: the send returns false with no
    // request and no message.
    messages.showSettingsDialog = [&] { ++shown; };
    EXPECT_FALSE(messages.SendSms(numbers(1), QStringLiteral("t"), QString()));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(said.texts.isEmpty());

    messages.showSettingsDialog = [&] {
        ++shown;
        ini.writeString(kSmsSection, QStringLiteral("UserId"), QStringLiteral("corp9"));
    };
    EXPECT_TRUE(messages.SendSms(numbers(1), QStringLiteral("t"), QString()));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(param(server.requests[0], "CORPID"), QStringLiteral("corp9"));
}

// An older installation's scrambled password is read as its clear text.
TEST_F(SmsTest, ScrambledPasswordIsRead)
{
    // The fixture has already loaded an account with another password, so the settings must be
    // loaded again once the scrambled value is in the file.
    ini.writeString(kSmsSection, QStringLiteral("Pwd"), ScramblePassword(QStringLiteral("old1"), 0));
    messages.LoadSmsSettings(false);
    server.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::ok("1"); };
    ASSERT_TRUE(messages.SendSms(numbers(1), QStringLiteral("t"), QString()));
    EXPECT_EQ(param(server.requests[0], "PASSWORD"), QStringLiteral("old1"));
}

// The values show the encoding and the source of the parameters: xfje is the header's ZHJ with
// 36.00 sent as 36, czje, ljjf and syjf are the customer's CARD_YE, LJJF and SYJF, and the columns
// missing from these rows go out as 0. The blank in the department name becomes a plus sign.
TEST_F(SmsTest, ChatMessage)
{
    LoginContext login;
    login.SmsCodeId = QStringLiteral("wid&1");
    RowSet header({{QStringLiteral("ID"), FieldType::Text},
                   {QStringLiteral("BMMC"), FieldType::Text},
                   {QStringLiteral("RQ"), FieldType::DateTime},
                   {QStringLiteral("ZHJ"), FieldType::Number}});
    header.appendRow({QStringLiteral("XS1"), QStringLiteral("门市 部"), QDateTime(QDate(2026, 3, 5), QTime(15, 4, 5)),
                      DecV("36.00")});
    RowSet customer({{QStringLiteral("OpenId"), FieldType::Text},
                     {QStringLiteral("CARD_YE"), FieldType::Number},
                     {QStringLiteral("LJJF"), FieldType::Number},
                     {QStringLiteral("SYJF"), FieldType::Number}});
    customer.appendRow({QStringLiteral("o+1"), DecV("5"), DecV("7"),
                        DecV("2")});

    QByteArray reply = R"({"retcode":0,"retmsg":"未关注"})";
    // The reply is captured by reference, so assigning a new one later is enough to change the
    // answer.
    server.respond = [&](const FakeHttpServer::Request &) { return FakeHttpServer::ok(reply); };
    messages.SendChatConsumptionMessage(login, header, customer);
    ASSERT_EQ(server.requests.size(), 1);
    const auto &r = server.requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.headers.value("user-agent"), kLookupUserAgent.toLatin1());
    EXPECT_EQ(r.target, "/Api/Wx/SendTemplateMessage?codeId=wid%261&openId=o%2b1&messageType=2&version=1&first="
                            + EncodeMessageValue(login.SmsFirstLine).toLatin1()
                            + "&djid=XS1&bmmc=%e9%97%a8%e5%b8%82+%e9%83%a8&xfsj=2026-03-05+15%3a04%3a05&xfje=36"
                              "&yhje=0&bcjf=0&czje=5&ljjf=7&syjf=2&remark="
                            + EncodeMessageValue(login.SmsRemark).toLatin1());
    EXPECT_EQ(said.texts, QStringList{QStringLiteral("发送消息失败，原因：未关注")});

    // Only a JSON object that reports a failure is shown to the user. Success, an empty body and
    // JSON of another shape, here an array, stay silent.
    for (const QByteArray &quiet : {QByteArray(R"({"retcode":1,"retmsg":"ok"})"), QByteArray(), QByteArray("[0]")}) {
        said.clear();
        reply = quiet;
        messages.SendChatConsumptionMessage(login, header, customer);
        EXPECT_TRUE(said.texts.isEmpty()) << quiet.toStdString();
    }
    // No chat id for the customer: nothing asked, nothing shown.
    customer.setValue(0, u"OpenId", QString());
    server.requests.clear();
    messages.SendChatConsumptionMessage(login, header, customer);
    EXPECT_TRUE(server.requests.isEmpty());
    // The customer still has no chat id at this point, so the message shows that the account id is
    // checked before the customer. The list holds this one text only, which also proves that the
    // call before it was silent.
    login.SmsCodeId.clear();
    messages.SendChatConsumptionMessage(login, header, customer);
    EXPECT_EQ(said.texts, QStringList{QStringLiteral("请先在帐套选项中填写微信帐号")});
}

// After an audit: the SMS carries the header's ZJE; with msgXf only the chat message goes, and a
// customer without a chat id gets nothing.
class SaleMessageTest : public SalesAccountSet {};

TEST_P(SaleMessageTest, SmsOrChatAfterTheSale)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Default.ini")));
    SecretBox secrets(dir.filePath(QStringLiteral("secret.key")));
    FakeHttpServer server;
    server.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::ok("1"); };
    // No gateway kind is written, and the request below still has the form of kind A, with CONTENT
    // and MOBILE.
    ini.writeString(kSmsSection, kSmsGatewayAKey, server.base());
    ini.writeString(kSmsSection, kMessageServiceKey, server.base());
    ini.writeString(kSmsSection, QStringLiteral("UserId"), QStringLiteral("corp"));
    ini.writeString(kSmsSection, QStringLiteral("Content2"), QStringLiteral("[会员姓名]消费[消费金额]元"));
    ini.writeInteger(kSmsSection, QStringLiteral("SendWay2"), 1);
    NetworkTransport transport(1500);
    RowSet header({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("DWBM"), FieldType::Text},
                   {QStringLiteral("ZJE"), FieldType::Number}, {QStringLiteral("ZHJ"), FieldType::Number}});
    // ZJE and ZHJ differ so that the amounts can be told apart: the SMS must say 32, and the chat
    // message must carry 36.
    header.appendRow({QStringLiteral("XS1"), QStringLiteral("C001"), DecV("32"),
                      DecV("36")});

    CustomerMessages sms(transport, ini, secrets);
    // The header holds only the customer's code. The name and the mobile number in the SMS come
    // from the row of C001 that SetUp put into the database.
    SendSaleMessage(db(), m_login, header, sms);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].target.contains(
        ("&CONTENT=" + FormEncode(QStringLiteral("甲医院消费32元")) + "&MOBILE=13900001111").toLatin1()))
        << server.requests[0].target.toStdString();

    LoginContext chat = m_login;
    chat.SmsOnSale = true;
    chat.SmsCodeId = QStringLiteral("wid");
    server.requests.clear();
    CustomerMessages quiet(transport, ini, secrets);
    SendSaleMessage(db(), chat, header, quiet);
    EXPECT_TRUE(server.requests.isEmpty());
    // The same objects are used before and after this update, so the chat id has to be read from
    // the database at each sale and not remembered.
    db().execute(QStringLiteral("update BM_WLDW set OpenId = 'o1' where BM = 'C001'"));
    SendSaleMessage(db(), chat, header, quiet);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].target.startsWith("/Api/Wx/SendTemplateMessage?codeId=wid&openId=o1&"));
    EXPECT_TRUE(server.requests[0].target.contains("&xfje=36&"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaleMessageTest, kBothKinds, KindName);

} // namespace
