// The stocktake on both kinds: its audit (surplus, shortage, a created row, the verified book
// quantity, negative stock), the save modes and the question before unselected lines go, the two
// line generations, the missed-goods lists, the preparation table and the terminal file.
#include "documents/inventory/Stocktake.h"
#include "base/MessageRoutines.h"
#include "sql/Catalogue.h"
#include "support/XlsParts.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QDateTime Day(int y, int m, int d)
{
    // Midnight in local time, so a value compared through date() gives back exactly the day passed
    // in.
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// One line of a count: device, batch, book, counted, cost, selected.
struct CountLine {
    const char *spbm, *scph, *zmsl, *spsl, *dj;
    // The selection comes before the cost kind, so a case that sets the cost kind must spell out
    // the flag as well, as the audit case with "T", "N" does.
    const char *flag = "T";
    const char *cb = "A";
};

// A stock row after the audit.
struct StockAfter {
    // Figures stay as text until Dec turns them into decimals, so a value such as -0.33 is
    // compared exactly and not through a double.
    const char *spbm, *scph, *kcsl, *kcje, *cbjj;
};

// The empty lines of a stocktake.
DocumentRows EmptyLines()
{
    QList<RowSetColumn> columns;
    // The columns are taken from the built-in catalogue, not listed here, so the set follows any
    // change to PDD_MX.
    for (const ColumnDef &d : Catalogue::builtIn().table(QStringLiteral("PDD_MX"))->columns)
        columns.append({d.name, d.fieldType()});
    return DocumentRows(RowSet(columns));
}

// What a generation wrote on a line: device, batch, book, counted, difference, amount, selected.
struct Generated {
    // An empty difference means the line must hold a null SL, which is not the same as zero. An
    // empty amount means JE is not checked at all; expectLines applies both rules.
    const char *spbm, *scph, *zmsl, *spsl, *sl, *je;
    const char *flag = "T";
};

// Gives each test an account set with a small known stock and the helpers to build, save and read
// back a stocktake. The tests share that stock through the database, so a helper that changes a
// table affects what later calls in the same test see. Quantities and costs are chosen so that the
// expected figures can be worked out by hand: device A has 5 at 2 and 4 at 3, device M has 2 and 1
// at 4, both in warehouse 01.
class StocktakeTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
        // The devices differ in what the tests filter on. The categories 0101, 0102 and 0103 fall
        // under 01 while M is in 02, and the locations H_1 and HX1 differ only where a wildcard
        // "_" would match both. X gets no stock row below, so it stands for a device that was
        // counted but is not in the book.
        db().execute(QStringLiteral(
            "insert into BM_SP(BM, MC, TM, JJ, QY_FLAG, CB_FLAG, LB, HWBH) values "
            "('A', '器械甲', '6901', 5, 'T', 'A', '0101', 'H_1'), ('M', '器械乙', '6902', 2, 'T', 'M', '02', 'HX1'), "
            "('X', '器械丙', '6903', 1, 'F', 'A', '0102', 'H_2'), ('Z', '器械丁', '6904', 1, 'T', 'A', '0103', '')"));
        // A: B1 5 (expires first) at 2, B2 4 at 3; M: two serials 2 and 1 at 4; Z: used up.
        // The other warehouse holds A too.
        stock(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("B1"), QString(), "5", "10", "2",
              Day(2026, 6, 1));
        // The later expiry makes B2 the last batch of A, the one on which a generation puts the
        // difference of the whole device.
        stock(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("B2"), QString(), "4", "12", "3",
              Day(2026, 9, 1));
        // M is kept by serial number with no batch, so its two rows share device and batch and
        // differ in PSID.
        stock(QStringLiteral("01"), QStringLiteral("M"), QString(), QStringLiteral("S1"), "2", "8", "4", QDateTime());
        stock(QStringLiteral("01"), QStringLiteral("M"), QString(), QStringLiteral("S2"), "1", "4", "4", QDateTime());
        stock(QStringLiteral("01"), QStringLiteral("Z"), QStringLiteral("Z1"), QString(), "0", "0", "1", QDateTime());
        // The same device and batch as in warehouse 01, with a quantity large enough to stand out
        // in any sum that forgets the warehouse.
        stock(QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("B1"), QString(), "100", "200", "2",
              Day(2026, 6, 1));
    }

    void stock(const QString &ckbm, const QString &spbm, const QString &scph, const QString &psid, const char *kcsl,
               const char *kcje, const char *cbjj, const QDateTime &yxqz)
    {
        // Null texts are turned into empty ones before binding, while an invalid expiry is stored
        // as a real NULL.
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, "
                                    "CBJJ, YXQZ) values('01', ?, '仓', ?, ?, '', ?, '', ?, ?, ?, ?)"),
                     {ckbm, spbm, scph.isNull() ? QStringLiteral("") : scph, psid.isNull() ? QStringLiteral("") : psid,
                      DecV(kcsl), DecV(kcje), DecV(cbjj), yxqz.isValid() ? QVariant(yxqz) : QVariant()});
    }

    StockLinePlace place() const { return {QStringLiteral("01"), QStringLiteral("01"), false}; }

    void prepare(const std::vector<std::pair<const char *, const char *>> &counts)
    {
        // Clears the whole table and not just one department, so each call starts afresh and the
        // counts of two cases never add up.
        db().execute(QStringLiteral("delete from PDD_FB"));
        RowSet rows = EmptyPreparationRows();
        for (const auto &[code, count] : counts) {
            const int r = rows.appendRow();
            const RowSet device = db().select(QStringLiteral("select * from BM_SP where BM = ?"), {QString::fromLatin1(code)});
            FillPreparationRow(rows, r, device);
            // The count is written after the device data, so nothing the fill puts in this column
            // can replace it.
            rows.setValue(r, u"SPSL", DecV(count));
        }
        SavePreparationRows(db(), QStringLiteral("01"), rows);
    }

    // A new stocktake of department 01, warehouse 01 with the lines, saved by the tool button.
    Document Saved(DocumentService &service, const std::vector<CountLine> &lines)
    {
        // The function returns a document, so it can use only EXPECT here: the fatal ASSERT macros
        // need a void function. A failed load or save is therefore recorded while the test runs
        // on.
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
        doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
        doc.header.setValue(0, u"CKMC", QStringLiteral("仓"));
        for (size_t i = 0; i < lines.size(); ++i) {
            const CountLine &l = lines[i];
            // Rows that loadNew already put into the document are used before new ones are
            // appended, so no blank row is left in front of the case's lines.
            const int r = i < static_cast<size_t>(doc.lines.rowCount()) ? static_cast<int>(i) : doc.lines.appendRow();
            doc.lines.setValue(r, u"SPBM", QString::fromLatin1(l.spbm));
            doc.lines.setValue(r, u"SPMC", QStringLiteral("器械"));
            doc.lines.setValue(r, u"SCPH", QString::fromLatin1(l.scph));
            doc.lines.setValue(r, u"CB", QString::fromLatin1(l.cb));
            doc.lines.setValue(r, u"ZMSL", DecV(l.zmsl));
            doc.lines.setValue(r, u"DJ", DecV(l.dj));
            doc.lines.setValue(r, u"SPSL", DecV(l.spsl));
            // Must follow the book quantity, price and count, because it gets nothing but the row
            // and has to work from what stands there. For book 4, count 7 and price 3 the audit
            // later posts 3 pieces and an amount of 9.
            StocktakeCountTyped(doc.lines, r);
            // Set after the count routine, so the selection given by the case stands whatever that
            // routine did to the row.
            doc.lines.setValue(r, u"FLAG", QString::fromLatin1(l.flag));
            // A year later than the 2026 expiries of the fixture, so the date can be recognised on
            // the stock row after the audit.
            doc.lines.setValue(r, u"YXQZ", Day(2027, 1, 1));
            doc.lines.setValue(r, u"MJRQ", Day(2020, 1, 1));
        }
        // The recorded messages are added to the failure text, since they carry the reason for a
        // refused save.
        EXPECT_TRUE(service.save(doc, SaveMode::Normal)) << m_said.texts.join(u'|').toStdString();
        return doc;
    }

    std::optional<StockFigures> row(const char *spbm, const char *scph)
    {
        // No warehouse is passed, so this reads the default one of ReadStock; the tests name
        // warehouse 02 explicitly when they want the other.
        return ReadStock(db(), QString::fromLatin1(spbm), QString::fromLatin1(scph));
    }

    int storedLines(const QString &number)
    {
        // Counts in the database, not in the open document, to show what a save or audit really
        // stored.
        return static_cast<int>(db().scalar(QStringLiteral("select count(*) from PDD_MX where ID = ?"), {number}).toLongLong());
    }

    static void expectLines(const DocumentRows &lines, const std::vector<Generated> &expected)
    {
        // The sizes must agree before the loop, which indexes the expected lines by row. The
        // ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_EQ(lines.rowCount(), static_cast<int>(expected.size()));
        for (int r = 0; r < lines.rowCount(); ++r) {
            const Generated &e = expected[r];
            SCOPED_TRACE(r);
            EXPECT_EQ(lines.text(r, u"SPBM"), QString::fromLatin1(e.spbm));
            EXPECT_EQ(lines.text(r, u"SCPH"), QString::fromLatin1(e.scph));
            EXPECT_EQ(lines.decimal(r, u"ZMSL"), Dec(e.zmsl));
            EXPECT_EQ(lines.decimal(r, u"SPSL"), Dec(e.spsl));
            // The first character tells whether a difference is expected; without one the cell
            // must be null, so a stored zero would fail.
            if (*e.sl) {
                EXPECT_EQ(lines.decimal(r, u"SL"), Dec(e.sl));
            } else {
                EXPECT_TRUE(lines.value(r, u"SL").isNull());
            }
            if (*e.je) {
                EXPECT_EQ(lines.decimal(r, u"JE"), Dec(e.je));
            }
            EXPECT_EQ(lines.text(r, u"FLAG"), QString::fromLatin1(e.flag));
            // Line numbers start at 1 and run through the whole document, also across several
            // devices.
            EXPECT_EQ(lines.integer(r, u"XH"), r + 1);
        }
    }

    LoginContext m_login = AdminLogin();
    const DocumentKind m_kind = StocktakeKind();
    // Collects message texts over the whole test. Clear it before the call under test when the
    // first text is checked, or an older message is found there.
    MessageRecorder m_said;
};

struct AuditCase {
    const char *name;
    std::vector<CountLine> lines;
    // Handed to the audit through the document state. When true, a line whose book quantity no
    // longer equals the stock refuses the audit; when false, its difference is posted on the
    // current stock.
    bool verify;
    const char *refusal; // the audit fails with this reason and changes nothing
    std::vector<StockAfter> after;
};

TEST_P(StocktakeTest, AuditPostsTheSignedDifferencesAndCancelRestoresThem)
{
    // The rows as the fixture made them. Refused cases expect both, which proves that no line was
    // posted when another one failed.
    const std::vector<StockAfter> fixture = {{"A", "B1", "5", "10", "2"}, {"A", "B2", "4", "12", "3"}};
    // The difference is counted minus book, and its amount uses the line's price; the unit cost is
    // then amount by quantity. For the shortage, 3 - 5 = -2 at 5.5 is -11, so 10 becomes -1, and
    // -1 / 3 rounds to -0.33. With book 6, count 8 and real stock 5, the unverified audit adds 2
    // and gives 7, not 8. The verified case refuses a line even though its own difference is zero,
    // because 6 is not the stock of 5.
    const std::vector<AuditCase> cases = {
        {"Surplus", {{"A", "B2", "4", "7", "3"}}, true, nullptr, {{"A", "B2", "7", "21", "3"}}},
        {"ShortageAtTheBatchCost", {{"A", "B1", "5", "3", "5.5"}}, true, nullptr, {{"A", "B1", "3", "-1", "-0.33"}}},
        {"CountedDeviceWithoutRowCreatesIt", {{"X", "N1", "0", "2", "0"}}, true, nullptr, {{"X", "N1", "2", "0", "0"}}},
        {"UncostedLinePostsToo", {{"X", "N2", "0", "1", "2", "T", "N"}}, false, nullptr, {{"X", "N2", "1", "2", "2"}}},
        {"ChangedBookQuantityRefusedWhenVerified", {{"A", "B1", "6", "6", "2"}, {"A", "B2", "4", "5", "3"}}, true,
         "当前行器械的[帐面数量]发生变化，其值(即当前库存数量)为5。\r\n\r\n建议在该盘点单中取消选择该器械或重新生成盘点单。",
         fixture},
        {"ChangedBookQuantityPostedOnTopUnverified", {{"A", "B1", "6", "8", "2"}}, false, nullptr,
         {{"A", "B1", "7", "14", "2"}}},
        {"ShortageBelowZeroRefused", {{"A", "B2", "4", "-1", "3"}}, true, "审核通过后，当前行器械的库存数量(4)将为负数！",
         fixture},
    };
    for (const AuditCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same figures whatever the previous audit and cancel left
        // behind. The rows of X go entirely, so that the next audit has to create its row anew.
        db().execute(QStringLiteral("delete from KC_KCDTB where SPBM = 'X'"));
        db().execute(QStringLiteral("update KC_KCDTB set KCSL = 5, KCJE = 10, CBJJ = 2 where CKBM = '01' and SCPH = 'B1'"));
        db().execute(QStringLiteral("update KC_KCDTB set KCSL = 4, KCJE = 12, CBJJ = 3 where CKBM = '01' and SCPH = 'B2'"));
        DocumentService service(db(), m_kind, m_login);
        Document doc = Saved(service, c.lines);
        // Set after the save and before the audit, which is the step that takes the choice into
        // account.
        doc.state.insert(kStocktakeVerifyState, c.verify);
        m_said.clear();
        const bool audited = service.post(doc, PostAction::Audit);
        EXPECT_EQ(audited, c.refusal == nullptr) << m_said.texts.join(u'|').toStdString();
        if (c.refusal) {
            EXPECT_EQ(m_said.texts.value(0), QStringLiteral("审核通过失败！原因：") + QString::fromUtf8(c.refusal));
        }
        for (const StockAfter &e : c.after) {
            const auto r = row(e.spbm, e.scph);
            // Stops the test before the empty optional would be dereferenced.
            ASSERT_TRUE(r) << e.spbm << e.scph;
            EXPECT_EQ(r->kcsl, Dec(e.kcsl)) << e.spbm << e.scph;
            EXPECT_EQ(r->kcje, Dec(e.kcje)) << e.spbm << e.scph;
            EXPECT_EQ(r->cbjj, Dec(e.cbjj)) << e.spbm << e.scph;
        }
        // A refused audit leaves nothing to cancel, and its lines' dates never reached the stock.
        if (!audited)
            continue;
        // The row takes the line's expiry, never its sterilisation date.
        const RowSet dates = db().select(QStringLiteral("select YXQZ, MJRQ from KC_KCDTB where CKBM = '01' and SPBM = ? "
                                                        "and SCPH = ?"),
                                         {QString::fromLatin1(c.lines[0].spbm), QString::fromLatin1(c.lines[0].scph)});
        EXPECT_EQ(dates.dateTime(0, u"YXQZ").date(), QDate(2027, 1, 1));
        EXPECT_TRUE(dates.value(0, u"MJRQ").isNull());
        // The same document object is cancelled that was just audited, so it carries the state the
        // audit left in it.
        ASSERT_TRUE(service.post(doc, PostAction::Cancel));
        // Holds for the A cases only, where both batches must be back at 5 + 4 = 9. The sum is
        // enough because each of these cases moves a single batch.
        if (c.lines[0].spbm == std::string("A")) {
            EXPECT_EQ(row("A", "B1")->kcsl + row("A", "B2")->kcsl, Dec("9"));
        }
    }
    // The other warehouse never moved.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("B1"), QStringLiteral("02"))->kcsl, Dec("100"));
}

TEST_P(StocktakeTest, SavesKeepOrDropUnselectedLinesAndTheAuditAsksFirst)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = Saved(service, {{"A", "B1", "5", "6", "2"}, {"A", "B2", "4", "4", "3", "F"}});
    // The ordinary save keeps the unselected line; it goes only later, when the audit's question
    // is answered with yes.
    EXPECT_EQ(storedLines(doc.number), 2);

    {
        // No: nothing removed, nothing audited.
        ScriptedPrompts prompts({IdNo});
        EXPECT_FALSE(service.post(doc, PostAction::Audit));
        // Checked fatally because the next line reads the first question.
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].text, kDropUnselectedQuestion);
        EXPECT_EQ(doc.lines.rowCount(), 2);
        EXPECT_EQ(storedLines(doc.number), 2);
        EXPECT_EQ(row("A", "B1")->kcsl, Dec("5"));
    }
    {
        ScriptedPrompts prompts({IdYes});
        // The line's book quantity of 5 still equals the stock, since the refused audit posted
        // nothing, so the verification lets it through.
        doc.state.insert(kStocktakeVerifyState, true);
        ASSERT_TRUE(service.post(doc, PostAction::Audit));
        // The unselected line has been removed from the database too, and only B1 was posted, from
        // 5 to 6.
        EXPECT_EQ(storedLines(doc.number), 1);
        EXPECT_EQ(row("A", "B1")->kcsl, Dec("6"));
        EXPECT_EQ(row("A", "B2")->kcsl, Dec("4"));
    }

    // A batchless "A" line passes the tool button but no quiet save; an empty document neither.
    Document other = Saved(service, {{"A", "", "0", "1", "2"}});
    m_said.clear();
    EXPECT_FALSE(service.save(other, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("当前行的[生产批号]还没有填写呢！"));
    // With its only line unselected the document counts as empty, so the message is about missing
    // lines and no longer about the batch.
    other.lines.setValue(0, u"FLAG", QStringLiteral("F"));
    m_said.clear();
    EXPECT_FALSE(service.save(other, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), kStocktakeNoLinesText);
}

struct GenerationCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> counts;
    // Counts the preparation rows whose count differs from the book, not the lines written: two
    // differing rows of A give 2 here but four lines.
    int differing;
    std::vector<Generated> lines;
};

TEST_P(StocktakeTest, GenerationFromThePreparationTable)
{
    // Earlier batches keep their book quantity and the last one takes the rest. A count of 12
    // leaves 12 - 5 = 7 for B2, a difference of 3 worth 9. A count of 3 leaves 3 - 5 = -2, a
    // difference of -6 worth -18, so a line's count may be negative. M works the other way round:
    // its first row takes the whole count of 5 and the second gets 0, so 3 and -1 add up to the
    // real surplus of 2. Two rows of one device are not added together; each is compared with the
    // full 9.
    const std::vector<GenerationCase> cases = {
        {"SurplusOnTheLatestBatch", {{"A", "12"}}, 1, {{"A", "B1", "5", "5", "", ""}, {"A", "B2", "4", "7", "3", "9"}}},
        {"ShortfallBelowTheEarlierBatches", {{"A", "3"}}, 1,
         {{"A", "B1", "5", "5", "", ""}, {"A", "B2", "4", "-2", "-6", "-18"}}},
        {"DeviceWithoutStock", {{"X", "2"}}, 1, {{"X", "", "0", "2", "2", "0"}}},
        {"PerDeviceWithoutBatchData", {{"M", "5"}}, 1, {{"M", "", "2", "5", "3", "12"}, {"M", "", "1", "0", "-1", "-4"}}},
        {"EqualCountsGiveNoLine", {{"A", "9"}, {"M", "3"}}, 0, {}},
        {"EachRowAgainstTheWholeBook", {{"A", "4"}, {"A", "5"}}, 2,
         {{"A", "B1", "5", "5", "", ""}, {"A", "B2", "4", "-1", "-5", "-15"},
          {"A", "B1", "5", "5", "", ""}, {"A", "B2", "4", "0", "-4", "-12"}}},
    };
    for (const GenerationCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the generation, which reads the counts from the database.
        prepare(c.counts);
        DocumentRows lines = EmptyLines();
        lines.appendRow(); // replaced
        EXPECT_EQ(GenerateFromPreparation(db(), place(), QStringLiteral("P1"), lines), c.differing);
        expectLines(lines, c.lines);
        // The M lines carry no batch data; the batch lines their row's.
        for (int r = 0; r < lines.rowCount(); ++r) {
            EXPECT_EQ(lines.text(r, u"ID"), QStringLiteral("P1"));
            // Both M lines come from serial rows, yet no serial number may be carried over.
            if (lines.text(r, u"SPBM") == u"M") {
                EXPECT_TRUE(lines.text(r, u"PSID").isEmpty());
            }
            if (lines.text(r, u"SCPH") == u"B2") {
                EXPECT_EQ(lines.dateTime(r, u"YXQZ").date(), QDate(2026, 9, 1));
            }
        }
    }
}

TEST_P(StocktakeTest, GenerationFromTheBookStockByItsFilters)
{
    // Shared by all the cases without clearing, so every generation must replace the lines of the
    // one before.
    DocumentRows lines = EmptyLines();
    // A default filter leaves out rows with zero stock, and the true flag lets Z in. Rows are
    // compared in order: Z comes before M, in line with the categories 0103 and 02 and not with
    // the device codes. X matches the location H_ and the category 01 but has no stock row, so it
    // never appears.
    const struct {
        const char *name;
        BookStockFilter filter;
        QStringList rows; // SPBM/SCPH/PSID
    } cases[] = {
        {"InStock", {}, {"A/B1/", "A/B2/", "M//S1", "M//S2"}},
        {"WithZeroRows", {QStringLiteral("%"), QString(), true}, {"A/B1/", "A/B2/", "Z/Z1/", "M//S1", "M//S2"}},
        {"LocationPrefixTakenLiterally", {QStringLiteral("%"), QStringLiteral("H_"), true}, {"A/B1/", "A/B2/"}},
        {"CategoryAndSubcategories", {QStringLiteral("01"), QString(), true}, {"A/B1/", "A/B2/", "Z/Z1/"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GenerateFromBookStock(db(), place(), c.filter, QStringLiteral("P1"), lines), c.rows.size());
        QStringList got;
        for (int r = 0; r < lines.rowCount(); ++r)
            got << lines.text(r, u"SPBM") + u'/' + lines.text(r, u"SCPH") + u'/' + lines.text(r, u"PSID");
        EXPECT_EQ(got, c.rows);
        // Lines from the book start unselected with the count equal to the book and a null
        // difference. The totals take selected lines only, so they are zero although the lines
        // hold quantities.
        if (lines.rowCount() > 0) {
            EXPECT_EQ(lines.text(0, u"FLAG"), QStringLiteral("F"));
            EXPECT_EQ(lines.decimal(0, u"SPSL"), lines.decimal(0, u"ZMSL"));
            EXPECT_TRUE(lines.value(0, u"SL").isNull());
            EXPECT_EQ(SelectedTotals(lines).quantity, Decimal());
        }
    }
}

TEST_P(StocktakeTest, MissedGoodsAgainstThePreparationTableAndADocument)
{
    prepare({{"M", "3"}});
    const RowSet byTable = MissedAgainstPreparation(db(), QStringLiteral("01"), QStringLiteral("01"),
                                                    QStringLiteral("%"), QString());
    // M is in the table and drops out. X is missing from it as well but has no stock row, so it is
    // not reported.
    EXPECT_EQ(ColumnTexts(byTable), (QStringList{QStringLiteral("A"), QStringLiteral("Z")}));
    // One row per device, summed over the batches of this warehouse: 5 + 4, without the 100 of the
    // other one.
    EXPECT_EQ(byTable.decimal(0, u"KCSL"), Dec("9"));
    // A device whose stock is used up is still reported, with zero.
    EXPECT_EQ(byTable.decimal(1, u"KCSL"), Decimal());
    // "_" in the location prefix is a character, not a wildcard: HX1 stays out.
    db().execute(QStringLiteral("delete from PDD_FB"));
    EXPECT_EQ(ColumnTexts(MissedAgainstPreparation(db(), QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("%"),
                                                   QStringLiteral("H_"))),
              QStringList{QStringLiteral("A")});

    DocumentService service(db(), m_kind, m_login);
    Document doc = Saved(service, {{"A", "B1", "5", "5", "2"}, {"M", "", "2", "3", "4", "T", "M"}});
    // Compared with the stored lines of the document by stock row, where the preparation table is
    // compared by device. A can therefore be missing with one batch and covered with the other.
    const RowSet byDoc = MissedAgainstDocument(db(), doc.number, QStringLiteral("01"), QStringLiteral("01"),
                                               QStringLiteral("%"), QString());
    // B1 is covered; the line without batch covers both serial rows of M.
    QStringList got;
    for (int r = 0; r < byDoc.rowCount(); ++r)
        got << byDoc.text(r, u"BM") + u'/' + byDoc.text(r, u"SCPH");
    EXPECT_EQ(got, (QStringList{QStringLiteral("A/B2"), QStringLiteral("Z/Z1")}));
    // Category 02 holds just M, which the document covers completely, so nothing remains.
    EXPECT_EQ(MissedAgainstDocument(db(), doc.number, QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("02"),
                                    QString())
                  .rowCount(),
              0);
}

TEST_P(StocktakeTest, PreparationTableScansCorrectsAndSavesInOrder)
{
    RowSet rows = EmptyPreparationRows();
    const RowSet a = db().select(QStringLiteral("select * from BM_SP where BM = 'A'"));
    const RowSet m = db().select(QStringLiteral("select * from BM_SP where BM = 'M'"));
    // Repeated scans of one device raise its count by one each and add no rows.
    for (int i = 0; i < 3; ++i)
        ScanIntoPreparation(rows, a);
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.decimal(0, u"SPSL"), Dec("3"));
    // Swaps the quantity of the last scan for the corrected one: 3 - 1 + 12 = 14. The two earlier
    // scans stay counted.
    EXPECT_TRUE(CorrectLastScan(rows, 0, Dec("1"), Dec("12")));
    EXPECT_EQ(rows.decimal(0, u"SPSL"), Dec("14"));
    rows.appendRow(); // a row without device is dropped at the save; a scan uses it first
    // Returns the index of the row used, here the blank one just appended.
    EXPECT_EQ(ScanIntoPreparation(rows, m), 1);
    // Another blank row, this time at the end, so that the save has one to drop.
    rows.appendRow();
    SavePreparationRows(db(), QStringLiteral("01"), rows);
    const RowSet saved = PreparationRows(db(), QStringLiteral("01"));
    EXPECT_EQ(ColumnTexts(saved, u"SPBM"), (QStringList{QStringLiteral("A"), QStringLiteral("M")}));
    // Numbered by position among the saved rows, starting at 1.
    EXPECT_EQ(saved.integer(1, u"XH"), 2);
    EXPECT_EQ(saved.text(1, u"CB"), QStringLiteral("M"));
    EXPECT_EQ(saved.decimal(0, u"SPSL"), Dec("14"));
}

TEST_P(StocktakeTest, TerminalFilesAreReadWholeOrNotAtAll)
{
    QTemporaryDir dir;
    // The QFile closes when the lambda returns, so the data is completely on disk before the path
    // is used. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
    // value.
    auto file = [&](const QString &name, const QByteArray &data) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    };
    const QVariantList heading{QStringLiteral("条码"), QStringLiteral("数量")};
    // Barcodes may be numeric or text cells. A count that is zero, not a number or absent becomes
    // 1, while a negative one such as -2.5 is kept. The row with a blank barcode is skipped in
    // spite of its count of 7, so six data rows give five.
    const QString good = file(QStringLiteral("good.xls"),
                              compoundFile(xlsWorkbook(QStringLiteral("Sheet1"),
                                                       {heading,
                                                        {6901.0, 5.0},
                                                        {QStringLiteral("6901"), 0.0},
                                                        {QStringLiteral("6901"), QStringLiteral("很多")},
                                                        {QStringLiteral(" "), 7.0},
                                                        {QStringLiteral("6903"), -2.5},
                                                        {QStringLiteral("6902")}})));
    const TerminalRead read = ReadTerminalFile(db(), good);
    ASSERT_TRUE(read.complete());
    // Rows keep the order of the file, and the three for A are not merged.
    EXPECT_EQ(ColumnTexts(read.rows, u"SPBM"),
              (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("X"),
                           QStringLiteral("M")}));
    QStringList counts;
    for (int r = 0; r < read.rows.rowCount(); ++r)
        counts << read.rows.decimal(r, u"SPSL").toString();
    EXPECT_EQ(counts, (QStringList{QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("-2.5"), QStringLiteral("1")}));
    EXPECT_EQ(read.rows.text(3, u"CB"), QStringLiteral("A"));

    // The first row is valid, yet the unknown second barcode makes the whole read incomplete.
    const QString unknown = file(QStringLiteral("unknown.xls"),
                                 compoundFile(xlsWorkbook(QStringLiteral("Sheet1"),
                                                          {heading, {6901.0, 1.0}, {6999123.0, 1.0}})));
    const TerminalRead stopped = ReadTerminalFile(db(), unknown);
    EXPECT_FALSE(stopped.complete());
    // The barcode was a numeric cell and must appear as plain digits, without decimals or an
    // exponent.
    EXPECT_EQ(UnknownBarcodeMessage(stopped.unknownBarcode), QStringLiteral("该条码(6999123)无符合条件的器械与之对应！"));

    // A readable workbook with valid rows, refused because its sheet is not named Sheet1.
    const QString noSheet =
        file(QStringLiteral("other.xls"), compoundFile(xlsWorkbook(QStringLiteral("数据"), {heading, {6901.0, 1.0}})));
    const QString damaged = file(QStringLiteral("damaged.xls"), QByteArray(600, 'x'));
    // Both files raise an exception instead of returning an incomplete read, which is kept for
    // unknown barcodes.
    for (const QString &path : {noSheet, damaged}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(ReadTerminalFile(db(), path), std::runtime_error);
    }
}

} // namespace

// Runs every test above once for each kind, with the kind's name in the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, StocktakeTest, kBothKinds, KindName);
