// The assembly document on both kinds: the components drawn batch by batch in SCPH order with
// the rest at the purchase price, the fee and unit cost, the new batch of the assembled goods,
// and the audit (the goods onto the first row of their batch) and its cancel.
#include "documents/inventory/AssemblyDocument.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Sets up goods K, assembled from two units of X each with a fee of 5 per unit, and two batches of
// X in stock. SetUp writes the master data and stock, controller() builds the assembly rules over
// the same database, and assembled() fills an unsaved document through them. m_said keeps the
// messages that the service gives when it refuses a step.
class AssemblyDocumentTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The base SetUp can skip or fail fatally, but either one only returns from that function,
        // so it is checked again here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
        // K has no purchase price of its own, 30 days of validity (YXQX) and a fee of 5. X falls
        // back on its price of 11 when stock runs short. N has CB_FLAG 'N', so it is listed on the
        // document without moving any stock.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ, QY_FLAG, CB_FLAG, LB, JP, YXQX, FY) values "
                                    "('K', '套装', 0, 'T', 'A', '01', 'TZ', 30, 5), ('X', '部件甲', 11, 'T', 'A', '01', 'BJJ', 0, 0), "
                                    "('N', '部件乙', 1, 'T', 'N', '01', 'BJY', 0, 0)"));
        db().execute(QStringLiteral("insert into SP_ASS(SPBM, ASS_SPBM, SPMC, ASS_NUM) values ('K', 'X', '部件甲', 2)"));
        // SCPH order, not expiry: batch 1 expires later yet is drawn first.
        PutStock(db(), QStringLiteral("X"), QStringLiteral("1"), "4", "40", "10");
        PutStock(db(), QStringLiteral("X"), QStringLiteral("2"), "5", "60", "12");
        db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = '1'"), {QDateTime(QDate(2031, 1, 1), QTime(0, 0))});
        db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = '2'"), {QDateTime(QDate(2029, 1, 1), QTime(0, 0))});
        // The new batch number and its expiry date are worked out from the working date, so it is
        // fixed here to keep the expected values the same on every run.
        m_login.WorkingDate = QDate(2026, 12, 27);
    }

    AssemblyController controller() const
    {
        // The helper is const but db() is not, hence the cast; the controller works on the
        // fixture's own connection.
        return AssemblyController(const_cast<AssemblyDocumentTest *>(this)->db(),
                                  {QStringLiteral("01"), QStringLiteral("01"), false, 2, 2, m_login.WorkingDate});
    }
    // The order matters: the warehouse goes in first, then the goods with their components, then
    // the quantity that draws the batches. An empty string from the controller means success. The
    // checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    Document assembled(DocumentService &service, const char *units)
    {
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
        doc.header.setValue(0, u"CKMC", QStringLiteral("主仓"));
        const AssemblyController a = controller();
        EXPECT_EQ(a.setGoods(doc.header, doc.lines, a.findGoods(QStringLiteral("TZ"), false), 0), QString());
        EXPECT_EQ(a.setQuantity(doc.header, doc.lines, Dec(units)), QString());
        return doc;
    }

    LoginContext m_login = AdminLogin();
    MessageRecorder m_said;
};

TEST_P(AssemblyDocumentTest, ComponentsDrawnInBatchOrderWithFeeAndUnitCost)
{
    // For 3 units, 6 of X are needed. With both batches that is 4 at 10 plus 2 at 12, or 64; the
    // fee of 15 makes 79, and 79 / 3 rounds to 26.33. Without batch 2 the last 2 cost 11 each, so
    // 62 + 15 = 77 and the unit cost is 25.67.
    const struct {
        const char *name, *removed; // a batch taken out of stock first
        std::vector<std::tuple<const char *, const char *, const char *>> lines; // SCPH, SL, JE
        const char *je, *dj;
    } cases[] = {
        {"TwoBatches", nullptr, {{"1", "4", "40"}, {"2", "2", "24"}}, "79", "26.33"},
        {"ShortfallAtThePurchasePrice", "2", {{"1", "4", "40"}, {"", "2", "22"}}, "77", "25.67"},
    };
    // The first case saves nothing, so the second starts from untouched stock. The batch emptied
    // by the second case stays empty for the rest of the test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the quantity is cleared; the row keeps its amount of 60 and must still not be drawn
        // from.
        if (c.removed)
            db().execute(QStringLiteral("update KC_KCDTB set KCSL = 0 where SCPH = ?"), {QString::fromLatin1(c.removed)});
        const DocumentKind kind = AssemblyKind();
        DocumentService service(db(), kind, m_login);
        Document doc = assembled(service, "3");
        // The batch number is the working date as yyyyMMdd, and the expiry is that date plus K's
        // 30 days: 27 December 2026 becomes 26 January 2027.
        EXPECT_EQ(doc.header.text(0, u"SCPH"), QStringLiteral("20261227"));
        EXPECT_EQ(doc.header.dateTime(0, u"YXQZ").date(), QDate(2027, 1, 26));
        EXPECT_EQ(doc.header.decimal(0, u"FY"), Dec("15"));
        // Must be an ASSERT, because the loop below indexes the expected lines by the document's
        // row number.
        ASSERT_EQ(doc.lines.rowCount(), static_cast<int>(c.lines.size()));
        for (int r = 0; r < doc.lines.rowCount(); ++r) {
            const auto &[scph, sl, je] = c.lines[r];
            EXPECT_EQ(doc.lines.text(r, u"SCPH"), QString::fromLatin1(scph)) << r;
            EXPECT_EQ(doc.lines.decimal(r, u"SL"), Dec(sl)) << r;
            EXPECT_EQ(doc.lines.decimal(r, u"JE"), Dec(je)) << r;
        }
        EXPECT_EQ(doc.header.decimal(0, u"JE"), Dec(c.je));
        EXPECT_EQ(doc.header.decimal(0, u"DJ"), Dec(c.dj));
        if (c.removed) {
            // The batchless line of a component costed by batch is refused at save.
            EXPECT_FALSE(service.save(doc));
            EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的[生产批号]还没有填写呢！"));
        }
    }
    // With no component rows left, setGoods must return its message instead of filling the lines.
    // K is looked up here by its code with the flag true, while assembled() finds it by its JP
    // value with false.
    db().execute(QStringLiteral("delete from SP_ASS"));
    const DocumentKind kind = AssemblyKind();
        DocumentService service(db(), kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    const AssemblyController a = controller();
    EXPECT_EQ(a.setGoods(doc.header, doc.lines, a.findGoods(QStringLiteral("K"), true), 0),
              QStringLiteral("该器械无组装信息！"));
}

TEST_P(AssemblyDocumentTest, AuditPutsTheGoodsOntoTheFirstRowOfTheirBatch)
{
    // N joins as a second component at 1 per unit, adding 3 units at its price of 1 to the cost,
    // so the lines become two batches of X and one line of N.
    db().execute(QStringLiteral("insert into SP_ASS(SPBM, ASS_SPBM, SPMC, ASS_NUM) values ('K', 'N', '部件乙', 1)"));
    // Two rows of the goods' new batch: the first in key order (MJPH "M1") takes the goods.
    for (const char *mjph : {"M2", "M1"})
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                    "values('01', '01', '主仓', 'K', '20261227', ?, '', '', 1, 20, 20)"),
                     {QString::fromLatin1(mjph)});
    const DocumentKind kind = AssemblyKind();
        DocumentService service(db(), kind, m_login);
    Document doc = assembled(service, "3");
    ASSERT_EQ(doc.lines.rowCount(), 3);
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    auto goodsRow = [&](const char *mjph) {
        return db().select(QStringLiteral("select KCSL, KCJE from KC_KCDTB where SPBM = 'K' and MJPH = ?"),
                           {QString::fromLatin1(mjph)});
    };
    // The goods cost 64 for X, 3 for N and 15 for the fee, 82 in all. M1 therefore goes from 1
    // unit at 20 to 4 units at 102, while M2 keeps its single unit.
    EXPECT_EQ(goodsRow("M1").decimal(0, u"KCSL"), Dec("4"));
    EXPECT_EQ(goodsRow("M1").decimal(0, u"KCJE"), Dec("102"));
    EXPECT_EQ(goodsRow("M2").decimal(0, u"KCSL"), Dec("1"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("1"))->kcsl, Dec("0"));
    // Batch 2 held 60 and gave up 2 units at 12, which leaves 36.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("2"))->kcje, Dec("36"));
    // The component not costed is listed, its stock untouched.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'N'")).toInt(), 0);

    // The goods sold meanwhile: the cancel stops on them and changes nothing.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 2 where SPBM = 'K' and MJPH = 'M1'"));
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    // The cancel would take 3 units from a row that now holds 2. The message quotes the 2 in
    // stock, not the negative result.
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("取消审核失败！原因：取消审核后，组装器械的库存数量(2)将为负数！"));
    // Still zero, so the components were not handed back before the cancel stopped.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("1"))->kcsl, Dec("0"));
    // The sold goods are put back so that the next cancel can be stopped only by PZH.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 4 where SPBM = 'K' and MJPH = 'M1'"));
    db().execute(QStringLiteral("update ASS_ZB set PZH = 'PZ1'"));
    // PZH was changed behind the document's back, so it is loaded again before posting. The number
    // is passed as a copy because doc is itself the target being filled.
    ASSERT_EQ(service.load(QString(doc.number), doc), LoadResult::Existing);
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    db().execute(QStringLiteral("update ASS_ZB set PZH = null"));
    ASSERT_EQ(service.load(QString(doc.number), doc), LoadResult::Existing);
    ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    // The cancel takes the same 82 off again, 102 - 82 = 20, and both batches of X return to their
    // opening 4 and 5.
    EXPECT_EQ(goodsRow("M1").decimal(0, u"KCJE"), Dec("20"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("1"))->kcsl, Dec("4"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("2"))->kcsl, Dec("5"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AssemblyDocumentTest, kBothKinds, KindName);

} // namespace
