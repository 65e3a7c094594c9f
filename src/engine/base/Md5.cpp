/*
 * Encodes a text to bytes and hashes them with OpenSSL into an upper-case hexadecimal string.
 * ASCII text hashes alike with GB18030 and the UTF-8 fallback; other text generally does not.
 */
#include "base/Md5.h"

#include <QStringEncoder>

#include <openssl/evp.h>

namespace meddesk {

QByteArray SystemCodePageBytes(const QString &text)
{
    QStringEncoder encoder("GB18030");
    if (encoder.isValid()) {
        // Storing the result as a QByteArray runs the conversion, so hasError() below covers the
        // whole text.
        QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError())
            return bytes;
    }
    return text.toUtf8();
}

QString MD5Upper(const QString &text, const QString &mode)
{
    const QByteArray bytes = SystemCodePageBytes(text);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr);
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(length)).toHex().toUpper());
    if (mode.compare(u"Q", Qt::CaseInsensitive) == 0)
        return u'\'' + hex + u'\'';
    return hex;
}

} // namespace meddesk
