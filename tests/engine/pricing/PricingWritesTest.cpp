/*
 * Checks that price lists, agreement prices and gift schemes are written to an account set as one
 * unit each. The tests follow the order a window would use: open the rows, change them in memory,
 * then save with the indexes of the changed rows and copies of the deleted ones. The results are
 * then read back with plain SQL or by opening the rows again. Where a save is made to fail, the
 * stored values must be those from before it. The last test moves devices between schemes, which
 * SetDeviceScheme writes directly without a RowSet.
 */
#include "context/LoginContext.h"
#include "pricing/GiftSchemeEditing.h"
#include "pricing/PriceManagement.h"
#include "pricing/PriceSaving.h"
#include "services/ServiceError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class PricingWrites : public AccountSetTest {
protected:
    // A fatal failure or a skip in the base SetUp only returns from that function, so it has to be
    // tested here before the database is used. The three devices cover the scheme cases: A1 has
    // none, A2 has 01 and B1 has 02.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral(
            "insert into BM_SP(BM, MC, XHGG, SCCJ, JLDW, LB, JP, TM, QY_FLAG, JJ, PFJ, LSJ, ZPCX) values"
            "('A1','纱布','10cm','甲厂','包','0101','sb','','T',5,8,10,null),"
            "('A2','绷带','5cm','乙厂','卷','0101','bd','','T',3,4,6,'01'),"
            "('B1','手术刀','11#','丙厂','把','02','ssd','','T',20,25,30,'02')"));
    }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
};

// Gives the full device row, from which the Fill functions copy; they are told to read row 0 of
// it.
RowSet Device(Connection &db, const char *code)
{
    return db.select(QStringLiteral("select * from BM_SP where BM = ?"), {QString::fromLatin1(code)});
}

} // namespace

TEST_P(PricingWrites, PriceListChangesAreWrittenWholeOrNotAtAll)
{
    LoginContext ctx;
    RowSet rows = OpenPriceList(db(), ctx, QStringLiteral("01"), {});
    ASSERT_EQ(rows.rowCount(), 2);
    // From JJ, A1 gets PFJ 5 × 1.5 = 7.5 and A2 gets P1 3 × 1.12345 = 3.37035, rounded to 3.37.
    // The empty entry leaves LSJ as it was, which the rollback check below relies on.
    ASSERT_EQ(AdjustPrices(rows, {0, {QStringLiteral("50"), QString(), QStringLiteral("12.345")}}, 2), QString());
    rows.setValue(0, u"CLMC", QStringLiteral("棉"));
    rows.setValue(1, u"DZ_FLAG", QStringLiteral("T"));
    SavePriceList(db(), rows, {0, 1});
    EXPECT_EQ(db().scalar(QStringLiteral("select PFJ from BM_SP where BM = 'A1'")).value<Decimal>(),
              Decimal::fromString(u"7.5"));
    EXPECT_EQ(db().scalar(QStringLiteral("select P1 from BM_SP where BM = 'A2'")).value<Decimal>(),
              Decimal::fromString(u"3.37"));
    EXPECT_EQ(db().scalar(QStringLiteral("select CLMC from BM_SP where BM = 'A1'")).toString(), QStringLiteral("棉"));
    EXPECT_EQ(db().scalar(QStringLiteral("select DZ_FLAG from BM_SP where BM = 'A2'")).toString(), QStringLiteral("T"));

    // A device deleted meanwhile fails the save, and the row written before it is rolled back.
    rows.setValue(0, u"LSJ", QVariant::fromValue(Decimal(99)));
    db().execute(QStringLiteral("delete from BM_SP where BM = 'A2'"));
    // A1 is row 0 and is written with LSJ 99 before the missing A2 is found. Reading 10 afterwards
    // shows that this write was undone as well.
    EXPECT_THROW(SavePriceList(db(), rows, {0, 1}), ServiceError);
    EXPECT_EQ(db().scalar(QStringLiteral("select LSJ from BM_SP where BM = 'A1'")).value<Decimal>(), Decimal(10));
}

TEST_P(PricingWrites, AgreementPricesInsertUpdateDeleteAndRefuseDuplicates)
{
    RowSet rows = OpenAgreementPrices(db(), QStringLiteral("G01"));
    ASSERT_EQ(rows.rowCount(), 0);
    const QDate day(2026, 3, 4);
    for (const char *code : {"A1", "B1"}) {
        const int r = rows.appendRow();
        FillAgreementRow(rows, r, Device(db(), code), 0, QStringLiteral("G01"), AgreementSide::Supplier, day);
    }
    EXPECT_EQ(rows.decimal(1, u"Price"), Decimal(20)); // the supplier side takes JJ
    // A row without a device is found by its index, so that it can be taken out before the save.
    const int empty = rows.appendRow();
    EXPECT_EQ(FirstRowWithoutDevice(rows, {0, 1, 2}), empty);
    rows.removeRow(empty);
    SaveAgreementPrices(db(), rows, {0, 1}, {});
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price where DWBM = 'G01'")), 2);

    rows = OpenAgreementPrices(db(), QStringLiteral("G01"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.dateTime(0, u"AddDate").date(), day);
    // The first row takes another device, the second is deleted, and a duplicate is added.
    FillAgreementRow(rows, 0, Device(db(), "A2"), 0, QStringLiteral("G01"), AgreementSide::Customer, day);
    // Copy the row before removing it: the save needs the old values to find the stored row to
    // delete.
    const QList<QVariant> deleted = rows.row(1);
    rows.removeRow(1);
    const int dup = rows.appendRow();
    FillAgreementRow(rows, dup, Device(db(), "A2"), 0, QStringLiteral("G01"), AgreementSide::Customer, day);
    // Two rows for A2 under the same partner G01 collide. A1 and B1 must both still be stored, so
    // the changed row and the deletion are undone together with the refused insert.
    EXPECT_ANY_THROW(SaveAgreementPrices(db(), rows, {0, dup}, {deleted}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price where DWBM = 'G01' and SPBM in ('A1','B1')")), 2);

    rows.removeRow(dup);
    // The same rows can be saved again after the failed attempt. Row 0 was loaded as A1 and now
    // holds A2; the save must replace the stored A1, so exactly one row remains.
    SaveAgreementPrices(db(), rows, {0}, {deleted});
    const RowSet saved = OpenAgreementPrices(db(), QStringLiteral("G01"));
    ASSERT_EQ(saved.rowCount(), 1);
    EXPECT_EQ(saved.text(0, u"SPBM"), QStringLiteral("A2"));
    EXPECT_EQ(saved.text(0, u"SPMC"), QStringLiteral("绷带"));
    EXPECT_EQ(saved.decimal(0, u"Price"), Decimal(6)); // the customer side takes LSJ
}

TEST_P(PricingWrites, SchemesSaveAndTheirDevicesFollowRenamesAndDeletions)
{
    RowSet rows = OpenGiftSchemes(db());
    for (const char *code : {"01", "02", "03"}) {
        const int r = rows.appendRow();
        rows.setValue(r, u"BM", QString::fromLatin1(code));
        rows.setValue(r, u"MC", QStringLiteral("满十赠一"));
        rows.setValue(r, u"MZSL", QVariant::fromValue(Decimal(10)));
        rows.setValue(r, u"ZSSL", QVariant::fromValue(Decimal(1)));
        rows.setValue(r, u"QY_FLAG", QString::fromLatin1(r == 2 ? "F" : "T"));
    }
    // Choosing a gift device also fills its name and a gift quantity of 1, both read back below.
    FillGiftDevice(rows, 1, Device(db(), "A1"), 0);
    SaveGiftSchemes(db(), rows, {0, 1, 2}, {});
    EXPECT_EQ(GiftSchemesInUse(db()).rowCount(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select ZPSL from BM_ZPCX where BM = '02'")).value<Decimal>(), Decimal(1));
    EXPECT_EQ(db().scalar(QStringLiteral("select ZPMC from BM_ZPCX where BM = '02'")).toString(), QStringLiteral("纱布"));

    rows = OpenGiftSchemes(db());
    ASSERT_EQ(rows.rowCount(), 3); // the scheme out of use is listed too
    // Clearing keeps name and flag; the gift device alone can be cleared.
    ClearGiftScheme(rows, 1);
    EXPECT_TRUE(rows.value(1, u"MZSL").isNull());
    EXPECT_TRUE(rows.value(1, u"ZPBM").isNull());
    EXPECT_EQ(rows.text(1, u"MC"), QStringLiteral("满十赠一"));
    // 01 becomes 05; 02 is deleted: A2 follows to 05, B1 leaves its scheme.
    rows.setValue(0, u"BM", QStringLiteral("05"));
    const QList<QVariant> deleted = rows.row(1);
    rows.removeRow(1);
    // Only row 0 is named as changed. The rename must reach BM_SP.ZPCX too, or A2 would keep
    // pointing to scheme 01, which no longer exists. Devices of a deleted scheme get null.
    SaveGiftSchemes(db(), rows, {0}, {deleted});
    EXPECT_EQ(db().scalar(QStringLiteral("select ZPCX from BM_SP where BM = 'A2'")).toString(), QStringLiteral("05"));
    EXPECT_TRUE(db().scalar(QStringLiteral("select ZPCX from BM_SP where BM = 'B1'")).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZPCX where BM in ('01','02')")), 0);
}

TEST_P(PricingWrites, TheManagerListsAndMovesDevices)
{
    const QString scheme = QStringLiteral("01");
    // With assigned true the list holds the devices of the scheme; with false it holds the others,
    // whether they have no scheme or a different one.
    auto codes = [&](bool assigned, const QString &category, const QList<PriceCondition> &conditions = {}) {
        const RowSet r = OpenSchemeDevices(db(), scheme, assigned, category, conditions);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, u"BM");
        return out.join(u',');
    };
    EXPECT_EQ(codes(true, QStringLiteral("%")), QStringLiteral("A2"));
    // No scheme and another scheme both count as "may be added".
    EXPECT_EQ(codes(false, QStringLiteral("%")), QStringLiteral("A1,B1"));
    EXPECT_EQ(codes(false, QStringLiteral("01")), QStringLiteral("A1"));
    // Conditions: 零售价 above 8; a value that is not a number is ignored.
    EXPECT_EQ(codes(false, QStringLiteral("%"), {{2, PriceCompare::Greater, QStringLiteral("8")}}), QStringLiteral("A1,B1"));
    // A2 costs 6 and would pass the condition, but it is already in scheme 01 and so cannot be
    // added.
    EXPECT_EQ(codes(false, QStringLiteral("%"), {{2, PriceCompare::Less, QStringLiteral("11")}}), QStringLiteral("A1"));
    EXPECT_EQ(codes(false, QStringLiteral("%"), {{0, PriceCompare::Equal, QStringLiteral("x")}}), QStringLiteral("A1,B1"));

    // B1 moves straight from scheme 02 to 01. A device holds one scheme at most, so no separate
    // removal is needed.
    SetDeviceScheme(db(), QStringLiteral("B1"), scheme);
    EXPECT_EQ(codes(true, QStringLiteral("%")), QStringLiteral("A2,B1"));
    // An empty scheme code takes the device out of its scheme and is stored as null.
    SetDeviceScheme(db(), QStringLiteral("A2"), QString());
    EXPECT_TRUE(db().scalar(QStringLiteral("select ZPCX from BM_SP where BM = 'A2'")).isNull());
    EXPECT_EQ(codes(false, QStringLiteral("%")), QStringLiteral("A1,A2"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PricingWrites, kBothKinds, KindName);
