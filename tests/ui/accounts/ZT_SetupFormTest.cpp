/*
 * Drives the account-set dialog through its named widgets and reads the outcome back from GG_ZT,
 * the registry table. One TFormDM owns the registry connection for the whole run, while each test
 * builds its own dialog on it. Before a test, the rows above XH 1 are removed, so work starts from
 * the demonstration set alone, and a test that removes that row has to put it back. The program
 * folder must be open before the module opens its database and may close only after the module is
 * gone.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountRegistry.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ui/accounts/ZT_SetupForm.h"
#include "ui/accounts/ZT_UpdateDBForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/shell/DMForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// The set-up dialog over the registry of a temporary program folder: its pages, its buttons'
// validation messages and what its edits write into GG_ZT.
class ZT_SetupFormTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_dm and so destroyed after it: the directory outlasts the connections to
    // files inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

    template <class T>
    static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // Asking for QAbstractButton covers both the QPushButton and the QToolButton controls of the
    // dialog.
    static void click(QWidget &w, const char *name) { part<QAbstractButton>(w, name)->click(); }
    // setText does not emit editingFinished, the signal a line edit gives when the user leaves it.
    // It is raised by hand so that the dialog takes over the new text.
    static void type(QWidget &w, const char *name, const QString &text)
    {
        auto *e = part<QLineEdit>(w, name);
        e->setText(text);
        emit e->editingFinished();
    }
    static GridModel *grid(QWidget &w) { return part<DataGrid>(w, "DBGridEh1")->gridModel(); }
    // Sets the check state through the model, as a click on the box would. The events are then
    // processed so that anything the dialog has queued is done before the caller looks. Column 3
    // is Access, 4 SQLServer and 6 the default mark.
    static void tick(QWidget &w, int row, int column, bool on)
    {
        GridModel *m = grid(w);
        QVERIFY(m->setData(m->index(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        QCoreApplication::processEvents();
    }
    Connection &zt() { return m_dm->ZTConnection(); }
    // Reads the table again on each call, so the assertions see what was written and not what the
    // dialog holds.
    QList<AccountSet> registry() { return ListAccountSets(zt()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        m_dm->OpenSystemDatabase(); // the demonstration account set, as the default
        // New rows take their database names from this date, which gives MyDB20240506 below.
        CurrentLogin().WorkingDate = QDate(2024, 5, 6);
    }

    // Row 1 is left alone because the tests count from it: the first inserted row gets XH 2 and
    // grid row 1.
    void init()
    {
        if (!zt().isOpen())
            m_dm->OpenSystemDatabase();
        zt().execute(QStringLiteral("delete from GG_ZT where XH>1"));
    }

    // The module holds the registry connection, so it goes before the folder is closed.
    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    void opensOnTheRegistryWithThePageOfTheCurrentRow()
    {
        TFormZT_Setup dlg(*m_dm);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("帐套管理(配置)"));
        QCOMPARE(part<QLabel>(dlg, "lbBanner")->text(), QStringLiteral("功能：用于新建.修改.删除帐套。"));
        QCOMPARE(grid(dlg)->rowCount(), 1);
        QCOMPARE(grid(dlg)->displayText(0, 1), QStringLiteral("演示帐套"));
        QCOMPARE(grid(dlg)->headerData(3, Qt::Horizontal).toString(), QStringLiteral("数据库类型\nAccess"));
        QCOMPARE(part<DataGrid>(dlg, "DBGridEh1")->frozenColumns(), 2);
        auto *pc = part<QTabWidget>(dlg, "Pc");
        // The demonstration set is a file database: page 0 is for files, page 1 for servers, and
        // only the matching one shows. Page 2 holds the instructions and stays.
        QVERIFY(pc->isTabVisible(0));
        QVERIFY(!pc->isTabVisible(1));
        QVERIFY(pc->isTabVisible(2));
        QCOMPARE(pc->tabText(0), QStringLiteral("请配置[演示帐套]数据库"));
        QCOMPARE(pc->tabText(2), QStringLiteral("操作方法"));
        QCOMPARE(part<QPushButton>(dlg, "btPublic")->text(), QStringLiteral("压缩修复数据库"));
        // There is one button panel for both pages, and it is moved to the page in use. The server
        // test finds the same panel under TabSheet2.
        QCOMPARE(part<QWidget>(dlg, "Panel_Button")->parentWidget(), part<QWidget>(dlg, "TabSheet1"));
        QCOMPARE(part<QLineEdit>(dlg, "Edit_dbname_a")->text(), QStringLiteral("demo.db"));
        QCOMPARE(part<QLineEdit>(dlg, "Edit_password")->echoMode(), QLineEdit::Password);
        QVERIFY(part<QPlainTextEdit>(dlg, "Memo1")->toPlainText().startsWith(QStringLiteral("计算机名：")));
        QVERIFY(part<QPlainTextEdit>(dlg, "Memo1")->isReadOnly());
        QCOMPARE(part<QLabel>(dlg, "lbMessage")->text(),
                 QStringLiteral("系统默认的数据库存放位置是 ") + ProgramFolder() + QStringLiteral("data"));
        QCOMPARE(part<QPushButton>(dlg, "btCreate")->text(), QStringLiteral("创建正式数据库"));
        QCOMPARE(part<QPushButton>(dlg, "btDemo")->text(), QStringLiteral("创建演示数据库"));
        QCOMPARE(part<QPushButton>(dlg, "btUpdate")->text(), QStringLiteral("升级数据库"));
        QCOMPARE(part<QToolButton>(dlg, "nbDelete")->toolTip(), QStringLiteral("删除"));
    }

    void anEmptyRegistryShowsTheAccessPageWithoutAName()
    {
        // The rows are kept because init() only deletes and could not bring row 1 back for the
        // following tests.
        const QList<AccountSet> kept = registry();
        zt().execute(QStringLiteral("delete from GG_ZT"));
        {
            // The inner block ends the dialog before the rows are put back, so it never sees the
            // registry change underneath it.
            TFormZT_Setup dlg(*m_dm);
            QCOMPARE(grid(dlg)->rowCount(), 0);
            QCOMPARE(part<QTabWidget>(dlg, "Pc")->tabText(0), QStringLiteral("请配置[]数据库"));
            QVERIFY(part<QTabWidget>(dlg, "Pc")->isTabVisible(0));
        }
        for (const AccountSet &a : kept)
            InsertRegistryRow(zt(), a, m_dm->Secrets());
    }

    void insertingAndDeletingKeepTheOrderWithoutGaps()
    {
        TFormZT_Setup dlg(*m_dm);
        // Two inserts after the demonstration row give XH 2 and 3, and the last one becomes
        // current at index 2.
        click(dlg, "nbInsert");
        click(dlg, "nbInsert");
        QList<AccountSet> rows = registry();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].xh, 3);
        // The file name carries the .db extension and the server name does not; both are MyDB plus
        // the working date as yyyymmdd.
        QCOMPARE(rows[2].dbName1, QStringLiteral("MyDB20240506.db"));
        QCOMPARE(rows[2].dbName2, QStringLiteral("MyDB20240506"));
        QCOMPARE(rows[2].timeOut, 15);
        QCOMPARE(dlg.currentRow(), 2);
        QCOMPARE(grid(dlg)->rowCount(), 3);

        // Goes to the current row, XH 3. The name marks it, so that it can be recognised after it
        // has moved up.
        type(dlg, "Edit_dbname_a", QStringLiteral("第三"));
        dlg.setCurrentRow(1);
        click(dlg, "nbDelete"); // no question
        rows = registry();
        QCOMPARE(rows.size(), 2);
        // With XH 2 deleted, the old third row takes its number. The grid has to show the new
        // number too, not just the table.
        QCOMPARE(rows[1].xh, 2);
        QCOMPARE(rows[1].dbName1, QStringLiteral("第三"));
        QCOMPARE(grid(dlg)->displayText(1, 0), QStringLiteral("2"));
    }

    void theFilePageNamesWhatIsMissing()
    {
        TFormZT_Setup dlg(*m_dm);
        click(dlg, "nbInsert");
        SaidRecorder said;
        type(dlg, "Edit_dbname_a", QString());
        // The same empty box gives two wordings: the upgrade button asks for the database, the
        // create button for the database file.
        click(dlg, "btUpdate");
        click(dlg, "btCreate");
        type(dlg, "Edit_dbname_a", QStringLiteral("无此帐套"));
        click(dlg, "btUpdate");
        // The third text shows how a typed name becomes a path: the name is placed in the data
        // folder and gets .db appended.
        QCOMPARE(said.texts(), (QStringList{QStringLiteral("[数据库]没有填写！"), QStringLiteral("[数据库文件]没有填写！"),
                                            QStringLiteral("数据库") + ProgramPath(QStringLiteral("data/无此帐套.db"))
                                                + QStringLiteral("不存在！")}));
        for (const Said &s : said.said)
            QCOMPARE(s.caption, QStringLiteral("提示："));
        // A refused click must stop before it opens anything.
        QVERIFY(!dlg.databaseConnection().isOpen());
    }

    void theServerPageNamesTheLastEmptyField()
    {
        TFormZT_Setup dlg(*m_dm);
        click(dlg, "nbInsert");
        // The type is written to the registry by the tick itself, and the page, the button panel
        // and the text of btPublic follow it.
        tick(dlg, 1, 4, true); // SQLServer
        QCOMPARE(registry()[1].dbType, DBKind::Server);
        auto *pc = part<QTabWidget>(dlg, "Pc");
        QVERIFY(pc->isTabVisible(1));
        QVERIFY(!pc->isTabVisible(0));
        // The brackets are empty because a new row has no account-set name yet.
        QCOMPARE(pc->tabText(1), QStringLiteral("请配置[]数据库"));
        QCOMPARE(part<QPushButton>(dlg, "btPublic")->text(), QStringLiteral("清除数据库日志"));
        QCOMPARE(part<QWidget>(dlg, "Panel_Button")->parentWidget(), part<QWidget>(dlg, "TabSheet2"));
        QCOMPARE(dlg.databasePage(), 1);

        SaidRecorder said;
        // All three boxes are emptied first, so the sequence of messages shows the precedence:
        // server, then user, then database. Filling one box after each click uncovers the next.
        type(dlg, "Edit_server", QString());
        type(dlg, "Edit_user", QString());
        type(dlg, "Edit_dbname_s", QString());
        click(dlg, "btUpdate");
        type(dlg, "Edit_server", QStringLiteral("127.0.0.1"));
        click(dlg, "btUpdate");
        type(dlg, "Edit_user", QStringLiteral("meddesk"));
        click(dlg, "btUpdate");
        QCOMPARE(said.texts(), (QStringList{QStringLiteral("[服务器]没有填写！"), QStringLiteral("[用户名]没有填写！"),
                                            QStringLiteral("[数据库]没有填写！")}));

        // Ticking Access again brings the file page back.
        tick(dlg, 1, 3, true);
        // The way back is tested as well, since the row keeps the settings of both kinds and only
        // the type decides which page is used.
        QCOMPARE(registry()[1].dbType, DBKind::File);
        QVERIFY(pc->isTabVisible(0));
        QCOMPARE(part<QPushButton>(dlg, "btPublic")->text(), QStringLiteral("压缩修复数据库"));
    }

    void aTypedPasswordIsStoredEncrypted()
    {
        TFormZT_Setup dlg(*m_dm);
        click(dlg, "nbInsert");
        tick(dlg, 1, 4, true);
        type(dlg, "Edit_password", QStringLiteral("秘密-42"));
        // Selects the raw column, so the text is seen as it lies in the table.
        const QString stored = zt().scalar(QStringLiteral("select UserPass from GG_ZT where XH=2")).toString();
        QVERIFY(SecretBox::isEncrypted(stored));
        QVERIFY(!stored.contains(QStringLiteral("秘密")));
        QCOMPARE(m_dm->Secrets().decrypt(stored), QStringLiteral("秘密-42"));
        // Leaving the box unchanged writes nothing new.
        type(dlg, "Edit_password", QStringLiteral("秘密-42"));
        QCOMPARE(zt().scalar(QStringLiteral("select UserPass from GG_ZT where XH=2")).toString(), stored);

        // Passwords that look like stored values are still encrypted and read back as typed,
        // even a copy of the stored value itself.
        for (const QString &typed : {QStringLiteral("enc1:"), QStringLiteral("enc1:abc"), stored}) {
            // An encryption step that passed over text already looking encrypted would store
            // `stored` unchanged and fail the next comparison. The box must go on showing the
            // typed text, not the stored form.
            type(dlg, "Edit_password", typed);
            const QString now = zt().scalar(QStringLiteral("select UserPass from GG_ZT where XH=2")).toString();
            QVERIFY(now != typed);
            QCOMPARE(m_dm->Secrets().decrypt(now), typed);
            QCOMPARE(part<QLineEdit>(dlg, "Edit_password")->text(), typed);
        }
    }

    void theDefaultMarkMovesWithTheTick()
    {
        TFormZT_Setup dlg(*m_dm);
        click(dlg, "nbInsert");
        // Inserting a row does not move the default mark; only a tick does.
        QVERIFY(registry()[0].isDefault);
        tick(dlg, 1, 6, true);
        QVERIFY(!registry()[0].isDefault);
        QVERIFY(registry()[1].isDefault);
        // The tick was set on the other row, so this checks that the grid also redraws the row
        // that lost the mark.
        QCOMPARE(grid(dlg)->data(grid(dlg)->index(0, 6), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Puts the mark back on row 1. Left on row 2, it would vanish when init() deletes that row
        // before the next test.
        tick(dlg, 0, 6, true);
        QVERIFY(registry()[0].isDefault);
        QVERIFY(!registry()[1].isDefault);
    }

    void creatingAFormalDatabaseAsksBeforeRecreatingIt()
    {
        TFormZT_Setup dlg(*m_dm);
        click(dlg, "nbInsert");
        type(dlg, "Edit_dbname_a", QStringLiteral("新公司"));
        const QString file = ProgramPath(QStringLiteral("data/新公司.db"));
        // The first creation is to run without a question, which needs the file to be absent.
        QFile::remove(file);
        {
            SaidRecorder said;
            ScriptedPrompts prompts;
            click(dlg, "btCreate");
            QVERIFY(prompts.asked.isEmpty());
            QCOMPARE(said.texts(), QStringList{QStringLiteral("创建正式数据库成功！")});
        }
        QVERIFY(QFile::exists(file));
        QVERIFY(dlg.databaseConnection().isOpen());
        // A marker row: it exists only in this database, so recreating the file would lose it.
        dlg.databaseConnection().execute(QStringLiteral("insert into BM_DQ(BM,MC,FL,QY_FLAG) values('9','留','*','T')"));
        {
            SaidRecorder said;
            // The demonstration button works on the same file and has to ask as well. After the
            // answer No, neither a success nor an error message may follow.
            ScriptedPrompts prompts({IdNo});
            click(dlg, "btDemo");
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("数据库") + file + QStringLiteral("已存在，您确信要重新创建吗?"));
            QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示："));
            QVERIFY(said.said.isEmpty());
        }
        // A second connection reads the file itself, independent of what the dialog's connection
        // has open.
        Connection check(QStringLiteral("check"));
        ConnectionParams p;
        p.file = file;
        check.open(p);
        QVERIFY(check.exists(QStringLiteral("select 1 from BM_DQ where BM='9'")));
    }

    void theUpgradeButtonOpensTheUpgradeDialogOnTheRow()
    {
        TFormZT_Setup dlg(*m_dm);
        bool seen = false;
        // The click below does not return until the upgrade dialog closes. The timer is set
        // beforehand and fires inside that dialog's event loop.
        QTimer::singleShot(0, this, [&seen] {
            auto *up = qobject_cast<TFormZT_UpdateDB *>(QApplication::activeModalWidget());
            seen = up != nullptr;
            // Closes whatever modal dialog is up, even an unexpected one, because the click would
            // otherwise wait for ever. The failure then shows in `seen`.
            if (QWidget *w = QApplication::activeModalWidget())
                static_cast<QDialog *>(w)->reject();
        });
        click(dlg, "btUpdate");
        QVERIFY(seen);
        QVERIFY(dlg.databaseConnection().isOpen());
        // The row's database has to be opened before the upgrade dialog gets it; here it is the
        // file of the demonstration set, the current row on opening.
        QCOMPARE(dlg.databaseConnection().params().file, ProgramPath(QStringLiteral("data/demo.db")));
    }
};

QTEST_MAIN(ZT_SetupFormTest)
#include "ZT_SetupFormTest.moc"
