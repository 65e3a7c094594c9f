/*
 * Turns a server name into an address by asking a configured web service. ResolveServerAddress
 * calls CallLookupService, which builds the request on LookupBaseAddress and fetches it through
 * HttpGetText. Failures travel up as an empty string, and IsHostNameOrAddress decides whether a
 * reply may replace the name.
 */
#include "context/ServerLookup.h"

#include "base/ProgramFolder.h"
#include "context/HttpClient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace meddesk {

QString HttpGetText(const QString &address, int timeoutMs)
{
    const HttpReply reply = HttpGet(address, {{"User-Agent", kLookupUserAgent.toLatin1()}}, timeoutMs);
    return reply.ok ? QString::fromUtf8(reply.body) : QString();
}

QString LookupBaseAddress()
{
    QString host = DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("LookupHost")).trimmed();
    // Trailing slashes go first, so a host ending in "/" does not yield "//Api/Erp/".
    while (host.endsWith(u'/'))
        host.chop(1);
    if (host.isEmpty())
        return QString();
    return host + QStringLiteral("/Api/Erp/");
}

QString CallLookupService(const QString &method, const LookupQuery &query)
{
    const QString base = LookupBaseAddress();
    if (base.isEmpty())
        return QString();
    QStringList items;
    for (const auto &[key, value] : query)
        items << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return HttpGetText(base + QString::fromLatin1(QUrl::toPercentEncoding(method)) + u'?' + items.join(u'&'));
}

bool IsHostNameOrAddress(const QString &reply)
{
    if (reply.isEmpty() || reply.size() > 253)
        return false;
    QHostAddress address;
    // Text that parses as an address is decided here and never reaches the host pattern; one with
    // a zone ("fe80::1%eth0") is refused.
    if (address.setAddress(reply))
        return !reply.contains(u'%') && !reply.contains(u'/');
    // Each label has 1 to 63 letters, digits or hyphens and neither starts nor ends with a hyphen.
    static const QRegularExpression host(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return host.match(reply).hasMatch();
}

bool ResolveServerAddress(QString &serverName)
{
    serverName = serverName.trimmed().toLower();
    if (!serverName.contains(QStringLiteral(".org")) && !serverName.contains(QStringLiteral(".top")))
        return false;
    QString suffix;
    const qsizetype comma = serverName.indexOf(u',');
    if (comma >= 0) {
        // The suffix keeps its comma: "abc.org,1433" splits into "abc.org" and ",1433", and only
        // the first part is sent.
        suffix = serverName.mid(comma);
        serverName = serverName.left(comma);
    }
    const QString reply =
        CallLookupService(QStringLiteral("GetServerDynIP"), {{QStringLiteral("compCode"), serverName}}).trimmed();
    // "null" would pass as a host name, so it needs its own test. On this path serverName stays
    // without its comma part.
    if (reply == u"null" || !IsHostNameOrAddress(reply))
        return true;
    serverName = reply + suffix;
    return false;
}

} // namespace meddesk
