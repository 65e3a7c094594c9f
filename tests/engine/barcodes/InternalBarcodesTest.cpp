/*
 * Checks how internal barcodes are derived from device codes, moved on when a number is already
 * held, and stored in BM_SP. The first test calls the pure functions on fixed strings; the
 * fixture's tests seed devices, act under a chosen LoginContext and read TM back. A refusal shows
 * as a non-empty text, either returned or left in the error argument, so the tests look at that
 * text as well as the stored value.
 */
#include "barcodes/InternalBarcodes.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

TEST(InternalBarcode, FollowsTheLabelRuleWithTheEanCheckDigit)
{
    // Digits weigh 1 and 3 in turn from the left: here the sum is 89, and 1 brings it to the next
    // multiple of ten.
    EXPECT_EQ(Ean13CheckDigit(QStringLiteral("400638133393")), QChar(u'1')); // 4006381333931
    EXPECT_EQ(Ean13CheckDigit(QStringLiteral("690123456789")), QChar(u'2')); // 6901234567892
    // An all-digit code becomes "20", the code padded on the right with zeros to ten digits, then
    // the check digit: 123 gives 201230000000, sum 12, digit 8.
    struct Case { const char *code, *barcode; } cases[] = {
        {"123", "2012300000008"},
        {"123456789012", "2012345678903"}, // only the first ten digits
        {"", "2000000000008"},
        {"A123", "A123"},                  // a letter: its own code
        {"12-3", "12-3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InternalBarcodeFor(QString::fromLatin1(c.code)), QString::fromLatin1(c.barcode)) << c.code;
    // The step is taken on the twelve digits before the check digit, which is then worked out
    // again: 201230000001 sums to 15, so it ends in 5.
    EXPECT_EQ(NextInternalBarcode(QStringLiteral("2012300000008")), QStringLiteral("2012300000015"));
    // The ten-digit body is all nines, so there is no next number and the result is empty.
    EXPECT_EQ(NextInternalBarcode(QStringLiteral("2099999999990")), QString());
    EXPECT_EQ(NextInternalBarcode(QStringLiteral("A123")), QString());
}

class InternalBarcodesTest : public AccountSetTest {
protected:
    LoginContext admin()
    {
        // UserQX_CD stays unset, yet generation under this context has to succeed.
        LoginContext ctx;
        ctx.UserLoginName = kAdminLoginName;
        ctx.UserCode = kAdminUserCode;
        return ctx;
    }
    QString barcodeOf(const char *device)
    {
        return db().scalar(QStringLiteral("select TM from BM_SP where BM = ?"), {QString::fromLatin1(device)}).toString();
    }
};

// "1" and "10" share a body under the padding rule; the second one walked gets the next free number.
TEST_P(InternalBarcodesTest, TwoDevicesNeverShareABarcode)
{
    // X9 already holds 2010000000014, the number right after the one that 1 and 10 both derive,
    // which forces a second step.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM) values('1','甲',''),('10','乙',''),"
                                "('12345678901','丙',''),('12345678902','丁',''),('X9','戊','2010000000014')"));
    QString error;
    const auto made = GenerateInternalBarcodes(db(), admin(),
                                               {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12345678901"),
                                                QStringLiteral("12345678902")},
                                               &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(made.size(), 4);
    // Walked from the last line: 12345678902 takes the rule's barcode, 12345678901 the next one;
    // 10 takes 2010000000007, and 1, whose next is held by X9, the one after.
    EXPECT_EQ(barcodeOf("12345678902"), QStringLiteral("2012345678903"));
    EXPECT_EQ(barcodeOf("12345678901"), QStringLiteral("2012345678910"));
    EXPECT_EQ(barcodeOf("10"), QStringLiteral("2010000000007"));
    EXPECT_EQ(barcodeOf("1"), QStringLiteral("2010000000021"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct TM) from BM_SP")).toInt(), 5);
}

TEST_P(InternalBarcodesTest, TypedBarcodesNeedTheRightAndMustBeFree)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM) values('A','甲','6901234567892'),('B','乙','')"));
    LoginContext clerk;
    clerk.UserCode = QStringLiteral("001");
    EXPECT_FALSE(SetDeviceBarcode(db(), clerk, QStringLiteral("B"), QStringLiteral("123")).isEmpty());
    clerk.UserQX_CD = RightItem(QStringLiteral("ZL_SPZL"));
    // The refusal has to name the device that holds the barcode, and B must stay without one.
    const QString taken = SetDeviceBarcode(db(), clerk, QStringLiteral("B"), QStringLiteral("6901234567892"));
    EXPECT_TRUE(taken.contains(QStringLiteral("A"))) << taken.toStdString();
    EXPECT_EQ(barcodeOf("B"), QString());
    EXPECT_EQ(SetDeviceBarcode(db(), clerk, QStringLiteral("A"), QStringLiteral("6901234567892")), QString()); // its own
    EXPECT_EQ(SetDeviceBarcode(db(), clerk, QStringLiteral("B"), QStringLiteral("4006381333931")), QString());
    EXPECT_EQ(barcodeOf("B"), QStringLiteral("4006381333931"));
    QString error;
    // A default context has neither the admin identity nor the right, so nothing is made and the
    // error is filled.
    EXPECT_TRUE(GenerateInternalBarcodes(db(), LoginContext{}, {QStringLiteral("B")}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, InternalBarcodesTest, kBothKinds, KindName);
