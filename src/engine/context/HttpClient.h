#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace meddesk {

// What one HTTP request came back with. `error` is the system's own wording of the failure
// ("HTTP 500", "连接被拒绝", ...); it never holds the request's address, which may carry an
// account's credentials.
struct HttpReply {
    bool ok = false; // a 2xx answer was read whole
    int status = 0;
    QByteArray body;
    QString error;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One GET request: redirects followed (never from https to http), `headers` added, `timeoutMs`
// at most. Only http and https addresses are asked.
HttpReply HttpGet(const QString &address, const HttpHeaders &headers, int timeoutMs = 15000);

// One POST request as HTTP/1.0 with an empty body, over a socket of its own (plain or TLS):
// redirects followed as above, `timeoutMs` at most per request. The reply is read to the end of
// the connection.
HttpReply HttpPost10(const QString &address, const HttpHeaders &headers, int timeoutMs = 15000);

// One request over a socket of its own as above (HTTP/1.0 or 1.1 with "Connection: close"),
// the address's path and query sent byte for byte as written.
HttpReply HttpSend(const QByteArray &method, bool http10, const QString &address, const HttpHeaders &headers,
                   int timeoutMs = 15000);

} // namespace meddesk
