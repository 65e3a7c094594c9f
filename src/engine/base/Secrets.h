#pragma once

#include <QString>

#include <optional>

namespace meddesk {

// User passwords are kept as salted digests (libsodium crypto_pwhash_str); nothing can turn a
// digest back into the password.
QString HashPassword(const QString &password);
bool IsPasswordDigest(const QString &stored);

enum class PasswordCheck {
    Wrong,
    Match,          // the stored value is a digest of the typed password
    MatchPlainText, // the stored value is an old clear-text password: replace it by a digest now
};
// Any failure while checking counts as a wrong password.
PasswordCheck CheckPassword(const QString &stored, const QString &typed);

// Passwords handed to a server or gateway are stored encrypted (libsodium secretbox) under a key
// kept in the data folder, readable by its owner only and created on first use.
class SecretBox {
public:
    explicit SecretBox(const QString &keyFile);
    // "enc1:" followed by base64 of nonce and cipher text. An empty text stays empty.
    QString encrypt(const QString &plain) const;
    // A value without the "enc1:" mark is a clear text kept by an older installation and is
    // returned as it is; a value that does not decrypt gives an empty text.
    QString decrypt(const QString &stored) const;
    // The clear text of a value this key encrypted; nothing for any other text, including a
    // clear text that merely begins with the "enc1:" mark.
    std::optional<QString> open(const QString &stored) const;
    // The form to store: a value this key encrypted is kept, any other text (a newly typed or
    // an older installation's clear text) is encrypted.
    QString seal(const QString &value) const;
    static bool isEncrypted(const QString &stored);

private:
    QByteArray key() const;
    QString m_keyFile;
};

} // namespace meddesk
