/*
 * Builds one canonical text from an exchange file's contents and signs it, or verifies a stored
 * signature against it. SignExchangeFile and CheckExchangeSignature both rebuild that text through
 * ExchangeSignedText, so writer and receiver must produce it byte for byte alike: a change to its
 * tags, ordering or separators makes files signed before it fail the check. The signature is
 * stored as a row of the manifest table, and that row is left out of the text. Sign last, after
 * the manifest, counts and data rows are written, since a later change to them alters the text.
 */
#include "exchange/ExchangeSignature.h"

#include "exchange/ExchangeFile.h"
#include "sql/Connection.h"


#include <sodium.h>

#include <charconv>
#include <stdexcept>
#include <string>

namespace meddesk {

namespace {

// NAME of the manifest row holding the base64 signature; signing, checking and the exclusion in
// the signed text must agree on it.
const QString kSignatureName = QStringLiteral("Signature");

// Called first by each function that creates, derives or uses a key. Repeated calls are fine:
// sodium_init returns 1 once the library is initialised, and a negative result means failure.
void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium init failed");
}

// `text` tagged by its type and length ("t3:abc"), so "1" and 1 and null differ.
void appendTagged(std::string &out, char tag, QByteArrayView text)
{
    // 24 characters hold any 64-bit decimal with its sign. The length counts bytes, not
    // characters, and lets values be joined without ambiguity: "ab","c" gives t2:abt1:c while
    // "a","bc" gives t1:at2:bc.
    char length[24];
    const char *end = std::to_chars(length, length + sizeof length, text.size()).ptr;
    out += tag;
    out.append(length, static_cast<size_t>(end - length));
    out += ':';
    out.append(text.data(), static_cast<size_t>(text.size()));
}

// A value's stored form, tagged.
void appendValue(std::string &out, const QVariant &v)
{
    // Null must be caught before the type switch; it becomes "n0:", whereas an empty text becomes
    // "t0:".
    if (v.isNull()) {
        appendTagged(out, 'n', {});
        return;
    }
    // The tag follows the variant's type: integer 42 gives "i2:42", text "42" gives "t2:42".
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt: {
        char digits[24];
        const char *end = std::to_chars(digits, digits + sizeof digits, v.toLongLong()).ptr;
        appendTagged(out, 'i', QByteArrayView(digits, end - digits));
        break;
    }
    case QMetaType::Double:
        // 17 significant digits are enough to tell any two different doubles apart.
        appendTagged(out, 'r', QByteArray::number(v.toDouble(), 'g', 17));
        break;
    case QMetaType::QByteArray:
        appendTagged(out, 'b', v.toByteArray());
        break;
    default:
        appendTagged(out, 't', v.toString().toUtf8());
    }
}

// BLAKE2b over a data table's rows in stored order, every column by name. The rows are read
// through the file's cursor: texts hashed from their stored UTF-8, without a copy per value.
QByteArray tableDigest(Connection &file, const QString &table)
{
    // Unkeyed hash: its role is to stand for the table's content in the text that gets signed.
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    // The table name comes from the file's own schema list and is quoted as an identifier.
    auto quotedName = [](QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    const QStringList columns = file.columnNames(table);
    QStringList quoted;
    for (const QString &c : columns)
        quoted << quotedName(c);
    // Ordering by rowid makes the digest repeatable; the same rows stored in another order give
    // another digest.
    Cursor &rows =
        file.cursor(QStringLiteral("select %1 from %2 order by rowid").arg(quoted.join(QStringLiteral(", ")), quotedName(table)));
    const int count = static_cast<int>(columns.size());
    bool header = true;
    std::string row;
    while (rows.next()) {
        // Column names are hashed once, ahead of the first row. A table with no rows feeds nothing
        // to the hash, though its name still enters the signed text.
        if (header) {
            std::string names;
            for (const QString &c : columns)
                appendValue(names, c);
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(names.data()), names.size());
            header = false;
        }
        row.clear();
        for (int c = 0; c < count; ++c) {
            // Where no text bytes are given, the value goes through appendValue; text carries the
            // tag 't' on either path.
            const QByteArrayView utf8 = rows.textBytes(c);
            if (utf8.data())
                appendTagged(row, 't', utf8);
            else
                appendValue(row, rows.value(c));
        }
        row += '\n';
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(row.data()), row.size());
    }
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(digest.data()), digest.size());
    return digest.toHex();
}

} // namespace

SigningKeys NewSigningKeys()
{
    ensureSodium();
    SigningKeys k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

// Needs no stored public key, because a libsodium Ed25519 secret key contains its public half.
QByteArray PublicKeyOf(const QByteArray &secretKey)
{
    ensureSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(pk.data()),
                                 reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return pk;
}

QByteArray ExchangeSignedText(Connection &file)
{
    std::string out("MedDesk exchange 1\n");
    // Leaving the signature row out gives the same text before signing, after it and on
    // re-signing. Sorting by NAME makes the insertion order irrelevant.
    const RowSet values = file.select(QStringLiteral("select NAME, VALUE from %1 where NAME <> ? order by NAME")
                                          .arg(kManifestTable),
                                      {kSignatureName});
    for (int r = 0; r < values.rowCount(); ++r) {
        appendValue(out, values.text(r, u"NAME"));
        appendValue(out, values.text(r, u"VALUE"));
        out += '\n';
    }
    const RowSet counts =
        file.select(QStringLiteral("select XH, TABLENAME, ROWCOUNT from %1 order by XH").arg(kCountsTable));
    for (int r = 0; r < counts.rowCount(); ++r) {
        appendValue(out, counts.text(r, u"TABLENAME"));
        // The count goes in as text, so 12 rows give "t2:12". XH sets the order of the entries but
        // is not itself covered.
        appendValue(out, QString::number(counts.integer(r, u"ROWCOUNT")));
        out += '\n';
    }
    // The exchange file is always the file kind: its schema list is SQLite's own.
    const RowSet tables = file.select(QStringLiteral("select name from sqlite_master where type = 'table' and "
                                                     "name not like 'sqlite\\_%' escape '\\' and name <> ? and name <> ? "
                                                     "order by name"),
                                      {kManifestTable, kCountsTable});
    // Tables are taken from the schema rather than from the counts, so adding, dropping or
    // renaming a data table changes the text too.
    for (int r = 0; r < tables.rowCount(); ++r) {
        const QString name = tables.text(r, u"name");
        appendValue(out, name);
        // The hex digest has a fixed length and needs no tag.
        out += tableDigest(file, name).toStdString();
        out += '\n';
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

void SignExchangeFile(Connection &file, const QByteArray &secretKey)
{
    ensureSodium();
    // libsodium reads a fixed number of bytes from the pointer, so the size must be checked before
    // the call.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw DbError(QStringLiteral("签名密钥无效"));
    const QByteArray text = ExchangeSignedText(file);
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(text.constData()), text.size(),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    // Removing an earlier signature first leaves a single row when a file is signed again.
    file.execute(QStringLiteral("delete from %1 where NAME = ?").arg(kManifestTable), {kSignatureName});
    file.execute(QStringLiteral("insert into %1(NAME, VALUE) values(?, ?)").arg(kManifestTable),
                 {kSignatureName, QString::fromLatin1(sig.toBase64())});
}

// A null or empty stored value is reported as unsigned; every other failure, including a public
// key of the wrong size, is reported as a bad signature.
void CheckExchangeSignature(Connection &file, const QByteArray &publicKey)
{
    ensureSodium();
    const QVariant stored = file.scalar(QStringLiteral("select VALUE from %1 where NAME = ?").arg(kManifestTable),
                                        {kSignatureName});
    const QByteArray sig = QByteArray::fromBase64(stored.toString().toLatin1());
    if (stored.isNull() || stored.toString().isEmpty())
        throw ExchangeFileError(kUnsignedFileText);
    const QByteArray text = ExchangeSignedText(file);
    // The size tests come first and short-circuit, so the verifier is not handed buffers shorter
    // than it reads.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sig.size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                       reinterpret_cast<const unsigned char *>(text.constData()), text.size(),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
               != 0)
        throw ExchangeFileError(kBadSignatureText);
}

} // namespace meddesk
