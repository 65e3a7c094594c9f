/*
 * Checks that the options dialog carries its values faithfully between its fields and two stores,
 * the settings file and the tables GG_XTBL, GG_TB_XS and GG_KM, and that the enabling dialog obeys
 * the user's rights. The slots share one account set and the global login, so values saved by one
 * are still there for the next, and slots that change the user put it back. Most checks construct
 * a dialog, set its parts by object name, call its save or button handler and then read the stores
 * directly.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/accounts/ZT_OptionForm.h"
#include "ui/accounts/ZT_QYForm.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;
using namespace meddesk::uitest;

// The options and enabling dialogs on a fresh file account set.
class ZT_OptionFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Connection m_db{QStringLiteral("option-ui")};

    // Finds a component by both type and object name. A missing one ends the whole run through
    // qFatal, since a QVERIFY cannot be used in a function that returns a value and callers
    // dereference the result at once.
    template <class T>
    static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // Raw bytes, so that a reordered key or an added default counts as a change and not just a
    // different value. A file that cannot be opened reads as empty.
    static QByteArray iniBytes()
    {
        QFile f(DefaultIni().path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Flattens the three tables the dialog saves to into one list for comparing before and after.
    // Null is written as a mark of its own, so a save that turned null into an empty text would
    // show.
    QStringList tableTexts()
    {
        QStringList out;
        // The two tables with several rows are sorted by their keys, so that rewriting them in
        // another order is not mistaken for a change.
        for (const char *sql : {"select * from GG_XTBL", "select * from GG_TB_XS order by XM", "select * from GG_KM order by ID"}) {
            const RowSet rs = m_db.select(QString::fromLatin1(sql));
            for (int r = 0; r < rs.rowCount(); ++r)
                for (int c = 0; c < rs.columnCount(); ++c)
                    out << (rs.value(r, c).isNull() ? QStringLiteral("<null>") : rs.text(r, rs.columns()[c].name));
        }
        return out;
    }

private slots:
    // Runs once before the slots. The user is admin and the set counts as enabled, which is the
    // state in which the dialog shows its restricted pages; the fixed working date keeps the run
    // independent of today.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/option-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        SetAccountConnection(&m_db);
        CurrentLogin().UserLoginName = QStringLiteral("admin");
        CurrentLogin().UserCode = QStringLiteral("000");
        CurrentLogin().ZTEnabled = true;
        CurrentLogin().WorkingDate = QDate(2026, 3, 12);
    }

    // Removes the stub opener that changedValuesRoundTrip installs, then lets go of the shared
    // connection before closing it.
    void cleanupTestCase()
    {
        Pickers().account = {};
        SetAccountConnection(nullptr);
        m_db.close();
        CloseProgramFolder();
    }

    void savingUnchangedChangesNoStoredValue()
    {
        // An installation whose settings file lacks the sales amount decimals.
        DefaultIni().deleteKey(QStringLiteral("Public"), QStringLiteral("JD"));
        // Both snapshots are taken after the key is deleted and before the dialog exists, so
        // anything that loading or saving writes would be noticed.
        const QByteArray ini = iniBytes();
        const QStringList tables = tableTexts();
        SaidRecorder said;
        TFormZT_Option dlg;
        // The missing key shows as choice 2 in the dialog, yet saving must not write that default:
        // the file has to stay the same byte for byte.
        QCOMPARE(part<QComboBox>(dlg, "RadioGroup_JD")->currentIndex(), 2);
        QVERIFY(dlg.tbSaveClick());
        QVERIFY(said.texts().contains(QStringLiteral("保存成功！")));
        QCOMPARE(iniBytes(), ini);
        QCOMPARE(tableTexts(), tables);
    }

    void changedValuesRoundTrip()
    {
        // Stands in for the account picker, so no dialog opens. It accepts mode 1 and returns a
        // two-level path, which lets the test see that the last code is the one stored.
        Pickers().account = [](const QString &mode, const QString &, AccountChoice &out) {
            if (mode != u"1")
                return false;
            out.path = {QStringLiteral("1122"), QStringLiteral("112201")};
            out.fullName = QStringLiteral("应收账款 - 甲");
            return true;
        };
        SaidRecorder said;
        {
            TFormZT_Option dlg;
            part<QLineEdit>(dlg, "Edit_DWMC")->setText(QStringLiteral("某某医疗器械有限公司"));
            part<QCheckBox>(dlg, "CheckBox_ALLOW_FKC")->setChecked(true);
            part<QComboBox>(dlg, "RadioGroup_JD")->setCurrentIndex(1);
            // Typed as free text rather than picked, so the value need not be in the list.
            part<QComboBox>(dlg, "ComboBox_RT")->setEditText(QStringLiteral("17"));
            part<QLineEdit>(dlg, "Edit_PageSize2")->setText(QStringLiteral("50"));
            GridModel *xs = dlg.decimalsModel();
            const QModelIndex cell = xs->index(0, xs->columnOf(QStringLiteral("XSW")));
            // The model checks the entry at once: 5 is outside 0 to 4 and x is no integer, so both
            // are refused with a message that quotes them, while 3 is taken.
            QVERIFY(!xs->setData(cell, QStringLiteral("5"), Qt::EditRole));
            QVERIFY(said.texts().contains(QStringLiteral("[保留小数位位数]的值[5]超出允许范围[0 - 4]！")));
            QVERIFY(!xs->setData(cell, QStringLiteral("x"), Qt::EditRole));
            QVERIFY(said.texts().contains(QStringLiteral("[保留小数位位数]的值[x]不是合法的整数！")));
            QVERIFY(xs->setData(cell, QStringLiteral("3"), Qt::EditRole));
            // From the path 1122, 112201 the row receives 112201, the deepest account.
            dlg.chooseAccountForRow(0);
            QCOMPARE(dlg.accountsModel()->rowSet().text(0, u"KMBM"), QStringLiteral("112201"));
            QVERIFY(dlg.tbSaveClick());
        }
        // Read after the dialog is gone, so the values come from the table. PageSize1 was not
        // touched and must still be 30 beside the changed 50.
        const RowSet x = m_db.select(QStringLiteral("select DWMC, ALLOW_FKC, RT, PageSize1, PageSize2 from GG_XTBL"));
        QCOMPARE(x.text(0, u"DWMC"), QStringLiteral("某某医疗器械有限公司"));
        QCOMPARE(x.text(0, u"ALLOW_FKC"), QStringLiteral("T"));
        QCOMPARE(x.decimal(0, u"RT"), Decimal(17));
        QCOMPARE(x.integer(0, u"PageSize1"), 30LL);
        QCOMPARE(x.integer(0, u"PageSize2"), 50LL);
        // The same order as the dialog's grid is needed here, since scalar gives the value of the
        // first row and the edit was made in row 0.
        QCOMPARE(m_db.scalar(QStringLiteral("select XSW from GG_TB_XS order by XM")).toInt(), 3);
        QCOMPARE(m_db.scalar(QStringLiteral("select KMBM from GG_KM order by ID")).toString(), QStringLiteral("112201"));
        // The fallback 9 differs from the expected 1, so a key that was not written fails the
        // check.
        QCOMPARE(DefaultIni().readInteger(QStringLiteral("Public"), QStringLiteral("JD"), 9), 1);
        // Reopened, the dialog shows what was saved.
        TFormZT_Option again;
        QCOMPARE(part<QLineEdit>(again, "Edit_DWMC")->text(), QStringLiteral("某某医疗器械有限公司"));
        QCOMPARE(part<QComboBox>(again, "RadioGroup_JD")->currentIndex(), 1);
        QCOMPARE(part<QComboBox>(again, "ComboBox_RT")->currentText(), QStringLiteral("17"));
    }

    // Shows the order inside the save: the choice TC is already in the settings file when the day
    // is found not to be an integer, and the save then returns before the table is updated. So TC
    // reads 1 while DWJC keeps its old value.
    void aReminderDayThatIsNoIntegerStopsTheSave()
    {
        SaidRecorder said;
        TFormZT_Option dlg;
        part<QComboBox>(dlg, "RadioGroup_TC")->setCurrentIndex(1);
        part<QLineEdit>(dlg, "Edit_Repair_Alert_Days")->setText(QStringLiteral("十五"));
        part<QLineEdit>(dlg, "Edit_DWJC")->setText(QStringLiteral("未保存"));
        QVERIFY(!dlg.tbSaveClick());
        QVERIFY(said.texts().contains(QStringLiteral("[养护计划执行日期]不是合法的整数！")));
        QCOMPARE(DefaultIni().readInteger(QStringLiteral("Public"), QStringLiteral("TC")), 1);
        QVERIFY(m_db.scalar(QStringLiteral("select DWJC from GG_XTBL")).toString() != u"未保存");
    }

    // The pages are settled when the dialog is constructed, so each combination of login values
    // needs a dialog of its own.
    void pagesFollowTheUserAndTheEnabling()
    {
        {
            TFormZT_Option dlg;
            QVERIFY(dlg.pages()->isTabVisible(1));
            QVERIFY(dlg.pages()->isTabVisible(4));
        }
        CurrentLogin().UserLoginName = QStringLiteral("clerk");
        CurrentLogin().ZTEnabled = false;
        {
            TFormZT_Option dlg;
            QVERIFY(!dlg.pages()->isTabVisible(1));
            QVERIFY(!dlg.pages()->isTabVisible(4));
        }
        // The login is global, so it is restored for the slots that follow.
        CurrentLogin().UserLoginName = QStringLiteral("admin");
        CurrentLogin().ZTEnabled = true;
    }

    void enablingNeedsItsRightAndSetsTheCurrentMonth()
    {
        // Starting month 4 and current month 9 differ on purpose: enabling must set the current
        // month to the starting one, which equal values could not show.
        m_db.execute(QStringLiteral("update GG_XTBL set QYBJ = 'F', QYND = 2026, QYYF = 4, DQYF = 9"));
        SaidRecorder said;
        // The test runs as clerk with no rights, so the outcome hangs on what UserQX_QT holds.
        CurrentLogin().UserLoginName = QStringLiteral("clerk");
        CurrentLogin().UserQX_QT.clear();
        {
            // Yes is ready as an answer, so the refusal below must come from the missing right and
            // not from the question.
            ScriptedPrompts prompts({IdYes});
            TFormZT_QY dlg;
            QCOMPARE(part<QPushButton>(dlg, "BitBtn1")->text(), QStringLiteral("帐套启用"));
            QVERIFY(!dlg.BitBtn1Click());
            QCOMPARE(m_db.scalar(QStringLiteral("select QYBJ from GG_XTBL")).toString(), QStringLiteral("F"));
        }
        // The rights are kept as quoted codes in one text, hence the quotes inside the string.
        CurrentLogin().UserQX_QT = QStringLiteral("'ZTQY'");
        {
            ScriptedPrompts prompts({IdYes});
            TFormZT_QY dlg;
            QVERIFY(dlg.BitBtn1Click());
            QCOMPARE(prompts.asked.value(0).text, QStringLiteral("您确信要[帐套启用]吗?"));
            QVERIFY(said.texts().contains(QStringLiteral("帐套启用成功！")));
            // The same button now offers the opposite action, and the starting year is locked
            // while the set is enabled.
            QCOMPARE(part<QPushButton>(dlg, "BitBtn1")->text(), QStringLiteral("帐套取消启用"));
            QVERIFY(!part<QLineEdit>(dlg, "Edit_QYND")->isEnabled());
            // Cancelling needs the other right.
            QVERIFY(!dlg.BitBtn1Click());
        }
        const RowSet row = m_db.select(QStringLiteral("select QYBJ, DQYF from GG_XTBL"));
        QCOMPARE(row.text(0, u"QYBJ"), QStringLiteral("T"));
        // The current month went from 9 to the starting month 4, and the running login takes over
        // both the enabled state and the month without a new login.
        QCOMPARE(row.integer(0, u"DQYF"), 4LL);
        QVERIFY(CurrentLogin().ZTEnabled);
        QCOMPARE(CurrentLogin().PeriodMonth, 4);
        CurrentLogin().UserLoginName = QStringLiteral("admin");
    }
};

QTEST_MAIN(ZT_OptionFormTest)
#include "ZT_OptionFormTest.moc"
