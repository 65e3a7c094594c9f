#pragma once

#include <QString>

namespace meddesk {

// The MD5 digest of the text's bytes in the Chinese system code page (GB18030, ASCII unchanged)
// as 32 upper-case hexadecimal digits. Mode "Q" wraps it in single quotes as an SQL literal,
// any other mode ("N") returns it bare.
QString MD5Upper(const QString &text, const QString &mode = QStringLiteral("N"));

// The bytes MD5Upper digests.
QByteArray SystemCodePageBytes(const QString &text);

} // namespace meddesk
