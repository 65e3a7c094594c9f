// The system log viewer, a print-format registry window and the mini analyser on a fresh file
// account set.
#include "ui/shell/MainWindowTestSupport.h"

#include "accounts/AccountSets.h"
#include "accounts/FormatRegistry.h"
#include "accounts/SqlConsole.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/accounts/FxqForm.h"
#include "ui/accounts/PrintFormat_BBForm.h"
#include "ui/accounts/PrintFormat_DJForm.h"
#include "ui/accounts/SystemLogForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// Drives the log, print-format and analyser windows directly by calling their click handlers, then
// compares what they show with what the database holds. Qt Test runs the private slots in
// declaration order: initTestCase builds one account set that the tests share, and init runs
// before each test. The windows are constructed without a connection, so the shared one is
// registered through SetAccountConnection before any of them exists. As rows outlive a test, each
// test first deletes the rows it is about to count or insert. Prompts are answered by
// ScriptedPrompts and messages are collected by SaidRecorder, so no test waits for a user.
class SystemWindowsFormTest : public QObject {
    Q_OBJECT

private:
    // Holds the program folder and the loose files of the tests. It is declared before the
    // connection, so it is destroyed after it and the database file is not removed while still
    // open.
    QTemporaryDir m_dir;
    // Empty until initTestCase creates it, because the database path is known only once the
    // program folder is open. cleanupTestCase resets it before that folder is closed.
    std::unique_ptr<Connection> m_db;

    // Looks a component up by object name and type, at any depth below the window. A missing one
    // aborts the whole run through qFatal, so callers may use the result without a null check.
    template <class T> static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // Dereferences the pointer unchecked, so it may be used only between initTestCase and
    // cleanupTestCase.
    Connection &db() { return *m_db; }
    // Writes a log row straight into the table, so a test chooses the exact time and user. The
    // time is text in the form 2026-12-21 08:00:00; the computer name and address are the same for
    // every row.
    void log(const QString &bm, const QString &mc, const QString &time, const QString &content)
    {
        db().execute(QStringLiteral("insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,COMPUTER_IP) values(?,?,?,?,?,?)"),
                     {bm, mc, time, content, QStringLiteral("PC-A"), QStringLiteral("10.0.0.1")});
    }
    // Creates the parent folders first, since opening a file for writing does not create them. An
    // existing file is overwritten. The path is handed back so that a caller can write and keep
    // the name in one statement.
    static QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to come before ProgramPath, which resolves the database file inside this folder.
        OpenProgramFolder(m_dir.path());
        m_db = std::make_unique<Connection>(QStringLiteral("system-windows"));
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/system.db"));
        m_db->open(p);
        // Creates the tables the tests write to from the built-in catalogue; without it the first
        // delete would already fail.
        QVERIFY(BuildAccountSet(*m_db, Catalogue::builtIn(), false, 0));
        SetAccountConnection(m_db.get());
    }

    void cleanupTestCase()
    {
        // The registered pointer is raw, so it is withdrawn before the connection it points to is
        // destroyed.
        SetAccountConnection(nullptr);
        m_db.reset();
        CloseProgramFolder();
    }

    // Runs before every test, so a test that ends as the user zhang does not pass his limited
    // rights on to the next one.
    void init() { SetUser(QStringLiteral("admin"), {}); }

    // ---- the system log ----------------------------------------------------------------------

    void theLogListsItsRangeAndFiltersTheListedRows()
    {
        db().execute(QStringLiteral("delete from GG_LOG"));
        // Must be set before the window is constructed, because the window takes its starting date
        // from it, as the date picker check shows.
        CurrentLogin().WorkingDate = QDate(2026, 12, 21);
        // Three rows probe the end of the range: 23:59:30 on the 21st belongs to the day, 00:00:00
        // on the 22nd does not, so listing the 21st gives 2 rows. The codes 101 and 01 and the
        // name 员工01 all contain 01, which the filter checks below make use of.
        log(QStringLiteral("101"), QStringLiteral("李四"), QStringLiteral("2026-12-21 23:59:30"), QStringLiteral("进入系统(后台)"));
        log(QStringLiteral("01"), QStringLiteral("员工01"), QStringLiteral("2026-12-21 08:00:00"), QStringLiteral("退出系统(后台)"));
        log(QStringLiteral("02"), QStringLiteral("王五"), QStringLiteral("2026-12-22 00:00:00"), QStringLiteral("进入系统(后台)"));
        TFormSystemLog w;
        QCOMPARE(part<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2026, 12, 21));
        QCOMPARE(w.model()->rowCount(), 0); // nothing until listed
        w.tbSumClick();
        QCOMPARE(w.model()->rowCount(), 2);
        QCOMPARE(w.model()->displayText(0, 2), QStringLiteral("2026-12-21 23:59:30"));

        auto *field = part<QComboBox>(w, "ComboBox_FilterItems");
        auto *text = part<QLineEdit>(w, "Edit_FilterContent");
        field->setCurrentIndex(1); // 员工编码
        // Setting the text is enough to filter; no second listing is asked for. Code 101 ends in
        // 01 and is still left out, so this field does not match in the middle of a value.
        text->setText(QStringLiteral("01"));
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->displayText(0, 0), QStringLiteral("01"));
        // Another field empties the text and with it the filter.
        field->setCurrentIndex(0);
        QVERIFY(text->text().isEmpty());
        QCOMPARE(w.model()->rowCount(), 2);
        // The same 01 under item 0 leaves the row named 员工01, while 李四 with code 101 stays out.
        text->setText(QStringLiteral("01"));
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->displayText(0, 1), QStringLiteral("员工01"));
    }

    void emptyingAsksAndNeedsTheWindowsRight()
    {
        db().execute(QStringLiteral("delete from GG_LOG"));
        CurrentLogin().WorkingDate = QDate(2026, 12, 21);
        log(QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("2026-12-21 08:00:00"), QStringLiteral("进入系统(后台)"));
        TFormSystemLog w;
        // Fills the list first, so that the later counts can show whether the window kept or
        // dropped its row.
        w.tbSumClick();
        {
            // Answers the question with No and records it. The braces end this script before the
            // next one is set up.
            ScriptedPrompts prompts({IdNo});
            w.tbClearClick();
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("您确信要清空日志吗?\n\n日志被清空后将不能再恢复！"));
            QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示："));
            QCOMPARE(prompts.asked[0].flags, mb::Question);
        }
        QCOMPARE(w.model()->rowCount(), 1);
        // Holds a right, but not the one for the log. Even with Yes scripted the row has to
        // survive, and this is checked in the table itself rather than in the window.
        SetUser(QStringLiteral("zhang"), QStringLiteral("'FZ_GZ'"));
        {
            ScriptedPrompts prompts({IdYes});
            w.tbClearClick();
        }
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from GG_LOG")).toInt(), 1);
        // With FZ_LOG and a Yes the rows go, and the list follows without another tbSumClick.
        SetUser(QStringLiteral("zhang"), QStringLiteral("'FZ_LOG'"));
        {
            ScriptedPrompts prompts({IdYes});
            w.tbClearClick();
        }
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from GG_LOG")).toInt(), 0);
        QCOMPARE(w.model()->rowCount(), 0);
    }

    // ---- the print-format registries -----------------------------------------------------------

    void savingStoresEveryRowsFileWhereverTheCursorIs()
    {
        db().execute(QStringLiteral("delete from GG_PZ"));
        // Two rows without a file, IDs 1 and 2. The list shows the full name joined with the
        // attribute, so ID 1 reads 单据1(A).
        for (int id : {1, 2})
            db().execute(QStringLiteral("insert into GG_PZ(ID,ShortName,FullName,Attribute,FileName,AllCopies,AllRows,Preview,IsPrint) "
                                        "values(?,?,?,?,?,?,?,?,?)"),
                         {id, QStringLiteral("K%1").arg(id), QStringLiteral("单据%1").arg(id), QStringLiteral("(A)"), QString(), 1,
                          0, QStringLiteral("F"), QStringLiteral("T")});
        const PrintRegistry &dj = PrintRegistryOf(QStringLiteral("DJ"));
        // The two files cover both ways of naming a choice: a.mpf lies in the custom folder of 单据1
        // and is later chosen by its bare name, b.mpf lies elsewhere and is chosen by its full
        // path.
        writeFile(CustomFolder(dj, QStringLiteral("单据1")) + QStringLiteral("a.mpf"), "FORMAT-1");
        const QString second = writeFile(m_dir.path() + QStringLiteral("/elsewhere/b.mpf"), "FORMAT-2");

        TFormPrintFormat_DJ w;
        QCOMPARE(w.windowTitle(), QStringLiteral("单据打印格式设置 ( 全局打印格式 )"));
        QCOMPARE(w.model()->rowCount(), 2);
        QCOMPARE(w.model()->displayText(0, 0), QStringLiteral("单据1(A)"));
        // The registry decides which rows exist, so the model must refuse to add one.
        QVERIFY(!w.model()->insertRows(0, 1));
        w.setChosenFile(0, QStringLiteral("a.mpf"));
        w.setChosenFile(1, second);
        // Puts the cursor on the second row. Row 0 must be saved all the same, and the removal
        // further down acts on this row.
        w.grid()->setCurrentIndex(w.model()->index(1, 1));
        SaidRecorder said;
        // One save stores both files and says so once. The contents are read back from the
        // database by ID, so the bytes themselves are compared and not just the names in the grid.
        QVERIFY(w.tbSaveClick());
        QCOMPARE(said.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(StoredFormatFile(db(), dj, 1), QByteArray("FORMAT-1"));
        QCOMPARE(StoredFormatFile(db(), dj, 2), QByteArray("FORMAT-2"));
        QVERIFY(!w.model()->isModified());
        QVERIFY(!w.model()->displayText(0, 5).isEmpty());

        // Removing the current row's format.
        {
            // Removal reaches the database without a separate save: ID 2 loses its stored bytes
            // and its file name in the grid, while ID 1 keeps FORMAT-1.
            ScriptedPrompts prompts({IdYes});
            w.tbRemoveClick();
        }
        QVERIFY(StoredFormatFile(db(), dj, 2).isEmpty());
        QVERIFY(w.model()->displayText(1, 1).isEmpty());
        QCOMPARE(StoredFormatFile(db(), dj, 1), QByteArray("FORMAT-1"));
    }

    void designingOpensTheEditorOfTheFilesKind()
    {
        db().execute(QStringLiteral("delete from GG_BB"));
        // This report names a file that is never created, which leads to the message about a
        // missing file. The next one has no file name until the test chooses one.
        db().execute(QStringLiteral("insert into GG_BB(ID,ShortName,FullName,FileName,Preview) values(?,?,?,?,?)"),
                     {1, QStringLiteral("R1"), QStringLiteral("库存汇总表"), QStringLiteral("gone.mpf"), QStringLiteral("F")});
        db().execute(QStringLiteral("insert into GG_BB(ID,ShortName,FullName,FileName,Preview) values(?,?,?,?,?)"),
                     {2, QStringLiteral("R2"), QStringLiteral("进货分析"), QString(), QStringLiteral("F")});
        const QString receipt = writeFile(m_dir.path() + QStringLiteral("/r.kqf"), "[Setup]\n");
        QList<QPair<FormatEditorKind, QString>> opened;
        // The opener is a replaceable hook shared by the print-format windows. A copy is kept here
        // and put back at the end, because the replacement refers to the local list and must not
        // be called after this test.
        auto previous = TFormPrintFormatBase::FormatEditorOpener();
        TFormPrintFormatBase::FormatEditorOpener() = [&](QWidget *, FormatEditorKind kind, const QString &path) {
            opened.append({kind, path});
        };
        TFormPrintFormat_BB w;
        SaidRecorder said;
        w.grid()->setCurrentIndex(w.model()->index(0, 1));
        w.tbDesignClick();
        // The message carries the full path, so the bare gone.mpf must have been looked up in the
        // custom folder of that report.
        const QString missing = CustomFolder(PrintRegistryOf(QStringLiteral("BB")), QStringLiteral("库存汇总表")) + QStringLiteral("gone.mpf");
        QCOMPARE(said.texts(), QStringList{QStringLiteral("库存汇总表格式文件(") + missing + QStringLiteral(")不存在！")});
        QVERIFY(opened.isEmpty());
        // A receipt format chosen for a report opens the print-format editor.
        w.grid()->setCurrentIndex(w.model()->index(1, 1));
        w.setChosenFile(1, receipt);
        w.tbDesignClick();
        // The choice has not been saved yet, and still the opener receives its path. Designing
        // therefore works on the chosen file and not on a stored copy.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].first, FormatEditorKind::PrintFormat);
        QCOMPARE(opened[0].second, receipt);
        // Leaving with the unsaved choice asks first; No keeps the window.
        {
            ScriptedPrompts prompts({IdNo});
            // close returns false when the window rejects the close event, which is what a No must
            // lead to. The choice made above is what leaves the data unsaved.
            QVERIFY(!w.close());
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
            QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示"));
        }
        TFormPrintFormatBase::FormatEditorOpener() = previous;
    }

    // ---- the mini analyser ---------------------------------------------------------------------

    void theAnalyserRunsStatementsForTheAdministratorOnly()
    {
        // Frees the code Z9, which the insert further down uses.
        db().execute(QStringLiteral("delete from BM_CK where BM=?"), {QStringLiteral("Z9")});
        TFormFxq w;
        QCOMPARE(w.windowTitle(), QStringLiteral("迷你分析器"));
        SaidRecorder said;
        // The right to the analyser alone does not permit statements. The leading blanks and
        // capitals of the SELECT check that neither lets a statement slip past the administrator
        // check.
        SetUser(QStringLiteral("zhang"), QStringLiteral("'FZ_FXQ'"));
        w.statement()->setPlainText(QStringLiteral("  SELECT * FROM BM_CK"));
        w.tbJSClick();
        QCOMPARE(said.texts(), QStringList{kConsoleNotAdministrator});
        // An expression is evaluated for anyone; Enter runs it.
        w.statement()->setPlainText(QStringLiteral("(1+2)*3"));
        // The text is compared again afterwards, since Enter must run the expression and not add a
        // line break to it. The result is written as the expression, an equals sign and the value.
        QTest::keyClick(w.statement(), Qt::Key_Return);
        QCOMPARE(w.results()->toPlainText(), QStringLiteral("(1+2)*3=9"));
        QCOMPARE(w.statement()->toPlainText(), QStringLiteral("(1+2)*3"));

        // The capital A shows that the case of the login name does not matter; init uses admin.
        // The recorder is emptied so that the earlier refusal does not appear in the next
        // comparison.
        SetUser(QStringLiteral("Admin"), {});
        said.said.clear();
        w.statement()->setPlainText(QStringLiteral("insert into BM_CK(BM,MC) values('Z9','分析器仓库')"));
        w.tbJSClick();
        // The message includes the elapsed time, so the expected text takes an insert that
        // finishes within the first second.
        QCOMPARE(said.texts(), QStringList{QStringLiteral("操作成功(耗时0秒)！")});
        w.statement()->setPlainText(QStringLiteral("select BM,MC from BM_CK where BM='Z9'"));
        w.tbJSClick();
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->displayText(0, 1), QStringLiteral("分析器仓库"));
        // Results are appended, not replaced: the expression from before stays on top, then come a
        // blank line, a table that starts with a dash, and the record count. The text is kept to
        // compare with the next run.
        const QString results = w.results()->toPlainText();
        QVERIFY(results.startsWith(QStringLiteral("(1+2)*3=9\n\n-")));
        QVERIFY(results.contains(QStringLiteral("分析器仓库")));
        QVERIFY(results.endsWith(QStringLiteral("共1条记录")));

        said.said.clear();
        // A query without rows gives a message only; the results must remain exactly as they were.
        w.statement()->setPlainText(QStringLiteral("select * from BM_CK where BM='none'"));
        w.tbJSClick();
        QCOMPARE(said.texts(), QStringList{kConsoleNoRows});
        QVERIFY(w.results()->toPlainText() == results);

        // The statement survives a save and an open.
        const QString file = m_dir.path() + QStringLiteral("/query.txt");
        QVERIFY(w.saveFile(file));
        // Cleared in between, so the text compared afterwards can come only from the file.
        w.statement()->clear();
        QVERIFY(w.loadFile(file));
        QCOMPARE(w.statement()->toPlainText(), QStringLiteral("select * from BM_CK where BM='none'"));
        QCOMPARE(w.fileName(), file);
    }
};

// Supplies main and runs the slots. As the class is declared in a .cpp file, the moc output has to
// be included after it.
QTEST_MAIN(SystemWindowsFormTest)
#include "SystemWindowsFormTest.moc"
