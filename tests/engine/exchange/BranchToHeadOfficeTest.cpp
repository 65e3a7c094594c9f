// A branch kept in a SQLite file sends its business data to a head office of either kind: the
// branch's signed export received by the head office holding its key (and a second time without
// effect), and the direct upload of the documents of its days, on the server kind over the head
// office's connection made from the exchange settings.
#include "accounts/AccountSets.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/ExchangeSignature.h"
#include "exchange/ReceiveBranchData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

Decimal D(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

// Holds two account sets: db() is the head office, of the kind under test, and branch() is a file
// database whatever that kind is. Data is entered at the branch, and the tests then check what
// arrived through db().
class BranchToHeadOfficeTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_branch = std::make_unique<FreshDatabase>(DBKind::File);
        // The new database has no tables until the account set is built, so a failure here ends
        // SetUp before the inserts.
        ASSERT_TRUE(BuildAccountSet(branch(), Catalogue::builtIn(), false, 0));
        // The supplier is entered at the head office with zero balances, so after a receive YINFYE
        // equals the amount that was booked.
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                                    "('S1', '供货商', 0, 0, 0, 0, 0)"));
        addStockIn(QStringLiteral("R1"), QStringLiteral("2026-03-05 10:00:00"), 10, 100);
        // Registered on the day of R1, which lets one test expect the partner to travel with that
        // day and the other to find it left behind.
        m_branch->db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DJRQ) values('N1', '新会员', '2026-03-05 09:00:00')"));
    }

    Connection &branch() { return m_branch->db(); }

    // Enters an audited stock-in of one line at the branch. YJS is the full amount and XJS is 0,
    // so the whole sum is expected as payable. The unit cost follows from the figures: 100 for 10
    // pieces gives 10.
    void addStockIn(const QString &id, const QString &rq, int quantity, int amount)
    {
        branch().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, DWBM, DWMC, YJS, XJS, SH) "
                                        "values(?, ?, '0101', 'S1', '供货商', ?, 0, 'T')"),
                         {id, rq, amount});
        branch().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, JE, CKBM, CKMC, CB) "
                                        "values(?, 1, 'A', 'P1', '', '', '', ?, ?, '01', '仓', 'A')"),
                         {id, quantity, amount});
    }

    // Asks the head office, never the branch, and compares as Decimal so that the numeric type a
    // driver returns does not matter.
    Decimal num(const QString &sql) { return Decimal::fromVariant(db().scalar(sql)); }

    std::unique_ptr<FreshDatabase> m_branch;
    QTemporaryDir m_dir;
    const Catalogue &m_catalogue = Catalogue::builtIn();
};

TEST_P(BranchToHeadOfficeTest, TheBranchsSignedFileIsReceivedOnce)
{
    // A new pair for each test: the secret key signs the export and the public one is handed out
    // by the receive's callback.
    const SigningKeys keys = NewSigningKeys();
    const QString path = m_dir.filePath(QStringLiteral("BusinessData01.db"));
    ExchangeManifest writer;
    writer.ztKind = 1;
    writer.branch = QStringLiteral("01");
    writer.accountSetKind = DBKind::File;
    writer.signingKey = keys.secretKey;
    BusinessExport what;
    what.tables = {QStringLiteral("RKD_ZB")};
    // Both ends are the same day, so the range covers the whole of 5 March, including R1 at 10:00
    // and the partner at 09:00.
    what.from = what.to = QDate(2026, 3, 5);
    ExchangeLog exported;
    // Exported once, before the loop, so that both runs receive the very same file.
    ExportBusinessData(branch(), m_catalogue, path, what, writer, exported);

    BranchReceive terms;
    terms.tables = what.tables;
    // The checks below expect the same figures after either run; a second booking would show as 20
    // pieces and a payable of 200.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ExchangeLog log;
        QString error;
        ASSERT_TRUE(ReceiveBranchFiles(db(), m_catalogue, {{QStringLiteral("01"), QStringLiteral("门店"), path}}, terms, log,
                                       &error, [&](const QString &) { return keys.publicKey; }))
            << error.toStdString();
        // The comparison works both ways: the line must be in the log of the first run and absent
        // from that of the second.
        EXPECT_EQ(log.contains(QStringLiteral("采购入库单: 1 条")), run == 0) << log.join(u'\n').toStdString();
        EXPECT_EQ(num(QStringLiteral("select count(*) from RKD_MX")), D("1"));
        EXPECT_EQ(num(QStringLiteral("select KCSL from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("10"));
        // The average cost comes from the receipt, 100 / 10 = 10.
        EXPECT_EQ(num(QStringLiteral("select CBJJ from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("10"));
        EXPECT_EQ(num(QStringLiteral("select YINFYE from BM_WLDW where BM = 'S1'")), D("100"));
        // The new partner comes along although only RKD_ZB was asked for.
        EXPECT_EQ(num(QStringLiteral("select count(*) from BM_WLDW where BM = 'N1'")), D("1"));
    }
}

TEST_P(BranchToHeadOfficeTest, TheBranchUploadsTheDocumentsOfItsDays)
{
    // The branch now holds R1 and R2, and only R2 falls within the day uploaded below.
    addStockIn(QStringLiteral("R2"), QStringLiteral("2026-03-06 10:00:00"), 5, 60);
    // The server kind is reached as a branch reaches it: through the exchange settings.
    Connection *target = &db();
    std::unique_ptr<Connection> hq;
    // On the server kind a second connection to the same database is opened from the settings, so
    // the upload writes through it while the checks read through db().
    if (GetParam() == DBKind::Server) {
        const ConnectionParams &p = fresh().params();
        ExchangeSettings s;
        s.server = p.host + u':' + QString::number(p.port);
        s.dbname = p.database;
        s.user = p.user;
        s.password = p.password;
        hq = ConnectHeadOffice(s);
        // The pointer only borrows; hq owns the connection and has to live until the upload is
        // done.
        target = hq.get();
    }
    BranchReceive what;
    what.branch = QStringLiteral("01");
    what.tables = {QStringLiteral("RKD_ZB")};
    what.from = what.to = QDate(2026, 3, 6);
    // Checks the branch's departments before the head office is written to for the first time.
    CheckBranchDepartments(branch(), m_catalogue, what);
    ExchangeLog log;
    ReceiveBranchData(*target, branch(), m_catalogue, what, log);
    EXPECT_EQ(db().scalar(QStringLiteral("select ID from RKD_ZB")).toString(), QStringLiteral("R2"));
    // 60 is R2 alone; had R1 gone too, stock value and payable would both be 160.
    EXPECT_EQ(num(QStringLiteral("select KCJE from KC_KCDTB where BMBM = '0101' and SPBM = 'A'")), D("60"));
    EXPECT_EQ(num(QStringLiteral("select YINFYE from BM_WLDW where BM = 'S1'")), D("60"));
    // The partner registered on another day stays behind.
    EXPECT_EQ(num(QStringLiteral("select count(*) from BM_WLDW where BM = 'N1'")), D("0"));
}

} // namespace

// Only the head office changes kind between the runs.
INSTANTIATE_TEST_SUITE_P(Kinds, BranchToHeadOfficeTest, kBothKinds, KindName);
