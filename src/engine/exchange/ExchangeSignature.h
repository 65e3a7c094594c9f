#pragma once

#include <QByteArray>
#include <QString>

namespace meddesk {

class Connection;

// An exchange file is signed (libsodium crypto_sign, Ed25519) by the account set that wrote it:
// the signature covers the manifest and a digest of every data table of the file, so a file
// altered after it was written, or written by another sender, fails the check.
struct SigningKeys {
    QByteArray publicKey; // crypto_sign_PUBLICKEYBYTES
    QByteArray secretKey; // crypto_sign_SECRETKEYBYTES
};
SigningKeys NewSigningKeys();
// The public half of a secret key (empty for a key of the wrong size).
QByteArray PublicKeyOf(const QByteArray &secretKey);

// The text the signature covers: the manifest's values and counts and each data table's digest.
QByteArray ExchangeSignedText(Connection &file);
// Signs a file whose manifest is written: the signature joins the manifest. Throws DbError.
void SignExchangeFile(Connection &file, const QByteArray &secretKey);
// The refusal of a file whose signature is missing or does not verify under `publicKey`;
// nothing when it does. Throws ExchangeFileError.
void CheckExchangeSignature(Connection &file, const QByteArray &publicKey);

inline const QString kUnsignedFileText = QStringLiteral("该文件没有签名，不能接收！");
inline const QString kBadSignatureText = QStringLiteral("该文件的签名不正确(文件已被改动或不是由发送方签发)，不能接收！");

} // namespace meddesk
