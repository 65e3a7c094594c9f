// The head office's receive of a branch's business file on both kinds: a fixture of a stock-in,
// a sales outbound, a receipt settling it, a stocktake and an amortisation; the balances, stock
// rows, settled documents and capped amortisation it leaves; a second receive changing nothing;
// a failing table rolled back alone; and the refusals that receive nothing.
#include "exchange/ExchangeRows.h"
#include "exchange/ExchangeSignature.h"
#include "exchange/ReceiveBranchData.h"
#include "accounts/AccountSets.h"
#include "sql/Transaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Expected figures are written as text and parsed to a Decimal, so a value such as 2.33 is
// compared exactly and not as a binary fraction.
Decimal D(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

// The manifest of a branch's business data.
ExchangeManifest BranchManifest(const QString &branch)
{
    // The row counts and the signing key stay unset here; a caller that needs a signature sets
    // signingKey before WriteManifest, and without one the file counts as unsigned.
    ExchangeManifest m;
    m.content = ExchangeContent::BusinessData;
    m.ztKind = 1;
    m.branch = branch;
    return m;
}

// The stock-in comes before the outbound, and the outbound before the receipt that settles it. The
// failing-table test depends on RKD_ZB being finished before XSD_ZB is tried. These are the header
// tables; branchFile derives the others from the first four characters, RKD_ZB giving RKD_MX and
// RKD_JS.
const QStringList kTables = {QStringLiteral("RKD_ZB"), QStringLiteral("XSD_ZB"), QStringLiteral("SKD_ZB"),
                             QStringLiteral("PDD_ZB"), QStringLiteral("TXD_ZB")};

// Each test builds an exchange file in a temporary directory, opens it again as a source, receives
// it into the head office's database db() and then reads the resulting rows back with SQL. The
// expected figures follow from the constants in SetUp and branchFile, so a number changed there
// has to be worked through the assertions of the tests that use them.
class ReceiveBranchDataTest : public AccountSetTest {
protected:
    // Seeds what the branch's documents refer to but do not bring along: the two partners whose
    // balances move, and the fee line the amortisation T1 writes down.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The balances start at zero, so what the tests read afterwards is exactly what the
        // receive added.
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                                    "('S1', '供货商', 0, 0, 0, 0, 0), ('C1', '客户', 0, 0, 0, 0, 0)"));
        // Of the total 100, 90 is amortised and 10 is left. T1 asks for 30, more than is left,
        // which is what brings the cap into play.
        db().execute(QStringLiteral("insert into FSD_MX(ID, XH, KM1BM, DTX, ETX, WTX) values('F1', 1, '6601', 100, 90, 10)"));
    }

    // A branch's file: the documents of the fixture, the manifest naming `branch`.
    QString branchFile(const char *name, const QString &branch = QStringLiteral("01"), const QString &dept = QStringLiteral("0101"),
                       bool manifest = true, const QByteArray &signingKey = {})
    {
        // The connection made here is closed when the function returns, so tests get a path and
        // open the file anew. A test that builds several files must give each its own name, as
        // they share one directory.
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        std::unique_ptr<Connection> f = CreateExchangeFile(path);
        // Not each header table need have both companion tables; where the catalogue knows no such
        // name it returns null and the table is passed over.
        for (const QString &t : kTables)
            for (const QString &table : QStringList{t, t.left(4) + QStringLiteral("MX"), t.left(4) + QStringLiteral("JS")})
                if (const TableDef *def = m_catalogue.table(table))
                    CreateExchangeTable(*f, *def);
        CreateExchangeTable(*f, *m_catalogue.table(QStringLiteral("BM_WLDW")));
        const QString rq = QStringLiteral("2026-03-05 10:00:00");
        // Of 100 due, 30 is paid on the document, leaving 70 open. The settlement columns EJS and
        // WJS are not filled in the file, so their values at the head office come from the
        // receive.
        f->execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, DWBM, DWMC, YJS, XJS, SH) values('R1', ?, ?, 'S1', '供货商', 100, 30, 'T')"), {rq, dept});
        // Ten units for 100 set the average cost of 10 that the later movements keep.
        f->execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, JE, CKBM, CKMC, CB) "
                                  "values('R1', 1, 'A', 'P1', '', '', '', 10, 100, '01', '仓', 'A')"));
        // X1 is audited and X2 is not (SH 'F'). X2's 9 would show in C1's balance and in the
        // header count if it were taken.
        f->execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, DWBM, YJS, XJS, SH) values('X1', ?, ?, 'C1', 50, 0, 'T'), "
                                  "('X2', ?, ?, 'C1', 9, 0, 'F')"), {rq, dept, rq, dept});
        // Four units leave at a cost of 40, from the same device, batch and warehouse as R1's
        // line, so both meet on one stock row.
        f->execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, XSCB, CKBM, CKMC, CB) "
                                  "values('X1', 1, 'A', 'P1', '', '', '', 4, 40, '01', '仓', 'A')"));
        // The receipt's 20 goes against X1 through the line below, which names the document by
        // type and ID. C1's balance therefore goes 0 + 50 - 20 = 30.
        f->execute(QStringLiteral("insert into SKD_ZB(ID, RQ, BMBM, DWBM, ZJE, YSE, YFE, BJ, SH) values('K1', ?, ?, 'C1', 20, 20, 0, 'F', 'T')"), {rq, dept});
        f->execute(QStringLiteral("insert into SKD_MX(ID, XH, DJLX, DJID, XJS) values('K1', 1, 'XSD', 'X1', 20)"));
        f->execute(QStringLiteral("insert into PDD_ZB(ID, RQ, BMBM, CKBM, CKMC, SH) values('P1', ?, ?, '01', '仓', 'T')"), {rq, dept});
        // A stocktake line carries the difference and not the counted amount: one unit and 10 of
        // value less, taking the stock from 6 to 5 and its value from 60 to 50.
        f->execute(QStringLiteral("insert into PDD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, JE, CB) "
                                  "values('P1', 1, 'A', 'P1', '', '', '', -1, -10, 'A')"));
        f->execute(QStringLiteral("insert into TXD_ZB(ID, RQ, BMBM, SH) values('T1', ?, ?, 'T')"), {rq, dept});
        // DJID and KM1BM point at the fee line F1 seeded in SetUp.
        f->execute(QStringLiteral("insert into TXD_MX(ID, XH, DJID, KM1BM, XTX) values('T1', 1, 'F1', '6601', 30)"));
        // N1 is unknown to the head office; C1 is held there under another name, which shows
        // whether a receive overwrites a held partner.
        f->execute(QStringLiteral("insert into BM_WLDW(BM, MC) values('N1', '新会员'), ('C1', '客户(门店)')"));
        // The manifest goes in last because a signature has to cover the rows already written; a
        // row changed afterwards makes the file fail its check. Without a manifest the file serves
        // as an incomplete file, or as the branch's own database.
        if (manifest) {
            ExchangeManifest m = BranchManifest(branch);
            m.signingKey = signingKey;
            WriteManifest(*f, m);
        }
        return path;
    }

    // No dates are set, so documents of whatever day are taken. Tests narrow the returned copy by
    // its tables, its days or its partners.
    BranchReceive receive() const
    {
        BranchReceive r;
        r.branch = QStringLiteral("01");
        r.tables = kTables;
        return r;
    }

    // Reads a single figure as a Decimal, so a number compares by value whatever type the database
    // kind hands back for it.
    Decimal num(const QString &sql) { return Decimal::fromVariant(db().scalar(sql)); }

    // The directory and the files in it go when the fixture is destroyed; connections opened in a
    // test body are closed before that.
    QTemporaryDir m_dir;
    const Catalogue &m_catalogue = Catalogue::builtIn();
};

// Receives the full fixture and follows each document to the rows it should move, then receives
// the same file again. Both rounds are held against the same figures, so an effect posted twice
// would fail the second round.
TEST_P(ReceiveBranchDataTest, EachDocumentPostsOnceWithItsEffects)
{
    std::unique_ptr<Connection> f = OpenExchangeFile(branchFile("b.db"));
    CheckBranchFile(*f, m_catalogue, receive());
    ExchangeLog log;
    ReceiveBranchData(db(), *f, m_catalogue, receive(), log);
    // Kept as a lambda so the state after the second receive is compared with the very figures of
    // the first.
    auto check = [&] {
        // Stock: +10 at 100, −4 at cost 40, the count −1 at −10; no negative test, average 10.
        EXPECT_EQ(num(QStringLiteral("select KCSL from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("5"));
        EXPECT_EQ(num(QStringLiteral("select KCJE from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("50"));
        EXPECT_EQ(num(QStringLiteral("select CBJJ from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("10"));
        // The supplier comes from the stock-in; the outbound's partner C1, posted later on the
        // same row, does not replace it.
        EXPECT_EQ(db().scalar(QStringLiteral("select DWBM from KC_KCDTB where SPBM = 'A'")).toString(), QStringLiteral("S1"));
        // Balances and their net.
        EXPECT_EQ(num(QStringLiteral("select YINFYE from BM_WLDW where BM = 'S1'")), D("70"));
        // X1 adds 50 and K1 takes 20 off.
        EXPECT_EQ(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C1'")), D("30"));
        // C1's other balances are zero, so its net equals YINSYE.
        EXPECT_EQ(num(QStringLiteral("select WLYE from BM_WLDW where BM = 'C1'")), D("30"));
        // Settlement reset, then the receipt's settling.
        EXPECT_EQ(num(QStringLiteral("select WJS from RKD_ZB where ID = 'R1'")), D("70"));
        // X1 itself had nothing paid (XJS 0), so the settled 20 is the receipt's alone, and 50 -
        // 20 = 30 stays open.
        EXPECT_EQ(num(QStringLiteral("select EJS from XSD_ZB where ID = 'X1'")), D("20"));
        EXPECT_EQ(num(QStringLiteral("select WJS from XSD_ZB where ID = 'X1'")), D("30"));
        // The amortisation stops at the total.
        EXPECT_EQ(num(QStringLiteral("select ETX from FSD_MX where ID = 'F1'")), D("100"));
        // 90 + 30 would pass the total of 100, so 10 is taken and nothing is left.
        EXPECT_EQ(num(QStringLiteral("select WTX from FSD_MX where ID = 'F1'")), D("0"));
        // Only audited documents; new partners only, the held one kept as it was.
        EXPECT_EQ(num(QStringLiteral("select count(*) from XSD_ZB")), D("1"));
        EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_WLDW where BM = 'C1'")).toString(), QStringLiteral("客户"));
        EXPECT_EQ(num(QStringLiteral("select count(*) from BM_WLDW where BM = 'N1'")), D("1"));
    };
    check();
    EXPECT_TRUE(log.contains(QStringLiteral("销售出库单: 1 条")));
    // The file brings two partners, but the count covers the one added, N1, and not the held C1.
    EXPECT_TRUE(log.contains(QStringLiteral("往来单位: 1 条")));

    // The same file again changes nothing.
    ExchangeLog again;
    // A log of its own, so the line about skipping cannot come from the first receive. It counts
    // one document, X1, since the unaudited X2 is no candidate in either round.
    ReceiveBranchData(db(), *f, m_catalogue, receive(), again);
    check();
    EXPECT_TRUE(again.contains(QStringLiteral("销售出库单: 1 张已接收过，跳过")));
}

TEST_P(ReceiveBranchDataTest, TwoReceivesAtOnceAddEachDocumentOnce)
{
    // The file is built once, before the threads start, and both read it.
    const QString path = branchFile("b.db");
    // Holds each thread until both have their connections open; otherwise one receive could be
    // over before the other begins and nothing would overlap.
    std::latch start(2);
    std::atomic<int> received = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // The loop counter is captured by value because it changes while the thread runs. The rest
        // is captured by reference, which holds because the threads are joined before those locals
        // go out of scope.
        threads.emplace_back([&, i] {
            // Each thread has its own connection, under a name of its own, and its own handle on
            // the file, so the two receives meet in the head office's database alone.
            Connection conn(QStringLiteral("pc%1").arg(i));
            conn.open(fresh().params());
            std::unique_ptr<Connection> f = OpenExchangeFile(path);
            ExchangeLog log;
            start.arrive_and_wait();
            try {
                ReceiveBranchData(conn, *f, m_catalogue, receive(), log);
                // Reached when the receive returned without throwing, so a receive that gave way
                // is not counted.
                ++received;
            } catch (const ExchangeFileError &) {
                // The file kind may find the database busy; the other receive then stands alone.
            }
        });
    }
    // Joining first makes the count final and the database quiet before the assertions read them.
    for (std::thread &t : threads)
        t.join();
    // One receive giving way is allowed, both doing so is not.
    EXPECT_GE(received.load(), 1);
    EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_ZB")), D("1"));
    // Posted twice, the stock would stand at 10 and C1's balance at 60; 5 and 30 are right whether
    // one receive or both went through.
    EXPECT_EQ(num(QStringLiteral("select KCSL from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("5"));
    EXPECT_EQ(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C1'")), D("30"));
}

TEST_P(ReceiveBranchDataTest, TheUploadTakesTheDocumentsAndPartnersOfItsDaysOnly)
{
    // The branch's own file database as the source: documents of 2026-03-05 and one of the 6th.
    std::unique_ptr<Connection> branch = OpenExchangeFile(branchFile("own.db", QStringLiteral("01"), QStringLiteral("0101"), false));
    // R2 lies one day after the window. Taken by mistake, it would make the header count 2 and
    // raise S1's balance from 70 to 75.
    branch->execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, DWBM, YJS, XJS, SH) values('R2', '2026-03-06 08:00:00', "
                                   "'0101', 'S1', 5, 0, 'T')"));
    // Partners are chosen by DJRQ when days are given, and the fixture leaves it unset; N1 needs a
    // date inside the window to go up.
    branch->execute(QStringLiteral("update BM_WLDW set DJRQ = '2026-03-05 09:00:00' where BM = 'N1'"));
    BranchReceive what = receive();
    // Both ends are the same day, and the documents at 10:00 are taken, so the end date covers the
    // whole day and not just its midnight.
    what.from = QDate(2026, 3, 5);
    what.to = QDate(2026, 3, 5);
    // The branch's own database has no manifest, so the departments are checked here without
    // CheckBranchFile.
    CheckBranchDepartments(*branch, m_catalogue, what);
    ExchangeLog log;
    ReceiveBranchData(db(), *branch, m_catalogue, what, log);
    EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_ZB")), D("1"));
    EXPECT_EQ(num(QStringLiteral("select YINFYE from BM_WLDW where BM = 'S1'")), D("70"));
    EXPECT_EQ(num(QStringLiteral("select count(*) from BM_WLDW where BM = 'N1'")), D("1"));
    // A department of another branch is refused before anything goes up.
    branch->execute(QStringLiteral("update RKD_ZB set BMBM = '0201' where ID = 'R2'"));
    // R2, now in a department of branch 02, is dated the 6th; the window is widened so that it
    // falls within the days checked.
    what.to = QDate(2026, 3, 6);
    EXPECT_THROW(CheckBranchDepartments(*branch, m_catalogue, what), ExchangeFileError);
}

TEST_P(ReceiveBranchDataTest, AFailingTableKeepsTheEarlierTablesAndNoneOfItsOwn)
{
    // The head office already holds a line under X1's key: the outbound's table fails.
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM) values('X1', 1, 'Z')"));
    std::unique_ptr<Connection> f = OpenExchangeFile(branchFile("b.db"));
    ExchangeLog log;
    try {
        ReceiveBranchData(db(), *f, m_catalogue, receive(), log);
        // Reached when nothing was thrown, which would otherwise let the test run on as if the
        // failure had been reported.
        ADD_FAILURE() << "received";
    } catch (const ExchangeFileError &e) {
        // What follows the prefix is the reason for the failure, which may be worded differently
        // by each database kind, so just the start is compared.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("上传销售出库单失败！原因："))) << e.message().toStdString();
    }
    // The stock-in was finished before the outbound failed and stays.
    EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_ZB")), D("1"));
    EXPECT_EQ(num(QStringLiteral("select count(*) from XSD_ZB")), D("0"));
    // The outbound's balance is gone together with its header: nothing of the failing table
    // remains.
    EXPECT_EQ(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C1'")), D("0"));
    // Ten is R1's quantity untouched: the outbound's -4 was undone, and the stocktake's -1, which
    // comes later, was not posted.
    EXPECT_EQ(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'A'")), D("10"));
    // The partners were not taken either, so the failure ends the receive and does not just pass
    // over one table.
    EXPECT_EQ(num(QStringLiteral("select count(*) from BM_WLDW where BM = 'N1'")), D("0"));
}

TEST_P(ReceiveBranchDataTest, FilesOfAnotherBranchOrDepartmentOrWithoutManifestAreRefused)
{
    // Each case departs from a good file in one point: the manifest names branch 02; the manifest
    // is right but the documents carry department 0201; or there is no manifest. The texts are
    // compared in full, so they also fix which document and department are named.
    const struct {
        const char *name;
        QString path;
        const char *refusal;
    } cases[] = {
        {"other", branchFile("other.db", QStringLiteral("02")), "该文件是[门店02业务数据]，不是门店[01]的数据，不能接收！"},
        {"foreign", branchFile("foreign.db", QStringLiteral("01"), QStringLiteral("0201")),
         "该文件的单据[R1]的部门[0201]不属于门店[01]，不能接收！"},
        {"none", branchFile("none.db", QStringLiteral("01"), QStringLiteral("0101"), false),
         "该文件不是完整的数据交换文件(没有文件说明)，不能接收！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Connection> f = OpenExchangeFile(c.path);
        try {
            // Just the check is run. That RKD_ZB is empty at the end shows the check writes no
            // documents itself.
            CheckBranchFile(*f, m_catalogue, receive());
            ADD_FAILURE() << "accepted";
        } catch (const ExchangeFileError &e) {
            // The refusals hold Chinese characters, so they are read as UTF-8, where the ASCII
            // case names and keys elsewhere get by with Latin-1.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
        }
    }
    EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_ZB")), D("0"));
}

TEST_P(ReceiveBranchDataTest, WhereTheBranchsKeyIsHeldOnlyItsIntactSignedFileIsReceived)
{
    // The head office is given the public key of `branch` alone. `other` signs a file that
    // otherwise names branch 01 correctly, so the signature is what gives it away.
    const SigningKeys branch = NewSigningKeys(), other = NewSigningKeys();
    const QString altered = branchFile("altered.db", QStringLiteral("01"), QStringLiteral("0101"), true, branch.secretKey);
    // The rows change after signing, the quantity going from 10 to 100, while the manifest stays
    // as written. The temporary connection closes at the end of the statement, before the file is
    // received.
    OpenExchangeFile(altered)->execute(QStringLiteral("update RKD_MX set SL = 100"));
    const struct {
        const char *name;
        QString path;
        QString refusal; // empty: received
    } cases[] = {
        {"unsigned", branchFile("unsigned.db"), kUnsignedFileText},
        {"other sender", branchFile("other.db", QStringLiteral("01"), QStringLiteral("0101"), true, other.secretKey),
         kBadSignatureText},
        {"altered", altered, kBadSignatureText},
        {"intact", branchFile("intact.db", QStringLiteral("01"), QStringLiteral("0101"), true, branch.secretKey), {}},
    };
    // The intact file has to be the last case: the refused ones assert that there are no documents
    // or stock rows, which would not hold once a file had been received.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew in each round, so the assertion below sees the one entry this refusal adds,
        // whatever earlier rounds wrote.
        const long long logged = db().scalar(QStringLiteral("select count(*) from GG_LOG")).toLongLong();
        ExchangeLog log;
        QString error;
        // A refused file does not make the call fail. It returns true, and the refusal stands in
        // the log behind the branch's code and name, which lets a caller with several files tell
        // them apart.
        ASSERT_TRUE(ReceiveBranchFiles(db(), m_catalogue, {{QStringLiteral("01"), QStringLiteral("门店"), c.path}}, receive(),
                                       log, &error, [&](const QString &code) {
                                           return code == u"01" ? branch.publicKey : QByteArray();
                                       }))
            << error.toStdString();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(num(QStringLiteral("select KCSL from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("5"));
            // The intact case ends here; the assertions below are for refusals.
            continue;
        }
        EXPECT_EQ(log.value(0), QStringLiteral("<01-门店> ") + c.refusal);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_LOG")).toLongLong(), logged + 1);
        EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_ZB")), D("0"));
        EXPECT_EQ(num(QStringLiteral("select count(*) from KC_KCDTB")), D("0"));
    }
}

TEST_P(ReceiveBranchDataTest, TheSignedTextOfAFileStaysTheSameBytes)
{
    // Files signed before must still verify: texts (Chinese, empty, a quote in a table's name),
    // integers, reals, blobs and nulls, and an empty table, which adds no column names.
    const QString path = m_dir.filePath(QStringLiteral("digest.db"));
    {
        // The inner scope closes the connection before the file is opened again and its text read.
        std::unique_ptr<Connection> f = CreateExchangeFile(path);
        f->execute(QStringLiteral("create table \"T\"\"1\"(A varchar(20), B int, C numeric(18, 4), D blob, E text)"));
        f->execute(QStringLiteral("create table T2(A varchar(20))"));
        // The values are ones a careless conversion would change: -9007199254740993 is beyond what
        // a double holds exactly and would end in 992, an empty string and an empty blob must stay
        // apart from null, and the text '1' from the integer 1.
        f->execute(QStringLiteral("insert into \"T\"\"1\"(A, B, C, D, E) values "
                                  "('器械甲', 1, 0.1, x'00ff10', ''), (null, -9007199254740993, -2.5, null, 'a\"b'), "
                                  "('', 0, 1e300, x'', null), ('1', null, 12, null, '口罩 N95')"));
        ExchangeManifest m = BranchManifest(QStringLiteral("01"));
        // The counts are part of the manifest and are set by hand, since no other code in this
        // test fills them: four rows in the first table and none in T2.
        m.counts = {{QStringLiteral("T\"1"), 4}, {QStringLiteral("T2"), 0}};
        WriteManifest(*f, m);
    }
    // The text before signing is compared, not a signature, so no key is needed and the bytes are
    // the same on each run.
    const QByteArray text = ExchangeSignedText(*OpenExchangeFile(path));
    // A difference here means that signatures made earlier would no longer match their files. The
    // expected bytes are therefore a fixed contract and not something to refresh after a change.
    // Hex makes a mismatch readable.
    EXPECT_EQ(text.toHex().toStdString(),
              "4d65644465736b2065786368616e676520310a7431303a4163636f756e7453657474303a0a7431343a4163636f756e74"
              "5365744b696e6474313a300a74363a4272616e636874323a30310a74373a436f6e74656e7474313a310a74343a46726f"
              "6d74303a0a74323a546f74303a0a74363a5a544b696e6474313a310a74333a54223174313a340a74323a543274313a30"
              "0a74333a5422313430373466316262613362326261653235666533373332376435623531643361666463643730336237"
              "62363963613733663032343366626633666238323836380a74323a543230653537353163303236653534336232653861"
              "6232656230363039396461613164316535646634373737386637373837666161623435636466313266653361380a");
}

// In both kinds of document the header itself names goods that move, against the direction of its
// lines: a split takes the header's pack out and brings the lines in, an assembly brings the
// header's goods in and takes the lines out.
TEST_P(ReceiveBranchDataTest, TheSplitsPackAndTheAssembledGoodsMoveBeforeTheirLines)
{
    const QString path = m_dir.filePath(QStringLiteral("kits.db"));
    {
        std::unique_ptr<Connection> f = CreateExchangeFile(path);
        for (const char *t : {"CLD_ZB", "CLD_MX", "ASS_ZB", "ASS_MX"})
            CreateExchangeTable(*f, *m_catalogue.table(QString::fromLatin1(t)));
        const QString rq = QStringLiteral("2026-03-05 10:00:00");
        // One pack of P split into 10 units of U; one G assembled of 2 C, the costing mark N
        // of a second component leaving its stock untouched.
        f->execute(QStringLiteral("insert into CLD_ZB(ID, RQ, BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, CB, SL, JE, SH) "
                                  "values('C1', ?, '0101', '01', '仓', 'P', 'B1', '', '', '', 'A', 1, 12, 'T')"), {rq});
        // The ten units take over the pack's value of 12, so the split moves value without
        // changing the total.
        f->execute(QStringLiteral("insert into CLD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, CB, SL, JE) "
                                  "values('C1', 1, 'U', 'B1', '', '', '', 'A', 10, 12)"));
        f->execute(QStringLiteral("insert into ASS_ZB(ID, RQ, BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, CB, SL, JE, SH) "
                                  "values('A1', ?, '0101', '01', '仓', 'G', 'B2', '', '', '', 'A', 1, 30, 'T')"), {rq});
        f->execute(QStringLiteral("insert into ASS_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, CB, SL, JE) "
                                  "values('A1', 1, 'C', 'B3', '', '', '', 'A', 2, 30), ('A1', 2, 'N', '', '', '', '', 'N', 1, 5)"));
        WriteManifest(*f, BranchManifest(QStringLiteral("01")));
    }
    std::unique_ptr<Connection> f = OpenExchangeFile(path);
    BranchReceive what = receive();
    // The file holds these two kinds of document and no others, so the fixture's default list is
    // replaced.
    what.tables = {QStringLiteral("CLD_ZB"), QStringLiteral("ASS_ZB")};
    ExchangeLog log;
    ReceiveBranchData(db(), *f, m_catalogue, what, log);
    // Nothing was in stock beforehand, so P and C go below zero: the receive posts what the branch
    // did and does not refuse for lack of stock.
    const struct {
        const char *device, *quantity, *value;
    } rows[] = {{"P", "-1", "-12"}, {"U", "10", "12"}, {"G", "1", "30"}, {"C", "-2", "-30"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.device);
        const RowSet row = db().select(QStringLiteral("select KCSL, KCJE from KC_KCDTB where BMBM = '0101' and CKBM = '01' "
                                                      "and SPBM = ?"),
                                       {QString::fromLatin1(r.device)});
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.decimal(0, u"KCSL"), D(r.quantity));
        EXPECT_EQ(row.decimal(0, u"KCJE"), D(r.value));
    }
    // The line marked N makes no stock row, yet it is stored with its document, as the count of 2
    // shows.
    EXPECT_EQ(num(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'N'")), D("0"));
    EXPECT_EQ(num(QStringLiteral("select count(*) from ASS_MX")), D("2"));
}

TEST_P(ReceiveBranchDataTest, StockInsPostedTogetherEndAsOneByOne)
{
    const QString path = m_dir.filePath(QStringLiteral("stockins.db"));
    {
        std::unique_ptr<Connection> f = CreateExchangeFile(path);
        for (const char *t : {"RKD_ZB", "RKD_MX"})
            CreateExchangeTable(*f, *m_catalogue.table(QString::fromLatin1(t)));
        // R1 and R3 go onto one row of 0101, R2 onto the same batch in 0102; R3 is the later
        // document, its first line the last one its walk posts.
        f->execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, DWBM, DWMC, YJS, XJS, SH) values "
                                  "('R3', '2026-03-06 09:00:00', '0101', 'S2', '乙', 0, 0, 'T'), "
                                  "('R1', '2026-03-05 09:00:00', '0101', 'S1', '甲', 0, 0, 'T'), "
                                  "('R2', '2026-03-05 10:00:00', '0102', 'S1', '甲', 0, 0, 'T')"));
        // On the row of device A in 0101 the lines add up to 10 + 5 + 5 = 20 units and 100 + 80 +
        // 20 = 200 of value, an average of 10. The two lines of R3 have different values and
        // remarks so that the order of posting can be read from the result.
        f->execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, JE, CKBM, CKMC, CB, BZ) values "
                                  "('R1', 1, 'A', 'P1', '', '', '', 10, 100, '01', '仓', 'A', 'r1'), "
                                  "('R2', 1, 'A', 'P1', '', '', '', 4, 30, '01', '仓', 'A', 'r2'), "
                                  "('R3', 1, 'A', 'P1', '', '', '', 5, 80, '01', '仓', 'A', 'r3 first'), "
                                  "('R3', 2, 'A', 'P1', '', '', '', 5, 20, '01', '仓', 'A', 'r3 second'), "
                                  "('R3', 3, 'B', 'P2', '', '', '', 3, 7, '01', '仓', 'A', 'r3 b'), "
                                  "('R3', 4, 'N', '', '', '', '', 1, 5, '01', '仓', 'N', '')"));
        // The headers were inserted with R3 first although it is the latest, so the result must
        // not hang on the order of insertion.
        WriteManifest(*f, BranchManifest(QStringLiteral("01")));
    }
    std::unique_ptr<Connection> f = OpenExchangeFile(path);
    BranchReceive what = receive();
    what.tables = {QStringLiteral("RKD_ZB")};
    ExchangeLog log;
    ReceiveBranchData(db(), *f, m_catalogue, what, log);
    const struct {
        // Supplier, date and remark are not sums but come from the last line posted on the row, so
        // these three show whether grouped posting keeps the order.
        const char *dept, *device, *quantity, *value, *average, *supplier, *stockInDate, *remark;
    } rows[] = {{"0101", "A", "20", "200", "10", "S2", "2026-03-06", "r3 first"},
                {"0102", "A", "4", "30", "7.5", "S1", "2026-03-05", "r2"},
                {"0101", "B", "3", "7", "2.33", "S2", "2026-03-06", "r3 b"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.dept) + r.device);
        // The date is turned into text by the dialect, so both kinds give the same form and the
        // time of day drops out of the comparison.
        const RowSet row = db().select(QStringLiteral("select KCSL, KCJE, CBJJ, DWBM, %1 as RKRQ, BZ from KC_KCDTB "
                                                      "where BMBM = ? and CKBM = '01' and SPBM = ?")
                                           .arg(db().dialect().dateText(QStringLiteral("RKRQ"))),
                                       {QString::fromLatin1(r.dept), QString::fromLatin1(r.device)});
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.decimal(0, u"KCSL"), D(r.quantity));
        EXPECT_EQ(row.decimal(0, u"KCJE"), D(r.value));
        // Device B shows the rounding: 7 / 3 is held as 2.33.
        EXPECT_EQ(row.decimal(0, u"CBJJ"), D(r.average));
        EXPECT_EQ(row.text(0, u"DWBM"), QString::fromLatin1(r.supplier));
        EXPECT_EQ(row.text(0, u"RKRQ"), QString::fromLatin1(r.stockInDate));
        EXPECT_EQ(row.text(0, u"BZ"), QString::fromLatin1(r.remark));
    }
    EXPECT_EQ(num(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'N'")), D("0"));
    // All six lines are stored, including the one marked N that moved no stock.
    EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_MX")), D("6"));
}

TEST_P(ReceiveBranchDataTest, DocumentsReceivedSeveralToAStatementEndAsOneByOne)
{
    // 600 stock-ins, more than one statement's worth: R<i> with open amount i - i % 7 and i % 3
    // lines of device D<i % 5>; R5 and R550 are held already and stay as they are.
    const QString path = m_dir.filePath(QStringLiteral("many.db"));
    constexpr int kDocuments = 600;
    {
        std::unique_ptr<Connection> f = CreateExchangeFile(path);
        for (const char *t : {"RKD_ZB", "RKD_MX"})
            CreateExchangeTable(*f, *m_catalogue.table(QString::fromLatin1(t)));
        // One transaction around the inserts spares a commit for each row.
        Transaction tx(*f);
        for (int i = 0; i < kDocuments; ++i) {
            const QString id = QStringLiteral("R%1").arg(i);
            // For i = 10 the amounts are 10 due and 3 paid, leaving 7 open.
            f->execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, DWBM, DWMC, YJS, XJS, SH) "
                                      "values(?, '2026-03-05 09:00:00', '0101', 'S1', '供货商', ?, ?, 'T')"),
                       {id, i, i % 7});
            // A document whose number divides by three gets no lines, so headers without lines are
            // mixed in with the others. R8, for one, has two lines of D3 with quantities 1 and 2
            // and values 10 and 20.
            for (int l = 1; l <= i % 3; ++l)
                f->execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, JE, CKBM, CKMC, CB) "
                                          "values(?, ?, ?, 'P1', '', '', '', ?, ?, '01', '仓', 'A')"),
                           {id, l, QStringLiteral("D%1").arg(i % 5), l, 10 * l});
        }
        tx.commit();
        WriteManifest(*f, BranchManifest(QStringLiteral("01")));
    }
    // The amount 999 differs from what the file holds for these two, and WJS is left null, so
    // either being touched would show.
    db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, YJS, XJS, SH) values "
                                "('R5', '2026-03-01 00:00:00', '0101', 999, 0, 'T'), ('R550', '2026-03-01 00:00:00', '0101', 999, 0, 'T')"));
    std::unique_ptr<Connection> f = OpenExchangeFile(path);
    BranchReceive what = receive();
    what.tables = {QStringLiteral("RKD_ZB")};
    ExchangeLog log;
    ReceiveBranchData(db(), *f, m_catalogue, what, log);

    const RowSet headers = db().select(QStringLiteral("select ID, YJS, EJS, WJS from RKD_ZB"));
    // 598 documents are added to the two held ones.
    ASSERT_EQ(headers.rowCount(), kDocuments);
    Decimal open, quantity[5], value[5];
    int lines = 0;
    for (int r = 0; r < headers.rowCount(); ++r) {
        const QString id = headers.text(r, u"ID");
        // The select gives no order, so the number is read back from the ID and the expected
        // figures are worked out from it.
        const int i = id.mid(1).toInt();
        SCOPED_TRACE(id.toStdString());
        // Leaving the loop body here also keeps these two out of the expected sums below.
        if (i == 5 || i == 550) {
            EXPECT_EQ(headers.decimal(r, u"YJS"), D("999"));
            // Still null, so the settlement reset passes over documents that were held before.
            EXPECT_TRUE(headers.value(r, u"WJS").isNull());
            continue;
        }
        EXPECT_EQ(headers.decimal(r, u"EJS"), Decimal(i % 7));
        EXPECT_EQ(headers.decimal(r, u"WJS"), Decimal(i - i % 7));
        // The sums are built by the same rule as the file, apart from the code under test.
        open += Decimal(i - i % 7);
        for (int l = 1; l <= i % 3; ++l) {
            quantity[i % 5] += Decimal(l);
            value[i % 5] += Decimal(10 * l);
            ++lines;
        }
    }
    // The 600 documents would have 600 lines, 200 for each round of 0, 1 and 2. R5's two and
    // R550's one are left out, which makes 597.
    EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_MX")), Decimal(lines));
    EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_MX where ID in ('R5', 'R550')")), D("0"));
    // One supplier is on each document, so an open amount lost or doubled between statements shows
    // in this single balance.
    EXPECT_EQ(num(QStringLiteral("select YINFYE from BM_WLDW where BM = 'S1'")), open);
    for (int d = 0; d < 5; ++d) {
        SCOPED_TRACE(d);
        const RowSet row = db().select(QStringLiteral("select KCSL, KCJE from KC_KCDTB where BMBM = '0101' and SPBM = ?"),
                                       {QStringLiteral("D%1").arg(d)});
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.decimal(0, u"KCSL"), quantity[d]);
        EXPECT_EQ(row.decimal(0, u"KCJE"), value[d]);
    }
    // The caption is taken from the catalogue, so this assertion follows a change of the table's
    // name there.
    const QString caption = ExchangeCaption(*m_catalogue.table(QStringLiteral("RKD_ZB")));
    EXPECT_TRUE(log.contains(QStringLiteral("%1: 2 张已接收过，跳过").arg(caption)));
}

// Every row of a table in key order, each cell as text (on the file kind with the type SQLite
// stored it as), a null as "<null>".
QStringList HeldRows(Connection &db, const QString &table, const QString &order)
{
    QStringList columns;
    for (const ColumnDef &c : Catalogue::builtIn().table(table)->columns) {
        columns << c.name;
        // Two cells can read the same as text and still be stored as, say, an integer and a real.
        // typeof is a function of SQLite, so it is asked for on the file kind alone.
        if (db.kind() == DBKind::File)
            columns << QStringLiteral("typeof(%1)").arg(c.name);
    }
    return RowTextsOf(db.select(QStringLiteral("select %1 from %2 order by %3").arg(columns.join(QStringLiteral(", ")), table, order)));
}

TEST_P(ReceiveBranchDataTest, AFileReceivedWholeEndsAsItsDocumentsReceivedOneByOne)
{
    // 21 stock-ins of 100 lines (more than one posting's worth) over 40 devices, two departments,
    // two warehouses and three batches, with and without dates; sales outbounds and transfers of
    // the same rows after them; R05 and X2 held already. Received whole, and one document at a
    // time (each on a day of its own) into a second head office, table after table as the whole
    // receive takes them.
    const QString path = m_dir.filePath(QStringLiteral("whole.db"));
    // The order matters for the comparison: the loop below receives one document at a time but
    // table after table in this same order.
    const QStringList tables{QStringLiteral("RKD_ZB"), QStringLiteral("XSD_ZB"), QStringLiteral("DBD_ZB")};
    QMap<QString, QList<QDate>> days;
    {
        std::unique_ptr<Connection> f = CreateExchangeFile(path);
        for (const QString &t : tables)
            for (const QString &table : {t, t.left(4) + QStringLiteral("MX")})
                CreateExchangeTable(*f, *m_catalogue.table(table));
        Transaction tx(*f);
        // Gives each document its own day and notes it in `days`, so that a window of one day
        // later picks out one document. Offsets of 0, 40 and 80 keep the tables apart: stock-ins
        // from 1 January, outbounds from 10 February, transfers from 22 March.
        auto day = [&](const QString &table, int i) {
            const QDate d = QDate(2026, 1, 1).addDays(i + (table == u"RKD_ZB" ? 0 : table == u"XSD_ZB" ? 40 : 80));
            days[table] << d;
            return QDateTime(d, QTime(9, 30));
        };
        // Works out device, batch and warehouse from the two numbers, so later documents meet the
        // rows of earlier ones; line(0, 1) gives D03, P1 and 02. Within one stock-in no
        // combination comes twice, as device and batch repeat together after 120 lines and a
        // document has 100.
        auto line = [](int i, int l) {
            return QVariantList{QStringLiteral("D%1").arg((i * 7 + l * 3) % 40, 2, 10, QLatin1Char('0')),
                                QStringLiteral("P%1").arg(l % 3), QStringLiteral("0%1").arg(1 + (i + l) % 2)};
        };
        for (int i = 0; i < 21; ++i) {
            const QString id = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
            f->execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, DWBM, DWMC, YJS, XJS, SH) values(?, ?, ?, ?, ?, ?, 1.25, 'T')"),
                       {id, day(QStringLiteral("RKD_ZB"), i), i % 3 ? QStringLiteral("0101") : QStringLiteral("0102"),
                        i % 2 ? QStringLiteral("S1") : QStringLiteral("S2"), i % 2 ? QStringLiteral("甲") : QStringLiteral("乙"),
                        100 + i});
            for (int l = 1; l <= 100; ++l) {
                const QVariantList k = line(i, l);
                // One line in four carries dates and the others nulls, so rows are met by lines
                // with and without them.
                const bool dated = (i + l) % 4 == 0;
                // Each seventeenth line is marked N, and the amounts have uneven fractions, so
                // sums and averages have something to round.
                f->execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SCPH, MJPH, PSID, JGBM, SL, DJ, JE, CKBM, CKMC, CB, "
                                          "SCRQ, YXQZ, BZ) values(?, ?, ?, '器械', ?, '', '', '', ?, 3.3333, ?, ?, '仓', ?, ?, ?, ?)"),
                           {id, l, k[0], k[1], 1 + l % 5, 10.1234 + i + l % 7, k[2], l % 17 ? QStringLiteral("A") : QStringLiteral("N"),
                            dated ? QVariant(QDateTime(QDate(2025, 1 + l % 12, 1), QTime())) : QVariant(),
                            dated ? QVariant(QDateTime(QDate(2028, 1 + i % 12, 28), QTime())) : QVariant(),
                            QStringLiteral("第%1行 ").arg(l)});
            }
        }
        for (int i = 0; i < 4; ++i) {
            const QString id = QStringLiteral("X%1").arg(i);
            f->execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, DWBM, YJS, XJS, SH) values(?, ?, '0101', 'C1', 50, 0, 'T')"),
                       {id, day(QStringLiteral("XSD_ZB"), i)});
            for (int l = 1; l <= 30; ++l) {
                // X0 takes the combinations of R01's lines, X1 those of R02's, and so on.
                const QVariantList k = line(i + 1, l);
                f->execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, XSCB, CKBM, CKMC, CB) "
                                          "values(?, ?, ?, ?, '', '', '', 2, ?, ?, '仓', 'A')"),
                           {id, l, k[0], k[1], 21.0001 + l, k[2]});
            }
        }
        for (int i = 0; i < 2; ++i) {
            const QString id = QStringLiteral("T%1").arg(i);
            f->execute(QStringLiteral("insert into DBD_ZB(ID, RQ, BMBM, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, SH) "
                                      "values(?, ?, '0101', '0101', '01', '仓', '0102', '02', '二仓', 'T')"),
                       {id, day(QStringLiteral("DBD_ZB"), i)});
            for (int l = 1; l <= 20; ++l) {
                // Just the device and the batch are used; the two warehouses stand on the
                // transfer's header.
                const QVariantList k = line(i, l);
                f->execute(QStringLiteral("insert into DBD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, JE, DBCB, CB) "
                                          "values(?, ?, ?, ?, '', '', '', 1.5, 15, 14.5, 'A')"),
                           {id, l, k[0], k[1]});
            }
        }
        tx.commit();
    }
    // The second head office is of the same kind as the first, so that stored values can be
    // compared cell by cell.
    FreshDatabase other(GetParam());
    ASSERT_TRUE(BuildAccountSet(other.db(), m_catalogue, false, 0));
    // Both head offices must start alike. The first already has the two partners from SetUp, so
    // they are added to the other one only.
    for (Connection *to : {&db(), &other.db()}) {
        if (to != &db())
            to->execute(QStringLiteral("insert into BM_WLDW(BM, MC, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                                       "('S1', '供货商', 0, 0, 0, 0, 0), ('C1', '客户', 0, 0, 0, 0, 0)"));
        // The dates match the days R05 and X2 have in the file; on the one-by-one side the receive
        // for that day finds its document held.
        to->execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, YJS, XJS, SH) values ('R05', '2026-01-06 00:00:00', '0101', 9, 0, 'T')"));
        to->execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, YJS, XJS, SH) values ('X2', '2026-02-12 00:00:00', '0101', 9, 0, 'T')"));
    }
    std::unique_ptr<Connection> f = OpenExchangeFile(path);
    BranchReceive what = receive();
    what.tables = tables;
    // The file has no partners table.
    what.withPartners = false;
    ExchangeLog log;
    ReceiveBranchData(db(), *f, m_catalogue, what, log);
    for (const QString &table : tables)
        for (const QDate &d : days.value(table)) {
            BranchReceive one = what;
            one.tables = {table};
            // Both ends on one day, together with the single table, make this the receive of one
            // document.
            one.from = one.to = d;
            ExchangeLog oneLog;
            ReceiveBranchData(other.db(), *f, m_catalogue, one, oneLog);
        }

    // Each order names enough columns to fix the place of a row; for the stock that takes
    // department, warehouse, device, batch and the rest of its key, without which equal contents
    // could be listed differently.
    const struct {
        const char *table, *order;
    } held[] = {{"RKD_ZB", "ID"}, {"RKD_MX", "ID, XH"}, {"XSD_ZB", "ID"}, {"XSD_MX", "ID, XH"}, {"DBD_ZB", "ID"},
                {"DBD_MX", "ID, XH"}, {"KC_KCDTB", "BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM"}, {"BM_WLDW", "BM"}};
    for (const auto &h : held) {
        SCOPED_TRACE(h.table);
        const QStringList whole = HeldRows(db(), QString::fromLatin1(h.table), QString::fromLatin1(h.order));
        // Two empty tables would compare equal and prove nothing.
        EXPECT_FALSE(whole.isEmpty());
        EXPECT_EQ(whole, HeldRows(other.db(), QString::fromLatin1(h.table), QString::fromLatin1(h.order)));
    }
}

} // namespace

// Runs each test above once for each database kind, with the kind in the test's name.
INSTANTIATE_TEST_SUITE_P(Kinds, ReceiveBranchDataTest, kBothKinds, KindName);
