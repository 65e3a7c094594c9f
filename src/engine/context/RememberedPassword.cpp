/*
 * Converts remembered passwords between clear text and their stored form, writing encrypted values
 * and reading both encrypted and scrambled ones.
 */
#include "context/RememberedPassword.h"

#include "base/Secrets.h"

namespace meddesk {

QString ScramblePassword(const QString &text, int mode)
{
    Q_UNUSED(mode);
    QString out = text;
    // "ab" becomes "``": 0x61 xor 1 and 0x62 xor 2 both give 0x60.
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(static_cast<char16_t>(out[i].unicode() ^ static_cast<char16_t>(i + 1)));
    return out;
}

QString StoreRememberedPassword(const SecretBox &secrets, const QString &plain)
{
    return plain.isEmpty() ? QString() : secrets.encrypt(plain);
}

QString ReadRememberedPassword(const SecretBox &secrets, const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // Tested first, because unscrambling an encrypted value would garble it.
    if (SecretBox::isEncrypted(stored))
        return secrets.decrypt(stored);
    return ScramblePassword(stored, 1);
}

} // namespace meddesk
