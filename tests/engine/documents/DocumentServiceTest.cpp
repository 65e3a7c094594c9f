/*
 * Drives DocumentService through the life of a document, from new through save, load, audit and
 * cancel to delete, and compares the returned result, the recorded message and the rows read back
 * by SQL. Documents are filled in memory and reach the database with save, or with post, which
 * saves before it moves the audit flag and the stock. A second Document loaded under the same
 * number plays another window, which goes stale as soon as the first one posts. The audit's
 * effects are read from three places: the flag SH in RKD_ZB, the stock row, and the supplier's
 * payable. Direct SQL updates stand for changes made elsewhere while a document is open.
 */
#include "documents/DocumentService.h"
#include "documents/DocumentKindRegistry.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "base/MessageRoutines.h"
#include "sql/Catalogue.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Fixture for the whole suite. Tests read m_said.texts.last() for the latest message, so one that
// must prove a message is new, or count the messages, clears the recorder first.
class DocumentServiceTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or a fatal failure in the base set-up returns from that function alone, so it has
        // to be asked for here; otherwise the inserts below would run without a usable account
        // set.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutPartner(db());
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', ''), ('0101', '一科', '科室')"));
        // Puts section 0101 under department 01. The stock tests rely on this link: a document of
        // 0101 moves the stock of 01.
        db().execute(QStringLiteral("update BM_BM set FL = '01' where BM = '0101'"));
    }

    // Balance of supplier 10001, the supplier the stock-in tests use, read from its row on each
    // call. Tests expect it to return to 0 once their audits are cancelled.
    Decimal Payable() { return Decimal::fromVariant(db().scalar(QStringLiteral("select YINFYE from BM_WLDW where BM = '10001'"))); }
    // The audit flag as the table holds it, 'T' audited and 'F' not. It is asked for separately
    // from doc.isAudited() because the object and the row could disagree after a refused post. An
    // absent header gives an empty string, so comparing with 'F' also proves that the header was
    // stored.
    QString StoredSH(const QString &id)
    {
        return db().scalar(QStringLiteral("select SH from RKD_ZB where ID = ?"), {id}).toString();
    }

    LoginContext m_login = AdminLogin();
    // Tests that need a different declaration change a copy of this or build another kind, so the
    // fixture's own stays valid for the service.
    DocumentKind m_kind = PurchaseStockInKind();
    MessageRecorder m_said;
};

// The check returns a list of complaints, and an empty list means that the columns a kind names
// exist in the catalogue. It needs no stored document.
TEST_P(DocumentServiceTest, StockInDeclarationFitsTheCatalogue)
{
    EXPECT_EQ(CheckDocumentKind(m_kind, Catalogue::builtIn()), QStringList());
    EXPECT_EQ(CheckDocumentKind(LossKind(), Catalogue::builtIn()), QStringList());
    EXPECT_EQ(CheckDocumentKinds(Catalogue::builtIn()), QStringList());
    // The lookup has to accept the name in lower case, although the kind reports itself as RKD.
    ASSERT_NE(FindDocumentKind(QStringLiteral("rkd")), nullptr);
    // Spoils a copy with a header check on an absent column. Exactly one complaint must come back,
    // which shows that the empty lists above are a real result and not a check that finds nothing.
    DocumentKind broken = m_kind;
    broken.headerChecks.append({QStringLiteral("NOSUCH"), QStringLiteral("无"), {}});
    EXPECT_EQ(CheckDocumentKind(broken, Catalogue::builtIn()), QStringList{QStringLiteral("RKD: no column RKD_ZB.NOSUCH")});
}

// Follows one document through two saves and a load, watching the number counter in GG_LSH beside
// the rows. Opening a new document reserves no number; the counter moves with the first save.
TEST_P(DocumentServiceTest, NewSaveLoadRenumbersAndCountsOnce)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewStockIn(service, {{"A", "2", "10"}, {"B", "3", "9"}});
    EXPECT_TRUE(doc.isNew);
    EXPECT_EQ(doc.header.text(0, u"ZDR"), QStringLiteral("管理员"));
    EXPECT_EQ(doc.header.decimal(0, u"ZDZK"), Decimal(100));
    EXPECT_EQ(doc.header.text(0, u"YT"), QStringLiteral("销售"));
    EXPECT_EQ(doc.header.text(0, u"JSFSBM"), QStringLiteral("01"));
    // An empty line in the middle is dropped by the save and the rest renumbered.
    doc.lines.insertRow(1);
    ASSERT_EQ(doc.lines.rowCount(), 3);
    ASSERT_TRUE(service.save(doc));
    EXPECT_EQ(m_said.texts.last(), kSaveOkText);
    EXPECT_FALSE(doc.isNew);
    EXPECT_FALSE(doc.hasPendingChanges());
    const QString number = doc.number;
    // The counter row is chosen by employee and document type. It stands at 1 after the first
    // stored document and must still be 1 after the re-save below.
    EXPECT_EQ(db().scalar(QStringLiteral("select LSH from GG_LSH where YGBM = '000' and DJLX = 'RKD'")).toInt(), 1);

    // A second save does not advance the counter again.
    doc.header.setValue(0, u"BZ", QStringLiteral("再次保存"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(db().scalar(QStringLiteral("select LSH from GG_LSH where YGBM = '000' and DJLX = 'RKD'")).toInt(), 1);
    // With the number now stored, the next one offered has to differ, or a following new document
    // would collide with this one.
    EXPECT_NE(service.newNumber(), number);

    Document loaded;
    ASSERT_EQ(service.load(number, loaded), LoadResult::Existing);
    // Three rows were in the window and two were stored: the blank one between A and B is gone,
    // and B takes XH 2, so the numbering has no gap.
    ASSERT_EQ(loaded.lines.rowCount(), 2);
    EXPECT_EQ(loaded.lines.integer(0, u"XH"), 1);
    EXPECT_EQ(loaded.lines.text(0, u"SPBM"), QStringLiteral("A"));
    EXPECT_EQ(loaded.lines.integer(1, u"XH"), 2);
    EXPECT_EQ(loaded.lines.text(1, u"SPBM"), QStringLiteral("B"));
    EXPECT_EQ(loaded.lines.decimal(1, u"JE"), Dec("9"));
    EXPECT_EQ(loaded.header.text(0, u"BZ"), QStringLiteral("再次保存"));
    // The summary: the kind's name without "单" and the first line's device name.
    EXPECT_EQ(loaded.header.text(0, u"ZY"), QStringLiteral("采购入库[器械A]"));
    // A literal date can be expected only because the working date is fixed by the test support
    // and not taken from the clock. The expiry test further down depends on it too, using the day
    // before as an expired date.
    EXPECT_EQ(loaded.header.dateTime(0, u"RQ").date(), QDate(2026, 3, 5));
    // Filling a document from the database must not count as editing it, otherwise a document
    // merely looked at would seem to have something to save.
    EXPECT_FALSE(loaded.hasPendingChanges());
}

// Two writers touch the same rows in different columns. A save that wrote whole rows would put the
// window's old figures over the other writer's, so the test changes figures behind the window's
// back and expects them to survive.
TEST_P(DocumentServiceTest, SaveWritesOnlyTheColumnsTheWindowChanged)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewStockIn(service, {{"A", "2", "10"}, {"B", "3", "9"}, {"C", "1", "1"}});
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    // Meanwhile a settlement moved the header's settled amount and someone the line's price.
    db().execute(QStringLiteral("update RKD_ZB set EJS = 123 where ID = ?"), {doc.number});
    db().execute(QStringLiteral("update RKD_MX set PFJ = 7 where ID = ? and XH = 3"), {doc.number});

    doc.header.setValue(0, u"BZ", QStringLiteral("备注"));
    doc.lines.removeRow(0);                         // B and C move up to 1 and 2
    // Row indexes start at 0 and have already shifted: after A is removed, row 1 is C. C therefore
    // carries two changes into the save, its new XH 2 and this note.
    doc.lines.setValue(1, u"BZ", QStringLiteral("C行"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));

    // Had the save written every header column, the settled amount would be back at its old value
    // instead of 123.
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select EJS from RKD_ZB where ID = ?"), {doc.number})),
              Decimal(123));
    const RowSet lines = db().select(QStringLiteral("select XH, SPBM, PFJ, BZ from RKD_MX where ID = ? order by XH"),
                                     {doc.number});
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.text(0, u"SPBM"), QStringLiteral("B"));
    EXPECT_EQ(lines.text(1, u"SPBM"), QStringLiteral("C"));
    EXPECT_EQ(lines.integer(1, u"XH"), 2);
    // C moved from XH 3 to 2 and still has the price 7 set by SQL, so the renumbering changed the
    // stored line instead of writing it anew from the window's values.
    EXPECT_EQ(lines.decimal(1, u"PFJ"), Decimal(7));
    EXPECT_EQ(lines.text(1, u"BZ"), QStringLiteral("C行"));
}

// Takes one document through the checks in turn: header fields, then line fields, then the expiry
// tests an audit adds, and finally a document without lines. Each fault is put right before the
// next is tried, so each message has one cause.
TEST_P(DocumentServiceTest, ChecksStopAtTheFirstFailure)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewStockIn(service, {{"A", "2", "10"}});
    doc.header.setValue(0, u"DWBM", QString());
    CheckFailure failure;
    // On a refusal the failure argument receives the code of the column at fault and, for a line,
    // its row counted from 0.
    EXPECT_FALSE(service.save(doc, SaveMode::Normal, &failure));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("请先填写[供货商]！"));
    EXPECT_EQ(failure.column, QStringLiteral("DWBM"));

    doc.header.setValue(0, u"DWBM", QStringLiteral("10001"));
    // The second line lacks warehouse, quantity and batch: the last failing test names it.
    const int r = doc.lines.appendRow();
    // A device code makes the line count as filled. A wholly empty line would be dropped by the
    // save instead of being tested.
    doc.lines.setValue(r, u"SPBM", QStringLiteral("B"));
    doc.lines.setValue(r, u"CB", QStringLiteral("A"));
    EXPECT_FALSE(service.save(doc, SaveMode::Normal, &failure));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的[生产批号]还没有填写呢！"));
    EXPECT_EQ(failure.row, 1);
    // The checks come before any write, so none of the refused saves has left a header behind.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_ZB")).toInt(), 0);

    // The audit's save adds the expiry tests.
    doc.lines.removeRow(1);
    // With YXQX at 365 and YXQZ empty, the audit asks for the expiry date. The same line passes a
    // plain save.
    doc.lines.setValue(0, u"YXQX", 365LL);
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的[有效期至]还没有填写呢！"));
    // One day before the working date of 5 March 2026, so the date is filled in but already past.
    doc.lines.setValue(0, u"YXQZ", QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的器械已过期！！"));

    // Runs from the last row to the first because removing a row shifts those after it; counting
    // up would skip rows.
    for (int i = doc.lines.rowCount() - 1; i >= 0; --i)
        doc.lines.removeRow(i);
    EXPECT_FALSE(service.save(doc));
    EXPECT_EQ(m_said.texts.last(), kNoLinesText);
}

// Checks the figures of one audit and its cancel: quantity, amount and unit cost in the stock row,
// and the supplier's payable. The cancel has to bring quantity, amount and payable back to where
// they started.
TEST_P(DocumentServiceTest, AuditPostsStockAndPayableAndCancelRestores)
{
    // Opening stock of A: quantity 10, amount 40, unit cost 4. The cancel must return to this
    // quantity and amount, not to zero.
    PutStock(db(), QStringLiteral("A"), QString(""), "10", "40", "4");
    DocumentService service(db(), m_kind, m_login);
    // The second line carries a fourth value, N. It is there to show a line that adds to the
    // payable without creating a stock row.
    Document doc = NewStockIn(service, {{"A", "10", "50"}, {"N", "5", "5", "N"}});
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("审核通过成功！"));
    EXPECT_TRUE(doc.isAudited());
    EXPECT_EQ(StoredSH(doc.number), QStringLiteral("T"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SHR from RKD_ZB where ID = ?"), {doc.number}).toString(),
              QStringLiteral("管理员"));
    auto row = ReadStock(db(), QStringLiteral("A"), QString(""));
    ASSERT_TRUE(row);
    // Quantity 10 + 10 = 20 and amount 40 + 50 = 90, from which the unit cost is worked out afresh
    // as 90 / 20 = 4.5.
    EXPECT_EQ(row->kcsl, Decimal(20));
    EXPECT_EQ(row->kcje, Decimal(90));
    EXPECT_EQ(row->cbjj, Dec("4.5"));
    EXPECT_FALSE(ReadStock(db(), QStringLiteral("N"), QString("")));
    // Both lines count here, 50 + 5 = 55, although N brought no stock.
    EXPECT_EQ(Payable(), Decimal(55));

    // Deleting an audited document is refused.
    EXPECT_FALSE(service.remove(doc));
    EXPECT_EQ(m_said.texts.last(), kDeleteAuditedText);

    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("取消审核成功！"));
    row = ReadStock(db(), QStringLiteral("A"), QString(""));
    EXPECT_EQ(row->kcsl, Decimal(10));
    EXPECT_EQ(row->kcje, Decimal(40));
    EXPECT_EQ(Payable(), Decimal());
    EXPECT_EQ(StoredSH(doc.number), QStringLiteral("F"));
}

// The audit posts from the header as stored once its flag moved, whatever the window shows: the
// stocking department as its department row gives it, the supplier's name into the stock row;
// the cancel the same way back.
TEST_P(DocumentServiceTest, AuditPostsFromTheHeaderAsStored)
{
    // A section with no parent set, unlike 0101.
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('02', '无上级科室', '科室')"));
    // The four ways to find the stocking department: 01 is a department and stands for itself;
    // 0101 is a section and gives its parent 01; 02 is a section without a parent and falls back
    // to itself; 09 has no row in BM_BM and is taken as written.
    const struct {
        const char *dept;  // the header's BMBM
        const char *stock; // the stock row's department
    } cases[] = {{"01", "01"}, {"0101", "01"}, {"02", "02"}, {"09", "09"}};
    DocumentService service(db(), m_kind, m_login);
    for (const auto &c : cases) {
        // A device code of its own per case, such as D01 and D0101, keeps the rows apart. The
        // first two cases both post to department 01 and would otherwise share one stock row,
        // which would spoil the row count below.
        const QString device = QStringLiteral("D") + QString::fromLatin1(c.dept);
        Document doc = NewStockIn(service, {{"X", "1", "1"}});
        doc.header.setValue(0, u"BMBM", QString::fromLatin1(c.dept));
        doc.lines.setValue(0, u"SPBM", device);
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << c.dept;
        // Changes the supplier's name in the table after the save, while doc still holds the
        // earlier one. The stock row must receive the new name, which proves that the posting
        // reads the stored header.
        db().execute(QStringLiteral("update RKD_ZB set DWMC = '改过的名称' where ID = ?"), {doc.number});
        ASSERT_TRUE(service.post(doc, PostAction::Audit)) << c.dept;
        const RowSet rows = db().select(QStringLiteral("select BMBM, KCSL, DWBM, DWMC from KC_KCDTB where SPBM = ?"), {device});
        ASSERT_EQ(rows.rowCount(), 1) << c.dept;
        EXPECT_EQ(rows.text(0, u"BMBM"), QString::fromLatin1(c.stock)) << c.dept;
        EXPECT_EQ(rows.decimal(0, u"KCSL"), Decimal(1)) << c.dept;
        EXPECT_EQ(rows.text(0, u"DWBM"), QStringLiteral("10001")) << c.dept;
        EXPECT_EQ(rows.text(0, u"DWMC"), QStringLiteral("改过的名称")) << c.dept;
        EXPECT_EQ(StoredSH(doc.number), QStringLiteral("T")) << c.dept;
        ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << c.dept;
        // Looks in the department the audit posted to. For 0101 that is 01: a cancel that went by
        // the header's own code would leave the quantity of 1 standing there.
        EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select KCSL from KC_KCDTB where SPBM = ? and BMBM = ?"),
                                                   {device, QString::fromLatin1(c.stock)})),
                  Decimal())
            << c.dept;
        EXPECT_EQ(StoredSH(doc.number), QStringLiteral("F")) << c.dept;
    }
    // Four audits and four cancels must balance out, whatever department each went to.
    EXPECT_EQ(Payable(), Decimal());
}

// Guards against double posting from windows that show an outdated state. The decision has to rest
// on the stored flag, because the stale Document still believes that its action is allowed.
TEST_P(DocumentServiceTest, SecondAuditOfTheSameDocumentPostsNothing)
{
    DocumentService service(db(), m_kind, m_login);
    Document first = NewStockIn(service, {{"A", "3", "30"}});
    ASSERT_TRUE(service.save(first, SaveMode::Quiet));
    Document second;
    // Loaded before the audit below, so this window keeps showing the document as unaudited.
    ASSERT_EQ(service.load(first.number, second), LoadResult::Existing);

    ASSERT_TRUE(service.post(first, PostAction::Audit));
    // Cleared so that the message examined next can come only from the second audit.
    m_said.clear();
    EXPECT_FALSE(service.post(second, PostAction::Audit));
    ASSERT_FALSE(m_said.texts.isEmpty());
    EXPECT_TRUE(m_said.texts.last().endsWith(kChangedMeanwhileText)) << m_said.texts.last().toStdString();
    // One posting's worth. A second one would have made the quantity 6 and the payable 60.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString(""))->kcsl, Decimal(3));
    EXPECT_EQ(Payable(), Decimal(30));

    // The same for the cancel: the stale window cannot reverse twice.
    Document third;
    ASSERT_EQ(service.load(first.number, third), LoadResult::Existing);
    ASSERT_TRUE(service.post(first, PostAction::Cancel));
    EXPECT_FALSE(service.post(third, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("取消审核失败！原因：") + kChangedMeanwhileText);
    // A second reversal would have taken the quantity to -3 and the payable to -30.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString(""))->kcsl, Decimal());
    EXPECT_EQ(Payable(), Decimal());
    // A stale window that deletes a document audited elsewhere is refused.
    Document fourth;
    ASSERT_EQ(service.load(first.number, fourth), LoadResult::Existing);
    ASSERT_TRUE(service.post(first, PostAction::Audit));
    // The question is answered with yes, so the refusal comes from the stored audit flag and not
    // from the user's answer.
    ScriptedPrompts yes({IdYes});
    EXPECT_FALSE(service.remove(fourth));
    EXPECT_EQ(m_said.texts.last(), kDeleteFailedText + QStringLiteral("原因：") + kDeleteAuditedText);
}

// A stock write that the database refuses, after the header's flag, the lines' read and other
// stock rows were written in the same transaction, leaves the whole audit undone: the header
// unaudited, every stock row and the payable as they were, and the audit can run once the cause
// is gone. The refused row is the last one written (a statement of its own after the others').
TEST_P(DocumentServiceTest, RefusedStockWriteUndoesTheWholeAudit)
{
    // The same opening stock for all three devices, so that a partly undone audit would show up as
    // a difference in B or C.
    for (const char *device : {"A", "B", "C"})
        PutStock(db(), QString::fromLatin1(device), QString(""), "10", "40", "4");
    // Makes the database itself refuse any update of A's stock row. SQLite can raise the error
    // inside the trigger body, while PostgreSQL needs a trigger function to do it. SQLite's abort
    // undoes just the failing statement and leaves the transaction open, so the earlier writes
    // vanish only if the service rolls back.
    if (db().kind() == DBKind::File) {
        db().execute(QStringLiteral("create trigger TR_REFUSE before update on KC_KCDTB when new.SPBM = 'A' "
                                    "begin select raise(abort, 'refused'); end"));
    } else {
        db().execute(QStringLiteral("create function md_refuse() returns trigger language plpgsql as "
                                    "$$ begin raise exception 'refused'; end $$"));
        db().execute(QStringLiteral("create trigger TR_REFUSE before update on KC_KCDTB for each row "
                                    "when (new.SPBM = 'A') execute function md_refuse()"));
    }
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewStockIn(service, {{"A", "1", "5"}, {"B", "2", "10"}, {"C", "3", "15"}});
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    ASSERT_FALSE(m_said.texts.isEmpty());
    EXPECT_TRUE(m_said.texts.last().startsWith(QStringLiteral("审核通过失败！"))) << m_said.texts.last().toStdString();
    // The object in the window must follow the rollback as well; if it claimed to be audited, the
    // retry at the end could not go through.
    EXPECT_FALSE(doc.isAudited());
    // The document was never saved explicitly, so a stored 'F' shows that the save made by post
    // stands while the posting after it was undone.
    EXPECT_EQ(StoredSH(doc.number), QStringLiteral("F"));
    for (const char *device : {"A", "B", "C"}) {
        const auto row = ReadStock(db(), QString::fromLatin1(device), QString(""));
        ASSERT_TRUE(row) << device;
        EXPECT_EQ(row->kcsl, Decimal(10)) << device;
        EXPECT_EQ(row->kcje, Decimal(40)) << device;
    }
    EXPECT_EQ(Payable(), Decimal());

    // PostgreSQL wants the table named when a trigger is dropped, and SQLite does not accept that
    // clause.
    db().execute(QStringLiteral("drop trigger TR_REFUSE") + (db().kind() == DBKind::Server ? QStringLiteral(" on KC_KCDTB") : QString()));
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    // The retry posts each line exactly once: A 10 + 1 = 11, C 10 + 3 = 13, and a payable of 5 +
    // 10 + 15 = 30. Any remainder of the failed attempt would make these larger.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString(""))->kcsl, Decimal(11));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("C"), QString(""))->kcsl, Decimal(13));
    EXPECT_EQ(Payable(), Decimal(30));
}

// A voucher number or a settled amount forbids the cancel. The test is made on what the window
// shows and again on the stored row, and the message tells which one refused: the bare text comes
// from the first, the text after the failure prefix from the second.
TEST_P(DocumentServiceTest, CancelGuardsBeforeAndInsideTheTransaction)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewStockIn(service, {{"A", "3", "30"}});
    ASSERT_TRUE(service.post(doc, PostAction::Audit));

    // Loaded before the voucher number is written, so the first test has nothing to object to in
    // this window.
    Document stale;
    ASSERT_EQ(service.load(doc.number, stale), LoadResult::Existing);
    db().execute(QStringLiteral("update RKD_ZB set PZH = '记-0001' where ID = ?"), {doc.number});
    Document booked;
    ASSERT_EQ(service.load(doc.number, booked), LoadResult::Existing);
    EXPECT_FALSE(service.post(booked, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), kBookedText);
    // The window that showed no voucher number is stopped by the test inside the transaction.
    EXPECT_FALSE(service.post(stale, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("取消审核失败！原因：") + kBookedText);
    EXPECT_EQ(StoredSH(doc.number), QStringLiteral("T"));

    // Clears the voucher number while setting the settled amount, so that the refusal below can be
    // due to the settlement alone.
    db().execute(QStringLiteral("update RKD_ZB set PZH = null, EJS = 10 where ID = ?"), {doc.number});
    Document settled;
    ASSERT_EQ(service.load(doc.number, settled), LoadResult::Existing);
    EXPECT_FALSE(service.post(settled, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), kSettledText);
    // After three refused cancels the stock still holds the audited quantity.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString(""))->kcsl, Decimal(3));
}

// Deleting first asks, and a no leaves the document as it was. A yes removes header, lines and
// settlement rows together and closes the document.
TEST_P(DocumentServiceTest, DeleteAsksAndRemovesTheWholeDocument)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewStockIn(service, {{"A", "3", "30"}});
    // Gives the document a settlement row, without which the check on RKD_JS after the delete
    // would pass on an empty table.
    const int js = doc.settlement.appendRow();
    doc.settlement.setValue(js, u"XH", 1LL);
    doc.settlement.setValue(js, u"BM", QStringLiteral("01"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_JS where ID = ?"), {doc.number}).toInt(), 1);
    {
        // The inner block ends this script of answers before the one that says yes is set up.
        ScriptedPrompts no({IdNo});
        EXPECT_FALSE(service.remove(doc));
        ASSERT_EQ(no.asked.size(), 1);
        EXPECT_EQ(no.asked[0].text, kDeleteQuestionText);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_ZB")).toInt(), 1);
    // Kept aside because the delete closes the document, and the number is still needed to look
    // for leftovers.
    const QString number = doc.number;
    ScriptedPrompts yes({IdYes});
    ASSERT_TRUE(service.remove(doc));
    EXPECT_EQ(m_said.texts.last(), kDeleteOkText);
    EXPECT_FALSE(doc.isOpen());
    for (const char *t : {"RKD_ZB", "RKD_MX", "RKD_JS"})
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where ID = ?").arg(QLatin1String(t)), {number}).toInt(), 0) << t;
}

// The answer compares the audit state a window shows with the stored one. It reports the
// difference between the two and not the history in between, so the same shown document can go
// from changed back to unchanged.
TEST_P(DocumentServiceTest, StoredChangeTellsWhatBecameOfAShownDocument)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewStockIn(service, {{"A", "3", "30"}});
    EXPECT_EQ(service.storedChange(doc), DocumentChange::None); // new: nothing stored to compare
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    Document shown;
    ASSERT_EQ(service.load(doc.number, shown), LoadResult::Existing);
    EXPECT_EQ(service.storedChange(shown), DocumentChange::None);
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    // The window shows 'F' and the table holds 'T'. The opposite pair, further down, is reported
    // as cancelled.
    EXPECT_EQ(service.storedChange(shown), DocumentChange::Audited);
    Document audited;
    ASSERT_EQ(service.load(doc.number, audited), LoadResult::Existing);
    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(service.storedChange(audited), DocumentChange::Cancelled);
    // This window was loaded unaudited. After an audit and a cancel the stored flag is 'F' again,
    // so there is no difference left to tell.
    EXPECT_EQ(service.storedChange(shown), DocumentChange::None);
    ScriptedPrompts yes({IdYes});
    ASSERT_TRUE(service.remove(doc));
    EXPECT_EQ(service.storedChange(shown), DocumentChange::Removed);
}

// A new document has no rows of its own, so deleting it may only close it. A delete that went by
// number alone would remove the other window's audited document and strand the stock it brought
// in.
TEST_P(DocumentServiceTest, DeletingANewDocumentLeavesTheStoredOneOfItsNumber)
{
    // Two windows start new documents under the same number; the other stores and audits first.
    DocumentService service(db(), m_kind, m_login);
    Document mine = NewStockIn(service, {{"A", "1", "10"}});
    Document other = NewStockIn(service, {{"A", "3", "30"}});
    // Both hold the same number because neither was saved before the other was started, and taking
    // a number does not move the counter.
    ASSERT_EQ(mine.number, other.number);
    ASSERT_TRUE(service.post(other, PostAction::Audit));
    ScriptedPrompts yes({IdYes});
    ASSERT_TRUE(service.remove(mine));
    EXPECT_FALSE(mine.isOpen());
    EXPECT_EQ(StoredSH(other.number), QStringLiteral("T"));
    // The one line left belongs to the stored document; the deleted one never wrote any.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_MX where ID = ?"), {other.number}).toInt(), 1);
    // Its cancel still takes back what its audit brought in.
    ASSERT_TRUE(service.post(other, PostAction::Cancel));
    const auto row = ReadStock(db(), QStringLiteral("A"), QString(""));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kcsl, Decimal());
}

// Neighbours are found in the order of the numbers. The first document must be saved before the
// second is started, otherwise both would get the same number.
TEST_P(DocumentServiceTest, PreviousAndNextStepThroughStoredNumbers)
{
    DocumentService service(db(), m_kind, m_login);
    Document a = NewStockIn(service, {{"A", "1", "1"}});
    ASSERT_TRUE(service.save(a, SaveMode::Quiet));
    Document b = NewStockIn(service, {{"A", "1", "1"}});
    ASSERT_TRUE(service.save(b, SaveMode::Quiet));
    EXPECT_LT(a.number, b.number);
    EXPECT_EQ(service.adjacentNumber(a.number, DocDirection::Next), b.number);
    EXPECT_EQ(service.adjacentNumber(b.number, DocDirection::Prior), a.number);
    // Without a starting number there is no neighbour, and the answer is an empty string.
    EXPECT_EQ(service.adjacentNumber(QString(), DocDirection::Next), QString());
}

// Loads the same numbers under logins with different rights. The results show that RKD1 is needed
// to see a document and RKD2 to start one, and that a refused load leaves the document closed.
TEST_P(DocumentServiceTest, LoadFollowsTheRights)
{
    DocumentService admin(db(), m_kind, m_login);
    Document doc = NewStockIn(admin, {{"A", "1", "1"}});
    ASSERT_TRUE(admin.save(doc, SaveMode::Quiet));

    Document seen;
    // This login may add but not view, so a stored document is refused to it.
    const LoginContext noSee = ClerkLogin(QStringLiteral("'RKD2'"));
    EXPECT_EQ(DocumentService(db(), m_kind, noSee).load(doc.number, seen), LoadResult::Closed);
    EXPECT_TRUE(m_said.texts.last().contains(QStringLiteral("[查看权]")));

    // Another maker's document needs SEE_ALL_DJ.
    const LoginContext clerk = ClerkLogin(QStringLiteral("'RKD1'"));
    EXPECT_EQ(DocumentService(db(), m_kind, clerk).load(doc.number, seen), LoadResult::Closed);
    EXPECT_FALSE(seen.isOpen());
    const LoginContext seeAll = ClerkLogin(QStringLiteral("'RKD1'"), QStringLiteral("'SEE_ALL_DJ'"));
    EXPECT_EQ(DocumentService(db(), m_kind, seeAll).load(doc.number, seen), LoadResult::Existing);

    // A number not stored needs the "Add" right.
    EXPECT_EQ(DocumentService(db(), m_kind, clerk).load(QStringLiteral("NOSUCH"), seen), LoadResult::Closed);
    EXPECT_TRUE(m_said.texts.last().contains(QStringLiteral("[新增权]")));
    const LoginContext adder = ClerkLogin(QStringLiteral("'RKD1','RKD2'"));
    EXPECT_EQ(DocumentService(db(), m_kind, adder).load(QStringLiteral("NOSUCH"), seen), LoadResult::New);
    // A new document takes its maker from the login of the service that opened it, here the clerk
    // and not the administrator.
    EXPECT_EQ(seen.header.text(0, u"ZDR"), QStringLiteral("李四"));
}

// An outgoing document may not take more than there is. The test also shows how far a refused post
// goes: the document itself is saved, but its flag and the stock stay untouched.
TEST_P(DocumentServiceTest, OutgoingAuditRefusedBelowZeroLeavesEverything)
{
    PutStock(db(), QStringLiteral("A"), QString(""), "10", "40", "4", QStringLiteral("02"));
    const DocumentKind loss = LossKind();
    DocumentService service(db(), loss, m_login);
    Document doc;
    // BS0001 is not stored, so the load opens a new document under that number, already holding
    // one empty line for the values set below.
    ASSERT_EQ(service.load(QStringLiteral("BS0001"), doc), LoadResult::New);
    doc.header.setValue(0, u"BMBM", QStringLiteral("0101")); // a section: stock of its parent 01
    doc.header.setValue(0, u"CKBM", QStringLiteral("02"));
    doc.lines.setValue(0, u"SPBM", QStringLiteral("A"));
    // Taking 12 from a stock of 10 would leave -2. The message quotes the quantity at hand, 10.
    doc.lines.setValue(0, u"SL", DecV("12"));
    doc.lines.setValue(0, u"JE", DecV("48"));
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("审核通过失败！原因：审核通过后，当前行器械的库存数量(10)将为负数！"));
    // An 'F' here, and not an empty result, means that the header was stored before the posting
    // was refused.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from BSD_ZB where ID = 'BS0001'")).toString(), QStringLiteral("F"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString(""), QStringLiteral("02"))->kcsl, Decimal(10));

    // The same document is corrected and posted again: 10 - 4 = 6 remain.
    doc.lines.setValue(0, u"SL", DecV("4"));
    doc.lines.setValue(0, u"JE", DecV("16"));
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString(""), QStringLiteral("02"))->kcsl, Decimal(6));
}

// Lines go to the database several to a statement: a save of more lines than one statement takes
// (and not a multiple of it) stores each as a save of single rows would, a column left empty
// taking its default; a re-save removes and renumbers across statements; a failure in a later
// statement leaves nothing of the document behind and keeps what was typed.
TEST_P(DocumentServiceTest, LongDocumentsSaveWholeOrNotAtAll)
{
    DocumentService service(db(), m_kind, m_login);
    // Adds count lines whose values all follow from the running number i, so that the expected
    // rows can be worked out without keeping a list. For i = 7 the line is G007 with quantity 8,
    // amount 16 and FLAG 'T'.
    auto fill = [](Document &doc, int from, int count) {
        for (int i = from; i < from + count; ++i) {
            // A new document opens with one empty line. It is used for the first device, and later
            // ones are appended; otherwise a blank line would stay at the top.
            const int r = doc.lines.rowCount() == 1 && doc.lines.text(0, u"SPBM").isEmpty() ? 0 : doc.lines.appendRow();
            doc.lines.setValue(r, u"SPBM", QStringLiteral("G%1").arg(i, 3, 10, QChar(u'0')));
            doc.lines.setValue(r, u"SL", QVariant::fromValue(Decimal(i + 1)));
            doc.lines.setValue(r, u"JE", QVariant::fromValue(Decimal(2 * i + 2)));
            doc.lines.setValue(r, u"CB", QStringLiteral("M"));
            doc.lines.setValue(r, u"CKBM", QStringLiteral("01"));
            if (i % 50 == 7)
                doc.lines.setValue(r, u"FLAG", QStringLiteral("T")); // the others take the default 'F'
            if (i % 3 == 0)
                doc.lines.setValue(r, u"BZ", QStringLiteral("备注%1").arg(i));
        }
        // Texts a list of values must carry as they are.
        if (from == 0) {
            // Quotes, a backslash, a comma, braces and the word NULL have a meaning of their own
            // in written-out lists of values, so the text comes back unchanged only if it is
            // passed on properly. Here the row index equals i, because the filling started at 0.
            doc.lines.setValue(4, u"BZ", QStringLiteral("a\"b\\c,{d} NULL"));
            // An empty text and a null must stay different. This one is expected back as nothing,
            // and the next row's null as "-".
            doc.lines.setValue(5, u"BZ", QStringLiteral(""));
            doc.lines.setValue(6, u"BZ", QString()); // null
        }
    };
    // The stored lines as "XH SPBM SL JE FLAG BZ", BZ "-" when null.
    auto stored = [&](const QString &number) {
        QStringList out;
        const RowSet rs = db().select(
            QStringLiteral("select XH, SPBM, SL, JE, FLAG, coalesce(BZ, '-') as BZ from RKD_MX where ID = ? order by XH"),
            {number});
        for (int r = 0; r < rs.rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(rs.integer(r, u"XH"))
                       .arg(rs.text(r, u"SPBM"), rs.decimal(r, u"SL").toString(), rs.decimal(r, u"JE").toString(),
                            rs.text(r, u"FLAG"), rs.text(r, u"BZ"));
        return out;
    };
    // Builds the same text from the device numbers in their expected order. XH comes from the
    // position in the list and everything else from the device number, so a line that moved up
    // keeps its values. An entry in notes replaces the usual note for that device.
    auto expected = [](const QList<int> &goods, const QMap<int, QString> &notes = {}) {
        QStringList out;
        for (int x = 0; x < goods.size(); ++x) {
            const int i = goods[x];
            out << QStringLiteral("%1 G%2 %3 %4 %5 %6")
                       .arg(x + 1)
                       .arg(i, 3, 10, QChar(u'0'))
                       .arg(i + 1)
                       .arg(2 * i + 2)
                       .arg(i % 50 == 7 ? QStringLiteral("T") : QStringLiteral("F"),
                            notes.value(i, i % 3 == 0 ? QStringLiteral("备注%1").arg(i) : QStringLiteral("-")));
        }
        return out;
    };

    Document doc = NewStockIn(service, {});
    fill(doc, 0, 165);
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    QList<int> goods;
    for (int i = 0; i < 165; ++i)
        goods << i;
    // The keys are device numbers, not rows, which is why the map stays valid after lines are
    // removed from the top.
    const QMap<int, QString> odd{{4, QStringLiteral("a\"b\\c,{d} NULL")}, {5, QString()}, {6, QStringLiteral("-")}};
    EXPECT_EQ(stored(doc.number), expected(goods, odd));

    // Three lines off the top move every other one up; one moved line also takes a note; 70 more.
    for (int k = 0; k < 3; ++k)
        doc.lines.removeRow(0);
    // Row 100 now holds device 103, since three lines before it are gone. Its renumbering and its
    // note have to arrive in the same save.
    doc.lines.setValue(100, u"BZ", QStringLiteral("改"));
    fill(doc, 165, 70);
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    goods = goods.mid(3);
    for (int i = 165; i < 235; ++i)
        goods << i;
    QMap<int, QString> changed = odd;
    changed.insert(103, QStringLiteral("改"));
    EXPECT_EQ(stored(doc.number), expected(goods, changed));
    Document loaded;
    ASSERT_EQ(service.load(doc.number, loaded), LoadResult::Existing);
    // 165 - 3 + 70 = 232 lines, the last of them being device 234 at row 231.
    ASSERT_EQ(loaded.lines.rowCount(), 232);
    EXPECT_EQ(loaded.lines.text(231, u"SPBM"), QStringLiteral("G234"));

    // A device twice in one document breaks a key the test adds, in the save's third statement.
    db().execute(QStringLiteral("create unique index RKD_MX_ONCE on RKD_MX(ID, SPBM)"));
    // Remembered so that the failed save can be shown to have left the counter alone.
    const int counted = db().scalar(QStringLiteral("select LSH from GG_LSH where YGBM = '000' and DJLX = 'RKD'")).toInt();
    Document broken = NewStockIn(service, {});
    fill(broken, 0, 150);
    // Repeats the device of row 3 far down the document, so the lines before it have already been
    // sent when the index refuses this one.
    broken.lines.setValue(140, u"SPBM", QStringLiteral("G003"));
    m_said.clear();
    EXPECT_FALSE(service.save(broken, SaveMode::Quiet));
    ASSERT_EQ(m_said.texts.size(), 1);
    EXPECT_TRUE(m_said.texts[0].startsWith(kSaveFailedText)) << m_said.texts[0].toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_ZB where ID = ?"), {broken.number}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_MX where ID = ?"), {broken.number}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select LSH from GG_LSH where YGBM = '000' and DJLX = 'RKD'")).toInt(), counted);
    // Still new, so the next save stores the header again instead of updating a row that was
    // rolled back.
    EXPECT_TRUE(broken.isNew);
    EXPECT_EQ(broken.lines.rowCount(), 150);
    EXPECT_TRUE(broken.hasPendingChanges());
    // Puts back the code that fill had given this row. Nothing else is typed again, which shows
    // that the refused save lost none of the input.
    broken.lines.setValue(140, u"SPBM", QStringLiteral("G140"));
    ASSERT_TRUE(service.save(broken, SaveMode::Quiet));
    EXPECT_EQ(stored(broken.number).size(), 150);
}

// Runs each test of the suite once for each entry of kBothKinds, with KindName supplying the
// suffix of its name. GoogleTest combines tests and values at start-up, so the test defined below
// this line is included as well.
INSTANTIATE_TEST_SUITE_P(Kinds, DocumentServiceTest, kBothKinds, KindName);

} // namespace

// The source a document was written from is marked used by the save that stores it, in the same
// transaction; a document left unsaved or refused by its checks leaves the source unmarked.
TEST_P(DocumentServiceTest, SavingMarksTheChosenSourceUsed)
{
    db().execute(QStringLiteral("insert into DHD_ZB(ID, YY) values('DH1', 'F')"));
    // Reads the source's mark from the table on each call, so the same lambda serves before and
    // after the save.
    auto used = [&] { return db().scalar(QStringLiteral("select YY from DHD_ZB where ID = 'DH1'")).toString(); };
    DocumentService service(db(), m_kind, m_login);

    Document doc = NewStockIn(service, {{"A", "2", "10"}});
    // Enters the source by hand, as table and number, in the list that the save works through.
    doc.sourcesToMark.append({QStringLiteral("DHD_ZB"), QStringLiteral("DH1")});
    EXPECT_TRUE(doc.hasPendingChanges());
    doc.header.setValue(0, u"DWBM", QString()); // refused by the header check
    EXPECT_FALSE(service.save(doc));
    EXPECT_EQ(used(), QStringLiteral("F"));
    Document other;
    ASSERT_EQ(service.load(service.newNumber(), other), LoadResult::New);
    // The list belongs to the document and not to the service: a new document opened by the same
    // service must not take over the source still waiting in doc.
    EXPECT_TRUE(other.sourcesToMark.isEmpty());

    doc.header.setValue(0, u"DWBM", QStringLiteral("10001"));
    ASSERT_TRUE(service.save(doc));
    EXPECT_EQ(used(), QStringLiteral("T"));
    // Emptied once the mark is written, so a later save of this document does not mark the source
    // again.
    EXPECT_TRUE(doc.sourcesToMark.isEmpty());
    EXPECT_FALSE(doc.hasPendingChanges());
}
