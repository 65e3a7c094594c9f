/*
 * Drives the approval records of suppliers, customers and products through their whole life
 * against a test database: look up a master, load its record, sign the slots, save, approve,
 * cancel, delete and list. The fixture seeds two suppliers, one customer and one product, and the
 * tests change the loaded master and approval rows in memory before handing them to SaveApproval
 * with a mode. What was stored is then checked by loading again or by a direct query. Two further
 * parts check the certificate expiry warnings, which read the same tables, and the print formats,
 * which are compared with the text generated from the declarations and need no database.
 */
#include "engine/documents/DocumentsTestSupport.h"
#include "base/RowFile.h"
#include "gsp/Approvals.h"
#include "gsp/CertificateWarnings.h"
#include "services/GspChecks.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Holds the seeded masters and the login under which the tests sign and save. The helpers take the
// declaration as a parameter, so one test body can run over each ApprovalDef.
class ApprovalsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        // The base must run first because db() is used right after it. A skip or fatal failure
        // there only ends the base method, so it has to be tested here before the database is
        // touched.
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The values are picked for the tests below: JGHS and YGHS share GHS for the lookup by
        // initials, and the categories 01 and 0201 let a filter on 02 find S2 alone. DWLX is 1 for
        // the two suppliers and 2 for the customer.
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DZ, JYFW, DWLX, JP, LB, DH, LXR) values "
                                    "('S1', '甲供货商', '北路1号', '器械', 1, 'JGHS', '01', '5551', '王五'), "
                                    "('S2', '乙供货商', '南路2号', '器械', 1, 'YGHS', '0201', '5552', '赵六'), "
                                    "('K1', '丙医院', '西路3号', '器械', 2, 'BYY', '03', '5553', '孙七')"));
        // PWXQ holds the text 长期 instead of a date, and the product can still be approved with it,
        // so an expiry check has to accept this word.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, XHGG, JLDW, ZCZH, SCCJ, CCTJ, PWXQ, JJ, PFJ, LSJ, JP, LB) "
                                    "values ('P1', '输液器', '10ml', '支', '械注1', '甲厂', '常温', '长期', 0, 2, 3, "
                                    "'SYQ', '01')"));
        m_login = AdminLogin();
    }

    // Compares addresses, not contents, so the argument must be the very object CustomerApproval()
    // returns. A copy of the customer declaration would fall through to S1.
    QString codeOf(const ApprovalDef &def) const
    {
        return def.devices ? QStringLiteral("P1") : &def == &CustomerApproval() ? QStringLiteral("K1") : QStringLiteral("S1");
    }

    // Every checked box filled validly and every slot signed.
    void complete(const ApprovalDef &def, ApprovalRecord &r)
    {
        // Chosen checks have no text to fill in: the choice is in typeIndex, which loading has
        // already set. The other checks go to the master or the approval row, whichever the check
        // names.
        for (const ApprovalCheck &c : def.checks) {
            if (c.kind == ApprovalCheckKind::Chosen)
                continue;
            RowSet &rows = c.onMaster ? r.master : r.approval;
            // Only null cells are filled, so seeded values and texts a test has set before the
            // call survive. The expiry is unpadded on purpose: after an approval it must read back
            // as 2030-01-02.
            if (rows.text(0, c.column).isEmpty() && rows.value(0, c.column).isNull())
                rows.setValue(0, c.column, c.kind == ApprovalCheckKind::Expiry ? QStringLiteral("2030-1-2") : QStringLiteral("有"));
        }
        // Signs directly, without asking DecideSignStep, so the slot order isn't tested here. The
        // signer 张三 is someone other than the login user, which the sign-off test relies on when
        // it expects SignedByOther.
        for (const SignSlot &s : def.signOff.steps)
            PutSignature(def.signOff, r.approval, s.step, QStringLiteral("张三"), m_login.WorkingDate);
    }

    LoginContext m_login;
    MessageRecorder m_said;
};

// The check returns a list of problems, so an empty list means that each declared column was
// accepted against the catalogue.
TEST_P(ApprovalsTest, DeclarationsMatchTheCatalogue)
{
    EXPECT_EQ(CheckApprovalDefs(Catalogue::builtIn()), QStringList());
    // Works on a copy, so the shared supplier declaration stays intact for the other tests. One
    // box with an unknown column must give exactly one problem, neither none nor a chain of them.
    ApprovalDef broken = SupplierApproval();
    ApprovalBox unknown;
    unknown.column = QStringLiteral("NOPE");
    broken.boxes.append(unknown);
    EXPECT_EQ(CheckApprovalDef(broken, Catalogue::builtIn()).size(), 1);
}

// Walks slots 1 to 3 in memory only. Nothing is saved, so each declaration starts from a new
// record.
TEST_P(ApprovalsTest, SignOffInSlotOrderForEveryApproval)
{
    for (const ApprovalDef *def : ApprovalDefs()) {
        ApprovalRecord r = LoadApproval(db(), *def, codeOf(*def));
        ASSERT_TRUE(r.isNew) << def->code.toStdString();
        EXPECT_EQ(r.approval.text(0, u"YJ4"), def->defaultOpinion);
        const SignOffDef &so = def->signOff;
        const QString me = m_login.UserDisplayName;
        // No slot is signed yet, and the message names 质管员. For the customer approval slot 1 is
        // 销售员, so it isn't simply the first unsigned slot that gets reported.
        EXPECT_EQ(DecideSignStep(so, r.approval, 3, me).message, QStringLiteral("[质管员]还没有签字！"));
        ASSERT_EQ(DecideSignStep(so, r.approval, 1, me).action, SignAction::Sign);
        PutSignature(so, r.approval, 1, QStringLiteral("张三"), m_login.WorkingDate);
        EXPECT_EQ(r.approval.text(0, u"RQ1"), QStringLiteral("2026-03-05"));
        // With slots 1 and 2 signed, the emptied opinion YJ3 is the only thing left to hold back
        // step 3, so the next message must be about the opinion and not about a signature.
        PutSignature(so, r.approval, 2, me, m_login.WorkingDate);
        r.approval.setValue(0, u"YJ3", QString());
        EXPECT_EQ(DecideSignStep(so, r.approval, 3, me).message, QStringLiteral("请先填写[质量负责人]意见！"));
        // A signed slot answers by who signed it: slot 1 belongs to 张三 and is closed to this user,
        // while slot 2 carries the user's own name and may be withdrawn.
        EXPECT_EQ(DecideSignStep(so, r.approval, 1, me).action, SignAction::SignedByOther);
        EXPECT_FALSE(StepOpenFor(so, r.approval, 1, me));
        EXPECT_EQ(DecideSignStep(so, r.approval, 2, me).action, SignAction::Withdraw);
        // Withdrawing slot 2 must clear that slot alone, so SH1 is checked as well as SH2.
        WithdrawSignature(so, r.approval, 2);
        EXPECT_TRUE(r.approval.text(0, u"SH2").isEmpty());
        EXPECT_FALSE(r.approval.text(0, u"SH1").isEmpty());
        EXPECT_EQ(so.slot(1).post, def == &CustomerApproval() ? QStringLiteral("销售岗") : QStringLiteral("采购岗"));
        EXPECT_EQ(so.slot(3).post, QStringLiteral("负责人"));
        EXPECT_TRUE(so.departmentColumn.isEmpty());
    }
}

TEST_P(ApprovalsTest, LookupAndTypeList)
{
    // GHS stands inside JGHS and YGHS and not at their start, so the initials are matched anywhere
    // in the text. No code contains it, which is why the same text finds nothing when the initials
    // are left out.
    const ApprovalDef &sup = SupplierApproval();
    // A typed code also matches the initials; a programmatic one the code only; literal wildcards.
    EXPECT_EQ(ColumnTexts(FindApprovalMasters(db(), sup, QStringLiteral("GHS"), true)), QStringList({"S1", "S2"}));
    EXPECT_TRUE(FindApprovalMasters(db(), sup, QStringLiteral("GHS"), false).isEmpty());
    EXPECT_TRUE(FindApprovalMasters(db(), sup, QStringLiteral("%"), true).isEmpty());
    EXPECT_EQ(ColumnTexts(FindApprovalMasters(db(), ProductApproval(), QStringLiteral("SY"), true)), QStringList({"P1"}));
    ApprovalRecord r = LoadApproval(db(), sup, QStringLiteral("S1"));
    EXPECT_EQ(ApprovalTypeItems(sup, r.master).size(), 4);
    EXPECT_EQ(r.typeIndex, 0);
    ApprovalRecord k = LoadApproval(db(), CustomerApproval(), QStringLiteral("K1"));
    EXPECT_EQ(ApprovalTypeItems(CustomerApproval(), k.master).last(), QStringLiteral("其他"));
    // The fifth type is stored as 5 and read back.
    k.typeIndex = 4;
    // typeIndex counts from 0 and the column from 1, so index 4 is stored as 5 and comes back as
    // 4. Saving works here although nothing is signed, since this mode doesn't run the approval
    // checks.
    ASSERT_TRUE(SaveApproval(db(), CustomerApproval(), m_login, k, ApprovalMode::Save).written);
    EXPECT_EQ(db().scalar(QStringLiteral("select QYLX from GSP_Customer where DWBM = 'K1'")).toString(), QStringLiteral("5"));
    EXPECT_EQ(LoadApproval(db(), CustomerApproval(), QStringLiteral("K1")).typeIndex, 4);
    // A stored type that isn't a number falls back to the first item instead of failing the load
    // or leaving the box unchosen.
    db().execute(QStringLiteral("update GSP_Customer set QYLX = 'x'"));
    EXPECT_EQ(LoadApproval(db(), CustomerApproval(), QStringLiteral("K1")).typeIndex, 0);
}

// Each case takes a record that would pass and spoils one cell, so the message and the failed
// column can only come from that cell's check.
TEST_P(ApprovalsTest, ApprovalStopsAtTheFirstFailingCheck)
{
    // onMaster picks the row set that holds the column. A null value pointer stores a null cell,
    // while an empty string stores an empty text.
    struct Case {
        const ApprovalDef *def;
        bool onMaster;
        const char *column;
        const char *value;
        const char *message;
    };
    // The working date is 2026-03-05, so 2026-03-04 is expired by one day. 2030-13-01 has a
    // thirteenth month and must be reported as badly formed, not as expired. LSJ is a price, so
    // its missing value is a null.
    const Case cases[] = {
        {&SupplierApproval(), true, "DZ", "", "请先填写[地址]！"},
        {&SupplierApproval(), false, "ZD18", "", "请先填写[身份证号(业务员)]！"},
        {&SupplierApproval(), false, "XQ4", "2030-13-01", "[税务登记证效期]格式不正确！"},
        {&SupplierApproval(), false, "XQ4", "2026-03-04", "[税务登记证效期]已过期！"},
        {&SupplierApproval(), false, "YJ3", "", "请先填写[质量负责人意见]！"},
        {&SupplierApproval(), false, "SH4", "", "[部门经理]还没有签字！"},
        {&CustomerApproval(), true, "LXR", "", "请先填写[业务员姓名]！"},
        {&CustomerApproval(), false, "ZD12", "", "请先填写[上岗证号]！"},
        {&CustomerApproval(), false, "SH1", "", "[销售员]还没有签字！"},
        {&ProductApproval(), true, "PWXQ", "2026-03-01", "[批文效期]已过期！"},
        {&ProductApproval(), true, "LSJ", nullptr, "请先填写[牌价]！"},
        {&ProductApproval(), false, "ZD4", "", "请先填写[质量情况]！"},
    };
    for (const Case &c : cases) {
        ApprovalRecord r = LoadApproval(db(), *c.def, codeOf(*c.def));
        complete(*c.def, r);
        RowSet &rows = c.onMaster ? r.master : r.approval;
        rows.setValue(0, QString::fromLatin1(c.column), c.value ? QVariant(QString::fromUtf8(c.value)) : QVariant());
        // A refused approval must leave no trace: SHR stays empty in the caller's record, and the
        // table stays without rows. The query needs no key because no case in this loop ever
        // writes one.
        const ApprovalSaveResult res = SaveApproval(db(), *c.def, m_login, r, ApprovalMode::Approve);
        EXPECT_FALSE(res.written) << c.column;
        EXPECT_EQ(res.message, QString::fromUtf8(c.message)) << c.column;
        EXPECT_EQ(res.failedColumn, QString::fromLatin1(c.column));
        EXPECT_TRUE(r.approval.text(0, u"SHR").isEmpty());
        EXPECT_FALSE(db().exists(QStringLiteral("select 1 from %1").arg(c.def->table)));
    }
    // The type box unchosen; mode 0 checks nothing but the master.
    ApprovalRecord r = LoadApproval(db(), SupplierApproval(), QStringLiteral("S1"));
    complete(SupplierApproval(), r);
    // Set after complete(), which doesn't touch the type, so the unchosen box is the only thing
    // missing.
    r.typeIndex = -1;
    EXPECT_EQ(SaveApproval(db(), SupplierApproval(), m_login, r, ApprovalMode::Approve).message,
              QStringLiteral("请先选择[企业类型]！"));
    // A default record has no master row at all, and that is refused even in the plain Save mode.
    // The result is flagged as information, unlike a mere text to be guessed from the message.
    ApprovalRecord empty;
    const ApprovalSaveResult none = SaveApproval(db(), SupplierApproval(), m_login, empty, ApprovalMode::Save);
    EXPECT_EQ(none.message, QStringLiteral("请先选择供货单位！"));
    EXPECT_TRUE(none.information);
}

TEST_P(ApprovalsTest, ApproveCancelAndWhatTheDocumentsRead)
{
    for (const ApprovalDef *def : ApprovalDefs()) {
        const QString code = codeOf(*def);
        ApprovalRecord r = LoadApproval(db(), *def, code);
        // The first save stores an unfinished record and clears isNew in the caller's copy, so the
        // approval further down works on a row that already exists.
        ASSERT_TRUE(SaveApproval(db(), *def, m_login, r, ApprovalMode::Save).written);
        EXPECT_FALSE(r.isNew);
        complete(*def, r);
        if (!def->devices)
            r.approval.setValue(0, u"ZH1", QStringLiteral("许可-9"));
        const ApprovalSaveResult ok = SaveApproval(db(), *def, m_login, r, ApprovalMode::Approve);
        ASSERT_TRUE(ok.written) << ok.message.toStdString();
        // Everything is checked on a fresh load, because the record in memory could look approved
        // without the row having been written. For suppliers and customers the approval also
        // carries ZH1 over to XKZH in the master.
        ApprovalRecord back = LoadApproval(db(), *def, code);
        EXPECT_TRUE(back.approved());
        EXPECT_EQ(back.approval.text(0, u"SHR"), m_login.UserDisplayName);
        EXPECT_EQ(back.approval.dateTime(0, u"SHRQ").date(), m_login.WorkingDate);
        if (!def->devices) {
            EXPECT_EQ(back.master.text(0, u"XKZH"), QStringLiteral("许可-9"));
            EXPECT_EQ(back.approval.text(0, u"XQ3"), QStringLiteral("2030-01-02")); // normalised
        }
        // Cancelling keeps the signatures.
        ASSERT_TRUE(SaveApproval(db(), *def, m_login, back, ApprovalMode::CancelApproval).written);
        // Reloaded so that the kept signatures are read from the table. They are also what lets
        // the next approval succeed without calling complete() again.
        back = LoadApproval(db(), *def, code);
        EXPECT_FALSE(back.approved());
        EXPECT_EQ(back.approval.text(0, u"SH4"), QStringLiteral("张三"));
        // Only an unapproved record can be deleted.
        ASSERT_TRUE(SaveApproval(db(), *def, m_login, back, ApprovalMode::Approve).written);
        // Deleting an approved record returns false and doesn't throw. Once the approval is
        // cancelled the same call succeeds, and a load afterwards gives a new record again.
        EXPECT_FALSE(DeleteApproval(db(), *def, code));
        ASSERT_TRUE(SaveApproval(db(), *def, m_login, back, ApprovalMode::CancelApproval).written);
        EXPECT_TRUE(DeleteApproval(db(), *def, code));
        EXPECT_TRUE(LoadApproval(db(), *def, code).isNew);
    }
    // The documents' tests read the approvals.
    ApprovalRecord s = LoadApproval(db(), SupplierApproval(), QStringLiteral("S1"));
    // The loop above deleted its records, so the supplier and the product are approved afresh for
    // the checks the documents use.
    complete(SupplierApproval(), s);
    ASSERT_TRUE(SaveApproval(db(), SupplierApproval(), m_login, s, ApprovalMode::Approve).written);
    // A true result means a complaint. The certificates run to 2030-01-02, so a document of
    // 2026-03-05 passes and one of 2031-01-01 is stopped.
    EXPECT_FALSE(CheckSupplierQualification(db(), QStringLiteral("S1"), 1, QDate(2026, 3, 5), true));
    EXPECT_TRUE(CheckSupplierQualification(db(), QStringLiteral("S1"), 1, QDate(2031, 1, 1), true));
    ApprovalRecord p = LoadApproval(db(), ProductApproval(), QStringLiteral("P1"));
    complete(ProductApproval(), p);
    ASSERT_TRUE(SaveApproval(db(), ProductApproval(), m_login, p, ApprovalMode::Approve).written);
    EXPECT_FALSE(CheckGoodsQualification(db(), QStringLiteral("P1"), true));
}

// The master and the approval row are written as one unit. The test makes the approval part fail
// and then the master part, and looks at the other row each time.
TEST_P(ApprovalsTest, AFailedWriteLeavesBothRowsAsTheyWere)
{
    for (const ApprovalDef *def : ApprovalDefs()) {
        const QString code = codeOf(*def);
        ApprovalRecord r = LoadApproval(db(), *def, code);
        // Saved once beforehand so that the failing saves below meet an existing approval row,
        // whose old ZD2 can be read back at the end.
        ASSERT_TRUE(SaveApproval(db(), *def, m_login, r, ApprovalMode::Save).written);
        r.master.setValue(0, u"MC", QStringLiteral("改名"));
        r.approval.setValue(0, u"ZD2", QString(51, u'x')); // wider than its column
        // Save mode skips the approval checks, so the refusal comes from the write itself. The new
        // MC would be valid alone, and finding it in the table would mean that half of the save
        // was kept.
        const ApprovalSaveResult res = SaveApproval(db(), *def, m_login, r, ApprovalMode::Save);
        EXPECT_FALSE(res.written);
        EXPECT_TRUE(res.message.startsWith(QStringLiteral("保存失败！原因："))) << res.message.toStdString();
        EXPECT_NE(db().scalar(QStringLiteral("select MC from %1 where BM = ?").arg(def->masterTable), {code}).toString(),
                  QStringLiteral("改名"));
        EXPECT_EQ(r.master.text(0, u"MC"), QStringLiteral("改名")); // the window keeps its edits
        // A master deleted meanwhile fails the save instead of writing half of it.
        r.approval.setValue(0, u"ZD2", QStringLiteral("ok"));
        db().execute(QStringLiteral("delete from %1 where BM = ?").arg(def->masterTable), {code});
        EXPECT_FALSE(SaveApproval(db(), *def, m_login, r, ApprovalMode::Save).written);
        EXPECT_NE(db().scalar(QStringLiteral("select ZD2 from %1 where %2 = ?").arg(def->table, def->key), {code}).toString(),
                  QStringLiteral("ok"));
    }
}

TEST_P(ApprovalsTest, ListStatusCategoryAndFilter)
{
    const ApprovalDef &sup = SupplierApproval();
    // S1 becomes the approved row and S2 the pending one. ZD16 is set before complete(), which
    // leaves it alone, so it can serve for sorting and filtering.
    for (const char *code : {"S1", "S2"}) {
        ApprovalRecord r = LoadApproval(db(), sup, QString::fromLatin1(code));
        r.approval.setValue(0, u"ZD16", QStringLiteral("业务员") + QString::fromLatin1(code));
        if (QString::fromLatin1(code) == u"S1")
            complete(sup, r);
        ASSERT_TRUE(SaveApproval(db(), sup, m_login, r, code == QStringLiteral("S1") ? ApprovalMode::Approve : ApprovalMode::Save).written);
    }
    // Forces the approver to an empty text, so the pending status has to recognise '' as not
    // approved.
    db().execute(QStringLiteral("update GSP_FirstEnterprise set SHR = '' where DWBM = 'S2'"));
    struct Case {
        const char *category;
        ApprovalStatus status;
        QStringList codes;
    };
    // Both * and an empty category mean no restriction. A category matches by its beginning: 02
    // finds S2, whose category is 0201.
    for (const Case &c : {Case{"*", ApprovalStatus::All, {"S1", "S2"}}, Case{"02", ApprovalStatus::All, {"S2"}},
                          Case{"", ApprovalStatus::Approved, {"S1"}}, Case{"*", ApprovalStatus::Pending, {"S2"}}}) {
        const RowSet rows = ListApprovals(db(), sup, QString::fromLatin1(c.category), c.status);
        EXPECT_EQ(ColumnTexts(rows, u"DWBM"), c.codes) << c.category;
    }
    const RowSet all = ListApprovals(db(), sup, QStringLiteral("*"), ApprovalStatus::All);
    EXPECT_EQ(all.text(0, u"SHMC"), QStringLiteral("已审核"));
    EXPECT_EQ(all.text(1, u"SHMC"), QStringLiteral("待审核"));
    EXPECT_EQ(all.text(0, u"DWMC"), QStringLiteral("甲供货商"));
    // Slices in the code order or a title's, as the grid fetches them.
    EXPECT_EQ(CountApprovals(db(), sup, QStringLiteral("*"), ApprovalStatus::All), 2);
    EXPECT_EQ(CountApprovals(db(), sup, QStringLiteral("*"), ApprovalStatus::Pending), 1);
    // The two numbers are offset and count: skipping one row and taking one gives S2. In the next
    // call the flag after the title turns the order round, so 业务员S2 comes before 业务员S1.
    EXPECT_EQ(ColumnTexts(ListApprovals(db(), sup, QStringLiteral("*"), ApprovalStatus::All, 1, 1), u"DWBM"),
              QStringList{"S2"});
    EXPECT_EQ(ColumnTexts(ListApprovals(db(), sup, QStringLiteral("*"), ApprovalStatus::All, 0, 2, QStringLiteral("ZD16"), true),
                          u"DWBM"),
              QStringList({"S2", "S1"}));
    // The filter returns row indexes into the given set, not rows. It ignores case, finds text in
    // the middle of a value such as 员S1 in 业务员S1, also looks at the initials YGHS, and keeps both
    // rows for an empty text.
    EXPECT_EQ(FilterApprovalRows(sup, all, QStringLiteral("s2")), QList<int>{1});
    EXPECT_EQ(FilterApprovalRows(sup, all, QStringLiteral("员S1")), QList<int>{0});
    EXPECT_EQ(FilterApprovalRows(sup, all, QStringLiteral("ygh")), QList<int>{1});
    EXPECT_EQ(FilterApprovalRows(sup, all, QString()).size(), 2);
    EXPECT_EQ(ColumnTexts(ListApprovals(db(), ProductApproval(), QStringLiteral("%"), ApprovalStatus::All), u"SPBM"),
              QStringList());
}

TEST_P(ApprovalsTest, StoredExpiriesAreNormalisedAndWarned)
{
    // Stored before saves normalised: unpadded dates, a long-term and an unreadable text.
    db().execute(QStringLiteral("insert into GSP_FirstEnterprise(DWBM, XQ1, XQ3, XQ4, XQ5) values "
                                "('S1', '2026-3-5', '长期', 'abc', '2026-04-03')"));
    // The customer approval is stored under S1 too, so both enterprise tables contribute
    // certificates for one master.
    db().execute(QStringLiteral("insert into GSP_Customer(DWBM, XQ1, XQ7) values ('S1', '2026-03-04', '2026/3/20')"));
    db().execute(QStringLiteral("update BM_SP set PWXQ = '2026-3-9' where BM = 'P1'"));
    // The three are XQ1 of the supplier, XQ7 of the customer and PWXQ of the product. Dates
    // already padded aren't counted, and 长期 and abc are left as they are, so a second run finds
    // nothing to do.
    EXPECT_EQ(NormaliseStoredExpiries(db()), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select XQ1 from GSP_FirstEnterprise")).toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(db().scalar(QStringLiteral("select XQ4 from GSP_FirstEnterprise")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(NormaliseStoredExpiries(db()), 0);

    const QDate today(2026, 3, 5);
    struct Case {
        ExpiryMode mode;
        int days;
        QStringList enterprise; // ZJXQ in union order
        QStringList devices;
    };
    // The window starts today and excludes today + days. With 29 days it ends on 2026-04-02 and
    // drops 2026-04-03; with 15 it ends on 2026-03-19 and drops 2026-03-20; with 0 it is empty. A
    // certificate that ends today is still expiring, and only 2026-03-04 counts as expired.
    const Case cases[] = {
        {ExpiryMode::Expiring, 30, {"2026-03-05", "2026-04-03", "2026-03-20"}, {"2026-03-09"}},
        {ExpiryMode::Expiring, 29, {"2026-03-05", "2026-03-20"}, {"2026-03-09"}},
        {ExpiryMode::Expiring, 15, {"2026-03-05"}, {"2026-03-09"}},
        {ExpiryMode::Expiring, 0, {}, {}},
        {ExpiryMode::Expired, 30, {"2026-03-04"}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColumnTexts(ListEnterpriseCertificateWarnings(db(), c.mode, today, c.days), u"ZJXQ"), c.enterprise)
            << c.days;
        EXPECT_EQ(ColumnTexts(ListDeviceCertificateWarnings(db(), c.mode, today, c.days), u"ZJXQ"), c.devices) << c.days;
    }
    // today + 29 is the last day listed with 30, today + 30 is not; the names come with the rows.
    const RowSet rows = ListEnterpriseCertificateWarnings(db(), ExpiryMode::Expiring, today, 30);
    // Row 1 is XQ5 of the supplier and row 2 is XQ7 of the customer. The supplier's certificates
    // come first whatever their dates, so these indexes depend on the union order.
    EXPECT_EQ(rows.text(1, u"ZJLX"), QStringLiteral("组织机构代码证"));
    EXPECT_EQ(rows.text(2, u"ZJLX"), QStringLiteral("法人授权委托书"));
    EXPECT_EQ(rows.text(0, u"MC"), QStringLiteral("甲供货商"));
    db().execute(QStringLiteral("update GSP_FirstEnterprise set XQ5 = '2026-04-04'"));
    EXPECT_EQ(ColumnTexts(ListEnterpriseCertificateWarnings(db(), ExpiryMode::Expiring, today, 30), u"ZJXQ"),
              QStringList({"2026-03-05", "2026-03-20"}));
    // An unreadable setting gives 0 days, which by the cases above lists no expiring certificate.
    // Blanks around the number are ignored.
    EXPECT_EQ(AlertDays(QStringLiteral("abc")), 0);
    EXPECT_EQ(AlertDays(QStringLiteral(" 45 ")), 45);
}

// Runs each TEST_P above once for each value in kBothKinds. The declaration test below is a plain
// TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Kinds, ApprovalsTest, kBothKinds, KindName);

// Ties three things together for each approval: the caption in its declaration, the full name in
// the seed rows and the format file stored under that name.
TEST(ApprovalDeclarations, EveryPrintCodeHasItsDeliveredFormat)
{
    const RowSet names = ReadRowFile(QStringLiteral(":/seed/formal/GSP_BB.dat")).rows;
    for (const ApprovalDef *def : ApprovalDefs()) {
        SCOPED_TRACE(def->code.toStdString());
        QString full;
        // If no row has the short name, full stays empty and the comparison with the caption
        // fails, before a path is built from it.
        for (int r = 0; r < names.rowCount(); ++r)
            if (names.text(r, u"ShortName") == def->rightsKind)
                full = names.text(r, u"FullName");
        ASSERT_EQ(full, def->caption);
        // MEDDESK_WRITE_FORMATS=1 lays the generated formats out into the sources.
        if (qEnvironmentVariableIsSet("MEDDESK_WRITE_FORMATS")) {
            QDir().mkpath(QStringLiteral(MEDDESK_SOURCE_DIR "/resources/printformats/PrintFormatGSP/") + full);
            QFile out(QStringLiteral(MEDDESK_SOURCE_DIR "/resources/printformats/PrintFormatGSP/%1/%1.mpf").arg(full));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(ApprovalPrintFormat(*def).toText());
            continue; // the resources hold them from the next build on
        }
        // The comparison is byte for byte, so a change to ApprovalPrintFormat or to a declaration
        // it prints needs the files written again and a new build. Parsing is tested separately,
        // since equal texts could both be unreadable.
        QFile f(QStringLiteral(":/printformats/PrintFormatGSP/%1/%1.mpf").arg(full));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_NO_THROW(PrintFormat::parse(text));
        EXPECT_EQ(text, ApprovalPrintFormat(*def).toText());
    }
}

} // namespace
