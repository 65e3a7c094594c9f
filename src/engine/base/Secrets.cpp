/*
 * Turns user passwords into digests and checks typed ones against them, and encrypts other secrets
 * under a key held in a file. Both halves go through ensureSodium before they use libsodium. In
 * SecretBox, encrypt and open are the two ends of one stored format and fetch the key through
 * key() on each use; decrypt and seal are built on open and differ in what they return when it
 * yields nothing. Set-up and key file errors leave SecretBox as exceptions, while CheckPassword
 * turns them into Wrong.
 */
#include "base/Secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

#include <stdexcept>

namespace meddesk {

namespace {

void ensureSodium()
{
    // sodium_init gives 0 on the first call, 1 when the library is already set up and -1 on
    // failure, hence the test for >= 0. The static keeps the result, so after a failure later
    // calls throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

const QString kSecretMark = QStringLiteral("enc1:");

} // namespace

QString HashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    // The text written here carries its salt and cost settings and ends in a null, so nothing else
    // has to be stored beside it. Verification reads the costs from the digest, so changing the
    // limits below leaves existing digests usable.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool IsPasswordDigest(const QString &stored)
{
    return stored.startsWith(QStringLiteral("$argon2"));
}

PasswordCheck CheckPassword(const QString &stored, const QString &typed)
{
    try {
        ensureSodium();
        if (IsPasswordDigest(stored)) {
            const QByteArray digest = stored.toLatin1();
            const QByteArray bytes = typed.toUtf8();
            return crypto_pwhash_str_verify(digest.constData(), bytes.constData(),
                                            static_cast<unsigned long long>(bytes.size())) == 0
                       ? PasswordCheck::Match
                       : PasswordCheck::Wrong;
        }
        const QByteArray a = stored.toUtf8();
        const QByteArray b = typed.toUtf8();
        // sodium_memcmp takes one length for both sides, so the sizes must be compared first.
        if (a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0)
            return PasswordCheck::MatchPlainText;
        return PasswordCheck::Wrong;
    } catch (...) {
        return PasswordCheck::Wrong;
    }
}

SecretBox::SecretBox(const QString &keyFile) : m_keyFile(keyFile) {}

bool SecretBox::isEncrypted(const QString &stored)
{
    return stored.startsWith(kSecretMark);
}

QByteArray SecretBox::key() const
{
    ensureSodium();
    QFile f(m_keyFile);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray k = QByteArray::fromBase64(f.readAll().trimmed());
        if (k.size() == crypto_secretbox_KEYBYTES)
            return k;
    }
    // A file that exists but cannot be read, or holds a key of the wrong length, stops here.
    // Writing a new key over it would make the values encrypted so far undecryptable.
    if (QFile::exists(m_keyFile))
        throw std::runtime_error("the secret key file is damaged");
    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(k.data()));
    QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
    // QSaveFile writes to a temporary file and renames it in commit(), which also reports an
    // earlier failed write. A half-written key thus never appears under the final name.
    QSaveFile out(m_keyFile);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("the secret key file cannot be written");
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(k.toBase64());
    if (!out.commit())
        throw std::runtime_error("the secret key file cannot be written");
    QFile::setPermissions(m_keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return k;
}

QString SecretBox::encrypt(const QString &plain) const
{
    if (plain.isEmpty())
        return {};
    const QByteArray k = key();
    const QByteArray message = plain.toUtf8();
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    // A fresh nonce for each call means that the same text encrypted twice gives two different
    // results, so stored values cannot be compared for equality.
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    // The cipher text is the message plus a 16-byte authentication tag. A 5-byte message gives 21
    // bytes, 45 with the 24-byte nonce, and so 60 base64 characters after the mark.
    QByteArray cipher(message.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(cipher.data()),
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()),
                          reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(k.constData()));
    return kSecretMark + QString::fromLatin1((nonce + cipher).toBase64());
}

QString SecretBox::decrypt(const QString &stored) const
{
    if (!isEncrypted(stored))
        return stored;
    return open(stored).value_or(QString());
}

QString SecretBox::seal(const QString &value) const
{
    // Sealing a sealed value changes nothing. An empty value fails to open, goes to encrypt and
    // comes back empty.
    return open(value) ? value : encrypt(value);
}

std::optional<QString> SecretBox::open(const QString &stored) const
{
    if (!isEncrypted(stored))
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kSecretMark.size()).toLatin1());
    // Nonce and tag take 40 bytes together. Anything shorter would make the size of `plain` below
    // negative; exactly 40 is an empty message.
    if (raw.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const QByteArray k = key();
    const QByteArray nonce = raw.left(crypto_secretbox_NONCEBYTES);
    const QByteArray cipher = raw.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipher.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The tag is checked here, so a value altered or encrypted under another key gives a nonzero
    // result instead of garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   reinterpret_cast<const unsigned char *>(cipher.constData()),
                                   static_cast<unsigned long long>(cipher.size()),
                                   reinterpret_cast<const unsigned char *>(nonce.constData()),
                                   reinterpret_cast<const unsigned char *>(k.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace meddesk
