/*
 * Plays the HTTP peer for client code under test. Incoming bytes collect per socket in m_buffers
 * until the header and the announced body are complete; then onData parses the request, records it
 * and sends the raw reply. Each connection carries one request and is closed after the reply. A
 * test sets respond and delayMs before the client calls base(), because both are read when the
 * request is complete.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace meddesk::test {

// A small HTTP server on 127.0.0.1 inside the test process. It answers each request with what
// `respond` returns and records the requests. It runs on the test's event loop, which the
// engine's blocking requests spin while they wait.
class FakeHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray version; // "HTTP/1.0", "HTTP/1.1"
        QByteArray body;
    };

    FakeHttpServer()
    {
        // Port 0 lets the system pick a free port, so test processes running side by side do not
        // collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    quint16 port() const { return m_server.serverPort(); }

    static QByteArray ok(const QByteArray &body) { return reply(200, "OK", body); }
    static QByteArray status(int code, const QByteArray &body = {}) { return reply(code, "Status", body); }
    static QByteArray redirect(const QByteArray &location)
    {
        return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    std::function<QByteArray(const Request &)> respond = [](const Request &) { return ok("null"); };
    QList<Request> requests;
    // The reply waits this long after the request was read (a slow or silent peer).
    int delayMs = 0;

private:
    static QByteArray reply(int code, const QByteArray &text, const QByteArray &body)
    {
        // Content-Length counts bytes, which is right for UTF-8 bodies with Chinese text.
        return "HTTP/1.1 " + QByteArray::number(code) + ' ' + text
               + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    }

    void onData(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // A request may arrive in pieces; what has come so far stays in the buffer until the next
        // readyRead.
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request r;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        r.version = first.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = r.headers.value("content-length").toLongLong();
        // The 4 is the length of the blank line's "\r\n\r\n". With end at 100 and a length of 20,
        // 124 bytes are needed. A missing length counts as 0.
        if (buffer.size() < end + 4 + length)
            return;
        // The body is copied out before remove(), which ends the life of the entry buffer refers
        // to.
        r.body = buffer.mid(end + 4, length);
        m_buffers.remove(s);
        requests.append(r);
        const QByteArray answer = respond(r);
        auto send = [s, answer] {
            s->write(answer);
            // Qt sends the bytes still waiting to be written before it closes the connection.
            s->disconnectFromHost();
        };
        // The socket is the timer's context: if the client hangs up first and the socket is
        // deleted, the reply is dropped.
        if (delayMs > 0)
            QTimer::singleShot(delayMs, s, send);
        else
            send();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace meddesk::test
