/*
 * Checks the figures behind the reminders: stock and certificates close to expiry, suppliers and
 * customers whose papers run out, and unpaid sales. Each test inserts its rows through db(), calls
 * the counting functions with the fixture's fixed day and compares the numbers, so no result
 * depends on the clock. The tests run once for each value in kBothKinds.
 */
#include "context/LoginContext.h"
#include "reminders/Reminders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

class RemindersTest : public AccountSetTest {
protected:
    const QDate today{2026, 6, 15};
    // Expiry dates of papers are text, sharing their columns with words such as 长期, so an offset
    // becomes a string: day(29) is 2026-07-14.
    QString day(int offset) const { return today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }
};

TEST_P(RemindersTest, ExpiringStockCountsWholeDaysOfDevicesWithAShelfLife)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, YXQX) values('A','甲',365),('N','乙',0)"));
    struct Row { const char *device, *batch; int offset; int quantity; } rows[] = {
        {"A", "today", 0, 1}, {"A", "yesterday", -1, 1}, {"A", "in30", 30, 1}, {"A", "in31", 31, 1},
        {"A", "empty", 5, 0}, {"N", "no-shelf-life", 3, 5},
    };
    for (const Row &r : rows)
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, YXQZ) values('01','0101',?,?,?,?)"),
                     {QString::fromLatin1(r.device), QString::fromLatin1(r.batch), r.quantity,
                      QDateTime(today.addDays(r.offset), QTime(0, 0))});
    // Both ends of the stock window count: 0 days finds only the batch of today, 30 days adds
    // in30. The batches yesterday and in31, the zero quantity and the device with YXQX 0 stay out.
    EXPECT_EQ(CountExpiringStock(db(), 0, today), 1);
    EXPECT_EQ(CountExpiringStock(db(), 30, today), 2);
    // 三十 is not read as 30, or in30 would raise the count to 2.
    EXPECT_EQ(CountExpiringStock(db(), ReminderDays(QStringLiteral("三十")), today), 1);
}

TEST_P(RemindersTest, CertificateWindowsExcludeTheLastDayAndLongTermPapers)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, PWXQ) values('A','甲',?),('B','乙',?),('C','丙','长期'),"
                                "('D','丁',''),('E','戊',?)"),
                 {day(29), day(30), day(-1)});
    // Here the last day is outside: of 29, 30 and -1 only 29 counts, and a window of 0 days is
    // empty.
    EXPECT_EQ(CountExpiringDeviceCertificates(db(), 30, today), 1);
    EXPECT_EQ(CountExpiringDeviceCertificates(db(), 0, today), 0);

    // A supplier with two papers in the window counts once; the same company as customer once more.
    db().execute(QStringLiteral("insert into GSP_FirstEnterprise(DWBM, XQ1, XQ3, XQ7) values('S1',?,?,'长期'),"
                                "('S2',?,'', null)"),
                 {day(3), day(4), day(40)});
    db().execute(QStringLiteral("insert into GSP_Customer(DWBM, XQ5) values('S1',?)"), {day(0)});
    EXPECT_EQ(CountExpiringEnterprises(db(), 30, today), 2);
}

TEST_P(RemindersTest, UnpaidSalesByDepartmentOrScope)
{
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, SH, WJS) values('1',?,'01','T',100),"
                                "('2',?,'0101','T',50.5),('3',?,'02','T',10),('4',?,'01','F',999),('5',?,'01','T',0)"),
                 {QDateTime(today.addDays(-10), QTime()), QDateTime(today.addDays(-3), QTime()),
                  QDateTime(today.addDays(-20), QTime()), QDateTime(today.addDays(-40), QTime()),
                  QDateTime(today.addDays(-50), QTime())});
    LoginContext admin;
    admin.UserLoginName = kAdminLoginName;
    const UnpaidSales all = FindUnpaidSales(db(), admin, QStringLiteral("%"));
    // Sale 4 drops out by its SH and sale 5 by its zero WJS, leaving 100 + 50.5 + 10. Their older
    // dates must not become the earliest either.
    EXPECT_EQ(all.count, 3);
    EXPECT_EQ(all.total, Decimal::fromString(u"160.5"));
    EXPECT_EQ(all.earliest, today.addDays(-20));
    const UnpaidSales dept = FindUnpaidSales(db(), admin, QStringLiteral("01"));
    // Department 01 takes in 0101 below it, so sales 1 and 2 count.
    EXPECT_EQ(dept.count, 2);
    EXPECT_EQ(dept.earliest, today.addDays(-10));
    LoginContext clerk;
    clerk.UserQX_BM = QStringLiteral("'02'");
    EXPECT_EQ(FindUnpaidSales(db(), clerk, QStringLiteral("%")).count, 1);
    EXPECT_FALSE(FindUnpaidSales(db(), admin, QStringLiteral("9")).any());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RemindersTest, kBothKinds, KindName);
