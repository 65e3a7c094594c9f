/*
 * Checks the two ways secrets are kept: passwords as one-way digests that can only be compared,
 * and other secrets encrypted under a key file so that they can be read back. Both must still take
 * values stored earlier as clear text. A damaged value or a foreign key must give a refusal or an
 * empty text.
 */
#include "base/Secrets.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace meddesk;

TEST(Passwords, DigestsVerifyAndOldClearTextIsAcceptedForReplacement)
{
    const QString digest = HashPassword(QStringLiteral("秘密123"));
    EXPECT_TRUE(IsPasswordDigest(digest));
    EXPECT_FALSE(digest.contains(QStringLiteral("秘密123")));
    EXPECT_NE(HashPassword(QStringLiteral("秘密123")), digest); // salted
    EXPECT_EQ(CheckPassword(digest, QStringLiteral("秘密123")), PasswordCheck::Match);
    EXPECT_EQ(CheckPassword(digest, QStringLiteral("秘密124")), PasswordCheck::Wrong);
    EXPECT_EQ(CheckPassword(digest, QString()), PasswordCheck::Wrong);

    // Clear text that matches has its own result, so a caller can tell it from a digest match and
    // store a digest instead.
    EXPECT_EQ(CheckPassword(QStringLiteral("old"), QStringLiteral("old")), PasswordCheck::MatchPlainText);
    // The clear-text comparison minds case.
    EXPECT_EQ(CheckPassword(QStringLiteral("old"), QStringLiteral("Old")), PasswordCheck::Wrong);
    EXPECT_EQ(CheckPassword(QString(), QString()), PasswordCheck::MatchPlainText);
    // A damaged digest refuses instead of failing open.
    EXPECT_EQ(CheckPassword(QStringLiteral("$argon2id$v=19$broken"), QStringLiteral("x")), PasswordCheck::Wrong);
}

TEST(SecretBox, EncryptsUnderAnOwnerOnlyKeyAndReadsOldClearText)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("secret.key"));
    SecretBox box(keyFile);
    const QString stored = box.encrypt(QStringLiteral("sa口令"));
    EXPECT_TRUE(SecretBox::isEncrypted(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("sa口令")));
    EXPECT_NE(box.encrypt(QStringLiteral("sa口令")), stored); // fresh nonce each time
    EXPECT_EQ(box.decrypt(stored), QStringLiteral("sa口令"));
    // A second box on the same file must read the first one's output, which holds only if the key
    // is loaded and not made anew.
    EXPECT_EQ(SecretBox(keyFile).decrypt(stored), QStringLiteral("sa口令")); // the key persists

    const QFileDevice::Permissions perms = QFileInfo(keyFile).permissions();
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));

    // A text that does not carry the encrypted form comes back unchanged.
    EXPECT_EQ(box.decrypt(QStringLiteral("legacy-clear")), QStringLiteral("legacy-clear"));
    EXPECT_TRUE(box.encrypt(QString()).isEmpty());

    QString tampered = stored;
    // An A becomes B and anything else becomes A, so the character differs from the original
    // whatever it was.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_TRUE(box.decrypt(tampered).isEmpty());

    // A box in another folder works with a different key, so it gets an empty text instead of the
    // secret.
    QTemporaryDir other;
    EXPECT_TRUE(SecretBox(other.filePath(QStringLiteral("secret.key"))).decrypt(stored).isEmpty());
}
