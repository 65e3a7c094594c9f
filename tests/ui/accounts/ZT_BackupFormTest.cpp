/*
 * Backs up a small account set through the backup dialog, damages the data and brings it back
 * through the restore dialog, then checks which file names are accepted and what
 * RegisterDataModules sets up. The dialogs receive the connection in their constructors, but take
 * the account-set name and date from the global login that initTestCase fills. Backups gather in
 * one program folder for the whole run, so the order of the slots matters: the restore test
 * expects to find a single backup and must run before the test that writes more.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "accounts/Backup.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ui/accounts/DataModules.h"
#include "ui/accounts/ZT_BackupForm.h"
#include "ui/accounts/ZT_RestoreForm.h"
#include "ui/accounts/ZT_SetupForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;
using namespace meddesk::uitest;

// The backup and restore dialogs on a fresh file account set.
class ZT_BackupFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Constructed closed and opened in initTestCase. The dialogs work on this very connection, so
    // it must outlive them.
    Connection m_db{QStringLiteral("backup-ui")};

    // Finds a component by object name and type and ends the run if there is none, so the result
    // is never null.
    template <class T>
    static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/backup-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        // The name and the date make up the proposed backup file name: 主帐套 and 12 March 2018 give
        // 主帐套(20180312).bak. They must be set before a dialog is constructed.
        CurrentLogin().ZTName = QStringLiteral("主帐套");
        CurrentLogin().ZTDatabase = p.file;
        CurrentLogin().WorkingDate = QDate(2018, 3, 12);
        CurrentLogin().UserCode = QStringLiteral("000");
        CurrentLogin().ComputerName = QStringLiteral("PC-01");
    }

    void cleanupTestCase()
    {
        // Removes a handler that a test may have left when a failed check ended it early. The
        // database is closed before its folder.
        setPromptHandler({});
        m_db.close();
        CloseProgramFolder();
    }

    void backupThenRestoreThroughTheDialogs()
    {
        SaidRecorder said;
        // The marker row: it is in the backup, is deleted afterwards, and can return only through
        // the restore.
        m_db.execute(QStringLiteral("insert into BM_BM (BM, MC) values ('01', '业务部')"));
        QString backupFile;
        {
            // The braces destroy the backup dialog before the data is changed and the restore
            // dialog opens.
            TFormZT_Backup dlg(m_db);
            QCOMPARE(part<QLineEdit>(dlg, "LabeledEdit_FileName")->text(), QStringLiteral("主帐套(20180312).bak"));
            QVERIFY(part<QRadioButton>(dlg, "RB1")->isChecked());
            QVERIFY(!part<QRadioButton>(dlg, "RB2")->isEnabled()); // no remote backup of a file account set
            // The dialog names our two kinds of database, none of another platform.
            QVERIFY(part<QRadioButton>(dlg, "RB1")->text().contains(QStringLiteral("SQLite文件帐套")));
            QVERIFY(part<QRadioButton>(dlg, "RB2")->text().contains(QStringLiteral("PostgreSQL服务器帐套")));
            // Reads the text property of every child widget, whatever its class. A widget without
            // that property gives an empty string and passes.
            for (const QWidget *w : dlg.findChildren<QWidget *>()) {
                const QString text = w->property("text").toString();
                QVERIFY2(!text.contains(QStringLiteral("SQL Server")) && !text.contains(QStringLiteral("SQLServer"))
                             && !text.contains(QStringLiteral("Access")),
                         qPrintable(text));
            }
            // True means that the backup was made. The file is then looked for in the backup
            // folder, although the dialog showed only its name.
            QVERIFY(dlg.BitBtn1Click());
            backupFile = ProgramPath(QStringLiteral("backup/主帐套(20180312).bak"));
            QVERIFY(QFileInfo(backupFile).isFile());
            QVERIFY(said.texts().contains(QStringLiteral("数据备份成功！")));
        }
        m_db.execute(QStringLiteral("delete from BM_BM"));

        // Answers Yes to whatever the restore asks, so the test does not wait for a user.
        setPromptHandler([](const QString &, const QString &, int) { return IdYes; });
        TFormZT_Restore dlg(m_db);
        auto *grid = part<QTableWidget>(dlg, "DBGridEh1");
        // Holds as long as no earlier slot has made another backup in this folder.
        QCOMPARE(grid->rowCount(), 1);
        // A double click on a row puts its file into the name field. The field may show native
        // separators, so they are converted before the comparison.
        dlg.DBGridEh1DblClick(0);
        QCOMPARE(QDir::fromNativeSeparators(part<QLineEdit>(dlg, "LabeledEdit_FileName")->text()), backupFile);
        QVERIFY(dlg.BitBtn1Click());
        QVERIFY(dlg.restored());
        // Queried through the same connection, which shows that it is usable after the restore as
        // well.
        QVERIFY(m_db.exists(QStringLiteral("select 1 from BM_BM where BM = '01'")));
        QVERIFY(said.texts().contains(QStringLiteral("数据恢复成功！")));
        setPromptHandler({});
    }

    void emptyFileNameIsRefused()
    {
        SaidRecorder said;
        TFormZT_Backup dlg(m_db);
        // The dialog starts with a proposed name, so it has to be emptied first. The refusal must
        // be the sole message.
        part<QLineEdit>(dlg, "LabeledEdit_FileName")->clear();
        QVERIFY(!dlg.BitBtn1Click());
        QCOMPARE(said.texts(), QStringList{QStringLiteral("[备份文件名称]还没有填写呢！")});
    }

    // An account-set name that looks like a path still backs up into the backup folder; a typed
    // name with a path is refused.
    void backupNamesStayInTheBackupFolder()
    {
        // The file checks below look under ProgramPath, so that folder and the default backup
        // folder have to be the same.
        QVERIFY(ProgramSubfolders().contains(kBackupFolderName));
        QCOMPARE(QDir(ProgramPath(kBackupFolderName)).absolutePath(), QDir(DefaultBackupFolder()).absolutePath());
        const QString before = CurrentLogin().ZTName;
        // Only the part after the last slash or backslash is kept: ../../x becomes x and C:..\y
        // becomes y, each followed by (20180312).bak.
        const struct {
            const char *name, *file;
        } cases[] = {{"../../x", "x"}, {"/abs", "abs"}, {"a\\b", "b"}, {"C:..\\y", "y"}};
        for (const auto &c : cases) {
            CurrentLogin().ZTName = QString::fromUtf8(c.name);
            SaidRecorder said;
            TFormZT_Backup dlg(m_db);
            const QString expected = QString::fromUtf8(c.file) + QStringLiteral("(20180312).bak");
            QCOMPARE(part<QLineEdit>(dlg, "LabeledEdit_FileName")->text(), expected);
            QVERIFY(dlg.BitBtn1Click());
            QVERIFY2(QFileInfo(ProgramPath(kBackupFolderName + u'/' + expected)).isFile(), c.name);
        }
        // The login is global, so the name is put back for the slots that follow.
        CurrentLogin().ZTName = before;
        // Seen from the backup folder, ../../x would end one level above the temporary folder, and
        // /abs at the root of the drive. Both places must stay empty.
        QVERIFY(!QFileInfo::exists(QDir(m_dir.path()).filePath(QStringLiteral("../x(20180312).bak"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/abs(20180312).bak")));

        SaidRecorder said;
        TFormZT_Backup dlg(m_db);
        auto *name = part<QLineEdit>(dlg, "LabeledEdit_FileName");
        name->clear();
        // Typed key by key as a user would. The message repeats ../z.bak in full, so the field
        // accepts the characters and the refusal comes with the click.
        QTest::keyClicks(name, QStringLiteral("../z.bak"));
        QVERIFY(!dlg.BitBtn1Click());
        QCOMPARE(said.texts(), QStringList{QStringLiteral("备份文件名称[../z.bak]不能含有路径或文件名不允许的字符！")});
        // This is where ../z.bak would have landed, one level above the backup folder.
        QVERIFY(!QFileInfo::exists(ProgramPath(QStringLiteral("z.bak"))));
    }

    void registrationSetsTheMenuItemsAndHooks()
    {
        // Both hooks are emptied first, so that finding them filled later proves that
        // RegisterDataModules did it. They are tested for holding a function, not called.
        TFormMain::BackupDialog() = {};
        TFormZT_Setup::PublicAction() = {};
        RegisterDataModules();
        for (const char *item : {"XT_Backup", "XT_Restore", "XT_InOut"})
            QVERIFY2(IsModuleRegistered(QString::fromLatin1(item)), item);
        QVERIFY(bool(TFormMain::BackupDialog()));
        QVERIFY(bool(TFormZT_Setup::PublicAction()));
    }
};

// Provides main; the moc output follows because the class lives in this .cpp file.
QTEST_MAIN(ZT_BackupFormTest)
#include "ZT_BackupFormTest.moc"
