// The stock documents of one warehouse and the price and cost adjustments: the five kinds saved,
// audited and cancelled over one stock fixture on both kinds, the line rules they share (first
// batch, typed batch, batch spreading, loss reasons, expired stock), price generation, the
// adjusted-price lookup and the cost-difference extraction.
#include "documents/DocumentKindRegistry.h"
#include "documents/StockBatches.h"
#include "documents/inventory/CostAdjustment.h"
#include "documents/inventory/InventoryKinds.h"
#include "documents/inventory/PriceAdjustment.h"
#include "documents/inventory/StockDocumentLines.h"
#include "services/PriceLookups.h"
#include "sql/Catalogue.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The empty lines of a line table with its catalogue columns.
DocumentRows LinesOf(const QString &table)
{
    // Names and field types come from the built-in catalogue and not from a query, so the set
    // matches the table definition. It starts without rows, so a caller must append one before it
    // sets a value.
    QList<RowSetColumn> columns;
    for (const ColumnDef &d : Catalogue::builtIn().table(table)->columns)
        columns.append({d.name, d.fieldType()});
    return DocumentRows(RowSet(columns));
}

// One input line, held as text. The cost adjustment cases leave sl and cb empty, because Saved
// writes those two only when the line table has an SL column.
struct LineIn {
    const char *spbm, *scph, *sl, *je, *cb;
};

// Shares one login and one message recorder between the stock documents under test. Its three
// stock rows are the starting point of the numbers expected below; a test that needs other stock
// changes the table itself after SetUp.
class InventoryDocumentsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the inserts below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
        // The tests lean on these values: JJ is the price taken when a batch has no cost (A 5, C
        // 1.2), the LB codes 0101, 02 and 0102 order and filter the devices, and DZ_FLAG leaves B
        // out of the discountable ones. CB_FLAG differs too: lines with A carry a batch, while one
        // with M drops it.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ, QY_FLAG, CB_FLAG, LB, DZ_FLAG, PFJ, LSJ) values "
                                    "('A', '器械甲', 5, 'T', 'A', '0101', 'T', 6, 7), "
                                    "('B', '器械乙', 2.5, 'T', 'M', '02', 'F', 3, 4), "
                                    "('C', '器械丙', 1.2, 'T', 'A', '0102', 'T', 2, 3)"));
        // A/P1 10 worth 40.00, A/P2 empty with 12.34 left, B/"" 5 worth 12.50.
        PutStock(db(), QStringLiteral("A"), QStringLiteral("P1"), "10", "40", "4");
        // No quantity but a remaining value of 12.34: this is the row that a cost adjustment may
        // write off and that the extraction of cost differences has to find.
        PutStock(db(), QStringLiteral("A"), QStringLiteral("P2"), "0", "12.34", "3");
        PutStock(db(), QStringLiteral("B"), QStringLiteral(""), "5", "12.5", "2.5");
    }

    // A saved document of the kind in department 01, warehouse 01, with the lines.
    Document Saved(DocumentService &service, const std::vector<LineIn> &lines)
    {
        // Starts from what loadNew delivers, so the number and the defaults come from the service.
        // The document is returned saved but not audited, and doc.number can be used to load it
        // again.
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
        // The header tables differ between the kinds, so the warehouse is set just where the
        // header has a column for it.
        if (doc.header.hasColumn(u"CKBM"))
            doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
        for (size_t i = 0; i < lines.size(); ++i) {
            // Some kinds begin with a blank line and the cost adjustment begins with none. Rows
            // already there are filled first and the others appended, so that no blank line is
            // left in front of the given ones.
            const int r = i < static_cast<size_t>(doc.lines.rowCount()) ? static_cast<int>(i) : doc.lines.appendRow();
            doc.lines.setValue(r, u"ID", doc.number);
            doc.lines.setValue(r, u"SPBM", QString::fromLatin1(lines[i].spbm));
            doc.lines.setValue(r, u"SPMC", QStringLiteral("器械"));
            doc.lines.setValue(r, u"SCPH", QString::fromLatin1(lines[i].scph));
            // The cost adjustment lines carry an amount but no quantity, so both SL and CB are
            // skipped for them.
            if (doc.lines.hasColumn(u"SL")) {
                doc.lines.setValue(r, u"SL", DecV(lines[i].sl));
                doc.lines.setValue(r, u"CB", QString::fromLatin1(lines[i].cb));
            }
            doc.lines.setValue(r, u"JE", DecV(lines[i].je));
        }
        // EXPECT and not ASSERT, because an ASSERT needs a function that returns void. On failure
        // the recorded messages are printed, which shows the reason for the refusal.
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        return doc;
    }

    LoginContext m_login = AdminLogin();
    // Collects the messages that the services put up. Tests clear it before the step they check
    // and read value(0), which gives an empty string, and so a plain mismatch, when no message
    // came.
    MessageRecorder m_said;
};

// The stock row expected after a step. When kcsl is null the check ends with the missing row, so
// kcje and cbjj may then be empty.
struct StockAfter {
    const char *spbm, *scph;
    const char *kcsl; // nullptr: no row
    const char *kcje, *cbjj;
};

// One audit to try. A null refusal means that the audit must succeed and is then cancelled as
// well; otherwise the text is the reason alone, without the prefix that the test puts in front of
// it.
struct KindCase {
    const char *name;
    DocumentKind (*kind)();
    std::vector<LineIn> lines;
    const char *refusal; // the audit fails with this reason and changes nothing
    std::vector<StockAfter> afterAudit;
};

// Each case fills the stock anew, saves a document, audits it, compares the stock, and after a
// successful audit cancels it and expects the starting stock again. Documents of earlier cases
// stay in their tables, as just the stock is emptied.
TEST_P(InventoryDocumentsTest, AuditAndCancelOfEachKindOverOneFixture)
{
    // Must agree with the PutStock calls in the loop. It serves twice: as the state after a
    // refused audit and as the state after a cancel.
    const std::vector<StockAfter> fixture = {{"A", "P1", "10", "40", "4"}, {"A", "P2", "0", "12.34", "3"},
                                             {"B", "", "5", "12.5", "2.5"}};
    // The value moved is the line's JE, not quantity times average. The first loss takes 4 pieces
    // worth 17 from 10 worth 40, which leaves 6 worth 23 at 23 / 6 = 3.83. The overage onto B
    // gives 7 worth 17.5 at 2.5. A requisition of all 10 at 39.5 leaves 0.5 on an empty row, whose
    // average stays 4 because there is no quantity to divide by. CB N moves no stock, so C gets no
    // row.
    const std::vector<KindCase> cases = {
        {"LossTakesLineValue", LossKind, {{"A", "P1", "4", "17", "A"}}, nullptr, {{"A", "P1", "6", "23", "3.83"}}},
        {"LossBelowZero", LossKind, {{"A", "P1", "12", "48", "A"}},
         "审核通过后，当前行器械的库存数量(10)将为负数！", fixture},
        {"UncostedLossTouchesNothing", LossKind, {{"C", "", "3", "3", "N"}}, nullptr, {{"C", "", nullptr, "", ""}}},
        {"OverageCreatesRow", OverageKind, {{"C", "N1", "2", "10", "A"}}, nullptr, {{"C", "N1", "2", "10", "5"}}},
        {"OverageOntoRow", OverageKind, {{"B", "", "2", "5", "M"}}, nullptr, {{"B", "", "7", "17.5", "2.5"}}},
        {"RequisitionEmptiesRowKeepsAverage", RequisitionKind, {{"A", "P1", "10", "39.5", "A"}}, nullptr,
         {{"A", "P1", "0", "0.5", "4"}}},
        {"CostDifferenceWrittenOff", CostAdjustmentKind, {{"A", "P2", "", "12.34", ""}}, nullptr,
         {{"A", "P2", "0", "0", "3"}}},
        {"CostDifferenceOnRowHoldingStockRefused", CostAdjustmentKind, {{"A", "P1", "", "1", ""}},
         "器械[A]批号[P1]的库存数量已不为0，不能调整其成本差额！", fixture},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A case can add rows of its own, such as C/N1 from the overage, so the table is emptied
        // first. This keeps a case independent of those before it.
        db().execute(QStringLiteral("delete from KC_KCDTB"));
        PutStock(db(), QStringLiteral("A"), QStringLiteral("P1"), "10", "40", "4");
        PutStock(db(), QStringLiteral("A"), QStringLiteral("P2"), "0", "12.34", "3");
        PutStock(db(), QStringLiteral("B"), QStringLiteral(""), "5", "12.5", "2.5");
        const DocumentKind kind = c.kind();
        DocumentService service(db(), kind, m_login);
        Document doc = Saved(service, c.lines);
        // Drops whatever saving may have said, so that value(0) below is the first message of the
        // audit.
        m_said.clear();
        const bool audited = service.post(doc, PostAction::Audit);
        EXPECT_EQ(audited, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(m_said.texts.value(0), QStringLiteral("审核通过失败！原因：") + QString::fromUtf8(c.refusal));
        }
        // The lambda returns void, which lets it use ASSERT. A failed ASSERT leaves just the
        // lambda, and the test goes on with the next step.
        auto check = [&](const std::vector<StockAfter> &rows, const char *when) {
            for (const StockAfter &e : rows) {
                const auto row = ReadStock(db(), QString::fromLatin1(e.spbm), QString::fromLatin1(e.scph));
                // A null kcsl asks for the absence of the row. The remaining fields are skipped,
                // since there is nothing to compare them with.
                if (!e.kcsl) {
                    EXPECT_FALSE(row) << when << e.spbm;
                    continue;
                }
                // Guards the dereferences below: ReadStock gives an empty result when there is no
                // such row.
                ASSERT_TRUE(row) << when << e.spbm;
                EXPECT_EQ(row->kcsl, Dec(e.kcsl)) << when << e.spbm << e.scph;
                EXPECT_EQ(row->kcje, Dec(e.kcje)) << when << e.spbm << e.scph;
                EXPECT_EQ(row->cbjj, Dec(e.cbjj)) << when << e.spbm << e.scph;
            }
        };
        // For a refused case afterAudit is the whole fixture, which shows that the failed audit
        // left neither quantity, value nor average changed.
        check(c.afterAudit, "audit ");
        // A refused document was not audited, so it has nothing to cancel.
        if (!audited)
            continue;
        ASSERT_TRUE(service.post(doc, PostAction::Cancel));
        // Quantity, value and average must all come back: for the first loss 6 + 4 = 10 and 23 +
        // 17 = 40, again at 4. A row that the audit itself created is not looked at here.
        check(fixture, "cancel ");
    }
}

// Two legs of one document, posted in order: out of the sending department's warehouse at DBCB,
// into the receiving one's at JE unless the receiving side waits for its confirmation.
TEST_P(InventoryDocumentsTest, LegsPostInOrderEachWithItsDepartmentWarehouseValueAndText)
{
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('02', '门店', '')"));
    // A kind built by hand, so that the rules for two legs are tested without depending on how a
    // registered kind sets up its own.
    DocumentKind kind = NamedKind(QStringLiteral("DBD"), QStringLiteral("调拨单"));
    StockLeg out;
    out.direction = StockDirection::Outgoing;
    // Both legs take their warehouse from header columns, because the two sides of one line lie in
    // different warehouses.
    out.warehouseFromLine = false;
    out.deptColumn = QStringLiteral("DCBMBM");
    out.warehouseColumn = QStringLiteral("DCCKBM");
    out.warehouseNameColumn = QStringLiteral("DCCKMC");
    out.valueColumn = QStringLiteral("DBCB");
    // Goes into the refusal text, so that the message tells which of the two warehouses would run
    // short. The expectations below rely on this wording.
    out.negativeSubject = QStringLiteral("调出仓库当前行器械");
    // Copied from the outgoing leg, so what is not overwritten below, here warehouseFromLine,
    // holds for both. A property added to the outgoing leg later has to be set back here if the
    // receiving side differs.
    StockLeg in = out;
    in.direction = StockDirection::Incoming;
    in.deptColumn = QStringLiteral("DRBMBM");
    in.warehouseColumn = QStringLiteral("DRCKBM");
    in.warehouseNameColumn = QStringLiteral("DRCKMC");
    in.valueColumn = QStringLiteral("JE");
    in.negativeSubject = QStringLiteral("调入仓库当前行器械");
    // Asked with the login of the service. The outgoing leg has no such condition and is posted in
    // both halves of this test.
    in.applies = [](const LoginContext &login) { return !login.ConfirmTransfer; };
    // The order counts: the sending side is posted first, and the refused cancel below shows that
    // its step is undone when the second leg fails.
    kind.legs = {out, in};
    // Checks the column names set above against the catalogue, so that a misspelt one shows up
    // here by name and not later as a failed posting.
    EXPECT_EQ(CheckDocumentKind(kind, Catalogue::builtIn()), QStringList());
    // With two legs the lines go by the outgoing one, hence DBCB and not JE.
    EXPECT_EQ(kind.lineLeg().valueColumn, QStringLiteral("DBCB"));

    // Reads the database again at each call, so the same lambda shows the receiving row after each
    // step. The result is empty as long as department 02 has no such row.
    auto received = [&] { return ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("02"), QStringLiteral("02")); };
    // Saves a transfer of A/P1 from 01 to 02. The cost goes to DBCB and je to JE; the callers pass
    // different amounts, such as 16 and 20, so that a leg using the wrong column would show in the
    // stock.
    auto transfer = [&](DocumentService &service, const char *sl, const char *cost, const char *je) {
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        const std::pair<const char *, const char *> header[] = {{"DCBMBM", "01"}, {"DCCKBM", "01"}, {"DCCKMC", "主仓"},
                                                                {"DRBMBM", "02"}, {"DRCKBM", "02"}, {"DRCKMC", "店仓"}};
        // The warehouse names are Chinese, so the values are read as UTF-8, while Latin-1 is
        // enough for the column names.
        for (const auto &[column, value] : header)
            doc.header.setValue(0, QString::fromLatin1(column), QString::fromUtf8(value));
        doc.lines.setValue(0, u"ID", doc.number);
        doc.lines.setValue(0, u"SPBM", QStringLiteral("A"));
        doc.lines.setValue(0, u"SPMC", QStringLiteral("器械甲"));
        doc.lines.setValue(0, u"SCPH", QStringLiteral("P1"));
        doc.lines.setValue(0, u"CB", QStringLiteral("A"));
        doc.lines.setValue(0, u"SL", DecV(sl));
        doc.lines.setValue(0, u"DBCB", DecV(cost));
        doc.lines.setValue(0, u"JE", DecV(je));
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        return doc;
    };

    {
        DocumentService service(db(), kind, m_login);
        Document doc = transfer(service, "4", "16", "20");
        ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
        // The sending side loses DBCB: 40 - 16 = 24.
        EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcje, Dec("24"));
        ASSERT_TRUE(received());
        EXPECT_EQ(received()->kcsl, Dec("4"));
        // The receiving side books JE, so its average is 20 / 4 = 5 although the goods left at 4
        // apiece.
        EXPECT_EQ(received()->cbjj, Dec("5"));
        // The warehouse name on the new stock row comes from the header column named in the leg,
        // DRCKMC.
        EXPECT_EQ(db().scalar(QStringLiteral("select CKMC from KC_KCDTB where BMBM = '02'")).toString(), QStringLiteral("店仓"));

        // The cancel's first leg puts the goods back, the second finds them gone: nothing changes.
        db().execute(QStringLiteral("update KC_KCDTB set KCSL = 1, KCJE = 5 where BMBM = '02'"));
        m_said.clear();
        // The receiving leg would have to take 4 pieces from the single one left. The cancel as a
        // whole fails, although its first leg could be carried out.
        EXPECT_FALSE(service.post(doc, PostAction::Cancel));
        EXPECT_EQ(m_said.texts.value(0), QStringLiteral("取消审核失败！原因：取消审核后，调入仓库当前行器械的库存数量(1)将为负数！"));
        // Still 6 and not 10: what the first leg gave back went away together with the failed
        // second one.
        EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcsl, Dec("6"));
        // Restores the receiving row to the 4 pieces worth 20 that the audit had booked, so that
        // the same cancel can now succeed.
        db().execute(QStringLiteral("update KC_KCDTB set KCSL = 4, KCJE = 20 where BMBM = '02'"));
        // Copied first, because doc is also the target that load fills.
        const QString number = doc.number;
        ASSERT_EQ(service.load(number, doc), LoadResult::Existing);
        ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
        EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcsl, Dec("10"));
        EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcje, Dec("40"));
        // The cancel empties the receiving row but keeps it, which is why received() can still be
        // dereferenced.
        EXPECT_EQ(received()->kcsl, Dec("0"));

        m_said.clear();
        // Saving more than there is in stock is allowed; the check comes with the audit. Here 10 -
        // 12 would leave -2, and the message names the 10 on hand.
        Document over = transfer(service, "12", "48", "50");
        EXPECT_FALSE(service.post(over, PostAction::Audit));
        EXPECT_EQ(m_said.texts.value(0), QStringLiteral("审核通过失败！原因：审核通过后，调出仓库当前行器械的库存数量(10)将为负数！"));
    }
    // Waiting for the receiving side's confirmation, only the sending leg posts.
    db().execute(QStringLiteral("delete from KC_KCDTB where BMBM = '02'"));
    // A copy, so that the login of the fixture keeps its setting. The service below is a new one
    // because the login is handed over when it is built.
    LoginContext confirming = m_login;
    confirming.ConfirmTransfer = true;
    DocumentService service(db(), kind, confirming);
    Document doc = transfer(service, "4", "16", "20");
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcsl, Dec("6"));
    // The rows of department 02 were deleted just before, so a row found here could come from
    // nothing but a receiving leg posted by mistake.
    EXPECT_FALSE(received());
}

// Two separate reasons keep an audited overage from being cancelled: its goods are no longer
// there, or the document has been booked.
TEST_P(InventoryDocumentsTest, OverageCancelAfterSaleAndBookedCancelAreRefused)
{
    const DocumentKind kind = OverageKind();
    DocumentService service(db(), kind, m_login);
    Document doc = Saved(service, {{"B", "", "2", "5", "M"}});
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    // Stands for a sale after the audit had raised B from 5 to 7. The cancel has to take off 2,
    // and 1 - 2 would be negative.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 1 where SPBM = 'B'"));
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("取消审核失败！原因：取消审核后，当前行器械的库存数量(1)将为负数！"));
    // A filled PZH marks the document as booked. The stock is still too low at this point, so the
    // message expected below also shows that the booking is checked before the stock.
    db().execute(QStringLiteral("update BYD_ZB set PZH = 'PZ1'"));
    const QString number = doc.number;
    // The document is read again so that it carries the PZH just written to the table.
    ASSERT_EQ(service.load(number, doc), LoadResult::Existing);
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    // After both refusals the document is still audited.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from BYD_ZB")).toString(), QStringLiteral("T"));
}

TEST_P(InventoryDocumentsTest, RequisitionLeavesTheRowsSterilisationDates)
{
    const QDateTime sterilised(QDate(2026, 1, 2), QTime(0, 0));
    // The line saved below is given no MJRQ, so an audit that copied the line's dates onto the
    // stock row would wipe this one out.
    db().execute(QStringLiteral("update KC_KCDTB set MJRQ = ? where SPBM = 'A' and SCPH = 'P1'"), {sterilised});
    const DocumentKind kind = RequisitionKind();
    DocumentService service(db(), kind, m_login);
    // Takes 1 of 10, so the row keeps stock and its date still matters.
    Document doc = Saved(service, {{"A", "P1", "1", "4", "A"}});
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(db().select(QStringLiteral("select MJRQ from KC_KCDTB where SPBM = 'A' and SCPH = 'P1'")).dateTime(0, u"MJRQ"),
              sterilised);
}

// Fills the document step by step and reads the last message after each refused save, which shows
// both the order of the header checks and which line check gets named.
TEST_P(InventoryDocumentsTest, HeaderAndLineChecksNameTheirField)
{
    const DocumentKind kind = RequisitionKind();
    DocumentService service(db(), kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    // loadNew proposes the user who is logged in. The value is cleared below, because otherwise
    // the check for this field could not fail.
    EXPECT_EQ(doc.header.text(0, u"JBRBM"), m_login.UserCode);
    doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
    doc.header.setValue(0, u"JBRBM", QString());
    // Warehouse and person are both missing now; the warehouse is reported, so its check comes
    // first.
    EXPECT_FALSE(service.save(doc));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("请先填写[仓库]！"));
    doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
    EXPECT_FALSE(service.save(doc));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("请先填写[领料人]！"));
    doc.header.setValue(0, u"JBRBM", QStringLiteral("000"));
    // Quantity 0, no batch, no expiry on one line: the last failing test is named.
    doc.lines.setValue(0, u"SPBM", QStringLiteral("A"));
    doc.lines.setValue(0, u"CB", QStringLiteral("A"));
    // A shelf life above zero makes the expiry date required. Set back to 0 further down, that
    // test passes, and the missing batch becomes the last failing one.
    doc.lines.setValue(0, u"YXQX", 30LL);
    doc.lines.setValue(0, u"SL", DecV("0"));
    EXPECT_FALSE(service.save(doc));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的[有效期至]还没有填写呢！"));
    doc.lines.setValue(0, u"YXQX", 0LL);
    EXPECT_FALSE(service.save(doc));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的[生产批号]还没有填写呢！"));

    // A cost adjustment starts without any line, so a complete header alone is refused for its
    // missing lines.
    const DocumentKind tzd = CostAdjustmentKind();
    DocumentService costs(db(), tzd, m_login);
    Document empty;
    ASSERT_EQ(costs.loadNew(empty), LoadResult::New);
    EXPECT_EQ(empty.lines.rowCount(), 0);
    empty.header.setValue(0, u"BMBM", QStringLiteral("01"));
    empty.header.setValue(0, u"CKBM", QStringLiteral("01"));
    EXPECT_FALSE(costs.save(empty));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("还没有填器械明细呢！"));
}

// The audit of a price adjustment sets the flag on its header and leaves the stock alone. The
// prices are looked up from the audited documents, as the lookup test further down shows.
TEST_P(InventoryDocumentsTest, PriceAdjustmentAuditChangesOnlyItsFlag)
{
    const DocumentKind kind = PriceAdjustmentKind();
    DocumentService service(db(), kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    // The proposed end of the period lies 30 days after the working date of the login, not after
    // the computer's date.
    EXPECT_EQ(doc.header.dateTime(0, u"SSSJ2").date(), m_login.WorkingDate.addDays(30));
    // The percent sign stands for all departments.
    doc.header.setValue(0, u"BMBM", QStringLiteral("%"));
    FillPriceAdjustmentLine(doc.lines, 0, db().select(QStringLiteral("select * from BM_SP where BM = 'A'")));
    // The price before the change is copied from the device record, where LSJ of A is 7.
    EXPECT_EQ(doc.lines.decimal(0, u"LSJ_OLD"), Dec("7"));
    // The document was not saved before, so the audit has to store it as well; the query below
    // reads the stored row.
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from TJD_ZB")).toString(), QStringLiteral("T"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcsl, Dec("10"));
    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from TJD_ZB")).toString(), QStringLiteral("F"));
}

// ---- Line rules -------------------------------------------------------------------------------

TEST_P(InventoryDocumentsTest, FirstAndTypedBatchTakeTheirCostOrThePurchasePrice)
{
    // Three pieces without value and without cost, the case in which the fallback to the purchase
    // price decides.
    PutStock(db(), QStringLiteral("C"), QStringLiteral("E2"), "3", "0", "0");
    db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SPBM = 'A' and SCPH = 'P1'"),
                 {QDateTime(QDate(2027, 1, 1), QTime(0, 0))});
    // C/E2 has cost 0. WithNegativeStock replaces that by JJ 1.2 just when negative stock is
    // allowed, while Always does so in either case. Where a batch has its own cost it wins: A/P1
    // gives 4, not JJ 5. A typed batch without a stock row is accepted and priced at JJ.
    const struct {
        const char *name, *spbm, *typedBatch; // nullptr: the first batch of a fill
        CostFallback fallback;
        bool allowNegative;
        const char *scph, *dj;
    } cases[] = {
        {"FirstBatchAtItsCost", "A", nullptr, CostFallback::WithNegativeStock, false, "P1", "4"},
        {"FirstBatchWithoutCostStaysZero", "C", nullptr, CostFallback::WithNegativeStock, false, "E2", "0"},
        {"FirstBatchWithoutCostAtJJWhenNegativeAllowed", "C", nullptr, CostFallback::WithNegativeStock, true, "E2", "1.2"},
        {"RequisitionFallsBackAlways", "C", nullptr, CostFallback::Always, false, "E2", "1.2"},
        {"TypedKnownBatch", "A", "P1", CostFallback::Always, false, "P1", "4"},
        {"TypedNewBatchAtJJ", "A", "NEW", CostFallback::Always, false, "NEW", "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new set per case, so that no batch or price of the case before can pass for a result.
        DocumentRows lines = LinesOf(QStringLiteral("BSD_MX"));
        const int r = lines.appendRow();
        lines.setValue(r, u"SPBM", QString::fromLatin1(c.spbm));
        lines.setValue(r, u"CB", QStringLiteral("A"));
        const StockLinePlace place{QStringLiteral("01"), QStringLiteral("01"), c.allowNegative};
        // A null typedBatch chooses the way of a new fill, where the stock proposes the batch;
        // otherwise the given batch is looked up as if it had been typed.
        if (c.typedBatch)
            EXPECT_TRUE(SetTypedBatch(db(), lines, r, QString::fromLatin1(c.typedBatch), place, c.fallback));
        else
            TakeFirstBatch(db(), lines, r, place, c.fallback);
        EXPECT_EQ(lines.text(r, u"SCPH"), QString::fromLatin1(c.scph));
        EXPECT_EQ(lines.decimal(r, u"DJ"), Dec(c.dj));
    }
    // A typed batch on a line not costed by batch is dropped.
    DocumentRows plain(RowSet({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("CB"), FieldType::Text},
                               {QStringLiteral("SCPH"), FieldType::Text}, {QStringLiteral("DJ"), FieldType::Number}}));
    plain.appendRow();
    plain.setValue(0, u"CB", QStringLiteral("M"));
    // The false result tells the caller that the batch was not taken, and SCPH stays empty.
    EXPECT_FALSE(SetTypedBatch(db(), plain, 0, QStringLiteral("X"), {QStringLiteral("01"), QStringLiteral("01"), false},
                               CostFallback::Always));
    EXPECT_TRUE(plain.text(0, u"SCPH").isEmpty());
}

// A scan on an outgoing document narrows the rows: the first batch and the device's stock go by
// the scanned batch, serial or supervision code.
TEST_P(InventoryDocumentsTest, ScanConditionsNarrowTheFirstBatchAndTheStock)
{
    // The one row with a serial and a supervision code. Its 2 pieces at 6 differ from P1 in batch,
    // price and quantity, so picking the wrong row shows in each column checked.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                "values('01', '01', '主仓', 'A', 'P3', '', 'S1', 'J1', 2, 12, 6)"));
    // Without conditions the stock of A is 10 + 0 + 2 = 12 and P1 comes first. With a condition
    // that fits P3, both answers shrink to that row. A serial that nothing matches leaves the line
    // without batch and gives stock 0; it does not fall back to the unfiltered rows.
    const struct {
        const char *name;
        StockScanConditions scan;
        const char *scph, *psid, *dj, *stock;
    } cases[] = {
        {"NoConditions", {}, "P1", "", "4", "12"},
        {"Batch", {QStringLiteral("P3"), {}, {}}, "P3", "S1", "6", "2"},
        {"Serial", {{}, QStringLiteral("S1"), {}}, "P3", "S1", "6", "2"},
        {"SupervisionCodeWithItsBatch", {QStringLiteral("P3"), {}, QStringLiteral("J1")}, "P3", "S1", "6", "2"},
        {"UnknownSerialFindsNothing", {{}, QStringLiteral("S9"), {}}, "", "", "0", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRows lines = LinesOf(QStringLiteral("BSD_MX"));
        const int r = lines.appendRow();
        lines.setValue(r, u"SPBM", QStringLiteral("A"));
        lines.setValue(r, u"CB", QStringLiteral("A"));
        // The scan travels inside the place, so the first batch and the stock figure below are
        // narrowed by the same conditions.
        const StockLinePlace place{QStringLiteral("01"), QStringLiteral("01"), false, c.scan};
        TakeFirstBatch(db(), lines, r, place, CostFallback::WithNegativeStock);
        EXPECT_EQ(lines.text(r, u"SCPH"), QString::fromLatin1(c.scph));
        EXPECT_EQ(lines.text(r, u"PSID"), QString::fromLatin1(c.psid));
        EXPECT_EQ(lines.decimal(r, u"DJ"), Dec(c.dj));
        EXPECT_EQ(WarehouseStockOf(db(), place, QStringLiteral("A")), Dec(c.stock));
    }
}

TEST_P(InventoryDocumentsTest, QuantitySpreadOverBatchesEarliestExpiryFirst)
{
    // The spreading goes over all batches of A, so the fixture's P1 and P2 have to go first.
    db().execute(QStringLiteral("delete from KC_KCDTB"));
    PutStock(db(), QStringLiteral("A"), QStringLiteral("B1"), "3", "6", "2");
    PutStock(db(), QStringLiteral("A"), QStringLiteral("B2"), "10", "30", "3");
    db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = 'B1'"), {QDateTime(QDate(2027, 1, 1), QTime(0, 0))});
    db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = 'B2'"), {QDateTime(QDate(2027, 6, 1), QTime(0, 0))});
    // A batch already on the line is kept when it covers the quantity. Otherwise the spread starts
    // over with the earliest expiry: 12 is more than the 10 of B2, so B1 gives 3 and B2 the other
    // 9. When 15 exceeds all stock, 3 + 10 are taken and the remaining 2 go on a further line with
    // the line's own batch at the purchase price 5.
    const struct {
        const char *name, *ownBatch, *quantity;
        std::vector<std::tuple<const char *, const char *, const char *>> lines; // SCPH, SL, DJ
    } cases[] = {
        {"OwnBatchEnough", "B2", "4", {{"B2", "4", "3"}}},
        {"OwnBatchNotEnough", "B2", "12", {{"B1", "3", "2"}, {"B2", "9", "3"}}},
        {"NoBatchTwoRows", "", "5", {{"B1", "3", "2"}, {"B2", "2", "3"}}},
        {"RestAtPurchasePrice", "B1", "15", {{"B1", "3", "2"}, {"B2", "10", "3"}, {"B1", "2", "5"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRows lines(RowSet({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("XH"), FieldType::Integer},
                                   {QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("CB"), FieldType::Text},
                                   {QStringLiteral("SCPH"), FieldType::Text}, {QStringLiteral("SL"), FieldType::Number},
                                   {QStringLiteral("DJ"), FieldType::Number}}));
        lines.appendRow();
        lines.setValue(0, u"SPBM", QStringLiteral("A"));
        lines.setValue(0, u"CB", QStringLiteral("A"));
        lines.setValue(0, u"SCPH", QString::fromLatin1(c.ownBatch));
        BatchTakingSettings s;
        s.stockDept = QStringLiteral("01");
        s.warehouse = QStringLiteral("01");
        // The quantity is handed over as text and SL is not set beforehand; the call fills SL on
        // the first line and adds the further lines itself.
        ASSERT_TRUE(TakeStockBatches(db(), lines, 0, QString::fromLatin1(c.quantity), s));
        // ASSERT, because the loop below uses the row number as an index into the expected lines.
        ASSERT_EQ(lines.rowCount(), static_cast<int>(c.lines.size()));
        for (int r = 0; r < lines.rowCount(); ++r) {
            const auto &[scph, sl, dj] = c.lines[r];
            EXPECT_EQ(lines.text(r, u"SCPH"), QString::fromLatin1(scph)) << r;
            EXPECT_EQ(lines.decimal(r, u"SL"), Dec(sl)) << r;
            EXPECT_EQ(lines.decimal(r, u"DJ"), Dec(dj)) << r;
        }
    }
}

TEST_P(InventoryDocumentsTest, LossReasonsByCodeNameOrInitials)
{
    db().execute(QStringLiteral("insert into BM_BSYY(BM, MC, JP) values('01', '破损', 'PS'), ('02', '过期', 'GQ'), "
                                "('03', '破损严重', 'PSYZ'), ('04', '含_号', 'HH')"));
    // A name matches by part, so two reasons answer to one word, and initials match regardless of
    // case. The underscore has to be taken literally: as a wildcard of LIKE it would match each of
    // the four reasons.
    const struct {
        const char *text;
        QStringList codes;
    } cases[] = {
        {"02", {QStringLiteral("02")}},
        {"破损", {QStringLiteral("01"), QStringLiteral("03")}},
        {"gq", {QStringLiteral("02")}},
        {"_", {QStringLiteral("04")}},
        {"水淹", {}},
    };
    // Comparing the whole list checks the order too, and an unknown text must give an empty one.
    for (const auto &c : cases)
        EXPECT_EQ(ColumnTexts(FindLossReasons(db(), QString::fromUtf8(c.text))), c.codes) << c.text;
}

TEST_P(InventoryDocumentsTest, ExpiredStockBeforeTheServersToday)
{
    db().execute(QStringLiteral("delete from KC_KCDTB"));
    // Expiries are laid around the current day, so the expected rows do not depend on when the
    // test is run.
    const QDate today = QDate::currentDate();
    const struct {
        const char *spbm, *scph, *kcsl, *cbjj;
        QDate expiry;
    } rows[] = {
        {"A", "Y1", "4", "3", today.addDays(-1)},  // expired yesterday
        {"A", "T1", "5", "3", today},              // expires today: not yet
        {"C", "Y2", "2", "0", today.addDays(-30)}, // expired, no cost: at JJ
        {"A", "Y0", "0", "3", today.addDays(-9)},  // expired, none left
        {"B", "N0", "7", "2", QDate()},            // no expiry
    };
    // The expiry is stored at noon, so the comparison has to go by day. If the time counted, T1
    // would turn into expired stock during the afternoon of its last day. A row with an invalid
    // date gets no expiry at all.
    for (const auto &r : rows) {
        PutStock(db(), QString::fromLatin1(r.spbm), QString::fromLatin1(r.scph), r.kcsl, "0", r.cbjj);
        if (r.expiry.isValid())
            db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = ?"),
                         {QDateTime(r.expiry, QTime(12, 0)), QString::fromLatin1(r.scph)});
    }
    const DocumentKind kind = LossKind();
    DocumentService service(db(), kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    // Returns the number of lines added. Together with the row count below it shows that filling
    // from row 0 leaves no blank line behind.
    EXPECT_EQ(AddExpiredStockLines(db(), doc.lines, 0, {QStringLiteral("01"), QStringLiteral("01"), false}), 2);
    ASSERT_EQ(doc.lines.rowCount(), 2);
    EXPECT_EQ(doc.lines.text(0, u"SCPH"), QStringLiteral("Y1"));
    EXPECT_EQ(doc.lines.decimal(0, u"SL"), Dec("4"));
    // The amount is quantity times cost, 4 x 3 = 12, not the stock value, which PutStock set to 0
    // here.
    EXPECT_EQ(doc.lines.decimal(0, u"JE"), Dec("12"));
    EXPECT_EQ(doc.lines.text(0, u"BSYY"), QStringLiteral("过期"));
    EXPECT_EQ(doc.lines.text(0, u"CB"), QStringLiteral("A"));
    EXPECT_EQ(doc.lines.text(1, u"SCPH"), QStringLiteral("Y2"));
    // Y2 has no cost, so the purchase price of C is taken, although the place passed above does
    // not allow negative stock.
    EXPECT_EQ(doc.lines.decimal(1, u"DJ"), Dec("1.2"));
    EXPECT_EQ(doc.lines.text(1, u"SPMC"), QStringLiteral("器械丙"));
    // Lines that the call appends itself must also carry the document number.
    EXPECT_EQ(doc.lines.text(1, u"ID"), doc.number);
}

// Rows with quantity 0 and a value other than 0 are wanted. Q1 shows that a negative rest counts,
// Q2 that a value of 0 does not, and P3 lies outside department 01 with warehouse 01. A/P1 and B
// hold stock and are left out.
TEST_P(InventoryDocumentsTest, CostDifferencesOfRowsWithoutQuantity)
{
    PutStock(db(), QStringLiteral("C"), QStringLiteral("Q1"), "0", "-0.05", "1");
    PutStock(db(), QStringLiteral("C"), QStringLiteral("Q2"), "0", "0", "1");
    PutStock(db(), QStringLiteral("A"), QStringLiteral("P3"), "0", "1", "1", QStringLiteral("02"));
    DocumentRows lines(RowSet({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("XH"), FieldType::Integer},
                               {QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SPMC"), FieldType::Text},
                               {QStringLiteral("SCPH"), FieldType::Text}, {QStringLiteral("JE"), FieldType::Number}}));
    lines.appendRow();
    // A line from before the extraction. The row count of 2 below shows that it is replaced and
    // not kept in front.
    lines.setValue(0, u"SPBM", QStringLiteral("OLD"));
    const Decimal total = ExtractCostDifferences(db(), lines, QStringLiteral("TZ1"), QStringLiteral("01"), QStringLiteral("01"));
    // By category: A (0101) before C (0102).
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.text(0, u"SCPH"), QStringLiteral("P2"));
    EXPECT_EQ(lines.decimal(0, u"JE"), Dec("12.34"));
    EXPECT_EQ(lines.text(1, u"SCPH"), QStringLiteral("Q1"));
    // The lines are numbered from 1 in the order in which they stand.
    EXPECT_EQ(lines.integer(1, u"XH"), 2);
    EXPECT_EQ(lines.text(1, u"SPMC"), QStringLiteral("器械丙"));
    // Signed sum of the extracted amounts: 12.34 - 0.05 = 12.29.
    EXPECT_EQ(total, Dec("12.29"));
}

// ---- Prices -----------------------------------------------------------------------------------

TEST_P(InventoryDocumentsTest, GeneratedPricesRoundHalfAwayFromZero)
{
    // Taken by position, so the next line makes sure that this entry is still LSJ before prices
    // are expected in that column.
    const AdjustedPriceColumn &retail = AdjustedPriceColumns().at(1);
    ASSERT_EQ(retail.column, QStringLiteral("LSJ"));
    // The price is JJ x (1 + percent / 100), rounded to 2 places. 3.333 x 1.15 = 3.83295 gives
    // 3.83 and 0.05 x 1.1 = 0.055 gives 0.06. 1.25 x 0.9 = 1.125 must give 1.13; rounding halves
    // to the even digit would give 1.12.
    const struct {
        const char *jj, *percent, *price;
    } cases[] = {{"10", "20", "12"}, {"3.333", "15", "3.83"}, {"0.05", "10", "0.06"}, {"1.25", "-10", "1.13"},
                 {"2", "0", "2"}};
    auto oneLine = [](const char *jj) {
        DocumentRows lines = LinesOf(QStringLiteral("TJD_MX"));
        lines.appendRow();
        lines.setValue(0, u"SPBM", QStringLiteral("A"));
        lines.setValue(0, u"JJ", DecV(jj));
        return lines;
    };
    for (const auto &c : cases) {
        DocumentRows one = oneLine(c.jj);
        ASSERT_TRUE(GenerateAdjustedPrices(one, retail, QString::fromLatin1(c.percent), QStringLiteral("x"), 2));
        EXPECT_EQ(one.decimal(0, u"LSJ"), Dec(c.price)) << c.jj << " " << c.percent;
    }
    DocumentRows lines = oneLine("10");
    // A price already on the line, so that the last check can show that refused input leaves it
    // alone.
    lines.setValue(0, u"LSJ", DecV("12"));
    m_said.clear();
    // The second character is the letter O, not a zero. Text that is no number is refused as a
    // whole, and the title passed in appears in the message.
    EXPECT_FALSE(GenerateAdjustedPrices(lines, retail, QStringLiteral("1O"), QStringLiteral("零售价生成幅度"), 2));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("[零售价生成幅度]不是合法的小数！"));
    EXPECT_FALSE(GenerateAdjustedPrices(lines, retail, QStringLiteral(" "), QStringLiteral("零售价生成幅度"), 2));
    // Index 1, since the recorder was not cleared between the two calls. A blank percentage is
    // reported as missing, not as an illegal number.
    EXPECT_EQ(m_said.texts.value(1), QStringLiteral("请先填写[零售价生成幅度]！"));
    EXPECT_EQ(lines.decimal(0, u"LSJ"), Dec("12"));
}

TEST_P(InventoryDocumentsTest, DiscountableDevicesOfACategory)
{
    // The percent sign asks for all categories. B is missing because its DZ_FLAG is F, and for the
    // same reason category 02 below comes out empty.
    EXPECT_EQ(ColumnTexts(DiscountableDevices(db(), QStringLiteral("%"))), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(ColumnTexts(DiscountableDevices(db(), QStringLiteral("0102"))), QStringList{QStringLiteral("C")});
    EXPECT_EQ(ColumnTexts(DiscountableDevices(db(), QStringLiteral("02"))), QStringList());
}

TEST_P(InventoryDocumentsTest, AdjustedPriceOverPeriodDepartmentAuditAndEqualDates)
{
    // Written straight into the tables, so that number, date, period and audit flag can be
    // combined freely for the lookup.
    const struct {
        const char *id, *dept, *rq, *from, *to, *sh, *lsj;
    } docs[] = {
        {"TJ1", "0101", "2026-03-01", "2026-03-01", "2026-03-31", "T", "11"},
        {"TJ2", "%", "2026-03-02", "2026-03-10", "2026-03-20", "T", "12"},
        {"TJ5", "%", "2026-03-02", "2026-03-10", "2026-03-20", "T", "15"}, // same date, later number
        {"TJ3", "01", "2026-03-04", "2026-03-01", "2026-03-31", "F", "13"}, // not audited
        {"TJ6", "0_", "2026-02-28", "2026-03-01", "2026-03-31", "T", "16"},
    };
    for (const auto &d : docs) {
        auto day = [](const char *t) { return QDateTime(QDate::fromString(QString::fromLatin1(t), Qt::ISODate), QTime(0, 0)); };
        db().execute(QStringLiteral("insert into TJD_ZB(ID, BMBM, RQ, SSSJ1, SSSJ2, SH) values(?, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(d.id), QString::fromLatin1(d.dept), day(d.rq), day(d.from), day(d.to),
                      QString::fromLatin1(d.sh)});
        db().execute(QStringLiteral("insert into TJD_MX(ID, XH, SPBM, LSJ) values(?, 1, 'A', ?)"),
                     {QString::fromLatin1(d.id), DecV(d.lsj)});
    }
    // Among audited documents whose period holds the date and whose department fits, the latest RQ
    // wins and then the greatest number. On 2026-03-15 that is TJ5, ahead of TJ2 with the same
    // date and the older TJ1. On 2026-03-31 both have ended and TJ1 is left. If the underscore
    // were a wildcard, the newer TJ1 would answer for 0_ with 11. Without a match the price is 0.
    const struct {
        const char *dept, *date, *price;
    } asks[] = {
        {"01", "2026-03-05", "11"},   // "0101" begins with "01"; the unaudited "01" is not read
        {"0101", "2026-03-15", "15"}, // the newer date, then the later number
        {"0101", "2026-03-31", "11"}, // the last day included
        {"0101", "2026-04-01", "0"},
        {"02", "2026-03-09", "0"},
        {"02", "2026-03-10", "15"},   // the first day included, "%" for every department
        {"0", "2026-03-05", "11"},
        {"0_", "2026-03-05", "16"},   // "_" matches only itself
        {"010", "2026-03-05", "11"},
    };
    for (const auto &a : asks)
        EXPECT_EQ(AdjustedPrice(db(), QString::fromLatin1(a.dept), QStringLiteral("A"), QStringLiteral("LSJ"),
                                QDate::fromString(QString::fromLatin1(a.date), Qt::ISODate)),
                  Dec(a.price))
            << a.dept << " " << a.date;
}

TEST_P(InventoryDocumentsTest, AMisspeltColumnNamesKindAndColumn)
{
    // First the registered kinds as they are: an empty list shows that the messages below come
    // from the changes made here.
    EXPECT_EQ(CheckDocumentKinds(db()), QStringList());
    DocumentKind loss = LossKind();
    // Changes just this copy of the kind. The message gives kind, table and column, which is
    // enough to find the wrong entry.
    loss.headerChecks.append({QStringLiteral("CKBX"), QStringLiteral("仓库"), {}});
    EXPECT_EQ(CheckDocumentKind(loss, Catalogue::builtIn()), QStringList{QStringLiteral("BSD: no column BSD_ZB.CKBX")});
    // CheckDocumentKinds looks at the real database, unlike the check against the catalogue above,
    // so a column missing from the table itself is reported as well.
    db().execute(QStringLiteral("alter table TZD_MX drop column YXQZ"));
    EXPECT_EQ(CheckDocumentKinds(db()), QStringList{QStringLiteral("TZD: no column TZD_MX.YXQZ")});
}

// GoogleTest runs a TEST_P suite through such an instantiation, here once for each entry of
// kBothKinds, with KindName supplying the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Kinds, InventoryDocumentsTest, kBothKinds, KindName);

} // namespace
