#include "base/TextSlots.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>

using namespace meddesk;

// Texts are numbered as first met and found again by their bytes only: the empty text, a text
// and its prefixes, one with a zero byte inside, Chinese, and enough texts to grow the table many
// times over; a text never added is not found.
TEST(TextSlots, EachDistinctTextKeepsTheSlotItWasFirstGiven)
{
    const QList<QByteArray> special = {QByteArray(), QByteArrayLiteral("a"), QByteArrayLiteral("ab"), QByteArray("a\0b", 3),
                                       QByteArray("a\0", 2), QStringLiteral("仓库 甲").toUtf8(), QByteArrayLiteral("A")};
    QList<QByteArray> texts = special;
    for (int i = 0; i < 5000; ++i)
        texts << QByteArray::number(i * 7919) + "/P";
    TextSlots numbered;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(numbered.find(texts[i]), -1) << i;
        EXPECT_EQ(numbered.add(texts[i]), i) << i;
        EXPECT_EQ(numbered.add(texts[i % 3]), i % 3) << i;
    }
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        EXPECT_EQ(numbered.find(texts[i]), i) << i;
        EXPECT_EQ(numbered.bytes(static_cast<int>(i)), QByteArrayView(texts[i])) << i;
    }
    for (const QByteArray &absent : {QByteArrayLiteral("b"), QByteArrayLiteral("ab "), QByteArray("a\0c", 3), QByteArrayLiteral("7919")})
        EXPECT_EQ(numbered.find(absent), -1) << absent.toStdString();
    numbered.clear();
    EXPECT_EQ(numbered.find(QByteArrayLiteral("a")), -1);
    EXPECT_EQ(numbered.add(QByteArrayLiteral("ab")), 0);
}
