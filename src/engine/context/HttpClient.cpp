/*
 * Sends HTTP requests and waits for the reply, in two ways. HttpGet uses QNetworkAccessManager,
 * which follows redirects itself. HttpSend, with HttpPost10 on top of it, writes the request by
 * hand to a socket in rawOnce, one connection per hop, and follows redirects in its own loop. Both
 * wait in a local event loop that holds back user input while timers and other events still run,
 * so other code can execute during a call. Failures come back in the reply, with `ok` false and a
 * text in `error`.
 */
#include "context/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace meddesk {

namespace {

constexpr int kMaxRedirects = 5;

bool askable(const QUrl &url)
{
    // QUrl lower-cases the scheme while parsing, so an address typed in capitals passes too.
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

QString statusError(int status)
{
    return QStringLiteral("HTTP %1").arg(status);
}

QString networkError(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError:
    // Both the transfer time-out and the guard in HttpGet end a request by aborting it, which Qt
    // reports as a cancelled operation; hence the time-out text for it.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("请求超时");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("重定向无效");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器关闭了连接");
    default:
        return QStringLiteral("网络错误(%1)").arg(static_cast<int>(e));
    }
}

QString socketError(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("请求超时");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败");
    default:
        return QStringLiteral("网络错误(%1)").arg(static_cast<int>(e));
    }
}

const QString kInvalidAddress = QStringLiteral("地址无效");
const QString kTimedOut = QStringLiteral("请求超时");

// The request target as written in the address (path and query), so that its percent-encoding
// goes out byte for byte.
QByteArray rawTarget(const QString &address)
{
    // The authority ends at the first slash, question mark or hash after the scheme. A host
    // followed directly by ?x=1 gives /?x=1, and a path /a%2Fb#t gives /a%2Fb, with the escape
    // kept and the fragment dropped.
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    const qsizetype from = scheme < 0 ? 0 : scheme + 3;
    qsizetype at = from;
    while (at < address.size() && address[at] != u'/' && address[at] != u'?' && address[at] != u'#')
        ++at;
    QByteArray target = address.mid(at).toLatin1();
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);
    if (target.isEmpty() || target.startsWith('?'))
        target.prepend('/');
    return target;
}

// A body sent in chunks, put together.
QByteArray unchunked(const QByteArray &body)
{
    QByteArray out;
    qsizetype at = 0;
    while (at < body.size()) {
        const qsizetype eol = body.indexOf("\r\n", at);
        if (eol < 0)
            break;
        bool ok = false;
        // The size is hexadecimal and may be followed by extensions after a semicolon. For
        // "5\r\nhello\r\n0\r\n\r\n" the line end is at 1, the data starts at 3 and the next size
        // line at 1 + 2 + 5 + 2 = 10, where the 0 ends the loop. An unreadable size also ends it,
        // and what was gathered so far is returned.
        const qsizetype size = body.mid(at, eol - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || size <= 0)
            break;
        out += body.mid(eol + 2, size);
        at = eol + 2 + size + 2;
    }
    return out;
}

// One exchange over a socket of its own, read to the end of the connection; `location` gets a
// redirect's target.
HttpReply rawOnce(const QByteArray &method, bool http10, const QString &address, const HttpHeaders &headers,
                  int timeoutMs, QString &location)
{
    const QUrl url(address);
    HttpReply out;
    const bool tls = url.scheme() == u"https";
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        if (!QSslSocket::supportsSsl()) {
            out.error = QStringLiteral("安全连接失败");
            return out;
        }
        socket = std::make_unique<QSslSocket>();
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    const QByteArray target = rawTarget(address);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    const int port = url.port(tls ? 443 : 80);
    // QUrl gives -1 when the address names no port; then the Host header carries the name alone
    // and the scheme's default port is used for the connection.
    if (url.port() > 0)
        host += ':' + QByteArray::number(port);
    QByteArray request = method + ' ' + target + (http10 ? " HTTP/1.0" : " HTTP/1.1") + "\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    // No body is ever sent, and the zero length tells the server not to wait for one.
    if (method == "POST")
        request += "Content-Length: 0\r\n";
    // The reply is read until the connection ends. HTTP/1.1 keeps connections open by default, so
    // without this header the wait could last until the time-out.
    if (!http10)
        request += "Connection: close\r\n";
    request += "\r\n";

    QByteArray received;
    bool failed = false;
    bool timedOut = false;
    // Declared after the socket and the variables the lambdas capture, so it is destroyed before
    // them. As the context object of the connections, it takes them down with it.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(socket.get(), &QAbstractSocket::readyRead, &loop, [&] { received += socket->readAll(); });
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        // The server closing its side is the normal end here; the disconnected signal then leaves
        // the loop without marking a failure.
        if (e == QAbstractSocket::RemoteHostClosedError)
            return; // the end of an HTTP/1.0 reply
        failed = true;
        out.error = socketError(e);
        loop.quit();
    });
    // Sent on `connected` for plain sockets but only on `encrypted` for TLS, once the handshake is
    // complete.
    auto send = [&] { socket->write(request); };
    if (tls) {
        auto *ssl = static_cast<QSslSocket *>(socket.get());
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, send);
        // The errors are not ignored, so a certificate problem ends the exchange before the
        // request is written.
        QObject::connect(ssl, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError> &) {
            failed = true;
            out.error = QStringLiteral("安全连接失败");
            loop.quit();
        });
        ssl->connectToHostEncrypted(url.host(), static_cast<quint16>(port));
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
        socket->connectToHost(url.host(), static_cast<quint16>(port));
    }
    // One timer covers connecting, handshake and the whole reply; arriving data does not restart
    // it.
    timer.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (socket->bytesAvailable() > 0)
        received += socket->readAll();
    socket->abort();
    // A time-out discards whatever has arrived, even if it holds a full header.
    if (timedOut) {
        out.error = kTimedOut;
        return out;
    }
    if (failed)
        return out;

    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        out.error = QStringLiteral("服务器的回复无效");
        return out;
    }
    const QList<QByteArray> lines = received.left(end).split('\n');
    // "HTTP/1.1 200 OK" splits into three parts, the second being the status. value() gives an
    // empty array for a missing part, so a short line falls into the invalid branch below. The
    // trim removes the carriage return left by splitting at line feeds.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    bool numeric = false;
    out.status = first.value(1).toInt(&numeric);
    if (!first.value(0).startsWith("HTTP/") || !numeric) {
        out.status = 0;
        out.error = QStringLiteral("服务器的回复无效");
        return out;
    }
    // -1 stands for no Content-Length, since 0 is a valid length.
    qsizetype length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "location")
            location = QString::fromLatin1(value);
        else if (name == "transfer-encoding")
            chunked = value.toLower().contains("chunked");
    }
    out.body = received.mid(end + 4);
    // The chunks are joined before the length is applied, because their size lines are not part of
    // the content. The length then only cuts off surplus bytes.
    if (chunked)
        out.body = unchunked(out.body);
    if (length >= 0 && out.body.size() > length)
        out.body.truncate(length);
    out.ok = out.status >= 200 && out.status < 300;
    if (!out.ok)
        out.error = statusError(out.status);
    return out;
}

} // namespace

HttpReply HttpGet(const QString &address, const HttpHeaders &headers, int timeoutMs)
{
    HttpReply out;
    // Strict mode rejects a malformed address where the default mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    if (!askable(url)) {
        out.error = kInvalidAddress;
        return out;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Refuses a redirect from https to http, the same rule that HttpSend applies by hand.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A last guard should the transfer time-out not fire (a stalled name lookup).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(timeoutMs + 1000);
    // A reply that is already finished would not signal again, and the loop would have nothing to
    // end it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Stays 0 when no HTTP response came at all, which the branches below rely on: a 404 is
    // reported by its status, a refused connection by its network error. A transfer that breaks
    // off after a 200 also gets the network error, with the body left empty.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && out.status >= 200 && out.status < 300) {
        out.ok = true;
        out.body = reply->readAll();
    } else if (out.status != 0 && out.status / 100 != 2) {
        out.error = statusError(out.status);
    } else {
        out.error = networkError(reply->error());
    }
    delete reply;
    return out;
}

HttpReply HttpPost10(const QString &address, const HttpHeaders &headers, int timeoutMs)
{
    return HttpSend("POST", true, address, headers, timeoutMs);
}

HttpReply HttpSend(const QByteArray &method, bool http10, const QString &address, const HttpHeaders &headers,
                   int timeoutMs)
{
    QString current = address;
    for (int hop = 0;; ++hop) {
        const QUrl url(current);
        if (!askable(url)) {
            HttpReply out;
            out.error = kInvalidAddress;
            return out;
        }
        QString location;
        // Each hop gets the full time-out, so a chain of redirects can take several times
        // `timeoutMs`.
        HttpReply out = rawOnce(method, http10, current, headers, timeoutMs, location);
        const bool redirect = out.status == 301 || out.status == 302 || out.status == 303 || out.status == 307
                              || out.status == 308;
        // A redirect status without a Location header is handed back as an ordinary failed reply,
        // with its status as the error.
        if (!redirect || location.isEmpty())
            return out;
        // `hop` counts from 0, so with a limit of 5 the sixth request is the last. Its status and
        // body stay in the reply; only the error text is replaced.
        if (hop >= kMaxRedirects) {
            out.error = QStringLiteral("重定向无效");
            return out;
        }
        const QUrl next = url.resolved(QUrl(location));
        if (url.scheme() == u"https" && next.scheme() != u"https") {
            out.error = QStringLiteral("重定向无效");
            return out;
        }
        // An absolute target is passed on as the server wrote it, because rawTarget sends its
        // percent-encoding unchanged. A relative one has no host of its own, so the resolved form
        // must be used.
        current = QUrl(location).isRelative() ? next.toString(QUrl::FullyEncoded) : location;
    }
}

} // namespace meddesk
