/*
 * Tells a customer about a sale, either by SMS through one of two gateways or by a chat template
 * message through a web service. SendSaleMessage finds the customer row and picks the route; the
 * SMS route loads its settings, fills the template, and passes a request builder and a reply check
 * to sendBatches. The loaded account, templates and gateway base address stay in the object
 * between calls, so settings must be loaded before anything is sent. SMS values and replies are
 * GBK, those of the chat service UTF-8. Failures end in a message box or a log line, and the sale
 * code gets no result back.
 */
#include "documents/sales/Sms.h"

#include "base/IniFile.h"
#include "base/Md5.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/RowSet.h"
#include "base/Secrets.h"
#include "context/LoginContext.h"
#include "context/RememberedPassword.h"
#include "context/ServerLookup.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtDebug>

#include <memory>

namespace meddesk {

namespace {

const QString kSubmitFailed = QStringLiteral("提交数据失败！");
const QString kSorry = QStringLiteral("不好意思，");
// Goes out on the GET requests of kind A as well, since SubmitSmsRequest builds one header set for
// both verbs.
const QByteArray kFormContentType = "application/x-www-form-urlencoded";

// Gives the first row's value as text, and "" alike for no rows, a missing column or a null, so
// callers need only test for empty.
QString valueText(const RowSet &rows, QStringView column)
{
    if (rows.isEmpty() || !rows.hasColumn(column))
        return {};
    const QVariant v = rows.value(0, column);
    if (v.isNull())
        return {};
    // Numeric values are printed through Decimal. Values that are already strings skip this even
    // when they look like numbers, so a code such as "007" keeps its zeros.
    bool number = false;
    const Decimal d = Decimal::fromVariant(v, &number);
    return number && v.typeId() != QMetaType::QString ? d.toString() : v.toString();
}

// Maps reply codes 101 to 114 onto the 14 texts in order: 101 is index 0, 105 is index 4 (内容过多),
// 114 is index 13. The range check and the array must change together, or the index runs past the
// end.
QString gatewayKindBReason(int code)
{
    static const char *const reasons[] = {"验证失败",   "短信不足",         "操作失败",     "非法字符",
                                          "内容过多",   "号码过多",         "频率过快",     "号码内容空",
                                          "账号冻结",   "禁止频繁单条发送", "系统暂定发送", "号码错误",
                                          "定时时间格式不对", "账号被锁，10分钟后登录"};
    if (code < 101 || code > 114)
        return {};
    return QString::fromUtf8(reasons[code - 101]);
}

QString successText(int batch, qsizetype numbers)
{
    return QStringLiteral("恭喜你第%1次成功发送%2条短信！").arg(batch).arg(numbers);
}

} // namespace

// ---- Settings ---------------------------------------------------------------------------------

SmsSettings ReadSmsSettings(const IniFile &ini, const SecretBox &)
{
    // Missing integers read as 0, which means gateway kind A for ProviderType and no sending for
    // the two send ways.
    SmsSettings s;
    s.userId = ini.readString(kSmsSection, QStringLiteral("UserId"));
    s.userName = ini.readString(kSmsSection, QStringLiteral("UserName"));
    s.storedPassword = ini.readString(kSmsSection, QStringLiteral("Pwd"));
    s.providerType = ini.readInteger(kSmsSection, QStringLiteral("ProviderType"), 0);
    s.content1 = ini.readString(kSmsSection, QStringLiteral("Content1"));
    s.sendWay1 = ini.readInteger(kSmsSection, QStringLiteral("SendWay1"), 0);
    s.content2 = ini.readString(kSmsSection, QStringLiteral("Content2"));
    s.sendWay2 = ini.readInteger(kSmsSection, QStringLiteral("SendWay2"), 0);
    return s;
}

// The password written is `plainPassword`, sealed here; `s.storedPassword` is ignored. The
// base-address keys of the section are not touched, so they keep their values when the settings
// are saved.
void WriteSmsSettings(IniFile &ini, const SecretBox &secrets, const SmsSettings &s, const QString &plainPassword)
{
    ini.writeString(kSmsSection, QStringLiteral("UserId"), s.userId);
    ini.writeString(kSmsSection, QStringLiteral("UserName"), s.userName);
    ini.writeString(kSmsSection, QStringLiteral("Pwd"), StoreRememberedPassword(secrets, plainPassword));
    ini.writeInteger(kSmsSection, QStringLiteral("ProviderType"), s.providerType);
    ini.writeString(kSmsSection, QStringLiteral("Content1"), s.content1);
    ini.writeString(kSmsSection, QStringLiteral("Content2"), s.content2);
    ini.writeInteger(kSmsSection, QStringLiteral("SendWay1"), s.sendWay1);
    ini.writeInteger(kSmsSection, QStringLiteral("SendWay2"), s.sendWay2);
}

QString SmsPassword(const SecretBox &secrets, const SmsSettings &settings)
{
    return ReadRememberedPassword(secrets, settings.storedPassword);
}

QString MessageBaseAddress(const QString &setting)
{
    // Trimming comes first, because a trailing blank would hide the slashes from the loop. For
    // example " host// " is cut to "host" and then gets the https scheme.
    QString base = setting.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    // Tested before the scheme is added, so a blank setting or a lone "/" stays "", which callers
    // take as "address not set".
    if (base.isEmpty())
        return {};
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

// ---- Encoding and replies ---------------------------------------------------------------------

QString FormEncode(const QByteArray &bytes)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    // Three characters per byte is the longest result, reached when every byte is escaped.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Bytes of GBK and UTF-8 text go above 127. As a signed char they would be negative, and
        // `c >> 4` would give an index outside `hex`.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || QByteArrayView("!$'()*-.@_").contains(ch)) {
            out += QLatin1Char(ch);
        } else if (c == ' ') {
            out += u'+';
        } else {
            // The high half comes first: byte 0xD6 gives 13 and 6, so "%d6".
            out += u'%';
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

// The same text differs between the two forms: 中 is "%d6%d0" here and "%e4%b8%ad" from
// EncodeMessageValue, so the two must not be swapped.
QString FormEncode(const QString &text)
{
    return FormEncode(ToGbk(text));
}

QString EncodeMessageValue(const QString &text)
{
    return FormEncode(text.toUtf8());
}

bool IsMobileNumber(const QString &number)
{
    // Nothing but the 11 digits is allowed, so blanks, dashes or a country prefix make the match
    // fail. SendConsumptionSms trims the number first for this reason.
    static const QRegularExpression mobile(QStringLiteral("^1[3-9][0-9]{9}$"));
    return mobile.match(number).hasMatch();
}

// An empty reply gives an empty list, and "a::b" gives "a", "" and "b". Callers therefore read
// pieces with value(), which yields "" for an index that is not there.
QStringList SplitReply(const QString &reply, QChar delimiter)
{
    QStringList pieces;
    qsizetype i = 0;
    const qsizetype n = reply.size();
    // Control characters count as blanks too, so a line end after the reply does not become part
    // of the last piece.
    auto blank = [](QChar c) { return c.unicode() <= u' '; };
    while (i < n) {
        while (i < n && blank(reply[i]))
            ++i;
        if (i >= n)
            break;
        QString piece;
        if (reply[i] == u'"') {
            ++i;
            while (i < n) {
                if (reply[i] == u'"') {
                    // Two double quotes inside a quoted piece stand for one: "a""b" in quotes
                    // reads as a"b. A single one closes the piece, and without a closing quote the
                    // piece runs to the end of the reply.
                    if (i + 1 < n && reply[i + 1] == u'"') {
                        piece += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                piece += reply[i++];
            }
        } else {
            // May take no character when the delimiter comes at once. That adds an empty piece,
            // and the delimiter is skipped below, so the outer loop still moves on.
            while (i < n && reply[i] != delimiter && !blank(reply[i]))
                piece += reply[i++];
        }
        pieces << piece;
        while (i < n && blank(reply[i]))
            ++i;
        if (i < n && reply[i] == delimiter) {
            ++i;
            // A delimiter at the very end is followed by one more empty piece, so "1:" gives "1"
            // and "".
            if (i >= n)
                pieces << QString();
        }
    }
    return pieces;
}

// ---- Transport --------------------------------------------------------------------------------

HttpReply NetworkTransport::get(const QString &address, const HttpHeaders &headers)
{
    // The values go out in the gateway's own percent-encoding (lower-case hex), as written.
    return HttpSend("GET", false, address, headers, m_timeoutMs);
}

HttpReply NetworkTransport::post(const QString &address, const HttpHeaders &headers)
{
    return HttpPost10(address, headers, m_timeoutMs);
}

// ---- The unit ---------------------------------------------------------------------------------

CustomerMessages::CustomerMessages(MessageTransport &transport, IniFile &ini, const SecretBox &secrets)
    : m_transport(transport), m_ini(ini), m_secrets(secrets)
{
}

// With `withTemplates` false only the account and the base address are refreshed, while the
// templates and send ways already held stay as they were.
void CustomerMessages::LoadSmsSettings(bool withTemplates)
{
    const SmsSettings read = ReadSmsSettings(m_ini, m_secrets);
    m_settings.userId = read.userId;
    m_settings.userName = read.userName;
    m_settings.storedPassword = read.storedPassword;
    m_settings.providerType = read.providerType;
    if (withTemplates) {
        m_settings.content1 = read.content1;
        m_settings.content2 = read.content2;
        // A stored 0 or an empty template becomes -1. In m_sendWay2 the value 0 means "not loaded
        // yet", so keeping it would make SendConsumptionSms read the settings again at each sale.
        m_settings.sendWay1 = read.content1.isEmpty() || read.sendWay1 == 0 ? -1 : read.sendWay1;
        m_settings.sendWay2 = read.content2.isEmpty() || read.sendWay2 == 0 ? -1 : read.sendWay2;
        m_sendWay2 = m_settings.sendWay2;
    }
    // Follows the provider type just read, so a switch of gateway also switches the address. Any
    // type other than 0 takes the key of kind B, though SendSms sends for 0 and 1 only.
    m_base = MessageBaseAddress(
        m_ini.readString(kSmsSection, m_settings.providerType == 0 ? kSmsGatewayAKey : kSmsGatewayBKey));
}

// Without an installed dialog this is just a reload of the account from the ini file.
void CustomerMessages::ShowSmsSettings()
{
    if (showSettingsDialog)
        showSettingsDialog();
    LoadSmsSettings(false);
}

QString CustomerMessages::ComposeConsumptionText(const QString &templ, const RowSet &customer, const QString &cardNumber,
                                                 const Decimal &points, const Decimal &amount,
                                                 const QString &companyName, const QDateTime &now)
{
    const QString name = valueText(customer, u"MC");
    QString surname;
    // Takes the first character of the name. One outside the basic plane fills two QChars, and
    // cutting after the first would leave half a character.
    if (!name.isEmpty())
        surname = name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
    const QList<std::pair<QString, QString>> replacements = {
        {QStringLiteral("[会员姓名]"), name},
        {QStringLiteral("[会员姓氏]"), surname},
        {QStringLiteral("[会员称谓]"),
         valueText(customer, u"XB") == u"女" ? QStringLiteral("女士") : QStringLiteral("先生")},
        {QStringLiteral("[会员卡号]"), cardNumber},
        {QStringLiteral("[卡号尾号]"), cardNumber.right(4)},
        {QStringLiteral("[业务时间]"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
        {QStringLiteral("[消费金额]"), amount.toString()},
        {QStringLiteral("[充值余额]"), valueText(customer, u"CARD_YE")},
        {QStringLiteral("[本次积分]"), points.toString()},
        {QStringLiteral("[累计积分]"), valueText(customer, u"LJJF")},
        {QStringLiteral("[剩余积分]"), valueText(customer, u"SYJF")},
        {QStringLiteral("[公司简称]"), companyName},
    };
    QString text = templ;
    for (const auto &[placeholder, value] : replacements)
        text.replace(placeholder, value);
    return text;
}

// The checks run from cheap to intrusive: send way, then mobile number, then the question. The
// user is therefore not asked about a message that could not go out.
void CustomerMessages::SendConsumptionSms(const RowSet &customer, const QString &cardNumber, const Decimal &points,
                                          const Decimal &amount, const QString &companyName)
{
    if (m_sendWay2 == 0)
        LoadSmsSettings(true);
    // Covers the -1 that LoadSmsSettings sets for "off". Of the values left, 2 asks first and the
    // others send at once.
    if (m_sendWay2 < 0)
        return;
    const QString mobile = valueText(customer, u"SJ").trimmed();
    if (!IsMobileNumber(mobile))
        return;
    if (m_sendWay2 == 2
        && ShowMessageBox(QStringLiteral("需要短信提示吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    // SendSaleMessage passes an empty card number, so for a sale the customer code BM fills the
    // card placeholders.
    const QString card = cardNumber.isEmpty() ? valueText(customer, u"BM") : cardNumber;
    const QString text = ComposeConsumptionText(m_settings.content2, customer, card, points, amount, companyName,
                                                QDateTime::currentDateTime());
    // The empty send time leaves the `sendtime` parameter out of the request.
    SendSms({mobile}, text, QString());
}

// Expects the settings to be loaded. On a fresh object the user id is still empty, so the settings
// dialog would open even when the ini file holds an account.
bool CustomerMessages::SendSms(const QStringList &mobiles, const QString &text, const QString &sendTime)
{
    if (m_settings.userId.isEmpty())
        ShowSmsSettings();
    // Asked again because the dialog may have been closed without an account, or none is
    // installed.
    if (m_settings.userId.isEmpty())
        return false;
    if (m_settings.providerType == 0)
        return SendSmsKindA(mobiles, text, sendTime);
    if (m_settings.providerType == 1)
        return SendSmsKindB(mobiles, text, sendTime);
    return false;
}

// Separates two outcomes: nullopt is a failed request the user has already been told about, while
// an empty string is a request that went through with no text in the reply.
std::optional<QString> CustomerMessages::SubmitSmsRequest(const QString &address, bool post)
{
    const HttpHeaders headers{{"Content-Type", kFormContentType}};
    const HttpReply reply = post ? m_transport.post(address, headers) : m_transport.get(address, headers);
    if (!reply.ok) {
        qWarning().noquote() << "SMS gateway request failed:" << reply.error;
        ShowErrorBox(kSubmitFailed, reply.error, kPromptCaptionColon, mb::Warning);
        return std::nullopt;
    }
    const QString body = FromGbk(reply.body);
    if (body.isEmpty())
        qInfo().noquote() << "SMS gateway answered with an empty reply: sending unconfirmed";
    return body;
}

// Cuts the numbers into groups and sends one request for each, stopping at the first that fails or
// is refused. With 250 numbers and a size of 100 the groups are 100, 100 and 50. False can
// therefore come back after earlier groups were accepted.
bool CustomerMessages::sendBatches(const QStringList &mobiles, int batchSize,
                                   const std::function<QString(const QString &)> &request,
                                   const std::function<std::pair<bool, QString>(const QString &)> &verdict, bool post)
{
    // The callers have already put m_base at the front of their addresses, so without it no
    // request would have a host.
    if (m_base.isEmpty()) {
        qWarning().noquote() << "SMS gateway address not set";
        ShowErrorBox(kSubmitFailed, QStringLiteral("未设置短信网关地址"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Stays false when the list of numbers is empty, as no request is made then.
    bool sent = false;
    int batch = 0;
    for (qsizetype first = 0; first < mobiles.size(); first += batchSize) {
        const QStringList numbers = mobiles.mid(first, batchSize);
        QStringList encoded;
        // Each number is encoded alone and joined afterwards, because FormEncode would turn the
        // separating commas into "%2c".
        for (const QString &m : numbers)
            encoded << FormEncode(m);
        const std::optional<QString> answered = SubmitSmsRequest(request(encoded.join(u',')), post);
        if (!answered)
            return false;
        // An empty reply ends the sending; it counts as sent, unconfirmed.
        const QString &reply = *answered;
        if (reply.isEmpty())
            return true;
        const auto [ok, reason] = verdict(reply);
        if (!ok) {
            ShowMessageBox(kSorry + reason, kPromptCaptionColon, mb::Information);
            return false;
        }
        // Counts accepted groups from 1 and names the size of this group, not the running total.
        ShowMessageBox(successText(++batch, numbers.size()), kPromptCaptionColon, mb::Information);
        sent = true;
    }
    return sent;
}

bool CustomerMessages::SendSmsKindA(const QStringList &mobiles, const QString &text, const QString &sendTime)
{
    // Holds everything but the numbers, so it is built once and shared by all groups. The lambda
    // below refers to it, which works because sendBatches finishes before this method returns.
    QString fixed = m_base + QStringLiteral("/?CORPID=") + FormEncode(m_settings.userId) + QStringLiteral("&USERNAME=")
                    + FormEncode(m_settings.userName) + QStringLiteral("&PASSWORD=")
                    + FormEncode(SmsPassword(m_secrets, m_settings)) + QStringLiteral("&CONTENT=") + FormEncode(text);
    if (!sendTime.isEmpty())
        fixed += QStringLiteral("&sendtime=") + FormEncode(sendTime);
    return sendBatches(
        mobiles, 100, [&](const QString &numbers) { return fixed + QStringLiteral("&MOBILE=") + numbers; },
        [](const QString &reply) {
            // A first piece of "1" means accepted, and the second is the reason shown otherwise:
            // "0:余额不足" is refused with 余额不足.
            const QStringList pieces = SplitReply(reply, u':');
            return std::pair<bool, QString>{pieces.value(0) == u"1", pieces.value(1)};
        },
        false);
}

bool CustomerMessages::SendSmsKindB(const QStringList &mobiles, const QString &text, const QString &sendTime)
{
    // Differs from kind A in parameter names, in sending the password as an MD5 value, and in
    // taking up to 200 numbers by POST. The values still travel in the address, not in the body.
    QString fixed = m_base + QStringLiteral("/tx/?uid=") + FormEncode(m_settings.userId) + QStringLiteral("&pwd=")
                    + MD5Upper(SmsPassword(m_secrets, m_settings)) + QStringLiteral("&content=") + FormEncode(text);
    if (!sendTime.isEmpty())
        fixed += QStringLiteral("&sendtime=") + FormEncode(sendTime);
    return sendBatches(
        mobiles, 200, [&](const QString &numbers) { return fixed + QStringLiteral("&mobile=") + numbers; },
        [](const QString &reply) {
            // Only the first piece counts: "100" is accepted, while "103" is looked up as 操作失败. A
            // reply that is no number, or a code outside the table, leaves the reason empty, and
            // the box then shows just the apology.
            const QString first = SplitReply(reply, u'|').value(0);
            if (first == u"100")
                return std::pair<bool, QString>{true, {}};
            bool number = false;
            const int code = first.toInt(&number);
            return std::pair<bool, QString>{false, number ? gatewayKindBReason(code) : QString()};
        },
        true);
}

// `query` must arrive already encoded, as it is appended unchanged. A missing address and a failed
// request both give "", with a log line but no message box.
QString CustomerMessages::CallMessageService(const QString &method, const QString &query)
{
    // Read at each call, unlike the gateway address held in m_base, so a changed setting works
    // from the next message on.
    const QString base = MessageBaseAddress(m_ini.readString(kSmsSection, kMessageServiceKey));
    if (base.isEmpty()) {
        qWarning().noquote() << "message service address not set";
        return {};
    }
    const HttpReply reply = m_transport.get(base + QStringLiteral("/Api/Wx/") + method + u'?' + query,
                                            {{"User-Agent", kLookupUserAgent.toLatin1()}});
    if (!reply.ok) {
        qWarning().noquote() << "message service request failed:" << reply.error;
        return {};
    }
    return QString::fromUtf8(reply.body);
}

void CustomerMessages::SendChatConsumptionMessage(const LoginContext &login, const RowSet &header,
                                                  const RowSet &customer)
{
    if (login.SmsCodeId.isEmpty()) {
        ShowMessageBox(QStringLiteral("请先在帐套选项中填写微信帐号"), kPromptCaptionColon, mb::Information);
        return;
    }
    // A customer without a chat id is passed over silently, whereas a missing account id above is
    // a setup matter the user is told about.
    const QString openId = valueText(customer, u"OpenId");
    if (openId.isEmpty())
        return;
    // Without a usable date the parameter `xfsj` is still sent, with an empty value.
    const QDateTime rq = header.isEmpty() || !header.hasColumn(u"RQ") ? QDateTime() : header.dateTime(0, u"RQ");
    // The outbound carries no discount amount or points of its own: those go as "0".
    auto orZero = [&](QStringView column) {
        const QString v = valueText(header, column);
        return v.isEmpty() ? QStringLiteral("0") : v;
    };
    const QString query =
        QStringLiteral("codeId=") + EncodeMessageValue(login.SmsCodeId) + QStringLiteral("&openId=")
        + EncodeMessageValue(openId) + QStringLiteral("&messageType=2&version=1") + QStringLiteral("&first=")
        + EncodeMessageValue(login.SmsFirstLine) + QStringLiteral("&djid=") + EncodeMessageValue(valueText(header, u"ID"))
        + QStringLiteral("&bmmc=") + EncodeMessageValue(valueText(header, u"BMMC")) + QStringLiteral("&xfsj=")
        + EncodeMessageValue(rq.isValid() ? rq.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString())
        + QStringLiteral("&xfje=") + EncodeMessageValue(valueText(header, u"ZHJ")) + QStringLiteral("&yhje=")
        + EncodeMessageValue(orZero(u"YHE")) + QStringLiteral("&bcjf=") + EncodeMessageValue(orZero(u"BCJF"))
        + QStringLiteral("&czje=") + EncodeMessageValue(valueText(customer, u"CARD_YE")) + QStringLiteral("&ljjf=")
        + EncodeMessageValue(valueText(customer, u"LJJF")) + QStringLiteral("&syjf=")
        + EncodeMessageValue(valueText(customer, u"SYJF")) + QStringLiteral("&remark=")
        + EncodeMessageValue(login.SmsRemark);
    const QString reply = CallMessageService(QStringLiteral("SendTemplateMessage"), query);
    // The "" of a failed call does not parse to an object, so it ends here without a box.
    const QJsonDocument json = QJsonDocument::fromJson(reply.toUtf8());
    if (!json.isObject())
        return;
    // The code is accepted as a JSON number or as a string. A retcode of 0 brings up the failure
    // box with `retmsg`; any other value, or none, ends silently.
    const QJsonValue code = json.object().value(QStringLiteral("retcode"));
    bool zero = false;
    if (code.isDouble())
        zero = code.toDouble() == 0;
    else if (code.isString()) {
        bool number = false;
        // toInt also gives 0 for text that is no number, so `number` must be true as well: "0"
        // counts as zero, "abc" does not.
        zero = code.toString().trimmed().toInt(&number) == 0 && number;
    }
    if (zero)
        ShowMessageBox(QStringLiteral("发送消息失败，原因：") + json.object().value(QStringLiteral("retmsg")).toString(),
                       kPromptCaptionColon, mb::Information);
}

CustomerMessages &RunCustomerMessages()
{
    // Held for the run; taken anew when the program folder was opened again.
    static NetworkTransport transport;
    static std::unique_ptr<SecretBox> secrets;
    static std::unique_ptr<CustomerMessages> messages;
    static const IniFile *on = nullptr;
    // Compares the address of the ini object, not its content, so edits within the same file do
    // not cause a rebuild. A rebuilt object starts with no settings loaded and no
    // showSettingsDialog, and references returned earlier are no longer valid.
    if (!messages || on != &DefaultIni()) {
        on = &DefaultIni();
        // Must go before the new SecretBox is stored, because the old object holds a reference to
        // the box that the assignment destroys.
        messages.reset();
        secrets = std::make_unique<SecretBox>(ProgramPath(QStringLiteral("secret.key")));
        messages = std::make_unique<CustomerMessages>(transport, DefaultIni(), *secrets);
    }
    return *messages;
}

void SendSaleMessage(Connection &db, const LoginContext &login, const RowSet &header, CustomerMessages &messages)
{
    if (header.isEmpty())
        return;
    // The whole row is fetched because the two routes read different columns, such as SJ and MC
    // for the SMS and OpenId for the chat message.
    const RowSet customer =
        db.select(QStringLiteral("select * from BM_WLDW where BM = ?"), {header.text(0, u"DWBM")});
    // A header whose DWBM matches no customer ends without any message.
    if (customer.isEmpty())
        return;
    if (login.SmsOnSale)
        messages.SendChatConsumptionMessage(login, header, customer);
    else
        messages.SendConsumptionSms(customer, QString(), Decimal(), header.decimal(0, u"ZJE"), login.CompanyName);
}

} // namespace meddesk
