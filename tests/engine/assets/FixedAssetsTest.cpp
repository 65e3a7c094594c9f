/*
 * Tests fixed-asset cards, their depreciation and their vouchers. The plain tests work on one card
 * in memory: its derived figures and the order of the save checks. The parameterised tests use a
 * database, where AddCard brings cards in through the engine's own load, recalculate and save
 * calls. A period's records are generated from the cards, and auditing them moves their amounts
 * onto the cards, so a run over several months has to generate and audit in turn. Vouchers come
 * last, since depreciation must be audited first.
 */
#include "assets/Depreciation.h"
#include "assets/FixedAssets.h"
#include "ledger/Vouchers.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "support/ClosedPeriod.h"
#include "services/ServiceError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Shows NULL as a dash and everything else with two decimals, so a figure that could not be
// derived is never mistaken for 0.00. Differences beyond the second decimal do not show here.
QString money(const RowSet &rows, int r, const char16_t *column)
{
    return rows.value(r, column).isNull() ? QStringLiteral("-") : rows.decimal(r, column).toFixed(2);
}

// The empty card has columns but no row, so one is appended before the values are set. Only the
// four inputs are filled; the derived columns are left for RecalcAsset.
RowSet CardWith(const char *org, const char *lastDep, const char *net, const char *life)
{
    RowSet card = EmptyAssetCard();
    card.appendRow();
    card.setValue(0, u"OrgValue", DecV(org));
    card.setValue(0, u"LastDepValue", DecV(lastDep));
    card.setValue(0, u"NetValue", DecV(net));
    card.setValue(0, u"LifeSpan", DecV(life));
    return card;
}

// For the ordinary card: 12000 - 2000 = 10000 remains, (10000 - 400) / 48 = 200 is the amount per
// period, 200 of 9600 is 2.08 percent, and 400 of 12000 is a residual rate of 3.33 percent.
TEST(AssetDerivedValues, PerPeriodAmountRateAndResidualRate)
{
    struct Case {
        const char *name, *org, *lastDep, *net, *life;
        const char *remainder, *perValue, *perRate, *netRate;
    };
    // A dash means that no figure can be derived: with life 0 there is nothing to divide by, with
    // a residual at or above the remainder nothing is left to depreciate, and without an
    // acquisition value there is no residual rate. The second case pins the rounding: 100.10 / 4 =
    // 25.025 becomes 25.03.
    const Case cases[] = {
        {"ordinary card", "12000", "2000", "400", "48", "10000.00", "200.00", "2.08", "3.33"},
        {"amount rounded at the half", "100.10", "0", "0", "4", "100.10", "25.03", "25.00", "0.00"},
        {"life 0", "1000", "0", "100", "0", "1000.00", "-", "-", "10.00"},
        {"residual at the net value", "1000", "200", "800", "10", "800.00", "-", "-", "80.00"},
        {"residual above the net value", "1000", "200", "900", "10", "800.00", "-", "-", "90.00"},
        {"no acquisition value", "0", "0", "0", "10", "0.00", "-", "-", "-"},
    };
    for (const Case &c : cases) {
        RowSet card = CardWith(c.org, c.lastDep, c.net, c.life);
        ASSERT_TRUE(RecalcAsset(card, AssetField::LastDepValue)) << c.name;
        // As long as nothing is booked, the accumulated depreciation is simply the opening figure
        // entered on the card.
        EXPECT_EQ(money(card, 0, u"AccDepValue"), Dec(c.lastDep).toFixed(2)) << c.name;
        EXPECT_EQ(money(card, 0, u"RemainderValue"), q(c.remainder)) << c.name;
        EXPECT_EQ(money(card, 0, u"PerValue"), q(c.perValue)) << c.name;
        EXPECT_EQ(money(card, 0, u"PerRate"), q(c.perRate)) << c.name;
        EXPECT_EQ(money(card, 0, u"NetRate"), q(c.netRate)) << c.name;
    }
    // A typed residual rate is kept and gives the residual value and the per-period figures;
    // a later edit of the value derives the rate again.
    {
        RowSet card = CardWith("12000", "2000", "0", "48");
        ASSERT_TRUE(RecalcAsset(card, AssetField::LastDepValue));
        card.setValue(0, u"NetRate", DecV("5"));
        ASSERT_TRUE(RecalcAsset(card, AssetField::NetRate));
        EXPECT_EQ(money(card, 0, u"NetRate"), q("5.00"));
        // 5 percent of 12000 is 600, and (10000 - 600) / 48 gives 195.83 per period.
        EXPECT_EQ(money(card, 0, u"NetValue"), q("600.00"));
        EXPECT_EQ(money(card, 0, u"PerValue"), q("195.83"));
        card.setValue(0, u"NetRate", DecV("3.3333"));
        ASSERT_TRUE(RecalcAsset(card, AssetField::NetRate));
        // Compared as full text because money() would hide the point: deriving the rate again from
        // a residual of 400 would give 3.33..., and the typed 3.3333 must survive. 12000 at 3.3333
        // percent is 399.996, shown as 400.00.
        EXPECT_EQ(card.decimal(0, u"NetRate").toString(), q("3.3333"));
        EXPECT_EQ(money(card, 0, u"NetValue"), q("400.00"));
        EXPECT_EQ(money(card, 0, u"PerValue"), q("200.00"));
        card.setValue(0, u"NetValue", DecV("1200"));
        ASSERT_TRUE(RecalcAsset(card, AssetField::NetValue));
        // Now the value is the field just edited, so the rate follows it: 1200 of 12000 is 10
        // percent. The field passed to RecalcAsset decides which of the two is the input.
        EXPECT_EQ(money(card, 0, u"NetRate"), q("10.00"));
    }
    // Booked depreciation locks the values.
    RowSet booked = CardWith("12000", "2000", "400", "48");
    // 2200 accumulated against an opening figure of 2000 means that 200 has been booked by
    // periods. RecalcAsset then returns false and leaves the remainder as it was.
    booked.setValue(0, u"AccDepValue", DecV("2200"));
    booked.setValue(0, u"RemainderValue", DecV("9800"));
    EXPECT_FALSE(RecalcAsset(booked, AssetField::OrgValue));
    EXPECT_EQ(money(booked, 0, u"RemainderValue"), q("9800.00"));
}

// The card starts with a code and a method only. Each round expects exactly one complaint, fills
// the field it names and goes on, so the table is also the order in which the user is asked.
TEST(AssetSaveChecks, InOrderWithPageAndFieldAndTheNoDepreciationShortcut)
{
    RowSet card = EmptyAssetCard();
    card.appendRow();
    card.setValue(0, u"Code", q("A1"));
    card.setValue(0, u"DepMode", kStraightLine);
    struct Step {
        // The column is both what CheckAssetCard must name and what the loop fills next.
        const char16_t *fill;
        const char *message;
        AssetPage page;
    };
    const Step steps[] = {
        {u"TypeCode", "还没有填写[资产类别]呢！", AssetPage::Basic},
        {u"AddMode", "还没有填写[增加方式]呢！", AssetPage::Basic},
        {u"UseState", "还没有填写[使用情况]呢！", AssetPage::Depreciation},
        {u"UseDept", "还没有填写[使用部门]呢！", AssetPage::Depreciation},
        {u"FaSubCode", "还没有填写[固定资产科目]呢！", AssetPage::Basic},
        {u"AccDepSubCode", "还没有填写[固累计折旧科目]呢！", AssetPage::Basic},
        {u"DepExpSubCode", "还没有填写[折旧费用科目]呢！", AssetPage::Basic},
        {u"OrgValue", "还没有填写[原值]呢！", AssetPage::Depreciation},
        {u"LifeSpan", "还没有填写[从入账日期起预计使用期间数]呢！", AssetPage::Depreciation},
    };
    for (const Step &s : steps) {
        const auto problem = CheckAssetCard(card, AssetSide::Addition);
        ASSERT_TRUE(problem) << s.message;
        EXPECT_EQ(problem->message, q(s.message));
        EXPECT_EQ(problem->page, s.page) << s.message;
        EXPECT_EQ(problem->column, QString::fromUtf16(s.fill)) << s.message;
        // The two amount columns need a decimal value; for the others any text that is not empty
        // will do.
        card.setValue(0, s.fill, QStringView(s.fill) == u"OrgValue" || QStringView(s.fill) == u"LifeSpan"
                                      ? DecV("10")
                                      : QVariant(q("x")));
        if (QStringView(s.fill) == u"FaSubCode") {
            // Without depreciation the card is complete here.
            RowSet none = card;
            // The four steps after FaSubCode concern depreciation and its amounts. A copy of the
            // card with no depreciation must pass without them, while the original card goes on
            // through the loop.
            none.setValue(0, u"DepMode", kNoDepreciation);
            EXPECT_FALSE(CheckAssetCard(none, AssetSide::Addition));
        }
    }
    EXPECT_FALSE(CheckAssetCard(card, AssetSide::Addition));
    card.setValue(0, u"DepMode", kUnitsOfWork);
    // Emptying the life again shows that its message depends on the method: units of work ask for
    // an amount of work, not for a number of periods.
    card.setValue(0, u"LifeSpan", QVariant());
    EXPECT_EQ(CheckAssetCard(card, AssetSide::Addition)->message, q("还没有填写[从入账日期起预计使用工作量]呢！"));
    // LifeSpan is still empty at this point, yet the reduction reports its own missing field,
    // CutMode.
    const auto cut = CheckAssetCard(card, AssetSide::Reduction);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->message, q("还没有填写[减少方式]呢！"));
    EXPECT_EQ(cut->column, q("CutMode"));
}

// ---- On both kinds ----

class FixedAssetsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this one, so it has to leave
        // before touching the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = AdminLogin();
        // Fixed, because voucher numbers begin with this date (260305) and because generation
        // refuses months after it.
        m_login.WorkingDate = QDate(2026, 3, 5);
        for (const char *id : {"1601", "1602", "6601", "6601,660101"}) {
            const QString path = q(id);
            // The row is deleted first so that an account already present under the same ID does
            // not clash with the insert.
            db().execute(QStringLiteral("delete from BM_KM where ID = ?"), {path});
            // The ID is the path and the code its last part, so 6601,660101 is stored with the
            // code 660101.
            db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC) values(?, ?, ?, ?)"),
                         {path, path.section(u',', -1), path, path});
        }
    }

    // A complete card of our own, saved through the engine.
    void AddCard(const QString &code, const QDate &inDate, const char *org, const char *lastDep, const char *lastPeriods,
                 const char *life, const char *net = "0", const QString &method = kStraightLine)
    {
        RowSet card, accessories;
        // An existing code would come back as AssetLoad::Exists, so a test cannot overwrite its
        // own card by accident. An ASSERT in a helper leaves only the helper; the calling test
        // runs on.
        ASSERT_EQ(LoadAssetForAction(db(), kAssetAdd, code, q("01"), q("设备"), m_login.WorkingDate, card, accessories)
                      .outcome,
                  AssetLoad::NewCard);
        card.setValue(0, u"Name", code + q("号设备"));
        card.setValue(0, u"UseDept", q("总部"));
        card.setValue(0, u"DepMode", method);
        card.setValue(0, u"InDate", QDateTime(inDate, QTime(0, 0)));
        card.setValue(0, u"FaSubCode", q("1601"));
        card.setValue(0, u"FaSubName", q("固定资产"));
        card.setValue(0, u"AccDepSubCode", q("1602"));
        card.setValue(0, u"AccDepSubName", q("累计折旧"));
        card.setValue(0, u"DepExpSubCode", q("660101"));
        card.setValue(0, u"DepExpSubName", q("营业费用 - 折旧费"));
        card.setValue(0, u"OrgValue", DecV(org));
        card.setValue(0, u"LifeSpan", DecV(life));
        card.setValue(0, u"NetValue", DecV(net));
        card.setValue(0, u"LastDepValue", DecV(lastDep));
        card.setValue(0, u"LastDepPerid", DecV(lastPeriods));
        // setValue stores a value without deriving anything. These two calls fill in the
        // accumulated periods, the remainder and the per-period figures, and without them the card
        // would be saved with those still missing.
        RecalcAsset(card, AssetField::LastDepPerid);
        RecalcAsset(card, AssetField::LastDepValue);
        const auto problem = SaveAssetCard(db(), card, AssetSide::Addition, accessories);
        ASSERT_FALSE(problem) << problem->message.toStdString();
    }

    // Reads the card back from the database on every call. For an unknown or deleted code the
    // result has no row, which the delete checks use.
    RowSet Card(const QString &code)
    {
        RowSet card, accessories;
        LoadAssetForAction(db(), kAssetEdit, code, {}, {}, m_login.WorkingDate, card, accessories);
        return card;
    }

    QStringList Codes(const RowSet &records)
    {
        return ColumnTexts(records, u"FaCode");
    }

    LoginContext m_login;
};

TEST_P(FixedAssetsTest, LoadingTableSaveAndReduction)
{
    RowSet card, acc;
    struct Case {
        const QString &action;
        const char *code;
        AssetLoad outcome;
        const char *message;
    };
    // In figures: 12000 with 2000 and 8 periods already depreciated, a residual of 400 and 48
    // periods to go, which makes 200 per period.
    AddCard(q("A1"), QDate(2026, 1, 10), "12000", "2000", "8", "48", "400");
    {
        // Accessories are numbered in their order, whatever they carried.
        LoadAssetForAction(db(), kAssetEdit, q("A1"), {}, {}, m_login.WorkingDate, card, acc);
        for (const char *name : {"显示器", "键盘"}) {
            const int r = acc.appendRow();
            // Both accessories carry the same number 7. After the save they are expected as 1 and
            // 2, in row order.
            acc.setValue(r, u"SN", 7);
            acc.setValue(r, u"Name", q(name));
        }
        ASSERT_FALSE(SaveAssetCard(db(), card, SideOf(kAssetEdit, card), acc));
    }
    // Adding needs a code that is free; reducing and editing need one that exists. The last two
    // rows only load A1 and change nothing, so the order of the cases does not matter.
    const Case cases[] = {
        {kAssetAdd, "A9", AssetLoad::NewCard, ""},
        {kAssetAdd, "A1", AssetLoad::Exists, "该[固定资产编号]已存在！"},
        {kAssetCut, "A9", AssetLoad::Missing, "该[固定资产编号]不存在！"},
        {kAssetEdit, "A9", AssetLoad::Missing, "该[固定资产编号]不存在！"},
        {kAssetCut, "A1", AssetLoad::Loaded, ""},
        {kAssetEdit, "A1", AssetLoad::Loaded, ""},
    };
    for (const Case &c : cases) {
        const AssetLoadResult r =
            LoadAssetForAction(db(), c.action, q(c.code), q("02"), q("车辆"), m_login.WorkingDate, card, acc);
        EXPECT_EQ(r.outcome, c.outcome) << c.code << c.action.toStdString();
        EXPECT_EQ(r.message, q(c.message)) << c.code << c.action.toStdString();
    }
    // The loop left card A1 in these row sets, so the new card is loaded again to look at its
    // defaults: the type passed in, purchase as the way of adding, straight line, and the working
    // date as first day of use.
    LoadAssetForAction(db(), kAssetAdd, q("A9"), q("02"), q("车辆"), m_login.WorkingDate, card, acc);
    EXPECT_EQ(card.text(0, u"TypeName"), q("车辆"));
    EXPECT_EQ(card.text(0, u"AddMode"), q("购入"));
    EXPECT_EQ(card.text(0, u"DepMode"), kStraightLine);
    EXPECT_EQ(card.dateTime(0, u"UseDate").date(), m_login.WorkingDate);

    LoadAssetForAction(db(), kAssetEdit, q("A1"), {}, {}, m_login.WorkingDate, card, acc);
    EXPECT_EQ(ColumnTexts(acc, u"SN"), QStringList({q("1"), q("2")}));
    // A card in the register has no reduction date, whatever the card carried when saved.
    EXPECT_TRUE(card.value(0, u"CutDate").isNull());
    // A reduction date put on a card that is saved on the addition side must be dropped, so the
    // column is read straight from the table afterwards.
    card.setValue(0, u"CutDate", QDateTime(m_login.WorkingDate, QTime(0, 0)));
    ASSERT_FALSE(SaveAssetCard(db(), card, AssetSide::Addition, acc));
    EXPECT_TRUE(db().scalar(QStringLiteral("select CutDate from FA_Info where Code = 'A1'")).isNull());
    EXPECT_EQ(money(card, 0, u"PerValue"), q("200.00"));
    EXPECT_EQ(money(card, 0, u"AccDepPerid"), q("8.00"));
    const RowSet added = AssetChangeRecord(db(), q("A1"), AssetSide::Addition);
    ASSERT_EQ(added.rowCount(), 1);
    EXPECT_EQ(added.text(0, u"ChangeType"), q("增加:购入"));
    EXPECT_EQ(money(added, 0, u"OrgValueDedit"), q("12000.00"));
    EXPECT_EQ(money(added, 0, u"AccDepDedit"), q("2000.00"));

    // The reduction, then its deletion returns the card to the register.
    LoadAssetForAction(db(), kAssetCut, q("A1"), {}, {}, m_login.WorkingDate, card, acc);
    // The first attempt lacks the mode and only returns the complaint. The same card is then
    // completed and saved.
    EXPECT_EQ(SaveAssetCard(db(), card, AssetSide::Reduction, acc)->message, q("还没有填写[减少方式]呢！"));
    card.setValue(0, u"CutMode", q("报废"));
    ASSERT_FALSE(SaveAssetCard(db(), card, AssetSide::Reduction, acc));
    EXPECT_EQ(Card(q("A1")).text(0, u"InState"), kRetired);
    // For an edit, the side follows the state of the card: once retired, it is edited as a
    // reduction.
    EXPECT_EQ(SideOf(kAssetEdit, Card(q("A1"))), AssetSide::Reduction);
    EXPECT_EQ(LoadAssetForAction(db(), kAssetCut, q("A1"), {}, {}, m_login.WorkingDate, card, acc).message,
              q("该[固定资产编号]已退役！"));
    EXPECT_EQ(AssetChangeRecord(db(), q("A1"), AssetSide::Reduction).text(0, u"ChangeType"), q("减少:报废"));
    EXPECT_EQ(AssetChangeRecord(db(), q("A1"), AssetSide::Addition).rowCount(), 1);
    // The test sets no reduction date on this card, so the working date has been filled in for it.
    EXPECT_EQ(Card(q("A1")).dateTime(0, u"CutDate").date(), m_login.WorkingDate);
    // With the reduction action the delete takes back the reduction alone: the card returns to the
    // register, its CutMode and CutDate are cleared, and the record of its addition stays.
    DeleteAsset(db(), q("A1"), kAssetCut);
    EXPECT_EQ(Card(q("A1")).text(0, u"InState"), kInRegister);
    EXPECT_TRUE(Card(q("A1")).text(0, u"CutMode").isEmpty());
    EXPECT_TRUE(Card(q("A1")).value(0, u"CutDate").isNull());
    EXPECT_TRUE(AssetChangeRecord(db(), q("A1"), AssetSide::Reduction).isEmpty());
    EXPECT_EQ(AssetChangeRecord(db(), q("A1"), AssetSide::Addition).rowCount(), 1);

    AssetListQuery list;
    list.retired = false;
    EXPECT_EQ(ColumnTexts(ListAssets(db(), list), u"Code"), QStringList{q("A1")});
    list.inRegister = false;
    list.retired = false;
    EXPECT_EQ(ListAssets(db(), list).rowCount(), 1); // neither ticked: no limit
    list.useDept = q("分部");
    EXPECT_TRUE(ListAssets(db(), list).isEmpty());
    // The last day of the range counts: the card came in on 10 January, the day on which the query
    // ends.
    AssetChangeQuery changes{QDate(2026, 1, 1), QDate(2026, 1, 10), {}, true};
    EXPECT_EQ(ListAssetChanges(db(), changes).rowCount(), 1);
}

TEST_P(FixedAssetsTest, ChangeVoucherKeepsItsNumberAndSidesAndGuardsTheDelete)
{
    AddCard(q("A1"), QDate(2026, 1, 10), "12000", "2000", "8", "48", "400");
    const QString first = MakeAssetChangeVoucher(db(), m_login, q("A1"), AssetSide::Addition);
    // The number starts with the working date, 5 March, while the voucher itself is dated 10
    // January, the day the card came in.
    EXPECT_EQ(first, q("260305000400001"));
    // A second call returns the same number and adds no further voucher for the same change.
    EXPECT_EQ(MakeAssetChangeVoucher(db(), m_login, q("A1"), AssetSide::Addition), first);
    const RowSet lines = db().select(
        QStringLiteral("select XH, KM1BM, KM2BM, KMBM, JFJE, DFJE, ZY from JZPZ_MX where ID = ? order by XH"), {first});
    // Just two lines: the acquisition value as a debit of 1601 and the depreciation brought in as
    // a credit of 1602. The unused side is NULL, which money() shows as a dash.
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.text(0, u"KMBM"), q("1601"));
    EXPECT_EQ(money(lines, 0, u"JFJE"), q("12000.00"));
    EXPECT_EQ(money(lines, 0, u"DFJE"), q("-"));
    EXPECT_EQ(lines.text(1, u"KMBM"), q("1602"));
    EXPECT_EQ(money(lines, 1, u"JFJE"), q("-"));
    EXPECT_EQ(money(lines, 1, u"DFJE"), q("2000.00"));
    EXPECT_EQ(lines.text(0, u"ZY"), q("固定资产增加:购入"));
    const RowSet header = db().select(QStringLiteral("select PZZ, DJLX, SH, RQ from JZPZ_ZB where ID = ?"), {first});
    EXPECT_EQ(header.text(0, u"PZZ"), q("记帐"));
    EXPECT_EQ(header.text(0, u"DJLX"), q("SG"));
    EXPECT_EQ(header.text(0, u"SH"), q("F"));
    EXPECT_EQ(header.dateTime(0, u"RQ").date(), QDate(2026, 1, 10));
    EXPECT_EQ(AssetChangeRecord(db(), q("A1"), AssetSide::Addition).text(0, u"VoucherNumber"), first);

    // An audited voucher is left alone.
    db().execute(QStringLiteral("update JZPZ_ZB set SH = 'T' where ID = ?"), {first});
    // Raises the value behind the engine's back and then saves the card through it. The audited
    // voucher still has to read 12000, although the card now says 15000.
    db().execute(QStringLiteral("update FA_Info set OrgValue = 15000 where Code = 'A1'"));
    RowSet card = Card(q("A1")), acc = EmptyAttachments();
    ASSERT_FALSE(SaveAssetCard(db(), card, AssetSide::Addition, acc));
    EXPECT_EQ(MakeAssetChangeVoucher(db(), m_login, q("A1"), AssetSide::Addition), first);
    EXPECT_EQ(db().scalar(QStringLiteral("select JFJE from JZPZ_MX where ID = ? and XH = 1"), {first}).value<Decimal>(),
              Dec("12000"));

    // The reduction's own voucher: the sides turn round.
    card.setValue(0, u"CutMode", q("出售"));
    // This test moves the reduction to 1 March instead of taking the working date. The voucher
    // number below still begins with 5 March.
    card.setValue(0, u"CutDate", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    ASSERT_FALSE(SaveAssetCard(db(), card, AssetSide::Reduction, acc));
    const QString cut = MakeAssetChangeVoucher(db(), m_login, q("A1"), AssetSide::Reduction);
    EXPECT_EQ(cut, q("260305000400002"));
    const RowSet back =
        db().select(QStringLiteral("select JFJE, DFJE from JZPZ_MX where ID = ? order by XH"), {cut});
    ASSERT_EQ(back.rowCount(), 2);
    // The order of the lines is the same as for the addition, but 1601 is now credited and 1602
    // debited. The 15000 shows that the later value is used.
    EXPECT_EQ(money(back, 0, u"DFJE"), q("15000.00"));
    EXPECT_EQ(money(back, 1, u"JFJE"), q("2000.00"));

    // Delete refusals: a voucher (audited or not), then booked depreciation.
    EXPECT_EQ(AssetDeleteRefusal(db(), Card(q("A1")), kAssetEdit), q("该固定资产已生成记账凭证，不能删除！"));
    AddCard(q("A2"), QDate(2026, 1, 10), "1000", "0", "0", "10");
    EXPECT_TRUE(AssetDeleteRefusal(db(), Card(q("A2")), kAssetEdit).isEmpty());
    // A2 came in with no earlier depreciation, so an accumulated 100 can only come from a booked
    // period, and that blocks the delete.
    db().execute(QStringLiteral("update FA_Info set AccDepValue = 100 where Code = 'A2'"));
    EXPECT_EQ(AssetDeleteRefusal(db(), Card(q("A2")), kAssetEdit), q("该固定资产已计提折旧，不能删除！"));
    AddCard(q("A3"), QDate(2026, 1, 10), "1000", "0", "0", "10");
    // Deleting with the add action removes the card together with the record of its addition.
    DeleteAsset(db(), q("A3"), kAssetAdd);
    EXPECT_TRUE(Card(q("A3")).isEmpty());
    EXPECT_TRUE(AssetChangeRecord(db(), q("A3"), AssetSide::Addition).isEmpty());
}

// Every card costs 1000 with a residual of 100. They differ in entry date, used and total life,
// method and state, and each difference decides alone whether the card gets a record for March.
TEST_P(FixedAssetsTest, GenerationSelectsAndComputesByMethod)
{
    const QString march = DepreciationPeriod(2026, 3);
    struct Case {
        const char *code;
        QDate inDate;
        const char *lastPeriods, *life;
        QString method;
        bool retired;
        bool selected;
    };
    // A card depreciates from the month after its entry, so 28 February is in and 1 March is out.
    // With a life of 10, nine used periods leave one more and ten leave none.
    const Case cases[] = {
        {"C1", QDate(2026, 2, 28), "0", "10", kStraightLine, false, true},
        {"C2", QDate(2026, 3, 1), "0", "10", kStraightLine, false, false}, // the period's first day
        {"C3", QDate(2026, 1, 1), "10", "10", kStraightLine, false, false}, // life used up
        {"C4", QDate(2026, 1, 1), "9", "10", kStraightLine, false, true},   // its last period
        {"C5", QDate(2026, 1, 1), "0", "10", kNoDepreciation, false, false},
        {"C6", QDate(2026, 1, 1), "0", "10", kStraightLine, true, false},
        {"C7", QDate(2026, 1, 1), "100", "5000", kUnitsOfWork, false, true},
    };
    for (const Case &c : cases) {
        AddCard(q(c.code), c.inDate, "1000", "0", c.lastPeriods, c.life, "100", c.method);
        // Retired by a direct update, after AddCard has saved the card as one in the register.
        if (c.retired)
            db().execute(QStringLiteral("update FA_Info set InState = ?, CutMode = ? where Code = ?"),
                         {kRetired, q("报废"), q(c.code)});
    }
    int count = 0;
    EXPECT_TRUE(GenerateDepreciation(db(), march, m_login.WorkingDate, &count).isEmpty());
    EXPECT_EQ(count, 3);
    const RowSet rows = LoadDepreciation(db(), march);
    EXPECT_EQ(Codes(rows), QStringList({q("C1"), q("C4"), q("C7")}));
    // C1: 90 a period; C4 ends at the residual value: 1000 − 100 − 0 before it.
    EXPECT_EQ(money(rows, 0, u"CurDepValue"), q("90.00"));
    EXPECT_EQ(money(rows, 0, u"AccDepPerid"), q("1.00"));
    EXPECT_EQ(money(rows, 0, u"RemainderValue"), q("910.00"));
    // C4 has one period left and nothing booked, so that period takes the whole 900 and not the
    // usual share.
    EXPECT_EQ(money(rows, 1, u"CurDepValue"), q("900.00"));
    EXPECT_EQ(money(rows, 2, u"LastWork"), q("100.00"));
    // For units of work the record exists but has no amount until the work is entered; the 100
    // units already used are shown in LastWork.
    EXPECT_EQ(money(rows, 2, u"CurDepValue"), q("-"));
    EXPECT_EQ(rows.text(0, u"Audit"), q("F"));
    // Generating again is refused while records exist. Deleting them, allowed because none is
    // audited, makes the period free again.
    EXPECT_EQ(GenerateDepreciation(db(), march, m_login.WorkingDate), q("本期折旧已经生成，不能再生成！"));
    EXPECT_TRUE(DeleteAllRefusal(db(), march).isEmpty());
    DeleteAllDepreciation(db(), march);
    EXPECT_TRUE(GenerateDepreciation(db(), march, m_login.WorkingDate).isEmpty());

    // Workload entry: 0.35 a kilometre over 1234 km.
    db().execute(QStringLiteral("update FA_Depreciation set PerValue = 0.35 where FaCode = 'C7'"));
    RowSet work = LoadWorkload(db(), march, m_login.WorkingDate);
    ASSERT_EQ(Codes(work), QStringList{q("C7")});
    ASSERT_TRUE(SetRecordWork(work, 0, DecV("1234")));
    // 0.35 x 1234 = 431.90; the used work becomes 100 + 1234 = 1334 and the remainder 1000 -
    // 431.90 = 568.10. This happens in memory, and SaveWorkload writes the rows listed by index.
    EXPECT_EQ(money(work, 0, u"CurDepValue"), q("431.90"));
    EXPECT_EQ(money(work, 0, u"AccDepPerid"), q("1334.00"));
    EXPECT_EQ(money(work, 0, u"RemainderValue"), q("568.10"));
    SaveWorkload(db(), work, {0});
    EXPECT_EQ(money(LoadWorkload(db(), march, m_login.WorkingDate), 0, u"CurDepValue"), q("431.90"));
    // The workload entry generates an empty period itself, with the entry-date condition.
    EXPECT_TRUE(LoadWorkload(db(), DepreciationPeriod(2026, 2), m_login.WorkingDate).rowCount() == 1);
    // C1 came in on 28 February and so has no share in February, while C7, in the register since 1
    // January, has.
    EXPECT_FALSE(Codes(LoadDepreciation(db(), DepreciationPeriod(2026, 2))).contains(q("C1")));
}

// A generation that writes nothing says why: a period after the working month is refused; a
// period without a card to depreciate names the reason.
TEST_P(FixedAssetsTest, GenerationSaysWhyNothingWasDepreciated)
{
    struct Case {
        const char *name;
        int year, month;
        const char *message;
    };
    // The count starts at -1, so a 0 afterwards proves that the call has set it. The runs build on
    // each other: every message depends on the cards added or changed before it.
    const auto run = [&](const Case &c) {
        SCOPED_TRACE(c.name);
        int count = -1;
        EXPECT_EQ(GenerateDepreciation(db(), DepreciationPeriod(c.year, c.month), m_login.WorkingDate, &count),
                  q(c.message));
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(LoadDepreciation(db(), DepreciationPeriod(c.year, c.month)).isEmpty());
    };
    run({"no card at all", 2026, 3, "没有在册且计提折旧的固定资产，[2026年3月]没有生成折旧记录！"});
    // A card without a depreciation method is treated as if it were not there, so the message
    // stays the same as with no card at all.
    AddCard(q("N1"), QDate(2026, 1, 10), "1000", "0", "0", "10", "0", kNoDepreciation);
    run({"only a card that does not depreciate", 2026, 3, "没有在册且计提折旧的固定资产，[2026年3月]没有生成折旧记录！"});
    AddCard(q("E1"), QDate(2026, 2, 10), "1000", "0", "0", "10");
    // E1 came in on 10 February. January and February name the first day of the period as the
    // limit, and April is refused because the working date lies in March. March itself is allowed
    // although the month is not over.
    const Case cases[] = {
        {"a month before the card's first", 2026, 1,
         "在册固定资产都在[2026-01-01]及以后入账，固定资产从入账的下一个月起计提折旧，[2026年1月]没有生成折旧记录！"},
        {"the month of entry", 2026, 2,
         "在册固定资产都在[2026-02-01]及以后入账，固定资产从入账的下一个月起计提折旧，[2026年2月]没有生成折旧记录！"},
        {"the month after the working date's", 2026, 4, "[2026年4月]在当前工作日期[2026-03-05]之后，不能生成以后期间的折旧！"},
        {"a later year", 2027, 1, "[2027年1月]在当前工作日期[2026-03-05]之后，不能生成以后期间的折旧！"},
    };
    for (const Case &c : cases)
        run(c);
    // Ten used periods against a life of ten. The card is old enough now, so the reason changes
    // from its entry date to its used-up life.
    db().execute(QStringLiteral("update FA_Info set AccDepPerid = 10 where Code = 'E1'"));
    run({"life used up", 2026, 3, "[2026-03-01]以前入账的在册固定资产都已提足折旧，[2026年3月]没有生成折旧记录！"});
    db().execute(QStringLiteral("update FA_Info set AccDepPerid = 0 where Code = 'E1'"));
    int count = 0;
    EXPECT_TRUE(GenerateDepreciation(db(), DepreciationPeriod(2026, 3), m_login.WorkingDate, &count).isEmpty());
    // Only E1 is counted; N1 is still in the register but does not depreciate.
    EXPECT_EQ(count, 1);
}

TEST_P(FixedAssetsTest, StraightLineCardRunToItsEndEndsAtTheResidualValue)
{
    // The run goes on to May: the working date lies there.
    m_login.WorkingDate = QDate(2026, 5, 31);
    AddCard(q("S1"), QDate(2025, 12, 31), "1000", "0", "0", "3", "1");
    // 999 / 3 = 333 a period: exact; make it uneven through the residual.
    db().execute(QStringLiteral("update FA_Info set NetValue = 0, PerValue = 333.33 where Code = 'S1'"));
    // The result of generating is ignored on purpose of the run: in April and May nothing is left
    // to write. Each month must be audited before the next is generated, since otherwise the card
    // would not know what has been taken.
    for (int month = 1; month <= 5; ++month) {
        const QString period = DepreciationPeriod(2026, month);
        GenerateDepreciation(db(), period, m_login.WorkingDate);
        const QStringList codes = Codes(LoadDepreciation(db(), period));
        if (!codes.isEmpty())
            AuditDepreciation(db(), m_login, period, codes);
    }
    const RowSet card = Card(q("S1"));
    EXPECT_EQ(money(card, 0, u"AccDepValue"), q("1000.00"));
    EXPECT_EQ(money(card, 0, u"AccDepPerid"), q("3.00"));
    EXPECT_EQ(money(card, 0, u"RemainderValue"), q("0.00"));
    EXPECT_TRUE(LoadDepreciation(db(), DepreciationPeriod(2026, 4)).isEmpty());
    // January and February take 333.33 each. The last period takes what is left, 1000 - 666.66 =
    // 333.34, so that the rounding does not stay on the card.
    EXPECT_EQ(money(LoadDepreciation(db(), DepreciationPeriod(2026, 3)), 0, u"CurDepValue"), q("333.34"));
}

// A card holding 0.1 of depreciation takes 0.2 and gives it back, in turn: in binary floating
// point it would hold 0.30000000000000004 and then 0.10000000000000003; stored it stays on its grid.
TEST_P(FixedAssetsTest, AuditAndCancelCyclesKeepTheCardOnItsGrid)
{
    AddCard(q("G1"), QDate(2026, 1, 10), "1200", "0", "0", "12", "0");
    const QString march = DepreciationPeriod(2026, 3);
    GenerateDepreciation(db(), march, m_login.WorkingDate);
    const QStringList codes = Codes(LoadDepreciation(db(), march));
    ASSERT_EQ(codes, QStringList{q("G1")});
    db().execute(QStringLiteral("update FA_Info set AccDepValue = 0.1, AccDepPerid = 0.1, RemainderValue = 1199.9 "
                                "where Code = 'G1'"));
    // The record's amount and its work are both set to 0.2, and the card's two accumulated figures
    // both to 0.1, so one expected value can serve for both columns in the check.
    db().execute(QStringLiteral("update FA_Depreciation set CurDepValue = 0.2, CurWork = 0.2 where FaCode = 'G1'"));
    auto holds = [&](const char *acc, const char *remainder) {
        // The comparison is made by the database on the stored values. Going through money() would
        // round to two decimals and hide a tiny remainder.
        return db().exists(QStringLiteral("select 1 from FA_Info where Code = 'G1' and AccDepValue = ? and AccDepPerid = ? "
                                          "and RemainderValue = ?"),
                           {DecV(acc), DecV(acc), DecV(remainder)});
    };
    // Repeated because an error too small to notice in one round could add up. The expected values
    // are the same in each round: 0.1 + 0.2 = 0.3 and 1199.9 - 0.2 = 1199.7, then back.
    for (int cycle = 0; cycle < 4; ++cycle) {
        AuditDepreciation(db(), m_login, march, codes);
        EXPECT_TRUE(holds("0.3", "1199.7")) << cycle;
        CancelDepreciation(db(), march, codes);
        EXPECT_TRUE(holds("0.1", "1199.9")) << cycle;
    }
}

TEST_P(FixedAssetsTest, AuditCancelAndVoucherActOnEveryShownRecordAtOnce)
{
    for (const char *code : {"D1", "D2", "D3"})
        AddCard(q(code), QDate(2026, 1, 10), "1200", "0", "0", "12", "0");
    const QString march = DepreciationPeriod(2026, 3);
    GenerateDepreciation(db(), march, m_login.WorkingDate);
    const QStringList codes = Codes(LoadDepreciation(db(), march));
    // Kept from before any audit, to compare the card after the cancel with it.
    const RowSet before = Card(q("D2"));

    // Another PC audited D1 meanwhile: the action fails whole.
    db().execute(QStringLiteral("update FA_Depreciation set Audit = 'T' where FaCode = 'D1'"));
    EXPECT_EQ(DepreciationRefusal(db(), march, codes, DepreciationAction::Audit),
              q("显示的固定资产折旧记录中有已审核的记录，不能审核！"));
    // The service repeats the check itself and does not depend on the caller having asked for the
    // refusal. One record that is already audited stops the whole batch.
    EXPECT_THROW(AuditDepreciation(db(), m_login, march, codes), ServiceError);
    for (const char *code : {"D2", "D3"})
        EXPECT_EQ(money(Card(q(code)), 0, u"AccDepValue"), q("0.00")) << code;
    EXPECT_EQ(Codes(LoadDepreciation(db(), march)).size(), 3);
    EXPECT_FALSE(LoadDepreciation(db(), march).flag(1, u"Audit"));
    // Only the record of D1 was marked, its card was never changed, so resetting the flag restores
    // a consistent start for the real audit.
    db().execute(QStringLiteral("update FA_Depreciation set Audit = 'F' where FaCode = 'D1'"));

    EXPECT_EQ(DepreciationRefusal(db(), march, codes, DepreciationAction::Voucher),
              q("本期固定资产折旧记录还没有审核，不能生成凭证！"));
    ASSERT_TRUE(DepreciationRefusal(db(), march, codes, DepreciationAction::Audit).isEmpty());
    AuditDepreciation(db(), m_login, march, codes);
    RowSet card = Card(q("D2"));
    EXPECT_EQ(money(card, 0, u"AccDepValue"), q("100.00"));
    EXPECT_EQ(money(card, 0, u"AccDepPerid"), q("1.00"));
    // 1200 over 12 periods is 100 a month, so one audited month leaves 1100.
    EXPECT_EQ(money(card, 0, u"RemainderValue"), q("1100.00"));
    EXPECT_EQ(LoadDepreciation(db(), march).text(0, u"AuditMan"), m_login.UserDisplayName);
    // With every record audited the message differs from the mixed case above, where a part of the
    // records was still open.
    EXPECT_EQ(DepreciationRefusal(db(), march, codes, DepreciationAction::Audit),
              q("本期固定资产折旧记录已审核，不能重复审核！"));
    EXPECT_EQ(DeleteAllRefusal(db(), march), q("本期固定资产折旧记录已审核，不能删除！"));
    EXPECT_EQ(DeleteRecordRefusal(db(), march, q("D1")), q("当前行固定资产折旧记录已审核，不能删除！"));

    // Cancel restores the cards exactly.
    CancelDepreciation(db(), march, codes);
    card = Card(q("D2"));
    for (const char16_t *c : {u"AccDepValue", u"AccDepPerid", u"RemainderValue"})
        EXPECT_EQ(money(card, 0, c), money(before, 0, c)) << QStringView(c).toString().toStdString();

    // The voucher: debit lines, then credit lines; kept only when audited in the view.
    AuditDepreciation(db(), m_login, march, codes);
    const QString number = MakeDepreciationVoucher(db(), m_login, march, codes);
    EXPECT_EQ(number, q("260305000500001"));
    const RowSet lines = db().select(
        QStringLiteral("select XH, ZY, KM1BM, KM2BM, KMBM, JFJE, DFJE from JZPZ_MX where ID = ? order by XH"), {number});
    ASSERT_EQ(lines.rowCount(), 6);
    // Three cards give three debit lines followed by three credit lines of 100 each; lines on the
    // same account are not added together.
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(lines.text(r, u"ZY"), q("计提固定资产折旧"));
        EXPECT_EQ(lines.text(r, u"KMBM"), r < 3 ? q("660101") : q("1602")) << r;
        EXPECT_EQ(money(lines, r, r < 3 ? u"JFJE" : u"DFJE"), q("100.00")) << r;
        EXPECT_EQ(money(lines, r, r < 3 ? u"DFJE" : u"JFJE"), q("-")) << r;
    }
    // The expense account is stored in two levels, 6601 and below it 660101, although the card
    // names only the lower one.
    EXPECT_EQ(lines.text(0, u"KM1BM"), q("6601"));
    EXPECT_EQ(lines.text(0, u"KM2BM"), q("660101"));
    // The voucher is still unaudited, so finishing returns false and takes it back, header and
    // lines. The records get no voucher number and a new voucher can be made for them.
    EXPECT_FALSE(FinishDepreciationVoucher(db(), number, march, codes));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from JZPZ_ZB where ID = ?"), {number}));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from JZPZ_MX where ID = ?"), {number}));
    EXPECT_TRUE(LoadDepreciation(db(), march).text(0, u"VoucherNumber").isEmpty());

    const QString kept = MakeDepreciationVoucher(db(), m_login, march, codes);
    // Setting the flag directly takes the place of the audit in the voucher view. Finishing now
    // returns true and writes number and word to each record.
    db().execute(QStringLiteral("update JZPZ_ZB set SH = 'T' where ID = ?"), {kept});
    EXPECT_TRUE(FinishDepreciationVoucher(db(), kept, march, codes));
    const RowSet stamped = LoadDepreciation(db(), march);
    for (int r = 0; r < stamped.rowCount(); ++r) {
        EXPECT_EQ(stamped.text(r, u"VoucherNumber"), kept);
        EXPECT_EQ(stamped.text(r, u"VoucherWord"), q("记"));
    }
    // Once the records carry a voucher number, the audit can no longer be taken back and no second
    // voucher can be made.
    EXPECT_EQ(DepreciationRefusal(db(), march, codes, DepreciationAction::Cancel),
              q("本期固定资产折旧记录已经生成凭证，不能取消审核！"));
    EXPECT_EQ(DepreciationRefusal(db(), march, codes, DepreciationAction::Voucher),
              q("本期固定资产折旧记录已生成凭证，不能重复生成凭证！"));
}

// The card list read a page at a time gives the rows and values of the list read whole, in the
// same order, with the counts of cards and pages.
TEST_P(FixedAssetsTest, CardPagesJoinToTheWholeList)
{
    // Since 7 and 25 share no factor, (i * 7) % 25 yields each code from 00 to 24 once, but out of
    // order: 07, 14, 21, 03. Pages that follow the order of insertion instead of the list's order
    // would be noticed.
    for (int i = 1; i <= 25; ++i)
        db().execute(QStringLiteral("insert into FA_Info(Code, Name, TypeCode, UseDept, InState, OrgValue) values(?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("C%1").arg((i * 7) % 25, 2, 10, QChar(u'0')), QStringLiteral("卡片%1").arg(i),
                      i % 3 ? QStringLiteral("01") : QStringLiteral("02"), QStringLiteral("部门%1").arg(i % 2),
                      i % 4 ? kInRegister : kRetired, QVariant::fromValue(Decimal(i * 100) / Decimal(3))});
    // The first query sets no limit and finds 25 cards. The second keeps type 01 in the register,
    // that is each i divisible by neither 3 nor 4, which leaves 13.
    AssetListQuery all, some;
    some.typeCode = QStringLiteral("01");
    some.retired = false;
    for (const AssetListQuery &query : {all, some}) {
        const RowSet whole = ListAssets(db(), query);
        RowSet joined = EmptyAssetCard();
        int records = -1, pages = -1;
        // Pages are read until one comes back empty, so the page after the last must have no rows
        // or the loop would not end.
        for (int page = 1;; ++page) {
            const RowSet rows = ListAssetsPage(db(), query, 7, page, records, pages);
            if (rows.isEmpty())
                break;
            ASSERT_EQ(rows.columnCount(), whole.columnCount());
            for (int r = 0; r < rows.rowCount(); ++r) {
                const int to = joined.appendRow();
                for (int c = 0; c < rows.columnCount(); ++c)
                    joined.setValue(to, c, rows.value(r, c));
            }
            EXPECT_EQ(records, whole.rowCount());
            // Adding 6 before dividing by 7 rounds up: 25 cards make 4 pages and 13 make 2, the
            // last one being only partly filled.
            EXPECT_EQ(pages, (whole.rowCount() + 6) / 7);
        }
        ASSERT_EQ(joined.rowCount(), whole.rowCount());
        for (int r = 0; r < whole.rowCount(); ++r)
            for (int c = 0; c < whole.columnCount(); ++c)
                EXPECT_EQ(joined.value(r, c), whole.value(r, c)) << r << ' ' << c;
    }
    EXPECT_EQ(ListAssets(db(), all).rowCount(), 25);
}

// A PC signed in while March was current; another closes March. Each voucher dated in March is
// refused with the period message under its date's caption, nothing written, and the login follows.
TEST_P(FixedAssetsTest, AClosedPeriodTakesNoMoreAssetVouchers)
{
    OpenMarch2026(db(), m_login);
    // The two cards serve different vouchers. A1 came in during March, so its addition voucher is
    // dated there; D1 is from December and is the one with depreciation in March.
    AddCard(q("A1"), QDate(2026, 3, 2), "12000", "0", "0", "48", "400");
    AddCard(q("D1"), QDate(2025, 12, 10), "1200", "0", "0", "12");
    const QString march = DepreciationPeriod(2026, 3);
    GenerateDepreciation(db(), march, m_login.WorkingDate);
    const QStringList codes = Codes(LoadDepreciation(db(), march));
    // The audit has to happen while March is open. Otherwise the voucher would be refused for
    // unaudited records and not for the closed period.
    AuditDepreciation(db(), m_login, march, codes);
    CloseMarchElsewhere(fresh());

    struct Case {
        const char *name;
        // Takes the login by reference, because the refusal is also expected to bring its period
        // up to date.
        std::function<void(LoginContext &)> write;
        QString caption;
    };
    const Case cases[] = {
        {"AdditionVoucher", [&](LoginContext &l) { MakeAssetChangeVoucher(db(), l, q("A1"), AssetSide::Addition); },
         kAssetInDateName},
        {"DepreciationVoucher", [&](LoginContext &l) { MakeDepreciationVoucher(db(), l, march, codes); },
         kVoucherDateName},
    };
    // The captions differ because each voucher takes its date from another field: the addition
    // from the card's entry date, the depreciation from the voucher date.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefusedAfterTheClose(c.write, m_login, c.caption);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_ZB")).toInt(), 0);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_MX")).toInt(), 0);
    }
    // Neither the change record nor the depreciation record may keep a number of a voucher that
    // was never written.
    EXPECT_TRUE(AssetChangeRecord(db(), q("A1"), AssetSide::Addition).text(0, u"VoucherNumber").isEmpty());
    EXPECT_TRUE(LoadDepreciation(db(), march).text(0, u"VoucherNumber").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FixedAssetsTest, kBothKinds, KindName);

} // namespace
