/*
 * Checks purchase returns against a test account set, from spreading a typed quantity over stock
 * batches to auditing and cancelling the document. The fixture seeds one supplier, two devices,
 * two warehouses and two batches. newReturn then builds a one-line document without quantity or
 * price, which a test completes through the batch functions or by hand. Amounts on the line feed
 * RecalcReturnTotals, and those totals must be in the header before DocumentService posts it.
 * Results are read back with SQL from the stock, supplier and return tables, and refusals through
 * the recorded messages. A separate test parses the delivered print format.
 */
#include "documents/purchase/PurchaseReturn.h"
#include "engine/documents/DocumentsTestSupport.h"
#include "services/PrintFormat.h"
#include "services/PrintFormatResolver.h"
#include "services/SerialNumbers.h"
#include "sql/Catalogue.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Device A (batch-costed, JJ 9.50) in department 01: batch B1 of 3 at 2.00 expiring first in
// warehouse 01, batch B2 of 10 at 3.00 in warehouse 02; device M costed by moving average.
class PurchaseReturnTest : public AccountSetTest {
protected:
    // Seeds the data after the base fixture has set up the account set. The order matters, because
    // db() and the login are used only once the base has succeeded.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this
        // override has to stop by itself before it touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // All balances start at 0, so a balance read later is exactly what the posted return
        // moved.
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINSYE, YINFYE, YUFYE, YUSYE, WLYE) "
                                    "values('10001', '我的供货商', 1, 'T', 0, 0, 0, 0, 0)"));
        // JJ 9.5 differs from both batch costs, 2 and 3. A line priced at 9.5 therefore shows that
        // the purchase price was used and not a batch cost.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, GZJ, YXQX) values "
                                    "('A', '器械A', 'A', 9.5, 0, 0), ('M', '器械M', 'M', 4, 0, 0)"));
        db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T'), "
                                    "('02', '副仓', '01', 'T')"));
        // Quantity, amount and unit cost must agree in each row: 3 x 2 = 6 for B1 and 10 x 3 = 30
        // for B2. The amounts expected after an audit are worked out from these figures.
        putStock(QStringLiteral("01"), QStringLiteral("主仓"), QStringLiteral("B1"), "3", "6", "2", QDate(2027, 1, 31));
        putStock(QStringLiteral("02"), QStringLiteral("副仓"), QStringLiteral("B2"), "10", "30", "3", QDate(2027, 6, 30));
        m_login = AdminLogin();
        // Warehouse 01 is passed as the default one. Quantity that no batch covers ends up there.
        m_settings = ReturnBatchTaking(QStringLiteral("01"), {QStringLiteral("01"), QStringLiteral("主仓")}, {}, 2);
    }

    // Adds one stock row of device A in department 01 with empty serial columns. Numbers come in
    // as text so that they become exact decimals. The caller must keep kcje equal to kcsl x cbjj,
    // as nothing here computes it.
    void putStock(const QString &ckbm, const QString &ckmc, const QString &scph, const char *kcsl, const char *kcje,
                  const char *cbjj, const QDate &yxqz)
    {
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, "
                                    "CBJJ, YXQZ) values('01', ?, ?, 'A', ?, '', '', '', ?, ?, ?, ?)"),
                     {ckbm, ckmc, scph, DecV(kcsl), DecV(kcje), DecV(cbjj), QDateTime(yxqz, QTime(0, 0))});
    }

    // A new return of supplier 10001 with one line of `device` on batch B1 in warehouse 01.
    Document newReturn(const QString &number, const QString &device = QStringLiteral("A"))
    {
        // Loading a number that is not stored yet gives LoadResult::New and an empty document to
        // fill, so each test uses a number of its own. EXPECT is used because the ASSERT macros
        // cannot return from a function that has a result.
        DocumentService service(db(), m_kind, m_login);
        Document doc;
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        DocumentRows &h = doc.header;
        h.setValue(0, u"RQ", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        h.setValue(0, u"DWBM", QStringLiteral("10001"));
        h.setValue(0, u"DWMC", QStringLiteral("我的供货商"));
        h.setValue(0, u"BMBM", QStringLiteral("01"));
        h.setValue(0, u"JBRBM", QStringLiteral("000"));
        // The term in days sets the due date on audit: 2026-03-05 plus 30 days is 2026-04-04,
        // which the audit test reads back as SKQZ.
        h.setValue(0, u"SKQX", 30);
        // The rows below are written at index 0, so one must exist whether or not the new document
        // brought a line with it.
        if (doc.lines.rowCount() == 0)
            doc.lines.appendRow();
        DocumentRows &l = doc.lines;
        l.setValue(0, u"ID", number);
        l.setValue(0, u"XH", 1);
        l.setValue(0, u"SPBM", device);
        l.setValue(0, u"SPMC", QStringLiteral("器械") + device);
        // Every device other than A is treated as costed by moving average and gets no batch. The
        // batch functions branch on this column, so a test can change the costing by overwriting
        // CB.
        l.setValue(0, u"CB", device == u"A" ? QStringLiteral("A") : QStringLiteral("M"));
        l.setValue(0, u"SCPH", device == u"A" ? QStringLiteral("B1") : QString());
        l.setValue(0, u"CKBM", QStringLiteral("01"));
        l.setValue(0, u"CKMC", QStringLiteral("主仓"));
        l.setValue(0, u"ZK", DecV("100"));
        l.setValue(0, u"RT", DecV("0"));
        return doc;
    }

    // Holds the columns that spreading decides for a line, so that tests compare plain values.
    struct Line {
        QString scph, ckbm;
        Decimal sl, dj, je;
    };
    // Copies the lines in row order. The order is part of what is tested, because the batch that
    // expires first must come first.
    static std::vector<Line> linesOf(const Document &doc)
    {
        std::vector<Line> out;
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            out.push_back({doc.lines.text(r, u"SCPH"), doc.lines.text(r, u"CKBM"), doc.lines.decimal(r, u"SL"),
                           doc.lines.decimal(r, u"DJ"), doc.lines.decimal(r, u"JE")});
        return out;
    }

    // Reads a single value as a decimal, so money and quantities are compared exactly and not as
    // floating point.
    Decimal num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }
    // Reads one column of device A's row for a batch. The column name is put into the SQL text
    // because a placeholder can stand only for a value. The batch must have a single row, as B1
    // and B2 do; B3 in the serial test has two.
    Decimal stockOf(const QString &scph, const char *column)
    {
        return num(QStringLiteral("select %1 from KC_KCDTB where BMBM = '01' and SPBM = 'A' and SCPH = ?")
                       .arg(QString::fromLatin1(column)),
                   {scph});
    }

    // newReturn loads with this kind, so a test that saves through another kind still starts from
    // a document of this one.
    DocumentKind m_kind = PurchaseReturnKind();
    LoginContext m_login;
    BatchTakingSettings m_settings;
    // Collects the messages raised during a test. Texts add up until clear() is called, so a test
    // that expects a certain message from a later step clears first.
    MessageRecorder m_said;
};

// One typed quantity with the lines expected from it, in order. Numbers are kept as text and
// turned into decimals when compared.
struct SpreadCase {
    const char *name;
    const char *typed;
    std::vector<std::tuple<const char *, const char *, const char *, const char *>> lines; // SCPH, CKBM, SL, DJ
};

// Each case starts from a fresh document and changes only its lines, so the stock rows stay the
// same from case to case.
TEST_P(PurchaseReturnTest, QuantitySpreadOverBatchesEarliestExpiryFirst)
{
    const std::vector<SpreadCase> cases = {
        // The line's own batch covers it: one line.
        {"OwnBatch", "2", {{"B1", "01", "2", "2"}}},
        // Larger than B1: B1 whole, the rest from B2 in its own warehouse, each at its batch cost.
        {"TwoBatches", "8", {{"B1", "01", "3", "2"}, {"B2", "02", "5", "3"}}},
        // Larger than the stock: the uncovered rest at the purchase price in the default warehouse.
        {"Shortfall", "20", {{"B1", "01", "3", "2"}, {"B2", "02", "10", "3"}, {"B1", "01", "7", "9.5"}}},
    };
    for (const SpreadCase &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = newReturn(QStringLiteral("TH1"));
        QList<int> touched;
        // For a typed 20, B1 gives 3 and B2 gives 10, which leaves 7. That rest becomes a third
        // line on the original batch B1 in warehouse 01 at 9.5.
        ASSERT_TRUE(TakeStockBatches(db(), doc.lines, 0, QString::fromLatin1(c.typed), m_settings, &touched));
        const auto got = linesOf(doc);
        // The sizes must match before the loop, because it indexes the expected lines by the
        // position in the result.
        ASSERT_EQ(got.size(), c.lines.size());
        // Every line the spread wrote is reported, the original one included, so a caller can
        // refresh exactly those rows.
        EXPECT_EQ(touched.size(), static_cast<int>(c.lines.size()));
        for (size_t i = 0; i < got.size(); ++i) {
            const auto &[scph, ckbm, sl, dj] = c.lines[i];
            EXPECT_EQ(got[i].scph, QString::fromLatin1(scph)) << i;
            EXPECT_EQ(got[i].ckbm, QString::fromLatin1(ckbm)) << i;
            EXPECT_EQ(got[i].sl, Dec(sl)) << i;
            EXPECT_EQ(got[i].dj, Dec(dj)) << i;
            // The amount follows the price of its own line: in the shortfall case the last line is
            // 7 x 9.5 = 66.5.
            EXPECT_EQ(got[i].je, Dec(sl) * Dec(dj)) << i;
        }
    }
    // A device not costed by batch takes the typed quantity as it is.
    Document m = newReturn(QStringLiteral("TH2"), QStringLiteral("M"));
    // 20 is accepted although device M has no stock row at all, which shows that stock is not
    // consulted here.
    ASSERT_TRUE(TakeStockBatches(db(), m.lines, 0, QStringLiteral("20"), m_settings));
    ASSERT_EQ(m.lines.rowCount(), 1);
    EXPECT_EQ(m.lines.decimal(0, u"SL"), Dec("20"));
}

// Follows one return through audit, cancel and a second audit, checking stock and supplier balance
// after each of the first two steps.
TEST_P(PurchaseReturnTest, AuditOverTwoBatchesRaisesTheReceivableAndCancelRestores)
{
    Document doc = newReturn(QStringLiteral("TH3"));
    ASSERT_TRUE(TakeStockBatches(db(), doc.lines, 0, QStringLiteral("8"), m_settings));
    // The amount received now has to be set before the totals are calculated, since the open
    // amount depends on it: 21 - 5 = 16.
    doc.header.setValue(0, u"XJS", DecV("5"));
    RecalcReturnTotals(doc.header, doc.lines);
    // 3 x 2 + 5 x 3 = 21 due, 5 received now.
    EXPECT_EQ(doc.header.decimal(0, u"ZSL"), Dec("8"));
    EXPECT_EQ(doc.header.decimal(0, u"ZHJ"), Dec("21"));
    EXPECT_EQ(doc.header.decimal(0, u"YJS"), Dec("21"));
    EXPECT_EQ(doc.header.decimal(0, u"WJS"), Dec("16"));
    EXPECT_EQ(doc.header.decimal(0, u"EJS"), Dec("5"));

    DocumentService service(db(), m_kind, m_login);
    // The document was not saved beforehand. Posting stores it as well, as the queries on THD_ZB
    // below find the row.
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from THD_ZB where ID = 'TH3'")).toString(), QStringLiteral("T"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SKQZ from THD_ZB where ID = 'TH3'")).toDateTime().date(),
              QDate(2026, 4, 4));
    EXPECT_EQ(stockOf(QStringLiteral("B1"), "KCSL"), Dec("0"));
    EXPECT_EQ(stockOf(QStringLiteral("B1"), "KCJE"), Dec("0"));
    // Each line draws on its own batch and warehouse: 10 - 5 = 5 pieces remain, worth 30 - 15 =
    // 15. The unit cost stays at 3 because the line left at that cost.
    EXPECT_EQ(stockOf(QStringLiteral("B2"), "KCSL"), Dec("5"));
    EXPECT_EQ(stockOf(QStringLiteral("B2"), "KCJE"), Dec("15"));
    EXPECT_EQ(stockOf(QStringLiteral("B2"), "CBJJ"), Dec("3"));
    // The supplier balance rises by the open 16 and not by the full 21, since 5 were received with
    // the return.
    EXPECT_EQ(num(QStringLiteral("select YINSYE from BM_WLDW where BM = '10001'")), Dec("16"));
    EXPECT_EQ(num(QStringLiteral("select WLYE from BM_WLDW where BM = '10001'")), Dec("16"));

    ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    // Cancelling has to bring back quantity, amount and unit cost of B1, although the audit had
    // emptied that batch completely.
    EXPECT_EQ(stockOf(QStringLiteral("B1"), "KCSL"), Dec("3"));
    EXPECT_EQ(stockOf(QStringLiteral("B1"), "KCJE"), Dec("6"));
    EXPECT_EQ(stockOf(QStringLiteral("B1"), "CBJJ"), Dec("2"));
    EXPECT_EQ(stockOf(QStringLiteral("B2"), "KCSL"), Dec("10"));
    EXPECT_EQ(stockOf(QStringLiteral("B2"), "KCJE"), Dec("30"));
    EXPECT_EQ(num(QStringLiteral("select YINSYE from BM_WLDW where BM = '10001'")), Dec("0"));
    EXPECT_EQ(num(QStringLiteral("select WLYE from BM_WLDW where BM = '10001'")), Dec("0"));

    // A settlement recorded later keeps the audit.
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    // Raises the settled amount from 5 to 16 directly in the table. The document in memory still
    // holds the old value, so it is loaded again before the cancel is tried.
    db().execute(QStringLiteral("update THD_ZB set EJS = 16 where ID = 'TH3'"));
    Document again;
    ASSERT_EQ(service.load(QStringLiteral("TH3"), again), LoadResult::Existing);
    // Drops the earlier texts so that the settlement message can only come from the cancel below.
    m_said.clear();
    EXPECT_FALSE(service.post(again, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(kSettledText));
    // B2 still holds 5 and not 10, so the refused cancel gave no stock back.
    EXPECT_EQ(stockOf(QStringLiteral("B2"), "KCSL"), Dec("5"));
}

// The line is filled by hand, because TakeStockBatches would split 5 pieces over B1 and B2 and the
// batch would not be exceeded.
TEST_P(PurchaseReturnTest, ReturnLargerThanTheBatchIsRefusedAndNothingPosted)
{
    Document doc = newReturn(QStringLiteral("TH4"));
    // Received in full: no balance would move; the refusal must leave everything untouched.
    doc.lines.setValue(0, u"SL", DecV("5"));
    doc.lines.setValue(0, u"DJ", DecV("2"));
    doc.lines.setValue(0, u"JE", DecV("10"));
    doc.lines.setValue(0, u"HJ", DecV("10"));
    doc.header.setValue(0, u"XJS", DecV("10"));
    RecalcReturnTotals(doc.header, doc.lines);
    EXPECT_EQ(doc.header.decimal(0, u"WJS"), Dec("0"));

    DocumentService service(db(), m_kind, m_login);
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    // The number in the message is the stock on hand in B1, which is 3, and not the quantity asked
    // for.
    EXPECT_TRUE(m_said.texts.join(u'|').contains(QStringLiteral("审核通过后，当前行器械的库存数量(3)将为负数！")))
        << m_said.texts.join(u'|').toStdString();
    // The row exists with SH at F: the refused audit leaves the return stored but unaudited.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from THD_ZB where ID = 'TH4'")).toString(), QStringLiteral("F"));
    EXPECT_EQ(stockOf(QStringLiteral("B1"), "KCSL"), Dec("3"));
    EXPECT_EQ(stockOf(QStringLiteral("B1"), "KCJE"), Dec("6"));
    EXPECT_EQ(num(QStringLiteral("select YINSYE from BM_WLDW where BM = '10001'")), Dec("0"));
}

// Uses the kind built with true, which demands three more columns on the line. The document itself
// comes from newReturn and is only saved and posted through this kind.
TEST_P(PurchaseReturnTest, ReviewWindowRequiresTheReviewColumnsAndUncostedLinesSkipStock)
{
    const DocumentKind review = PurchaseReturnKind(true);
    DocumentService service(db(), review, m_login);
    Document doc = newReturn(QStringLiteral("TH5"), QStringLiteral("M"));
    // N replaces the M that newReturn wrote. With this costing the audit needs no stock row,
    // although none exists for the device.
    doc.lines.setValue(0, u"CB", QStringLiteral("N"));
    doc.lines.setValue(0, u"SL", DecV("2"));
    CheckFailure failure;
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet, &failure));
    // The last failing test of the line names the message.
    EXPECT_TRUE(m_said.texts.join(u'|').contains(QStringLiteral("当前行的[包装情况]还没有填写呢！")))
        << m_said.texts.join(u'|').toStdString();
    // All three columns must be filled; with any of them empty the save is expected to fail.
    for (const char16_t *c : {u"FHJL", u"ZLZK", u"BZQK"})
        doc.lines.setValue(0, QStringView(c), QStringLiteral("合格"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet, &failure)) << m_said.texts.join(u'|').toStdString();
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    // The audit of 2 pieces succeeded and still created no stock row, not even a negative one.
    EXPECT_EQ(num(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'M'")), Dec("0"));
}

TEST_P(PurchaseReturnTest, TypedBatchTakesItsStockRowOnlyOnBatchCostedLines)
{
    // An empty result means that the kind, with its extra columns, agrees with the built-in
    // catalogue.
    EXPECT_TRUE(CheckDocumentKind(PurchaseReturnKind(true), Catalogue::builtIn()).isEmpty());
    // The pricing is dereferenced here, so the settings must contain one.
    const LineSettings line = *m_settings.pricing;
    Document doc = newReturn(QStringLiteral("TH6"));
    doc.lines.setValue(0, u"SL", DecV("2"));
    // The batch decides the warehouse: B2 lies in 02, so the line moves there from 01, takes the
    // cost 3 and is recalculated to 2 x 3 = 6.
    ASSERT_TRUE(SetReturnBatch(db(), doc.lines, 0, QStringLiteral("B2"), QStringLiteral("01"), line));
    EXPECT_EQ(doc.lines.text(0, u"SCPH"), QStringLiteral("B2"));
    EXPECT_EQ(doc.lines.text(0, u"CKBM"), QStringLiteral("02"));
    EXPECT_EQ(doc.lines.dateTime(0, u"YXQZ").date(), QDate(2027, 6, 30));
    EXPECT_EQ(doc.lines.decimal(0, u"DJ"), Dec("3"));
    EXPECT_EQ(doc.lines.decimal(0, u"JE"), Dec("6"));
    // A batch not in stock: the purchase price, the warehouse kept.
    ASSERT_TRUE(SetReturnBatch(db(), doc.lines, 0, QStringLiteral("NONE"), QStringLiteral("01"), line));
    // 02 is left over from the B2 call above, as both calls work on the same line. The expiry date
    // of B2, in contrast, is cleared, because it would be wrong for an unknown batch.
    EXPECT_EQ(doc.lines.text(0, u"CKBM"), QStringLiteral("02"));
    EXPECT_FALSE(doc.lines.dateTime(0, u"YXQZ").isValid());
    EXPECT_EQ(doc.lines.decimal(0, u"DJ"), Dec("9.5"));
    // A device costed by moving average keeps its batch.
    Document m = newReturn(QStringLiteral("TH7"), QStringLiteral("M"));
    // False tells the caller that nothing was taken from stock; the line keeps the empty batch it
    // was created with.
    EXPECT_FALSE(SetReturnBatch(db(), m.lines, 0, QStringLiteral("B1"), QStringLiteral("01"), line));
    EXPECT_TRUE(m.lines.text(0, u"SCPH").isEmpty());
}

// Turns one line into one line per chosen serial. The line starts with batch B1 and quantity 5, so
// every value taken from a serial's row is visible as a change.
TEST_P(PurchaseReturnTest, ChosenSerialsTakeTheirRowsWarehouseAndBatch)
{
    // Batch B3 holds one serial in each warehouse; the one in 01 has no cost yet.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) "
                                "values('01', '02', '副仓', 'A', 'B3', '', 'P1', 'J1', 1, 4, 4, ?), "
                                "('01', '01', '主仓', 'A', 'B3', '', 'P2', '', 1, 0, 0, ?)"),
                 {QDateTime(QDate(2027, 9, 30), QTime(0, 0)), QDateTime(QDate(2027, 9, 30), QTime(0, 0))});
    Document doc = newReturn(QStringLiteral("TH8"));
    doc.lines.setValue(0, u"SL", DecV("5"));
    doc.lines.setValue(0, u"DJ", DecV("2"));
    // Both serials are passed on as chosen. P1 is inserted first, but P2 from warehouse 01 is
    // expected first, so the result does not follow the order of insertion.
    const RowSet chosen = SerialChoiceTable(db(), QStringLiteral("01"), QString(), QStringLiteral("A"), QStringLiteral("B3"), false);
    ASSERT_EQ(chosen.rowCount(), 2);
    QList<int> touched;
    ApplyReturnSerials(doc.lines, 0, chosen, *m_settings.pricing, &touched);
    ASSERT_EQ(doc.lines.rowCount(), 2);
    // The original line is reused for the first serial and the second one is added behind it.
    EXPECT_EQ(touched, (QList<int>{0, 1}));
    // P2 has cost 0 and keeps the line's price of 2, while P1 brings its own cost of 4. A missing
    // cost thus does not turn the price into 0.
    const struct {
        const char *psid, *jgbm, *ckbm, *ckmc, *dj;
    } want[] = {{"P2", "", "01", "主仓", "2"}, {"P1", "J1", "02", "副仓", "4"}};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(doc.lines.text(r, u"SPBM"), QStringLiteral("A"));
        EXPECT_EQ(doc.lines.text(r, u"SCPH"), QStringLiteral("B3"));
        EXPECT_EQ(doc.lines.text(r, u"PSID"), QString::fromLatin1(want[r].psid));
        EXPECT_EQ(doc.lines.text(r, u"JGBM"), QString::fromLatin1(want[r].jgbm));
        EXPECT_EQ(doc.lines.text(r, u"CKBM"), QString::fromLatin1(want[r].ckbm));
        // The warehouse name is Chinese and needs UTF-8; the codes beside it are plain ASCII.
        EXPECT_EQ(doc.lines.text(r, u"CKMC"), QString::fromUtf8(want[r].ckmc));
        EXPECT_EQ(doc.lines.dateTime(r, u"YXQZ").date(), QDate(2027, 9, 30));
        // A serial stands for one piece, so the 5 typed before is replaced by 1 on each line and
        // the amount equals the price.
        EXPECT_EQ(doc.lines.decimal(r, u"SL"), Dec("1"));
        EXPECT_EQ(doc.lines.decimal(r, u"SS"), Dec("1"));
        EXPECT_EQ(doc.lines.decimal(r, u"DJ"), Dec(want[r].dj));
        EXPECT_EQ(doc.lines.decimal(r, u"JE"), Dec(want[r].dj));
    }
}

// Runs every TEST_P above once for each entry of kBothKinds, with KindName supplying the suffix of
// the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, PurchaseReturnTest, kBothKinds, KindName);

// A plain TEST without the account set fixture, so it needs no database and runs once.
TEST(PurchaseReturnPrint, TheDeliveredFormatIsLaidOutAndReads)
{
    // Must outlive the lookup and the reading below, so it is held for the whole test.
    TempProgramFolder folder;
    const QString file = DeliveredFormatFile(PrintRegistryOf(QStringLiteral("DJ")), QStringLiteral("采购退货单"),
                                             QStringLiteral("采购退货单.mpf"));
    // Stops here when no file was found, before an empty path is opened.
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const PrintFormat format = PrintFormat::parse(f.readAll());
    EXPECT_EQ(format.name, QStringLiteral("采购退货单"));
    EXPECT_GE(format.bands.size(), 5);
}

} // namespace
