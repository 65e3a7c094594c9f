// The year-end window, the clearing window and the restore dialog's ticks on a fresh file
// account set.
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "accounts/YearEnd.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/accounts/DataModules.h"
#include "ui/accounts/ZT_ClearForm.h"
#include "ui/accounts/ZT_JZForm.h"
#include "ui/accounts/ZT_RestoreForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;
using namespace meddesk::uitest;

// The slots share one database file built in initTestCase, so rows written by one test are still
// there for the next, and Qt Test runs them in declared order. Moving a test or adding a BM_BM row
// changes later counts: the clearing test expects two departments, 01 from the set-up and its own
// 09.
class ZT_JZFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Connection m_db{QStringLiteral("jz-ui")};

    // Looks the widget up by object name and type. A miss ends the whole run through qFatal, so
    // callers use the result without a null check.
    template <class T> static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // Also reads single numbers such as QYND. toInt turns a null into 0, so an expected 0 does not
    // tell a zero from a missing value.
    int count(const char *sql) { return m_db.scalar(QString::fromUtf8(sql)).toInt(); }
    // Fills the shared login in place. `otherRights` is a list of quoted codes such as 'SJQL', in
    // the form the clearing window tests against.
    void loginAs(const QString &login, const QString &otherRights)
    {
        LoginContext &ctx = CurrentLogin();
        ctx.UserLoginName = login;
        ctx.UserCode = login == u"admin" ? QStringLiteral("000") : QStringLiteral("0101");
        ctx.UserNumber = login == u"admin" ? QStringLiteral("0000") : QStringLiteral("0101");
        ctx.UserDisplayName = login == u"admin" ? QStringLiteral("管理员") : QStringLiteral("李四");
        ctx.UserQX_QT = otherRights;
        ctx.UserQX_BM = QStringLiteral("'01'");
    }
    // Answers every question with `answer` and keeps the texts asked.
    QStringList m_asked;
    // The handler stays installed after the test step that set it, and m_asked is emptied only
    // here. A test that keeps the same answer for a second question has to clear m_asked itself
    // before comparing.
    void answer(int button)
    {
        m_asked.clear();
        setPromptHandler([this, button](const QString &text, const QString &, int) {
            m_asked << text;
            return button;
        });
    }

private slots:
    // The folder has to be open before ProgramPath can place the database in it, and the account
    // set has to be built before the inserts find their tables.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/jz-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        SetAccountConnection(&m_db);
        // The carry window proposes the year before this date: 2027 - 1 = 2026. Changing it shifts
        // the years expected in the carry test.
        CurrentLogin().WorkingDate = QDate(2027, 1, 5);
        CurrentLogin().NumberMarker = QStringLiteral("00");
        m_db.execute(QStringLiteral("insert into BM_BM (BM, MC, CC, QY_FLAG) values ('01', '业务部', 0, 'T')"));
        m_db.execute(QStringLiteral("insert into BM_SP (BM, MC, CB_FLAG) values ('SP001', '注射器', 'M')"));
        // Four pieces at 10 make the amount of 40. With the sale below, this is the material from
        // which the carry test expects one QCKCD_ZB row and one QCWLD_MX row.
        m_db.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                    "values ('01', '01', 'SP001', 'B1', '', '', '', 4, 40, 10)"));
        // Dated inside 2026, so the clean-up of that year has a row to remove.
        m_db.execute(QStringLiteral("insert into XSD_ZB (ID, RQ, DWBM, WJS, SH) values ('XS1', '2026-05-01 00:00:00', 'C1', 25, 'T')"));
    }

    // Goes back through the set-up: the prompt handler that captures this object and the global
    // pointer to m_db are withdrawn before the connection closes, and the folder is closed last.
    void cleanupTestCase()
    {
        setPromptHandler({});
        SetAccountConnection(nullptr);
        m_db.close();
        CloseProgramFolder();
    }

    // The clearing test leaves "lisi" logged in, so each test starts again as admin.
    void init() { loginAs(QStringLiteral("admin"), {}); }

    void registrationAddsTheWindows()
    {
        RegisterDataModules();
        QVERIFY(IsModuleRegistered(QStringLiteral("XT_JZ")));
        QVERIFY(IsModuleRegistered(QStringLiteral("ZT_Clear")));
    }

    // The year starts at the working date's year minus one; the carry asks first, writes the
    // opening documents and moves the period; a second carry, and a clean-up before the carry, are
    // refused.
    void carryAndCleanUpThroughTheWindow()
    {
        SaidRecorder said;
        TFormZT_JZ dlg(m_db);
        auto *year = part<QLineEdit>(dlg, "DBNumberEditEh1");
        QCOMPARE(year->text(), QStringLiteral("2026"));

        answer(IdNo);
        // The answer No has to stop the carry before it writes, which the empty QCKCD_ZB shows.
        // The year in the question comes from the box.
        QVERIFY(!dlg.BitBtn2Click());
        QCOMPARE(m_asked, QStringList{QStringLiteral("为确保数据安全，在结转前应先备份[2026]年帐套，您确信已经备份了吗？")});
        QCOMPARE(count("select count(*) from QCKCD_ZB"), 0);

        // The handler still answers No, which would also give false. The recorded text is what
        // shows that the missing year caused the refusal.
        year->clear();
        QVERIFY(!dlg.BitBtn2Click());
        QCOMPARE(said.texts(), QStringList{kYearMissingText});
        year->setText(QStringLiteral("2026"));

        // From here the question is answered Yes, so a refusal below comes from the window's own
        // checks.
        answer(IdYes);
        said.said.clear();
        QVERIFY(!dlg.BitBtn3Click()); // nothing carried yet
        // Cleaning 2026 requires the following year to be carried, so the message names 2026 + 1 =
        // 2027.
        QCOMPARE(said.texts(), QStringList{YearNotCarriedText(2027)});
        QCOMPARE(count("select count(*) from XSD_ZB"), 1);

        said.said.clear();
        QVERIFY(dlg.BitBtn2Click());
        QCOMPARE(said.texts(), QStringList{kCarryDoneText});
        QCOMPARE(count("select count(*) from QCKCD_ZB"), 1);
        QCOMPARE(count("select count(*) from QCWLD_MX"), 1);
        // The new period is checked twice, in GG_XTBL and in the login held in memory. Updating
        // one alone would leave the running program in the old year until the next login.
        QCOMPARE(count("select QYND from GG_XTBL"), 2027);
        QCOMPARE(CurrentLogin().PeriodYear, 2027);
        QCOMPARE(CurrentLogin().PeriodMonth, 1);

        said.said.clear();
        // The box still says 2026, and 2027 is now open. The unchanged count of one opening
        // document shows that the refused carry did not write a second set.
        QVERIFY(!dlg.BitBtn2Click());
        QCOMPARE(said.texts(), QStringList{YearCarriedText(2027)});
        QCOMPARE(count("select count(*) from QCKCD_ZB"), 1);

        said.said.clear();
        // The carry's own question is still in the list and would spoil the comparison below.
        m_asked.clear();
        QVERIFY(dlg.BitBtn3Click());
        QCOMPARE(m_asked, QStringList{QStringLiteral("为确保数据安全，在清理2026年数据前，请您确认已经结转成功，继续吗？")});
        QCOMPARE(said.texts(), QStringList{kCleanDoneText});
        // The sale of 2026 goes, while the opening document the carry produced has to survive, as
        // it replaces the removed history.
        QCOMPARE(count("select count(*) from XSD_ZB"), 0);
        QCOMPARE(count("select count(*) from QCKCD_ZB"), 1);
        setPromptHandler({});
    }

    void clearingWarnsChecksAndEmpties()
    {
        // A second department next to 01, so that the count of 2 after the clearing shows both
        // rows kept.
        m_db.execute(QStringLiteral("insert into BM_BM (BM, MC, CC, QY_FLAG) values ('09', '临时', 0, 'T')"));
        SaidRecorder said;
        TFormZT_Clear dlg(m_db);
        auto *grid = part<QTableWidget>(dlg, "SQL_TB_ZB");
        QStringList listed;
        for (int r = 0; r < grid->rowCount(); ++r) {
            listed << grid->item(r, 0)->text();
            QVERIFY(grid->item(r, 3)->text() != u"5");
        }
        QVERIFY(listed.contains(QStringLiteral("KC_KCDTB")));
        QVERIFY(!listed.contains(QStringLiteral("GG_XTBL")));
        // Uses findChild directly because the box is expected to be absent; part() would end the
        // run.
        QVERIFY(!dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox9")));

        // Ticking the master-data group warns once; unticking does not.
        part<QCheckBox>(dlg, "CheckBox1")->click();
        QCOMPARE(said.texts(), QStringList{QStringLiteral("建议非特殊情况不要选择[基础数据]项,否则会大大增加您建帐的工作量！")});
        QVERIFY(dlg.tickedTables().contains(QStringLiteral("BM_BM")));
        // The recorder is not cleared between the two clicks, so a warning on unticking would
        // raise the count to 2.
        part<QCheckBox>(dlg, "CheckBox1")->click();
        QCOMPARE(said.texts().size(), 1);
        QVERIFY(dlg.tickedTables().isEmpty());
        // This tick stays set to the end of the test, so the refused starts and the successful one
        // work on the same choice of tables.
        part<QCheckBox>(dlg, "CheckBox3")->click(); // stock
        QVERIFY(dlg.tickedTables().contains(QStringLiteral("KC_KCDTB")));

        // An enabled account set refuses before the rights and the question.
        answer(IdYes);
        // Changed after the window was built: the flag has to be read when the start button is
        // pressed, not remembered from the opening.
        m_db.execute(QStringLiteral("update GG_XTBL set QYBJ = 'T'"));
        said.said.clear();
        QVERIFY(!dlg.tbStartClick());
        QCOMPARE(said.texts(), QStringList{QStringLiteral("该帐套已启用，不能再执行数据清理操作！")});
        QVERIFY(m_asked.isEmpty());
        m_db.execute(QStringLiteral("update GG_XTBL set QYBJ = 'F'"));

        // Without the clearing right: refused before the question.
        loginAs(QStringLiteral("lisi"), QStringLiteral("'SJIN'"));
        // The login does hold a right, only a different one. A check that merely looked for a
        // non-empty list would let it through.
        said.said.clear();
        QVERIFY(!dlg.tbStartClick());
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(said.texts().size(), 1);
        // Only the opening words are compared, as the message may go on after them.
        QVERIFY(said.texts().constFirst().startsWith(QStringLiteral("对不起，您没有[数据清理权]！")));
        QVERIFY(count("select count(*) from KC_KCDTB") > 0);

        // The same user with the other code, so the right alone makes the difference to the step
        // before.
        loginAs(QStringLiteral("lisi"), QStringLiteral("'SJQL'"));
        said.said.clear();
        QVERIFY(dlg.tbStartClick());
        QCOMPARE(m_asked, QStringList{QStringLiteral("您确信要清理吗?")});
        QCOMPARE(said.texts(), QStringList{QStringLiteral("帐套数据清理成功！")});
        QCOMPARE(count("select count(*) from KC_KCDTB"), 0);
        QCOMPARE(count("select count(*) from BM_BM"), 2); // master data was not ticked

        // The device clean-up: out-of-use devices go with their side rows; devices in use stay.
        m_db.execute(QStringLiteral("insert into BM_YP (BM, QY_FLAG) values ('Y1', 'F')"));
        // Y1 and Y3 differ only in QY_FLAG, which therefore decides which device goes. The
        // YP_PRICE row belongs to Y1 and has to go with it.
        m_db.execute(QStringLiteral("insert into BM_YP (BM, QY_FLAG) values ('Y3', 'T')"));
        m_db.execute(QStringLiteral("insert into YP_PRICE (YPBM) values ('Y1')"));
        m_asked.clear();
        said.said.clear();
        dlg.BitBtn1Click();
        QCOMPARE(m_asked, QStringList{QStringLiteral("您确信要删除吗?")});
        QCOMPARE(said.texts(), QStringList{QStringLiteral("删除成功！")});
        QCOMPARE(count("select count(*) from BM_YP where BM = 'Y1'"), 0);
        QCOMPARE(count("select count(*) from YP_PRICE"), 0);
        QCOMPARE(count("select count(*) from BM_YP where BM = 'Y3'"), 1);
        setPromptHandler({});
    }

    // The restore dialog writes its ticks to GG_LOG_BF at once; opening clears them.
    void restoreTicksAreWrittenToTheLog()
    {
        // Both rows start ticked on purpose; otherwise the count of 0 after opening would prove
        // nothing.
        m_db.execute(QStringLiteral("insert into GG_LOG_BF (XZ, BF_TIME, BF_FILE, JQH, CZY) values ('T', '2026-12-01 10:00:00', 'a.bak', 'PC', '000')"));
        m_db.execute(QStringLiteral("insert into GG_LOG_BF (XZ, BF_TIME, BF_FILE, JQH, CZY) values ('T', '2026-12-02 10:00:00', 'b.bak', 'PC', '000')"));
        TFormZT_Restore dlg(m_db);
        QCOMPARE(count("select count(*) from GG_LOG_BF where XZ = 'T'"), 0);
        auto *grid = part<QTableWidget>(dlg, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 2);
        // Changing the item stands in for a click on its box. The table is read on the next line
        // without any save, so the write has to happen within this call.
        grid->item(1, 0)->setCheckState(Qt::Checked);
        QCOMPARE(m_db.scalar(QStringLiteral("select BF_FILE from GG_LOG_BF where XZ = 'T'")).toString(), QStringLiteral("b.bak"));
        QCOMPARE(part<QLineEdit>(dlg, "LabeledEdit_FileName")->text(), QStringLiteral("b.bak"));
        grid->item(1, 0)->setCheckState(Qt::Unchecked);
        QCOMPARE(count("select count(*) from GG_LOG_BF where XZ = 'T'"), 0);
        // Ticks both rows, and the grid has to show it as well as the table.
        dlg.BitBtn4Click();
        QCOMPARE(count("select count(*) from GG_LOG_BF where XZ = 'T'"), 2);
        QCOMPARE(grid->item(0, 0)->checkState(), Qt::Checked);
        dlg.BitBtn3Click();
        // Unticked rows are counted by the value 'F', so storing null instead would fail here.
        QCOMPARE(count("select count(*) from GG_LOG_BF where XZ = 'F'"), 2);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// slots to be known.
QTEST_MAIN(ZT_JZFormTest)
#include "ZT_JZFormTest.moc"
