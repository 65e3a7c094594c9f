#include "context/ServerLookup.h"

#include "base/ProgramFolder.h"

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
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return QString();
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, kLookupUserAgent);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A last guard should the transfer time-out not fire (a stalled name lookup).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(timeoutMs + 1000);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString text;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        text = QString::fromUtf8(reply->readAll());
    delete reply;
    return text;
}

QString LookupBaseAddress()
{
    QString host = DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("LookupHost")).trimmed();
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
    if (address.setAddress(reply))
        return !reply.contains(u'%') && !reply.contains(u'/');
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
        suffix = serverName.mid(comma);
        serverName = serverName.left(comma);
    }
    const QString reply =
        CallLookupService(QStringLiteral("GetServerDynIP"), {{QStringLiteral("compCode"), serverName}}).trimmed();
    if (reply == u"null" || !IsHostNameOrAddress(reply))
        return true;
    serverName = reply + suffix;
    return false;
}

} // namespace meddesk
