#pragma once

#include <QString>
#include <QList>

#include <utility>

namespace meddesk {

// The web service that finds the address of a server named by a company code (server names
// containing ".org" or ".top"). Its base address is the installation's setting Public/LookupHost
// (for example "https://lookup.example") followed by "/Api/Erp/"; there is no built-in host.

inline const QString kLookupUserAgent =
    QStringLiteral("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Win64; x64; Trident/5.0)");

// One GET request (redirects followed, the user agent above, `timeoutMs` at most); the reply
// body decoded from UTF-8. Only http and https addresses are asked; any failure gives "".
QString HttpGetText(const QString &address, int timeoutMs = 15000);

// Public/LookupHost + "/Api/Erp/"; empty when the host is not configured.
QString LookupBaseAddress();
// Asks base address + method + "?" + the query, every key and value percent-encoded; "" when
// no base address is configured or the request fails.
using LookupQuery = QList<std::pair<QString, QString>>;
QString CallLookupService(const QString &method, const LookupQuery &query);

// True when `reply` is a bare host name or an IPv4/IPv6 address (no port, path or blanks).
bool IsHostNameOrAddress(const QString &reply);

// Passes a server name through the lookup service. The name is trimmed and lower-cased in any
// case. A name without ".org" and ".top" is left so and the answer is false. Otherwise the part
// before a comma is asked for ("GetServerDynIP", compCode=<name>); a reply that is a host name or
// address becomes the name, followed by the comma part (the port), and the answer is false.
// The reply "null", an empty or failed reply, or any other text answers true: not connected.
bool ResolveServerAddress(QString &serverName);

} // namespace meddesk
