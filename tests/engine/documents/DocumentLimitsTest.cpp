#include "documents/DocumentService.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "base/MessageRoutines.h"
#include "services/StoredNumbers.h"
#include "sql/Transaction.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <latch>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Stored numbers, the department scope and the number two computers share, on stock-ins.
class DocumentLimitsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutPartner(db());
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', ''), ('02', '二部', '')"));
    }

    int Count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
    Decimal Stored(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }

    LoginContext m_admin = AdminLogin();
    DocumentKind m_kind = PurchaseStockInKind();
    MessageRecorder m_said;
};

// Numbers at the limits of numeric(18,4): rounded half away from zero to 4 places, refused past
// 14 digits before the point or 15 significant digits; what is stored reads back the same on
// both kinds, in the line and, after the audit, in the stock row.
TEST_P(DocumentLimitsTest, NumbersAtTheColumnLimitsAreStoredAlikeOrRefused)
{
    struct Case {
        const char *sl;
        const char *stored; // nullptr: refused with the range message of 数量
    };
    const Case cases[] = {
        {"0.00005", "0.0001"},
        {"1.23455", "1.2346"},
        {"2.00004999", "2"},
        {"12345678901.2345", "12345678901.2345"}, // 15 significant digits
        {"99999999999999", "99999999999999"},     // 14 digits before the point
        {"99999999999999.4", "99999999999999.4"},
        {"123456789012.3456", nullptr},           // 16 significant digits
        {"12345678901234.5678", nullptr},
        {"123456789012345", nullptr},             // 15 digits before the point
        {"99999999999999.99995", nullptr},        // rounds up to 15 digits
    };
    DocumentService service(db(), m_kind, m_admin);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sl);
        m_said.clear();
        Document doc = NewStockIn(service, {{"A", c.sl, "1"}});
        if (!c.stored) {
            EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
            EXPECT_EQ(m_said.texts, QStringList{QStringLiteral("[数量]的值[%1]超出允许范围！")
                                                    .arg(Dec(c.sl).rounded(4).toString())});
            EXPECT_EQ(Count(QStringLiteral("select count(*) from RKD_ZB where ID = ?"), {doc.number}), 0);
            EXPECT_EQ(Count(QStringLiteral("select count(*) from RKD_MX where ID = ?"), {doc.number}), 0);
            // What was typed stays in the document.
            EXPECT_EQ(doc.lines.decimal(0, u"SL"), Dec(c.sl));
            continue;
        }
        db().execute(QStringLiteral("delete from KC_KCDTB"));
        ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
        EXPECT_EQ(doc.lines.decimal(0, u"SL"), Dec(c.stored));
        EXPECT_EQ(Stored(QStringLiteral("select SL from RKD_MX where ID = ?"), {doc.number}), Dec(c.stored));
        EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString())->kcsl, Dec(c.stored));
    }
}

// A quantity that rounds to 0 is 0 for the line tests; a header figure is held to its column too.
TEST_P(DocumentLimitsTest, RoundingComesBeforeTheChecks)
{
    DocumentService service(db(), m_kind, m_admin);
    Document doc = NewStockIn(service, {{"A", "0.00001", "1"}});
    CheckFailure failure;
    EXPECT_FALSE(service.save(doc, SaveMode::Normal, &failure));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的[数量]还没有填写呢！"));
    EXPECT_EQ(doc.lines.decimal(0, u"SL"), Decimal());

    doc.lines.setValue(0, u"SL", DecV("2"));
    doc.header.setValue(0, u"ZHJ", DecV("1234567890123.4567"));
    EXPECT_FALSE(service.save(doc, SaveMode::Normal, &failure));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("[总合计]的值[1234567890123.4567]超出允许范围！"));
    EXPECT_EQ(failure.column, QStringLiteral("ZHJ"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RKD_ZB")), 0);

    // A stored document's changed line is rounded the same way.
    doc.header.setValue(0, u"ZHJ", DecV("2"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    doc.lines.setValue(0, u"SL", DecV("-1.23455"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(Stored(QStringLiteral("select SL from RKD_MX where ID = ?"), {doc.number}), Dec("-1.2346"));
    EXPECT_FALSE(doc.hasPendingChanges());
}

// A stock figure the posting would take past its column refuses the audit; nothing moves.
TEST_P(DocumentLimitsTest, PostingPastTheStockColumnIsRefused)
{
    PutStock(db(), QStringLiteral("A"), QString(""), "1", "99999999999.9999", "1");
    DocumentService service(db(), m_kind, m_admin);
    Document doc = NewStockIn(service, {{"A", "1", "1"}});
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("审核通过失败！原因：[库存金额]的值[100000000000.9999]超出允许范围！"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from RKD_ZB where ID = ?"), {doc.number}).toString(),
              QStringLiteral("F"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString())->kcje, Dec("99999999999.9999"));
}

// A user limited to department 01 can neither load nor audit, cancel or delete a document of 02;
// the administrator and the document's own department are unaffected.
TEST_P(DocumentLimitsTest, DepartmentScopeHoldsForDocumentsByNumber)
{
    DocumentService admin(db(), m_kind, m_admin);
    QHash<QString, QString> numberOf;
    for (const char *dept : {"01", "02"}) {
        for (const char *state : {"F", "T"}) {
            Document doc = NewStockIn(admin, {{"A", "1", "1"}});
            doc.header.setValue(0, u"BMBM", QString::fromLatin1(dept));
            ASSERT_TRUE(admin.save(doc, SaveMode::Quiet));
            if (*state == 'T') {
                ASSERT_TRUE(admin.post(doc, PostAction::Audit));
            }
            numberOf.insert(QString::fromLatin1(dept) + QLatin1String(state), doc.number);
        }
    }
    const LoginContext clerk =
        ClerkLogin(QStringLiteral("'RKD1','RKD2','RKD3','RKD6','RKD7'"), QStringLiteral("'SEE_ALL_DJ'"));
    enum class Action { Load, Audit, Cancel, Delete };
    struct Case {
        Action action;
        const char *dept;
        bool asAdmin;
        bool allowed;
    };
    const Case cases[] = {
        {Action::Load, "02", false, false},  {Action::Audit, "02", false, false},
        {Action::Cancel, "02", false, false}, {Action::Delete, "02", false, false},
        {Action::Load, "01", false, true},   {Action::Audit, "01", false, true},
        {Action::Cancel, "01", false, true}, {Action::Delete, "01", false, true},
        {Action::Load, "02", true, true},    {Action::Cancel, "02", true, true},
    };
    const QString denied = QStringLiteral("对不起，您没有该单据所属部门[02]的权限！\n\n请在[系统维护->权限设置->部门]中设置！");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.action) << ' ' << c.dept << (c.asAdmin ? " admin" : " clerk"));
        const bool audited = c.action == Action::Cancel;
        const QString number = numberOf.value(QString::fromLatin1(c.dept) + (audited ? u'T' : u'F'));
        DocumentService service(db(), m_kind, c.asAdmin ? m_admin : clerk);
        // The document as another window holds it: opened by the administrator.
        Document doc;
        ASSERT_EQ(admin.load(number, doc), LoadResult::Existing);
        m_said.clear();
        ScriptedPrompts yes({IdYes});
        bool done = false;
        switch (c.action) {
        case Action::Load:
            done = service.load(number, doc) == LoadResult::Existing;
            break;
        case Action::Audit:
            done = service.post(doc, PostAction::Audit);
            break;
        case Action::Cancel:
            done = service.post(doc, PostAction::Cancel);
            break;
        case Action::Delete:
            done = service.remove(doc);
            break;
        }
        EXPECT_EQ(done, c.allowed);
        if (c.allowed) {
            // Back to the state the next cases expect.
            if (c.action == Action::Audit) {
                ASSERT_TRUE(admin.post(doc, PostAction::Cancel));
            }
            if (c.action == Action::Cancel) {
                ASSERT_TRUE(admin.post(doc, PostAction::Audit));
            }
            continue;
        }
        EXPECT_EQ(m_said.texts, QStringList{denied});
        EXPECT_FALSE(doc.isOpen() && c.action == Action::Load);
        EXPECT_EQ(db().scalar(QStringLiteral("select SH from RKD_ZB where ID = ?"), {number}).toString(),
                  QLatin1String(audited ? "T" : "F"));
    }
    // Nor does the clerk move a document into 02, new or stored.
    DocumentService clerkService(db(), m_kind, clerk);
    Document fresh = NewStockIn(clerkService, {{"A", "1", "1"}});
    fresh.header.setValue(0, u"BMBM", QStringLiteral("02"));
    m_said.clear();
    EXPECT_FALSE(clerkService.save(fresh));
    EXPECT_EQ(m_said.texts, QStringList{denied});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RKD_ZB where ID = ?"), {fresh.number}), 0);
    Document ours = NewStockIn(admin, {{"A", "1", "1"}});
    ASSERT_TRUE(admin.save(ours, SaveMode::Quiet));
    Document moved;
    ASSERT_EQ(clerkService.load(ours.number, moved), LoadResult::Existing);
    moved.header.setValue(0, u"BMBM", QStringLiteral("02"));
    m_said.clear();
    EXPECT_FALSE(clerkService.post(moved, PostAction::Audit));
    EXPECT_EQ(m_said.texts, QStringList{denied});
    EXPECT_EQ(db().scalar(QStringLiteral("select BMBM from RKD_ZB where ID = ?"), {ours.number}).toString(),
              QStringLiteral("01"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from RKD_ZB where ID = ?"), {ours.number}).toString(),
              QStringLiteral("F"));
    // The stock of the 02 documents moved only through the administrator.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QString(), QStringLiteral("01"), QStringLiteral("02"))->kcsl,
              Decimal(1));
}

// Two computers under one login take the same number for a new document; the second save finds
// it taken, keeps what was typed and saves under the next number.
TEST_P(DocumentLimitsTest, TwoComputersWithOneLoginAndOneNumber)
{
    std::unique_ptr<Connection> other = fresh().connectAgain();
    DocumentService here(db(), m_kind, m_admin);
    DocumentService there(*other, m_kind, m_admin);

    // "新增" on both before either saves; the other computer saves first, while this one's new
    // document is being made.
    QString stored;
    DocumentKind kind = m_kind;
    kind.newDefaults = [&](Connection &c, const LoginContext &login, DocumentRows &header) {
        m_kind.newDefaults(c, login, header);
        if (!stored.isEmpty())
            return;
        Document theirs;
        ASSERT_EQ(there.loadNew(theirs), LoadResult::New);
        stored = theirs.number;
        FillStockIn(theirs, {{"B", "7", "7"}});
        theirs.header.setValue(0, u"BZ", QStringLiteral("另一台"));
        ASSERT_TRUE(there.save(theirs, SaveMode::Quiet));
    };
    DocumentService racing(db(), kind, m_admin);
    Document mine;
    ASSERT_EQ(racing.loadNew(mine), LoadResult::New);
    ASSERT_EQ(mine.number, stored);
    // Nothing of the stored document came into the new one.
    EXPECT_TRUE(mine.isNew);
    EXPECT_EQ(mine.header.text(0, u"BZ"), QString());
    EXPECT_EQ(mine.lines.text(0, u"SPBM"), QString());

    FillStockIn(mine, {{"A", "3", "3"}});
    mine.header.setValue(0, u"BZ", QStringLiteral("这一台"));
    EXPECT_FALSE(here.save(mine));
    const QString next = here.newNumber();
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("保存失败！原因：单号[%1]已经被其他单据使用，请重新取号！已重新取号[%2]，请再次保存！")
                                       .arg(stored, next));
    EXPECT_EQ(mine.number, next);
    EXPECT_EQ(mine.header.text(0, u"BZ"), QStringLiteral("这一台"));
    EXPECT_EQ(mine.lines.text(0, u"SPBM"), QStringLiteral("A"));
    ASSERT_TRUE(here.save(mine));
    EXPECT_EQ(db().scalar(QStringLiteral("select BZ from RKD_ZB where ID = ?"), {stored}).toString(), QStringLiteral("另一台"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SPBM from RKD_MX where ID = ?"), {stored}).toString(), QStringLiteral("B"));
    EXPECT_EQ(db().scalar(QStringLiteral("select BZ from RKD_ZB where ID = ?"), {next}).toString(), QStringLiteral("这一台"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SPBM from RKD_MX where ID = ?"), {next}).toString(), QStringLiteral("A"));
}

// The other computer's insert is still open when this save checks the number: the save waits for
// it and then refuses the number in the system's words, never with the database's own text.
TEST_P(DocumentLimitsTest, NumberStoredAtTheSameMomentIsRefusedInTheSystemsWords)
{
    DocumentService here(db(), m_kind, m_admin);
    Document mine = NewStockIn(here, {{"A", "1", "1"}});
    std::latch inserted(1);
    std::thread other([&] {
        Connection c(QStringLiteral("other"));
        c.open(fresh().params());
        Transaction tx(c);
        c.execute(QStringLiteral("insert into RKD_ZB(ID, SH, ZDR) values(?, 'F', '管理员')"), {mine.number});
        inserted.count_down();
        QThread::msleep(400);
        tx.commit();
    });
    inserted.wait();
    const QString taken = mine.number;
    const bool saved = here.save(mine, SaveMode::Quiet);
    other.join();
    EXPECT_FALSE(saved);
    ASSERT_FALSE(m_said.texts.isEmpty());
    EXPECT_TRUE(m_said.texts.last().startsWith(QStringLiteral("保存失败！原因：单号[%1]已经被其他单据使用").arg(taken)))
        << m_said.texts.last().toStdString();
    EXPECT_NE(mine.number, taken);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RKD_MX where ID = ?"), {taken}), 0);
    ASSERT_TRUE(here.save(mine, SaveMode::Quiet));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentLimitsTest, kBothKinds, KindName);

} // namespace
