// The exchange file on both kinds of account set: the table statement without defaults and
// identity, the head office's base-data export (owner-only file, manifest written last) and a
// branch's receive of it (each table replaced whole in its own transaction, a missing table
// skipped, a failing table rolled back alone), and the refusal of files that are not a head
// office's base data.
#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeSettings.h"
#include "services/ServiceError.h"
#include "sql/Schema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// One account set plays both parts: it is the head office while exporting and the branch while
// receiving. Tests therefore change its rows between the two steps to tell received data from what
// was there before.
class ExchangeFileTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Cleared first so that the two warehouses below are the whole table and the tests can
        // compare complete lists.
        db().execute(QStringLiteral("delete from BM_CK"));
        db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM) values('01', '主仓', '01'), ('02', '副仓', '01')"));
        // 5.25 shows whether decimals survive the trip, and the item with QY_FLAG 'F' must be
        // exported like the other.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ, QY_FLAG) values('A', '器械甲', 5.25, 'T'), "
                                    "('B', '器械乙', 2, 'F')"));
    }

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // ztKind 0 marks a head office, against the 1 used for branches in the other tests. The
    // content is left at its default, which CheckBaseDataFile accepts as base data.
    ExchangeManifest headOffice() const
    {
        ExchangeManifest m;
        m.accountSet = QStringLiteral("总店帐套");
        m.accountSetKind = GetParam();
        m.ztKind = 0;
        return m;
    }

    // Sorted by code, so the comparison does not depend on the order in which rows were stored.
    QStringList codes(const char *table)
    {
        QStringList out;
        const RowSet rows = db().select(QStringLiteral("select BM from %1 order by BM").arg(QString::fromLatin1(table)));
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out;
    }

    QTemporaryDir m_dir;
    const Catalogue &m_catalogue = Catalogue::builtIn();
};

// Compares the text of the statement, so it also holds the spelling and the order of its parts.
TEST_P(ExchangeFileTest, TablesAreMadeWithoutDefaultsOrIdentityKeyedByTheirNotNullColumns)
{
    // The last argument asks for the exchange form of the table; the call without it further down
    // gives the account set's own form.
    const QString sql = GetSQL(*m_catalogue.table(QStringLiteral("BM_CK")), DBKind::File, true);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("create table BM_CK(BM varchar(30) not null,"))) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QStringLiteral("default"), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("QY_FLAG varchar(1) null,"))) << sql.toStdString();
    // BM is the not-null column of this table and so becomes the key.
    EXPECT_TRUE(sql.endsWith(QStringLiteral("constraint BM_CK_INDEX primary key(BM))"))) << sql.toStdString();
    // This table has an identity column in ID. In the file it becomes a plain integer, so a row
    // keeps the number it is given.
    const QString identity = GetSQL(*m_catalogue.table(QStringLiteral("GSP_QXBLSJBG")), DBKind::File, true);
    EXPECT_TRUE(identity.contains(QStringLiteral("ID integer not null,"))) << identity.toStdString();
    EXPECT_FALSE(identity.contains(QStringLiteral("identity"), Qt::CaseInsensitive));
    // The account set's own statement keeps its defaults.
    EXPECT_TRUE(GetSQL(*m_catalogue.table(QStringLiteral("BM_CK")), GetParam()).contains(QStringLiteral("default")));
}

TEST_P(ExchangeFileTest, BaseDataGoesDownWholeTableByTable)
{
    ExchangeLog log;
    const QString file = path("BaseData.db");
    QFile::remove(file);
    {
        QFile old(file); // an earlier export is replaced
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // These bytes are no SQLite database, so the export can succeed only by replacing the
        // file, not by opening it and adding to it. The block closes the file before the export
        // starts.
        old.write("old");
    }
    // The order of the list matters: log and manifest counts are expected in the same order, BM_SP
    // before BM_CK.
    ExportBaseData(db(), m_catalogue, file, {QStringLiteral("BM_SP"), QStringLiteral("BM_CK")}, headOffice(), log);
    // The group and other bits must all be off. The owner's bits are masked out and not tested.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                          | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Each table leaves its count and then an empty line.
    EXPECT_EQ(log, (QStringList{QStringLiteral("器械资料: 2 条"), QString(), QStringLiteral("仓库资料: 2 条"), QString()}));
    {
        // The inner block closes this connection before the file is opened again for the receive.
        std::unique_ptr<Connection> f = OpenExchangeFile(file);
        const ExchangeManifest m = CheckBaseDataFile(*f);
        EXPECT_EQ(m.accountSet, QStringLiteral("总店帐套"));
        EXPECT_EQ(m.counts, (QList<std::pair<QString, int>>{{QStringLiteral("BM_SP"), 2}, {QStringLiteral("BM_CK"), 2}}));
    }

    // The branch's own rows go; the head office's come, values exact. A ticked table the file
    // lacks (BM_BM) is skipped and keeps its rows.
    db().execute(QStringLiteral("delete from BM_SP where BM = 'B'"));
    // With B deleted and Z added the branch holds A and Z. The receive must end with A and B; a
    // mere merge would leave Z standing.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, QY_FLAG) values('Z', '门店自建', 'T')"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC) values('77', '门店部门')"));
    std::unique_ptr<Connection> f = OpenExchangeFile(file);
    // Emptied so that position 0 below is the first line of the receive and not one of the export.
    log.clear();
    ReceiveBaseData(db(), *f, m_catalogue, {QStringLiteral("BM_SP"), QStringLiteral("BM_BM"), QStringLiteral("BM_CK")},
                    log);
    EXPECT_EQ(codes("BM_SP"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The price has gone into the file and back and must be equal as a decimal, not merely close.
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select JJ from BM_SP where BM = 'A'"))),
              Decimal::fromString(QStringLiteral("5.25")));
    EXPECT_TRUE(codes("BM_BM").contains(QStringLiteral("77")));
    EXPECT_EQ(log.value(0), QStringLiteral("器械资料: 2 条"));

    // Only base-data tables travel.
    EXPECT_THROW(ExportBaseData(db(), m_catalogue, path("x.db"), {QStringLiteral("RKD_ZB")}, headOffice(), log),
                 ExchangeFileError);
}

// The file is made by hand, because the account set's own key would not let a duplicate code into
// a normal export.
TEST_P(ExchangeFileTest, AFailingTableRollsBackAloneAndEndsTheReceive)
{
    const QString file = path("Broken.db");
    {
        std::unique_ptr<Connection> f = CreateExchangeFile(file);
        CreateExchangeTable(*f, *m_catalogue.table(QStringLiteral("BM_SP")));
        f->execute(QStringLiteral("insert into BM_SP(BM, MC) values('N1', '新器械')"));
        // Two rows of one warehouse code: the branch's key refuses the second.
        f->execute(QStringLiteral("create table BM_CK(BM varchar(30), MC varchar(100))"));
        // The table above was created without a key, so the file itself accepts both rows.
        // CreateExchangeTable would have made BM the primary key and the second insert would fail
        // here.
        f->execute(QStringLiteral("insert into BM_CK(BM, MC) values('09', '一'), ('09', '二')"));
        WriteManifest(*f, headOffice());
    }
    // Opened anew after the block has closed the connection that wrote the file.
    std::unique_ptr<Connection> f = OpenExchangeFile(file);
    ExchangeLog log;
    // Caught by hand and not with EXPECT_THROW, since the message is examined too.
    try {
        ReceiveBaseData(db(), *f, m_catalogue, {QStringLiteral("BM_SP"), QStringLiteral("BM_CK")}, log);
        ADD_FAILURE() << "the second table should fail";
    } catch (const ExchangeFileError &e) {
        // Only the beginning is compared: it names the table, while the reason that follows comes
        // from the database and may differ between the kinds.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("接收仓库资料失败！原因："))) << e.message().toStdString();
    }
    // The first table was committed before the second failed, so A and B have already given way to
    // N1.
    EXPECT_EQ(codes("BM_SP"), QStringList{QStringLiteral("N1")});
    // The old warehouses are back, so the rollback covers the removal of the old rows as well as
    // the first '09'.
    EXPECT_EQ(codes("BM_CK"), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
}

TEST_P(ExchangeFileTest, FilesThatAreNotAHeadOfficesBaseDataAreRefused)
{
    ExchangeManifest branch;
    branch.content = ExchangeContent::BusinessData;
    branch.ztKind = 1;
    branch.branch = QStringLiteral("0101");
    // An empty manifest means that none is written, which is how an unfinished export looks. The
    // second file is complete but holds a branch's business data.
    const struct {
        const char *name;
        std::optional<ExchangeManifest> manifest;
        const char *refusal;
    } cases[] = {
        {"none.db", std::nullopt, "该文件不是完整的数据交换文件(没有文件说明)，不能接收！"},
        {"branch.db", branch, "该文件是[门店0101业务数据]，不是总店基础数据，不能接收！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        {
            // Both files contain a proper BM_SP table, so the manifest alone can be the ground for
            // refusing them.
            std::unique_ptr<Connection> f = CreateExchangeFile(file);
            CreateExchangeTable(*f, *m_catalogue.table(QStringLiteral("BM_SP")));
            if (c.manifest)
                WriteManifest(*f, *c.manifest);
        }
        std::unique_ptr<Connection> f = OpenExchangeFile(file);
        try {
            CheckBaseDataFile(*f);
            ADD_FAILURE() << "accepted";
        } catch (const ExchangeFileError &e) {
            // The whole text is compared; the 0101 in the second message is taken from the branch
            // in the manifest.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
        }
        // The items in the account set are still those of SetUp.
        EXPECT_EQ(codes("BM_SP"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }
}

TEST_P(ExchangeFileTest, BusinessDataOfTheRangeGoesUpWithItsLinesAndTheShare)
{
    // Seven audited stock-ins on 2026-03-01..07, one unaudited and one of the day after.
    for (int d = 1; d <= 9; ++d) {
        const QString id = QStringLiteral("RK%1").arg(d);
        db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, SH) values(?, ?, '0101', ?)"),
                     {id, QStringLiteral("2026-03-0%1 10:00:00").arg(d == 9 ? 8 : d), d == 8 ? QStringLiteral("F")
                                                                                           : QStringLiteral("T")});
        // Two lines and one settlement row per document, so the counts in the file show whether
        // the details follow exactly the documents that were chosen.
        db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM) values(?, 1, 'A'), (?, 2, 'B')"), {id, id});
        db().execute(QStringLiteral("insert into RKD_JS(ID, XH, BM) values(?, 1, '01')"), {id});
    }
    // N1 was registered inside the range and O1 a year earlier, so just one partner is expected in
    // the file.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DJRQ) values('N1', '新客户', '2026-03-02 09:00:00'), "
                                "('O1', '老客户', '2025-01-01 09:00:00')"));
    ExchangeManifest branch;
    branch.ztKind = 1;
    branch.branch = QStringLiteral("0101");
    // Half of seven is 3.5, and three documents go, the first ones. A tenth is 0.7, less than one
    // document, and there all seven go. The second case has no log text to compare, hence the
    // null.
    const struct {
        const char *share;
        QStringList ids;
        const char *shareLine;
    } cases[] = {
        {"0.5", {"RK1", "RK2", "RK3"}, "采购入库单: 按比例导出 3/7 张单据"},
        {"0.1", {"RK1", "RK2", "RK3", "RK4", "RK5", "RK6", "RK7"}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.share);
        BusinessExport what;
        what.tables = {QStringLiteral("RKD_ZB")};
        what.from = QDate(2026, 3, 1);
        what.to = QDate(2026, 3, 7);
        what.share = Decimal::fromString(QString::fromLatin1(c.share));
        ExchangeLog log;
        // Both cases write to the same name, so the second export also has to replace the first.
        // The connection f ends with each pass and leaves the file closed.
        const QString file = path("BusinessData0101.db");
        ExportBusinessData(db(), m_catalogue, file, what, branch, log);
        if (c.shareLine) {
            EXPECT_EQ(log.value(0), QString::fromUtf8(c.shareLine));
        }
        // Partners are exported although the list names only RKD_ZB.
        EXPECT_TRUE(log.contains(QStringLiteral("往来单位: 1 条")));
        std::unique_ptr<Connection> f = OpenExchangeFile(file);
        QStringList ids;
        const RowSet rows = f->select(QStringLiteral("select ID from RKD_ZB order by ID"));
        for (int r = 0; r < rows.rowCount(); ++r)
            ids << rows.text(r, u"ID");
        EXPECT_EQ(ids, c.ids);
        // For three documents that makes 6 lines and 3 settlement rows, for seven 14 and 7;
        // details of a document left out would raise the count.
        EXPECT_EQ(f->scalar(QStringLiteral("select count(*) from RKD_MX")).toLongLong(), 2 * c.ids.size());
        EXPECT_EQ(f->scalar(QStringLiteral("select count(*) from RKD_JS")).toLongLong(), c.ids.size());
        EXPECT_EQ(f->scalar(QStringLiteral("select BM from BM_WLDW")).toString(), QStringLiteral("N1"));
        const std::optional<ExchangeManifest> m = ReadManifest(*f);
        // Must be fatal, as the optional is dereferenced in the lines that follow.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->content, ExchangeContent::BusinessData);
        EXPECT_EQ(m->branch, QStringLiteral("0101"));
        EXPECT_EQ(m->to, QDate(2026, 3, 7));
        // A base-data receive refuses it before touching anything.
        try {
            CheckBaseDataFile(*f);
            ADD_FAILURE() << "accepted";
        } catch (const ExchangeFileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("该文件是[门店0101业务数据]，不是总店基础数据，不能接收！"));
        }
    }
}

TEST_P(ExchangeFileTest, HeadOfficeConnectionFromTheSettings)
{
    // Returns the text of the refusal, or an empty string when the connection succeeds, so an
    // unexpected success fails the comparisons. An exception of another type is not caught and
    // fails the test.
    auto refusal = [](const ExchangeSettings &s) {
        try {
            ConnectHeadOffice(s);
        } catch (const ServiceError &e) {
            return e.message();
        }
        return QString();
    };
    ExchangeSettings s;
    // Settings are checked in order: with nothing filled in the server is reported, and the
    // database only once a server is given.
    EXPECT_EQ(refusal(s), QStringLiteral("[服务器]还没有配置！"));
    s.server = QStringLiteral("127.0.0.1:1");
    EXPECT_EQ(refusal(s), QStringLiteral("[数据库]还没有配置！"));
    s.dbname = QStringLiteral("hq");
    s.password = QStringLiteral("s3cret");
    // Server and database are now filled in, so this attempt gets as far as connecting and fails
    // there, on a local port where no database is expected.
    const QString failed = refusal(s);
    EXPECT_TRUE(failed.startsWith(kConnectFailedText)) << failed.toStdString();
    // The text may be shown to the user, so the password must not be part of it.
    EXPECT_FALSE(failed.contains(QStringLiteral("s3cret")));
    // The refusals above need no server and run on both kinds; a real connection is possible only
    // on the server kind.
    if (GetParam() != DBKind::Server)
        return;
    // The test server's database as the head office: a branch reads its rows.
    const ConnectionParams &p = fresh().params();
    // The same settings object is used again, so all four fields are overwritten, including the
    // made-up password.
    s.server = p.host + u':' + QString::number(p.port);
    s.dbname = p.database;
    s.user = p.user;
    s.password = p.password;
    std::unique_ptr<Connection> hq = ConnectHeadOffice(s);
    // The two items from SetUp, seen through the second connection.
    EXPECT_EQ(hq->scalar(QStringLiteral("select count(*) from BM_SP")).toLongLong(), 2);
}

} // namespace

// Each test runs on both kinds of account set, while the exchange file is made in its file form
// either way.
INSTANTIATE_TEST_SUITE_P(Kinds, ExchangeFileTest, kBothKinds, KindName);
