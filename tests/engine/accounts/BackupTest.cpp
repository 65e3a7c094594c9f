/*
 * Checks backup, restore, log deletion and compaction on live account set databases. Most tests
 * follow one pattern: take a Snapshot, run the operation, and compare a second Snapshot with the
 * first. Departments added after a backup act as markers: they must vanish after a successful
 * restore and survive a refused one. BackupTest runs for the kinds in kBothKinds, while
 * ServerRestoreTest reuses its fixture for behaviour that only the server has.
 */
#include "accounts/Backup.h"

#include "accounts/Upgrade.h"
#include "base/ProgramFolder.h"
#include "services/PrintFormatResolver.h"
#include "sql/Catalogue.h"
#include "sql/Schema.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Every row of every catalogued table, as sorted texts per table.
std::map<QString, QStringList> Snapshot(Connection &db)
{
    std::map<QString, QStringList> out;
    // A table the database lacks gets no key, while an empty table gets an empty list, so a lost
    // table does not compare equal to an emptied one.
    for (const TableDef &t : Catalogue::builtIn().tables()) {
        if (!db.tableExists(t.name))
            continue;
        QStringList rows = RowTextsOf(db.select(QStringLiteral("select * from ") + t.name));
        // The select asks for no order, and a restored table may return its rows in another one;
        // sorting makes the comparison depend on content alone.
        rows.sort();
        out[t.name] = rows;
    }
    return out;
}

void AddDepartment(Connection &db, const QString &code, const QString &name)
{
    // Code and name are bound as values, so a name with quotes or SQL in it arrives as plain text.
    db.execute(QStringLiteral("insert into BM_BM (BM, MC, FL, CC) values (?, ?, '*', 1)"), {code, name});
}

// Gives each test a fresh account set with departments 01 and 02 and a temporary folder for its
// backups.
class BackupTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or a fatal failure in the base set-up only ends that function, so it has to be
        // checked here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        AddDepartment(db(), QStringLiteral("01"), QStringLiteral("业务部"));
        // A backup or restore that pasted values into SQL text would break on this quote or drop
        // the table.
        AddDepartment(db(), QStringLiteral("02"), QStringLiteral("财务部'; drop table BM_BM; --"));
    }
    QString backupPath(const QString &name = QStringLiteral("主帐套(20180312).bak")) const { return m_dir.filePath(name); }
    // Deletes the folder with its backups when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_P(BackupTest, BackupThenRestoreGivesBackEveryRow)
{
    // Taken before the backup, so the log row that the backup adds is not part of what the restore
    // is compared with.
    const auto before = Snapshot(db());
    const QString file = backupPath();
    BackupDatabase(db(), file, QStringLiteral("PC-01"), QStringLiteral("000"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    // The ".part" file must be gone once the call returns, leaving only the finished backup under
    // its own name.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));

    const RowSet log = db().select(QStringLiteral("select BF_FILE, JQH, CZY, XZ from GG_LOG_BF"));
    ASSERT_EQ(log.rowCount(), 1);
    // The log keeps the path with native separators, so a lookup or deletion by path has to use
    // the same form.
    EXPECT_EQ(log.text(0, u"BF_FILE"), QDir::toNativeSeparators(file));
    EXPECT_EQ(log.text(0, u"JQH"), QStringLiteral("PC-01"));
    EXPECT_EQ(log.text(0, u"CZY"), QStringLiteral("000"));

    // Changes after the backup: a row gone, a row changed, a row added.
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("update BM_BM set MC = 'x' where BM = '02'"));
    AddDepartment(db(), QStringLiteral("03"), QStringLiteral("新部门"));

    // A restore that only put missing rows back would return 01 but leave the changed 02 and the
    // added 03, and the comparison would fail.
    RestoreDatabase(db(), file);
    // The restore works on the caller's Connection, which must be open again when the call
    // returns.
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(Snapshot(db()), before);
    // The restored database takes writes.
    AddDepartment(db(), QStringLiteral("04"), QStringLiteral("之后"));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_BM where BM = '04'")));
}

TEST_P(BackupTest, SecondBackupOfTheDayReplacesTheFileAndAddsALogRow)
{
    const QString file = backupPath();
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    // The first backup was made earlier in the day.
    db().execute(QStringLiteral("update GG_LOG_BF set BF_TIME = ?"), {QDateTime(QDate(2018, 3, 12), QTime(8, 0))});
    // Only the second backup holds department 09, so its return after the restore shows that the
    // file was replaced and not kept.
    AddDepartment(db(), QStringLiteral("09"), QStringLiteral("第二次"));
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_LOG_BF where BF_FILE = ?"), {QDir::toNativeSeparators(file)}).toInt(), 2);
    db().execute(QStringLiteral("delete from BM_BM"));
    RestoreDatabase(db(), file);
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_BM where BM = '09'")));
}

// A failed restore leaves the old database whole and working.
TEST_P(BackupTest, FailedRestoreLeavesTheOldDatabaseWorking)
{
    const QString file = backupPath();
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    // Not in the backup, so an old database that had partly gone back to the backup's state would
    // differ from the snapshot below.
    AddDepartment(db(), QStringLiteral("05"), QStringLiteral("备份之后"));
    const auto before = Snapshot(db());

    if (GetParam() == DBKind::File) {
        // Interrupted after the copy: the rename fails.
        RestoreOptions options;
        // Takes the place of the step that puts the copy over the database. It touches neither
        // file and reports failure through its result and the error text.
        options.replaceFile = [](const QString &, const QString &, QString &error) {
            error = QStringLiteral("simulated");
            return false;
        };
        EXPECT_THROW(RestoreDatabase(db(), file, options), BackupError);
        // The prepared copy beside the database has to be removed as well when the swap fails.
        EXPECT_FALSE(QFileInfo::exists(db().params().file + QStringLiteral(".restoring")));
    } else {
        // A backup cut short: pg_restore fails half-way inside its one transaction.
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString cut = backupPath(QStringLiteral("cut.bak"));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Multiplying first keeps the fraction: 10000 bytes give 6666, while 2 / 3 on its own
        // would be 0.
        out.write(bytes.left(bytes.size() * 2 / 3));
        out.close();
        EXPECT_ANY_THROW(RestoreDatabase(db(), cut));
    }
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(Snapshot(db()), before);
    AddDepartment(db(), QStringLiteral("06"), QStringLiteral("仍可写"));
}

TEST_P(BackupTest, RestoreRefusesBadAndNewerBackups)
{
    const QString junk = backupPath(QStringLiteral("junk.bak"));
    {
        // The file is closed at the end of this block, so its bytes are on disk before the restore
        // reads it.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const auto before = Snapshot(db());
    EXPECT_ANY_THROW(RestoreDatabase(db(), junk));
    EXPECT_THROW(RestoreDatabase(db(), backupPath(QStringLiteral("missing.bak"))), BackupError);
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(Snapshot(db()), before);

    // A backup of a database that a newer program has stamped.
    db().execute(QStringLiteral("update GG_XTBL set SoftVersion = 'Ver99.1231'"));
    const QString newer = backupPath(QStringLiteral("newer.bak"));
    BackupDatabase(db(), newer, QStringLiteral("PC"), QStringLiteral("000"));
    // The live database gets its own stamp back, so the refusal can only come from the stamp
    // inside the backup.
    db().execute(QStringLiteral("update GG_XTBL set SoftVersion = ?"), {kSoftVersion});
    AddDepartment(db(), QStringLiteral("07"), QStringLiteral("保留"));
    try {
        RestoreDatabase(db(), newer);
        // Records the failure without leaving the test, so the checks on the database below still
        // run.
        ADD_FAILURE() << "a newer backup was restored";
    } catch (const BackupError &e) {
        // The message has to name the version found in the backup.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Ver99.1231"))) << e.message().toStdString();
    }
    EXPECT_EQ(ReadVersionStamp(db()), kSoftVersion);
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_BM where BM = '07'")));
}

// Empty, foreign and cut-short backups are refused with the system's words before anything is
// dropped, and a good backup restores right after them.
TEST_P(BackupTest, DamagedBackupsAreRefusedBeforeAnythingChanges)
{
    const QString good = backupPath();
    BackupDatabase(db(), good, QStringLiteral("PC"), QStringLiteral("000"));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    AddDepartment(db(), QStringLiteral("05"), QStringLiteral("备份之后"));
    const auto before = Snapshot(db());

    // Each case pairs a file content with the sentence it must be refused with. Ten bytes are
    // enough to recognise a server backup, which then counts as damaged, but not a file backup,
    // which counts as no backup at all. "tail" lacks only the last 100 bytes, so a check that
    // looked at the beginning alone would let it through.
    const struct {
        const char *name;
        QByteArray content;
        QString sentence;
    } cases[] = {
        {"empty", QByteArray(), kNotABackupText},
        {"text", QByteArray("这不是备份文件\n"), kNotABackupText},
        {"head", bytes.left(10), GetParam() == DBKind::Server ? kDamagedBackupText : kNotABackupText},
        {"half", bytes.left(bytes.size() / 2), kDamagedBackupText},
        {"tail", bytes.left(bytes.size() - 100), kDamagedBackupText},
    };
    for (const auto &c : cases) {
        const QString file = backupPath(QString::fromLatin1(c.name) + QStringLiteral(".bak"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        // Closing writes out what QFile still buffers; the restore opens the file by its name.
        out.close();
        try {
            RestoreDatabase(db(), file);
            ADD_FAILURE() << c.name << ": restored";
        } catch (const BackupError &e) {
            // Only the beginning is compared, which leaves room for details after the sentence.
            EXPECT_TRUE(e.message().startsWith(c.sentence)) << c.name << ": " << e.message().toStdString();
        }
        ASSERT_TRUE(db().isOpen()) << c.name;
        EXPECT_EQ(Snapshot(db()), before) << c.name;
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.content) << c.name; // the file is only read
    }
    // Department 05 was added after this backup, so it must now be gone, although it survived each
    // refusal above.
    RestoreDatabase(db(), good);
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from BM_BM where BM = '05'")));
}

TEST_P(BackupTest, DeletingLogsRemovesOnlyFilesInsideTheBackupFolder)
{
    QTemporaryDir outside;
    const QString inside1 = backupPath(QStringLiteral("a.bak"));
    const QString inside2 = backupPath(QStringLiteral("b.bak"));
    const QString kept = backupPath(QStringLiteral("c.bak"));
    const QString foreign = outside.filePath(QStringLiteral("d.bak"));
    for (const QString &f : {inside1, inside2, kept, foreign})
        BackupDatabase(db(), f, QStringLiteral("PC"), QStringLiteral("000"));

    // The paths are given in the native form the log holds, and the last argument lists the
    // folders in which files may be deleted.
    const int n = DeleteBackupLogs(db(), {QDir::toNativeSeparators(inside2), QDir::toNativeSeparators(foreign),
                                          QDir::toNativeSeparators(inside1)},
                                   {m_dir.path()});
    // Counts deleted files, not log rows: three rows go, but the foreign file stays, so the result
    // is 2.
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(QFileInfo::exists(inside1));
    EXPECT_FALSE(QFileInfo::exists(inside2));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(foreign)); // outside the backup folder: the log row goes, the file stays
    const RowSet log = db().select(QStringLiteral("select BF_FILE from GG_LOG_BF"));
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.text(0, u"BF_FILE"), QDir::toNativeSeparators(kept));
}

TEST_P(BackupTest, CompactionKeepsTheRows)
{
    // Only the content is compared; the test says nothing about the size after compaction.
    const auto before = Snapshot(db());
    CompactDatabase(db());
    EXPECT_EQ(Snapshot(db()), before);
}

TEST(BackupNames, FileNameCarriesTheWorkingDate)
{
    // The date is an argument and not the clock's, written as year, month and day: 12 March 2018
    // gives 20180312.
    EXPECT_EQ(BackupFileName(QStringLiteral("主帐套"), QDate(2018, 3, 12)), QStringLiteral("主帐套(20180312).bak"));
}

// The default name is a bare file name, whatever the account set is called.
TEST(BackupNames, AccountSetNamesAreCutToABareFileName)
{
    // The part after the last slash or backslash is kept, then characters that file names do not
    // take are dropped: "C:x" becomes "Cx", as the colon is no separator. When nothing usable is
    // left, as with "..", "" or "x/..", the name falls back to "帐套".
    const struct {
        const char *name, *file;
    } cases[] = {
        {"../../x", "x"}, {"/abs", "abs"}, {"a\\b", "b"}, {"C:x", "Cx"}, {"D:\\帐套\\主", "主"}, {"..", "帐套"},
        {"", "帐套"}, {"x/..", "帐套"}, {"a<b>|c?*:\"", "abc"}, {"tab\there", "tabhere"},
    };
    for (const auto &c : cases) {
        const QString made = BackupFileName(QString::fromUtf8(c.name), QDate(2018, 3, 12));
        EXPECT_EQ(made, QString::fromUtf8(c.file) + QStringLiteral("(20180312).bak")) << c.name;
        // Cutting a finished name a second time must change nothing.
        EXPECT_EQ(BareFileName(made), made) << c.name;
        // Joined to a folder, the name must stay directly in it; a separator left in the name
        // would change the absolute path.
        EXPECT_EQ(QFileInfo(QDir(QStringLiteral("/b")).filePath(made)).absolutePath(), QStringLiteral("/b")) << c.name;
    }
}

// A suite of its own, so that it can be instantiated for the server alone while sharing the set-up
// of BackupTest.
class ServerRestoreTest : public BackupTest {};

TEST_P(ServerRestoreTest, RefusedWhileAnotherSessionUsesTheDatabase)
{
    const QString file = backupPath();
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    AddDepartment(db(), QStringLiteral("08"), QStringLiteral("另一用户"));
    // Held until the end of the test, so the second session is still connected when the restore is
    // tried.
    auto other = fresh().connectAgain();
    ASSERT_TRUE(other->isOpen());
    EXPECT_THROW(RestoreDatabase(db(), file), BackupError);
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_BM where BM = '08'")));
}

// A restore the server refuses half-way (a view of the account set depends on a table the backup
// replaces) leaves the database as it was and no session of its own behind: the next attempt
// is not refused as "in use".
TEST_P(ServerRestoreTest, AFailedRestoreEndsItsOwnSessions)
{
    const QString file = backupPath();
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    AddDepartment(db(), QStringLiteral("08"), QStringLiteral("之后"));
    // PostgreSQL does not drop a table that a view depends on unless told to cascade. The view is
    // made after the backup, so the backup knows nothing of it.
    db().execute(QStringLiteral("create view depends_on_bm as select BM from BM_BM"));
    try {
        RestoreDatabase(db(), file);
        ADD_FAILURE() << "restored over a dependent view";
    } catch (const BackupError &e) {
        EXPECT_TRUE(e.message().startsWith(kServerRestoreFailedText)) << e.message().toStdString();
    }
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_BM where BM = '08'")));
    // Leaves out the asking session itself, so 0 means that the failed restore left no other
    // session on this database.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                         "and pid <> pg_backend_pid()"))
                  .toInt(),
              0);
    // With the view gone the same file must restore, which a leftover session would prevent.
    db().execute(QStringLiteral("drop view depends_on_bm"));
    RestoreDatabase(db(), file);
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from BM_BM where BM = '08'")));
}

// Without statistics the server plans the stock lookups of an audit as whole-table reads: a
// restore and a bulk load leave them in place.
TEST_P(ServerRestoreTest, RestoredAndBulkLoadedTablesCarryStatistics)
{
    // pg_stats has rows only for analysed columns. Table names are given in lower case because
    // PostgreSQL folds unquoted names.
    const QString statistics = QStringLiteral("select count(*) from pg_stats where schemaname = current_schema() and tablename = ?");
    const QString file = backupPath();
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    RestoreDatabase(db(), file);
    EXPECT_GT(db().scalar(statistics, {QStringLiteral("bm_bm")}).toInt(), 0);

    // Makes 500 stock rows, S1 to S500, in one statement.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                "select '01', '01', 'S' || i, 'B0', 1, 1, 1 from generate_series(1, 500) i"));
    // The second name is no table and carries a drop statement; it must neither raise an error nor
    // be run, which the last check on BM_BM confirms.
    AnalyzeTables(db(), {QStringLiteral("KC_KCDTB"), QStringLiteral("NO_SUCH_TABLE; drop table BM_BM")});
    EXPECT_GT(db().scalar(statistics, {QStringLiteral("kc_kcdtb")}).toInt(), 0);
    // reltuples is an estimate, but a table this small is read whole when analysed, so it comes
    // out as exactly 500.
    EXPECT_EQ(db().scalar(QStringLiteral("select cast(reltuples as integer) from pg_class where relname = 'kc_kcdtb'")).toInt(), 500);
    EXPECT_TRUE(db().tableExists(QStringLiteral("BM_BM")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackupTest, kBothKinds, KindName);
// Server only, since these tests query PostgreSQL's own system views and count its sessions.
INSTANTIATE_TEST_SUITE_P(Kinds, ServerRestoreTest, ::testing::Values(DBKind::Server), KindName);

} // namespace
