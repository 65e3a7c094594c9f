#pragma once

#include "base/Decimal.h"
#include "context/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace meddesk {

class Connection;
class IniFile;
class RowSet;
class SecretBox;
struct LoginContext;

// Section SMS of Default.ini: the SMS account, the gateway kind, the two templates and the base
// addresses of the two gateways and of the message web service. The password is kept as it is
// stored ("enc1:" form); it is opened only to build a request.
struct SmsSettings {
    QString userId;
    QString userName;
    QString storedPassword;
    int providerType = 0; // 0 gateway kind A, 1 kind B
    QString content1;     // the recharge template
    int sendWay1 = 0;     // 0 never, 1 at once, 2 after a question
    QString content2;     // the consumption template
    int sendWay2 = 0;
};

inline const QString kSmsSection = QStringLiteral("SMS");
// The base-address keys of section SMS (scheme and host, for kind A also the port); an address
// without a scheme is taken as https. There is no built-in host.
inline const QString kSmsGatewayAKey = QStringLiteral("GatewayA");
inline const QString kSmsGatewayBKey = QStringLiteral("GatewayB");
inline const QString kMessageServiceKey = QStringLiteral("MessageService");

// Reads the section; a password in the older scrambled form is taken as its clear text sealed.
SmsSettings ReadSmsSettings(const IniFile &ini, const SecretBox &secrets);
// Writes the dialog's keys; `plainPassword` is stored encrypted.
void WriteSmsSettings(IniFile &ini, const SecretBox &secrets, const SmsSettings &settings, const QString &plainPassword);
// The clear password of the settings ("" when it does not open).
QString SmsPassword(const SecretBox &secrets, const SmsSettings &settings);

// A base-address setting as used: trimmed, without trailing "/", https when no scheme is given.
QString MessageBaseAddress(const QString &setting);

// Every byte of `bytes` is kept when a letter, a digit or one of !$'()*-.@_, a blank becomes "+",
// any other byte "%" and two lower-case hexadecimal digits.
QString FormEncode(const QByteArray &bytes);
// The gateways' form: the GBK bytes of the text encoded.
QString FormEncode(const QString &text);
// The message service's form: the UTF-8 bytes encoded.
QString EncodeMessageValue(const QString &text);

// Mainland mobile numbers: 11 digits, "1" then 3 to 9.
bool IsMobileNumber(const QString &number);

// The pieces of a gateway reply cut at `delimiter`; blanks also end a piece, a piece in double
// quotes is taken whole.
QStringList SplitReply(const QString &reply, QChar delimiter);

// How requests reach the gateways and the message service.
class MessageTransport {
public:
    virtual ~MessageTransport() = default;
    virtual HttpReply get(const QString &address, const HttpHeaders &headers) = 0;
    // POST as HTTP/1.0 with an empty form body.
    virtual HttpReply post(const QString &address, const HttpHeaders &headers) = 0;
};

// The network: HttpGet and HttpPost10 with a time-out per request.
class NetworkTransport : public MessageTransport {
public:
    explicit NetworkTransport(int timeoutMs = 15000) : m_timeoutMs(timeoutMs) {}
    HttpReply get(const QString &address, const HttpHeaders &headers) override;
    HttpReply post(const QString &address, const HttpHeaders &headers) override;

private:
    int m_timeoutMs;
};

// The customer messages after a sale: the consumption SMS through gateway kind A or B and the
// chat template message through the message web service. Messages and questions go through the
// message routines of base/; nothing here fails the caller.
class CustomerMessages {
public:
    CustomerMessages(MessageTransport &transport, IniFile &ini, const SecretBox &secrets);

    // Shows the settings dialog (installed by the windows) and reloads the account after it.
    std::function<void()> showSettingsDialog;

    void LoadSmsSettings(bool withTemplates);
    void ShowSmsSettings();
    // The consumption SMS to the customer row's mobile (SJ).
    void SendConsumptionSms(const RowSet &customer, const QString &cardNumber, const Decimal &points,
                            const Decimal &amount, const QString &companyName);
    bool SendSms(const QStringList &mobiles, const QString &text, const QString &sendTime);
    // The chat template message of one sale: the outbound header and the customer row.
    void SendChatConsumptionMessage(const LoginContext &login, const RowSet &header, const RowSet &customer);

    // The consumption text of a template for the customer (placeholders replaced).
    static QString ComposeConsumptionText(const QString &templ, const RowSet &customer, const QString &cardNumber,
                                          const Decimal &points, const Decimal &amount, const QString &companyName,
                                          const QDateTime &now);

    int heldSendWay2() const { return m_sendWay2; }

private:
    bool SendSmsKindA(const QStringList &mobiles, const QString &text, const QString &sendTime);
    bool SendSmsKindB(const QStringList &mobiles, const QString &text, const QString &sendTime);
    // The reply body; nothing after a shown failure.
    std::optional<QString> SubmitSmsRequest(const QString &address, bool post);
    QString CallMessageService(const QString &method, const QString &query);
    bool sendBatches(const QStringList &mobiles, int batchSize, const std::function<QString(const QString &)> &request,
                     const std::function<std::pair<bool, QString>(const QString &)> &verdict, bool post);

    MessageTransport &m_transport;
    IniFile &m_ini;
    const SecretBox &m_secrets;
    SmsSettings m_settings;
    QString m_base;
    int m_sendWay2 = 0; // 0: templates not loaded yet; -1 off
};

// The process's messages over the network, on Default.ini and the program folder's key.
CustomerMessages &RunCustomerMessages();

// After a committed audit of a sales outbound: with msgXf the chat message, else the consumption
// SMS with an empty card number, 0 points and the header's ZJE.
void SendSaleMessage(Connection &db, const LoginContext &login, const RowSet &header, CustomerMessages &messages);

} // namespace meddesk
