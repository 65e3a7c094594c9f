/*
 * Seeds device, stock and code-table rows, then checks which rows the pick-list queries return, in
 * what order and with what counts. The database tests share one fixture: it empties the device and
 * stock tables, each test inserts its own rows, opens a page or list, and compares codes or single
 * cells with values worked out from those rows. Because row numbers and totals are compared
 * exactly, adding a seed row usually shifts several expectations below it. The later tests go past
 * reading: they take a batch from an opened list, save edited rows back in one transaction, and
 * filter already loaded rows in memory. The colour and refusal rules are checked without a
 * database.
 */
#include "pickers/PickerEdits.h"
#include "pickers/PickerQueries.h"
#include "services/Codes.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class PickerQueries : public AccountSetTest {
protected:
    // The base set-up comes first because db() is used right after it. A skip or fatal failure
    // there only leaves the base function, so it has to be asked for again here before the tables
    // are touched.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both tables start empty, so totals such as 26 records depend on nothing but the rows a
        // test inserts.
        db().execute(QStringLiteral("delete from BM_SP"));
        db().execute(QStringLiteral("delete from KC_KCDTB"));
    }

    // Inserts one device. The defaults describe an ordinary one: category 01, in use, no mark in
    // BJ, 360 days of shelf life and a purchase price of 0. An empty bj is written as null, not as
    // an empty string.
    void device(const QString &code, const QString &name, const QString &jp, const QString &lb = QStringLiteral("01"),
                const QString &inUse = QStringLiteral("T"), const QString &supplier = {}, const QString &bj = {},
                int shelfLife = 360, int jj = 0)
    {
        db().execute(QStringLiteral("insert into BM_SP (BM, MC, JP, LB, QY_FLAG, GHSBM, BJ, YXQX, JJ) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {code, name, jp, lb, inUse, supplier, bj.isEmpty() ? QVariant() : QVariant(bj), shelfLife, jj});
    }

    // Inserts one stock row. A null batch or psid is swapped for a non-null empty string, so the
    // column receives '' rather than null. The store name is derived from its code, 0101 becoming
    // 0101库, which the batch test later expects back. A default-constructed expiry means no date.
    void stock(const QString &dept, const QString &store, const QString &device, const QString &batch, const QVariant &expiry,
               const QString &qty, const QString &psid = {}, int stopped = 0, const QString &cost = QStringLiteral("5"))
    {
        db().execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, CBJJ, YXQZ, ZT) "
                                    "values (?, ?, ?, ?, '', ?, '', ?, ?, ?, ?, ?)"),
                     {dept, store, device, batch.isEmpty() ? QStringLiteral("") : batch,
                      psid.isEmpty() ? QStringLiteral("") : psid, store + QStringLiteral("库"), qty, cost, expiry, stopped});
    }

    // Keeps the rows in the order they came, so one comparison checks both which devices are
    // listed and how they are sorted.
    static QStringList codes(const RowSet &rows)
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out;
    }
};

// Pads to four digits, code(7) giving 010007, so that sorting the codes as text agrees with
// sorting them by number.
QString code(int i)
{
    return QStringLiteral("01%1").arg(i, 4, 10, QLatin1Char('0'));
}

} // namespace

TEST_P(PickerQueries, DevicePickerPagesInCodeOrderUnderItsConditions)
{
    // Inserted from 25 down to 1, so a page in ascending order cannot be a by-product of insertion
    // order.
    for (int i = 25; i >= 1; --i)
        device(code(i), QStringLiteral("器械%1").arg(i), QStringLiteral("QX"));
    // Each of the next three devices fails exactly one condition of the first filter: another
    // category, out of use, or marked hidden by the star in BJ.
    device(QStringLiteral("020001"), QStringLiteral("别类"), QStringLiteral("BL"), QStringLiteral("02"));
    device(QStringLiteral("010900"), QStringLiteral("停用"), QStringLiteral("TY"), QStringLiteral("01"), QStringLiteral("F"));
    device(QStringLiteral("010901"), QStringLiteral("隐藏"), QStringLiteral("YC"), QStringLiteral("0101"), QStringLiteral("T"), {},
           QStringLiteral("*"));
    // The one extra device that should pass. It sits in category 0101, so it also shows that
    // filtering on 01 takes in the categories below it.
    device(QStringLiteral("010902"), QStringLiteral("供应商的"), QStringLiteral("GYS"), QStringLiteral("0101"), QStringLiteral("T"),
           QStringLiteral("G1"));

    GoodsPickerFilter f;
    f.category = QStringLiteral("01");
    f.maySeeAllGoods = false;
    // Starting at -1 makes sure the counts checked below were really written by the call.
    int records = -1, pages = -1;
    RowSet page2 = OpenGoodsPickerPage(db(), f, 10, 2, records, pages);
    QStringList expected;
    for (int i = 11; i <= 20; ++i)
        expected << code(i);
    EXPECT_EQ(codes(page2), expected);
    EXPECT_EQ(records, 26); // 25 plus the supplier's device; not the one out of use, not the hidden one
    // 26 records at 10 a page round up to 3 pages, the last holding 6 rows.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(codes(OpenGoodsPickerPage(db(), f, 10, 3, records, pages)),
              (QStringList{code(21), code(22), code(23), code(24), code(25), QStringLiteral("010902")}));

    // The supplier limit applies only with a supplier; the right shows hidden devices.
    f.limitToSupplier = true;
    // A page size of 0 puts all matches on one page. With the limit switched on but no supplier
    // set, the total stays at 26.
    EXPECT_EQ(OpenGoodsPickerPage(db(), f, 0, 1, records, pages).rowCount(), 26);
    f.supplier = QStringLiteral("G1");
    EXPECT_EQ(codes(OpenGoodsPickerPage(db(), f, 0, 1, records, pages)), QStringList{QStringLiteral("010902")});
    // Resetting the filter drops the supplier limit and maySeeAllGoods = false together. The
    // hidden 010901 now appears, so a default filter shows hidden devices.
    f = {};
    f.category = QStringLiteral("0101");
    EXPECT_EQ(codes(OpenGoodsPickerPage(db(), f, 0, 1, records, pages)),
              (QStringList{QStringLiteral("010901"), QStringLiteral("010902")}));
    // No rows come back although the table holds devices at this point.
    EXPECT_EQ(OpenEmptyGoodsList(db()).rowCount(), 0);
}

TEST_P(PickerQueries, PinyinSearchMatchesLiterallyWithoutRegardToCase)
{
    device(QStringLiteral("010001"), QStringLiteral("一次性注射器"), QStringLiteral("YCXZSQ"));
    device(QStringLiteral("010002"), QStringLiteral("医用口罩"), QStringLiteral("YYKZ"));
    // Holds both SQL wildcards as ordinary characters, the underscore in name and pinyin, the
    // percent sign in the pinyin only. If the search text were used as a pattern unescaped, a lone
    // % or _ would match all four devices instead of this one.
    device(QStringLiteral("010003"), QStringLiteral("百分_号"), QStringLiteral("B%_H"));
    device(QStringLiteral("010004"), QStringLiteral("百分号"), QStringLiteral("BFH"));
    struct Case {
        QString item, text;
        QStringList expected;
    };
    // zsq is found in the middle of YCXZSQ, so the match is a contains test that ignores case.
    // With kFilterAll the same text box reaches the name (口罩) and the code (0100) as well.
    const Case cases[] = {
        {QStringLiteral("简拼"), QStringLiteral("zsq"), {QStringLiteral("010001")}},
        {QStringLiteral("简拼"), QStringLiteral("Y"), {QStringLiteral("010001"), QStringLiteral("010002")}},
        {QStringLiteral("简拼"), QStringLiteral("%"), {QStringLiteral("010003")}},
        {QStringLiteral("名称"), QStringLiteral("_"), {QStringLiteral("010003")}},
        {kFilterAll, QStringLiteral("口罩"), {QStringLiteral("010002")}},
        {kFilterAll, QStringLiteral("0100"), {QStringLiteral("010001"), QStringLiteral("010002"), QStringLiteral("010003"),
                                              QStringLiteral("010004")}},
    };
    for (const Case &c : cases) {
        GoodsPickerFilter f;
        f.searchItem = c.item;
        f.searchText = c.text;
        int records = 0, pages = 0;
        EXPECT_EQ(codes(OpenGoodsPickerPage(db(), f, 10, 1, records, pages)), c.expected) << c.item.toStdString() << ' '
                                                                                           << c.text.toStdString();
        // The total must follow the search too, not just the rows on the page.
        EXPECT_EQ(records, c.expected.size());
    }
}

TEST_P(PickerQueries, InStockPickerJoinsTheDepartmentsStock)
{
    device(QStringLiteral("010001"), QStringLiteral("甲"), QStringLiteral("J"));
    device(QStringLiteral("010002"), QStringLiteral("乙"), QStringLiteral("Y"));
    device(QStringLiteral("010003"), QStringLiteral("丙"), QStringLiteral("B"));
    device(QStringLiteral("010004"), QStringLiteral("丁"), QStringLiteral("D"));
    // The stock in department 01 adds up to 3 + 4.5 = 7.5 for 010001, 0 for 010002 and -2 for
    // 010003. Device 010004 has stock in department 02 only.
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("A"), {}, QStringLiteral("3"));
    stock(QStringLiteral("01"), QStringLiteral("0102"), QStringLiteral("010001"), QStringLiteral("B"), {}, QStringLiteral("4.5"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010002"), QStringLiteral("A"), {}, QStringLiteral("0"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010003"), QStringLiteral("A"), {}, QStringLiteral("-2"));
    stock(QStringLiteral("02"), QStringLiteral("0201"), QStringLiteral("010004"), QStringLiteral("A"), {}, QStringLiteral("9"));

    GoodsInStockFilter f;
    f.dept = QStringLiteral("01");
    int records = 0, pages = 0;
    RowSet rows = OpenGoodsInStockPage(db(), f, 0, 1, records, pages);
    // Without a document kind or negative stock, only a sum above zero is listed. That drops the
    // zero, the negative and the other department's device.
    ASSERT_EQ(codes(rows), QStringList{QStringLiteral("010001")});
    EXPECT_EQ(rows.decimal(0, u"SL"), Decimal::fromString(u"7.5"));

    // Naming a store narrows the sum itself and not only the list of devices: 4.5 is left of the
    // 7.5.
    f.store = QStringLiteral("0102");
    rows = OpenGoodsInStockPage(db(), f, 0, 1, records, pages);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.decimal(0, u"SL"), Decimal::fromString(u"4.5"));

    // A sales order lists devices without stock too, with an empty quantity.
    f.store.clear();
    f.docKind = QStringLiteral("XDD");
    rows = OpenGoodsInStockPage(db(), f, 0, 1, records, pages);
    EXPECT_EQ(codes(rows), (QStringList{QStringLiteral("010001"), QStringLiteral("010002"), QStringLiteral("010003"),
                                        QStringLiteral("010004")}));
    // Row 1 is 010002. It does have a stock row, but of quantity 0, and still comes out as null
    // rather than 0.
    EXPECT_TRUE(rows.value(1, u"SL").isNull());

    // Negative stock allowed: zero and negative sums are listed with their figures.
    f.docKind = QStringLiteral("XSD");
    f.allowNegative = true;
    rows = OpenGoodsInStockPage(db(), f, 0, 1, records, pages);
    // The fourth row is 010004, listed although department 01 has no stock row for it. Rows 1 and
    // 2 are 010002 and 010003 in code order.
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.decimal(1, u"SL"), Decimal(0));
    EXPECT_EQ(rows.decimal(2, u"SL"), Decimal(-2));
}

TEST_P(PickerQueries, InStockPickerPagesByKey)
{
    // Every device gets one stock row of quantity 1, so all 25 pass the stock condition and only
    // paging and search decide what is returned.
    for (int i = 25; i >= 1; --i) {
        device(code(i), QStringLiteral("器械"), QStringLiteral("QX"));
        stock(QStringLiteral("01"), QStringLiteral("0101"), code(i), QStringLiteral("P"), {}, QStringLiteral("1"));
    }
    GoodsInStockFilter f;
    f.dept = QStringLiteral("01");
    f.searchItem = QStringLiteral("简拼");
    // Lower case on purpose: it has to find the stored QX on all 25 devices.
    f.searchText = QStringLiteral("qx");
    int records = 0, pages = 0;
    RowSet rows = OpenGoodsInStockPage(db(), f, 10, 2, records, pages);
    QStringList expected;
    for (int i = 11; i <= 20; ++i)
        expected << code(i);
    EXPECT_EQ(codes(rows), expected);
    EXPECT_EQ(records, 25);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(OpenGoodsInStockPage(db(), f, 10, 3, records, pages).rowCount(), 5);
    // A search that finds nothing must set both counts back to 0. The variables still hold 25 and
    // 3 from the call before.
    f.searchText = QStringLiteral("none");
    EXPECT_TRUE(OpenGoodsInStockPage(db(), f, 10, 1, records, pages).isEmpty());
    EXPECT_EQ(records, 0);
    EXPECT_EQ(pages, 0);
}

TEST_P(PickerQueries, BatchesComeEarliestExpiryFirstWithEmptyDatesFirst)
{
    device(QStringLiteral("010001"), QStringLiteral("甲"), QStringLiteral("J"));
    const QDateTime d1(QDate(2025, 3, 1), QTime(0, 0));
    const QDateTime d2(QDate(2025, 6, 1), QTime(0, 0));
    // Inserted out of order. P0 has nothing left, P4 lies in another store and P5 in another
    // department, so these three must stay out of the first list.
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("P3"), d2, QStringLiteral("1"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("P2"), d1, QStringLiteral("8"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("P2"), d1, QStringLiteral("2"),
          QStringLiteral("S9"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("P1"), d1, QStringLiteral("5"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("PZ"), {}, QStringLiteral("6"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("P0"), d1, QStringLiteral("0"));
    stock(QStringLiteral("01"), QStringLiteral("0102"), QStringLiteral("010001"), QStringLiteral("P4"), d1, QStringLiteral("1"));
    stock(QStringLiteral("02"), QStringLiteral("0201"), QStringLiteral("010001"), QStringLiteral("P5"), d1, QStringLiteral("1"));

    RowSet rows = OpenBatchList(db(), QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"));
    QStringList order;
    for (int r = 0; r < rows.rowCount(); ++r)
        order << rows.text(r, u"SCPH") + u':' + rows.decimal(r, u"KCSL").toString();
    // PZ leads because it has no expiry date. P1 and P2 share 1 March and follow by batch number,
    // and P3 is last with 1 June. Of the two P2 rows the one with 2 comes before the one with 8,
    // although it was inserted later; they differ in PSID as well as in quantity.
    EXPECT_EQ(order, (QStringList{QStringLiteral("PZ:6"), QStringLiteral("P1:5"), QStringLiteral("P2:2"), QStringLiteral("P2:8"),
                                  QStringLiteral("P3:1")}));
    // The shelf life is not part of the stock row. It comes from the device, whose default here is
    // 360.
    EXPECT_EQ(rows.integer(0, u"YXQX"), 360);
    // An empty store means the whole department: the five rows above plus P4. P0 and P5 are still
    // left out.
    EXPECT_EQ(OpenBatchList(db(), QStringLiteral("01"), {}, QStringLiteral("010001")).rowCount(), 6);
}

TEST_P(PickerQueries, SalesOutboundRefusesStoppedAndExpiredBatches)
{
    // The shelf life of 360 lets the expiry rule apply, and the purchase price of 12 is what the
    // last check expects in place of a zero cost.
    device(QStringLiteral("010001"), QStringLiteral("甲"), QStringLiteral("J"), QStringLiteral("01"), QStringLiteral("T"), {}, {},
           360, 12);
    // A fixed reference date keeps the result independent of the day the test runs.
    const QDate ref(2025, 5, 10);
    // Expires long after the reference date, so being stopped is the only reason left to refuse
    // it.
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("STOP"),
          QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QStringLiteral("1"), {}, 1);
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("OLD"),
          QDateTime(ref.addDays(-1), QTime(0, 0)), QStringLiteral("2"));
    // Expires on the reference date itself and costs 0. It serves both the expiry boundary and the
    // cost rule at the end.
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QStringLiteral("TODAY"),
          QDateTime(ref, QTime(0, 0)), QStringLiteral("3"), {}, 0, QStringLiteral("0"));
    stock(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010001"), QString(),
          QDateTime(ref.addDays(400), QTime(0, 0)), QStringLiteral("4"));
    const RowSet rows = OpenBatchList(db(), QStringLiteral("01"), {}, QStringLiteral("010001"));
    ASSERT_EQ(rows.rowCount(), 4);
    // Looks a row up by batch number, so the cases do not depend on how the list is sorted. A null
    // QString equals an empty one, so rowOf(QString()) finds the row without a batch number. An
    // unknown batch gives -1.
    auto rowOf = [&](const QString &batch) {
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, u"SCPH") == batch)
                return r;
        return -1;
    };
    struct Case {
        QString batch, kind;
        bool allowNegative;
        BatchTake take;
        QString refusal;
    };
    // A stopped or expired batch is refused for XSD, while DBD takes the same rows and BSD also
    // takes the stopped one. TODAY is still taken, so a batch counts as expired only from the day
    // after its date. A row without a batch number is not taken, yet leaves no refusal text.
    const Case cases[] = {
        {QStringLiteral("STOP"), QStringLiteral("XSD"), false, BatchTake::Refused, kBatchStoppedText},
        {QStringLiteral("STOP"), QStringLiteral("DBD"), false, BatchTake::Taken, {}},
        {QStringLiteral("STOP"), QStringLiteral("BSD"), false, BatchTake::Taken, {}},
        {QStringLiteral("OLD"), QStringLiteral("XSD"), false, BatchTake::Refused, kBatchExpiredText},
        {QStringLiteral("OLD"), QStringLiteral("DBD"), false, BatchTake::Taken, {}},
        {QStringLiteral("TODAY"), QStringLiteral("XSD"), false, BatchTake::Taken, {}},
        {QString(), QStringLiteral("XSD"), false, BatchTake::NotTaken, {}},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so a text from an earlier refusal cannot be mistaken for this
        // one's.
        BatchChoice out;
        QString refusal;
        EXPECT_EQ(TakeBatchRow(db(), rows, rowOf(c.batch), QStringLiteral("010001"), c.kind, ref, c.allowNegative, out, refusal),
                  c.take)
            << c.batch.toStdString() << ' ' << c.kind.toStdString();
        EXPECT_EQ(refusal, c.refusal);
    }
    // The chosen row's values; a zero cost hands over the purchase price only with negative stock allowed.
    BatchChoice out;
    QString refusal;
    ASSERT_EQ(TakeBatchRow(db(), rows, rowOf(QStringLiteral("TODAY")), QStringLiteral("010001"), QStringLiteral("XSD"), ref,
                           false, out, refusal),
              BatchTake::Taken);
    EXPECT_EQ(out.YXQZ, QStringLiteral("2025-05-10"));
    EXPECT_EQ(out.CKBM, QStringLiteral("0101"));
    EXPECT_EQ(out.CKMC, QStringLiteral("0101库"));
    EXPECT_TRUE(out.CBJJ.isZero());
    // The same row and the same out object as before. Only allowNegative differs, and the cost
    // must change from 0 to the device's 12.
    ASSERT_EQ(TakeBatchRow(db(), rows, rowOf(QStringLiteral("TODAY")), QStringLiteral("010001"), QStringLiteral("XSD"), ref,
                           true, out, refusal),
              BatchTake::Taken);
    EXPECT_EQ(out.CBJJ, Decimal(12));
}

TEST(PickerRules, ExpiryColoursAndRefusals)
{
    const QDate ref(2025, 1, 1);
    struct Case {
        int shelfLife;
        QDate expiry;
        ExpiryColour colour;
    };
    // Checks each boundary from both sides for a shelf life of 360 days: red before the reference
    // date, lime for 0 to 59 days left, green for 60 to 89, blue for 90 to 179 and no colour from
    // 180 on. A missing date is red as well, but a shelf life of 0 gives no colour even five days
    // past the date.
    const Case cases[] = {{360, ref.addDays(-1), ExpiryColour::Red},  {360, QDate(), ExpiryColour::Red},
                          {360, ref, ExpiryColour::Lime},            {360, ref.addDays(59), ExpiryColour::Lime},
                          {360, ref.addDays(60), ExpiryColour::Green}, {360, ref.addDays(89), ExpiryColour::Green},
                          {360, ref.addDays(90), ExpiryColour::Blue}, {360, ref.addDays(179), ExpiryColour::Blue},
                          {360, ref.addDays(180), ExpiryColour::None}, {0, ref.addDays(-5), ExpiryColour::None}};
    for (const Case &c : cases)
        EXPECT_EQ(BatchExpiryColour(c.shelfLife, c.expiry, ref), c.colour) << c.expiry.toString().toStdString();
    EXPECT_EQ(BatchRefusal(QStringLiteral("XSD"), 0, 0, ref.addDays(-5), ref), QString()); // no shelf life: never expired
    // A missing date does not refuse the batch, although the same input is coloured red above.
    // Colour and refusal are separate rules.
    EXPECT_EQ(BatchRefusal(QStringLiteral("XSD"), 0, 360, QDate(), ref), QString());
    // The LS_XSD kind refuses a stopped batch just as XSD does.
    EXPECT_EQ(BatchRefusal(QStringLiteral("LS_XSD"), 1, 360, QDate(), ref), kBatchStoppedText);
    // The column passed in is left out of the returned list. For CBJJ, LSJ is missing from the
    // list too, while for P2 it is included.
    EXPECT_EQ(InStockHiddenPrices(QStringLiteral("CBJJ")), QStringLiteral("[PFJ][P1][P2][P3][P4][P5]"));
    EXPECT_EQ(InStockHiddenPrices(QStringLiteral("P2")), QStringLiteral("[PFJ][LSJ][P1][P3][P4][P5]"));
    EXPECT_EQ(PartnerKindOf(QStringLiteral("GHS")), 1);
    EXPECT_EQ(PartnerKindOf(QStringLiteral("KH")), 2);
}

TEST_P(PickerQueries, SavedEditsGoInOneTransaction)
{
    device(QStringLiteral("010001"), QStringLiteral("甲"), QStringLiteral("J"));
    device(QStringLiteral("010002"), QStringLiteral("乙"), QStringLiteral("Y"));
    device(QStringLiteral("010003"), QStringLiteral("丙"), QStringLiteral("B"));
    int records = 0, pages = 0;
    RowSet rows = OpenGoodsPickerPage(db(), {}, 0, 1, records, pages);
    // The keys have to be remembered before any cell is changed. Once row 0 reads 010009, nothing
    // else in it tells the save that the record to update is 010001.
    MarkOriginalKeys(rows);
    ASSERT_EQ(rows.rowCount(), 3);
    rows.setValue(0, u"BM", QStringLiteral("010009"));  // a changed code updates the loaded row
    rows.setValue(0, u"MC", QStringLiteral("甲改"));
    const int added = rows.appendRow();
    rows.setValue(added, u"BM", QStringLiteral("010004"));
    rows.setValue(added, u"LB", QStringLiteral("01"));
    rows.setValue(added, u"QY_FLAG", QStringLiteral("T"));

    QString message;
    // -1 means that none of the given rows lacks a required field. The new row passes with its
    // code and category set, though it has no name.
    EXPECT_EQ(FindIncompleteRow(rows, {0, 1, 2, added}, {{QStringLiteral("BM"), QStringLiteral("编码")},
                                                         {QStringLiteral("LB"), QStringLiteral("类别")}},
                                message),
              -1);
    // Only the rows named here are written, and deletions are passed separately by code.
    // Afterwards the table holds 010002, 010004 and 010009.
    SavePickerRows(db(), QStringLiteral("BM_SP"), QStringLiteral("BM"), GoodsPickerColumns(), rows, {0, added},
                   {QStringLiteral("010003")});
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_SP where BM = '010009'")).toString(), QStringLiteral("甲改"));
    // 010001 is gone because it was renamed, 010003 because it was deleted.
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from BM_SP where BM in ('010001', '010003')")));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_SP where BM = '010004'")));

    // A failing row undoes the whole batch: the deletion and the update stay undone.
    RowSet again = OpenGoodsPickerPage(db(), {}, 0, 1, records, pages);
    // The reloaded row 0 is 010002, the lowest code left, and the new row below claims that same
    // code.
    MarkOriginalKeys(again);
    again.setValue(0, u"MC", QStringLiteral("不应保存"));
    const int dup = again.appendRow();
    again.setValue(dup, u"BM", QStringLiteral("010002")); // taken
    EXPECT_THROW(SavePickerRows(db(), QStringLiteral("BM_SP"), QStringLiteral("BM"), GoodsPickerColumns(), again, {0, dup},
                                {QStringLiteral("010004")}),
                 DbError);
    // Still three devices, so 010004 came back after its deletion and the duplicate was not added.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), 3);
    EXPECT_NE(db().scalar(QStringLiteral("select MC from BM_SP where BM = ?"), {again.text(0, u"BM")}).toString(),
              QStringLiteral("不应保存"));

    // The code is named when both fields are missing.
    RowSet blank = again;
    const int b = blank.appendRow();
    // Here the result is the index of the failing row. The message names just one field, the first
    // missing one in the order the fields are given.
    EXPECT_EQ(FindIncompleteRow(blank, {b}, {{QStringLiteral("BM"), QStringLiteral("编码")},
                                            {QStringLiteral("LB"), QStringLiteral("类别")}},
                                message),
              b);
    EXPECT_EQ(message, QStringLiteral("当前行的[编码]还没有填呢！"));
}

TEST_P(PickerQueries, CodeEmployeeAndManufacturerLists)
{
    // The employee table is turned away with an exception rather than an empty result, so this
    // function does not open just any table.
    EXPECT_THROW(OpenCodeTableRows(db(), QStringLiteral("BM_YG")), std::invalid_argument);
    db().execute(QStringLiteral("delete from BM_JLDW"));
    // With no previous code and an empty table, numbering starts at 01.
    EXPECT_EQ(NextCode(db(), {}, {}, QStringLiteral("01"), {}, QStringLiteral("BM_JLDW")), QStringLiteral("01"));
    // Unit 03 is the odd one out: out of use and named 箱. It lands at row index 2.
    for (int i = 1; i <= 9; ++i)
        db().execute(QStringLiteral("insert into BM_JLDW (BM, MC, JP, QY_FLAG) values (?, ?, ?, ?)"),
                     {QStringLiteral("0%1").arg(i), i == 3 ? QStringLiteral("箱") : QStringLiteral("单位%1").arg(i),
                      i == 3 ? QStringLiteral("X") : QStringLiteral("DW"), i == 3 ? QStringLiteral("F") : QStringLiteral("T")});
    const RowSet units = OpenCodeTableRows(db(), QStringLiteral("BM_JLDW"));
    ASSERT_EQ(units.rowCount(), 9); // out-of-use units too
    // Row 8 holds 09, and its successor 10 keeps the width of two digits.
    EXPECT_EQ(NextCode(db(), units.text(8, u"BM"), {}, QStringLiteral("01"), {}, QStringLiteral("BM_JLDW")), QStringLiteral("10"));
    // The filters return row indexes into the loaded set, not codes, so 2 stands for unit 03.
    EXPECT_EQ(FilterCodeRows(units, kFilterAll, QStringLiteral("箱")), QList<int>{2});
    EXPECT_EQ(FilterCodeRows(units, QStringLiteral("编码"), QStringLiteral("0")).size(), 9);
    // Unit 09 contains a 9 but does not begin with it. Searching by code compares from the start
    // of the code only.
    EXPECT_TRUE(FilterCodeRows(units, QStringLiteral("编码"), QStringLiteral("9")).isEmpty());
    EXPECT_GT(CodeTableWidths(db(), QStringLiteral("BM_JLDW")).value(QStringLiteral("MC")), 0);

    db().execute(QStringLiteral("delete from BM_YG"));
    db().execute(QStringLiteral("insert into BM_YG (BM, MC, DLMC, BMBM, QY_FLAG) values ('001', '张三', 'zs', '01', 'T'), "
                                "('002', '李四', 'ls', '0101', 'T'), ('003', '王五', 'ww', '02', 'T'), ('004', '停用', 'ty', '01', 'F')"));
    // Without the limit, all three employees in use are listed whatever their department. 004 is
    // out of use and missing from both lists.
    EXPECT_EQ(OpenEmployeePickerRows(db(), QStringLiteral("01"), false).rowCount(), 3);
    const RowSet limited = OpenEmployeePickerRows(db(), QStringLiteral("01"), true);
    // Limited to department 01, the list keeps 002 from the department 0101 below it and drops 003
    // from 02.
    EXPECT_EQ(codes(limited), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    // The capital L finds the login name ls, so case is ignored here too.
    EXPECT_EQ(FilterEmployeeRows(limited, QStringLiteral("登录名称"), QStringLiteral("L")), QList<int>{1});

    db().execute(QStringLiteral("delete from BM_SCCJ"));
    db().execute(QStringLiteral("insert into BM_SCCJ (BM, MC, DZ, DH, JP, DQ, XKZH, QY_FLAG) values "
                                "('abc1', '甲厂', '', '', 'JC', '01', 'X1', 'T'), ('x01', '乙abc厂', '', '', 'YC', '0101', '', 'F'), "
                                "('x02', '丙厂', '', '', 'BC', '02', '', 'T'), ('zabc', '丁厂', '', '', 'DC', '02', '', 'T')"));
    // The pattern % lists all regions, and x01 is included although it is out of use.
    const RowSet all = OpenManufacturerPickerRows(db(), QStringLiteral("%"));
    ASSERT_EQ(all.rowCount(), 4);
    // abc1 matches by the start of its code and x01 by its name. zabc has the text in the middle
    // of its code, which does not count.
    EXPECT_EQ(FilterManufacturerPickerRows(all, kFilterAll, QStringLiteral("abc")).size(), 2); // code prefix or name contains
    EXPECT_EQ(codes(OpenManufacturerPickerRows(db(), QStringLiteral("01"))), (QStringList{QStringLiteral("abc1"), QStringLiteral("x01")}));
    // Typed text may be part of a name, which all four share here, or a code such as x02.
    EXPECT_EQ(FindTypedCode(db(), QStringLiteral("BM_SCCJ"), QStringLiteral("厂")).rowCount(), 4);
    EXPECT_EQ(FindTypedCode(db(), QStringLiteral("BM_SCCJ"), QStringLiteral("x02")).text(0, u"MC"), QStringLiteral("丙厂"));

    const AuxItemKind *dw = AuxItemKindOf(QStringLiteral("DW"));
    // An unknown kind gives a null pointer, so this has to stop the test before dw is
    // dereferenced.
    ASSERT_NE(dw, nullptr);
    EXPECT_EQ(dw->name, QStringLiteral("往来单位"));
    EXPECT_EQ(AuxItemKindOf(QStringLiteral("XX")), nullptr);
    QString c, n;
    EXPECT_FALSE(LookupAuxItem(db(), *dw, QStringLiteral("nope"), c, n));
    EXPECT_TRUE(c.isEmpty() && n.isEmpty());
    EXPECT_TRUE(LookupAuxItem(db(), *AuxItemKindOf(QStringLiteral("YG")), QStringLiteral("003"), c, n));
    EXPECT_EQ(n, QStringLiteral("王五"));
}

// Runs every TEST_P above once for each kind of database. The PickerRules test is a plain TEST and
// runs once.
INSTANTIATE_TEST_SUITE_P(Kinds, PickerQueries, kBothKinds, KindName);
