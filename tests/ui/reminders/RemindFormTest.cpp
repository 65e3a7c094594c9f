/*
 * Seeds a fresh account set with rows dated around today, then drives the reminders form through
 * its child widgets, which are found by object name. The set-up runs once and fills the database
 * and the login. The test writes the alert days to the ini file before it builds the form on the
 * same connection, and reads the ini back once the form has been destroyed.
 */
#include "accounts/AccountSets.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/reminders/RemindForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;

// The reminders dialog counts when first shown and keeps its settings on close.
class RemindFormTest : public QObject {
    Q_OBJECT

private:
    // Declared before the connection, so it is destroyed after it and the folder outlives the
    // database opened inside it.
    QTemporaryDir m_dir;
    Connection m_db{QStringLiteral("remind-ui")};

    // A missing widget aborts the whole run through qFatal, which is why callers use the result
    // without a null check.
    template <class T> static T *part(QWidget &w, const char *name)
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
        p.file = ProgramPath(QStringLiteral("data/remind-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        CurrentLogin().UserLoginName = kAdminLoginName;
        CurrentLogin().UserCode = kAdminUserCode;
        // Every date is an offset from today, so the expected counts do not depend on the day of
        // the run.
        const QDate today = QDate::currentDate();
        m_db.execute(QStringLiteral("insert into BM_SP(BM, MC, YXQX, PWXQ) values('A','甲',365,?),('B','乙',0,'长期')"),
                     {today.addDays(5).toString(QStringLiteral("yyyy-MM-dd"))});
        // Ten days to expiry puts this batch inside the 20-day window used first and outside the
        // 5-day one tried later.
        m_db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, YXQZ) values('01','0101','A','P1',3,?)"),
                     {QDateTime(today.addDays(10), QTime())});
        m_db.execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, SH, WJS) values('X1',?,'01','T',88.5)"),
                     {QDateTime(today.addDays(-7), QTime())});
    }

    void countsAfterShowingAndKeepsItsSettings()
    {
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("Stock_Alert_Days"), QStringLiteral("20"));
        {
            TFormRemind form(nullptr, &m_db);
            form.show();
            QCOMPARE(part<QLineEdit>(form, "Edit_SP_TS")->text(), QStringLiteral("20"));
            QVERIFY(!part<QCheckBox>(form, "CheckBox1")->isChecked());
            // Counting starts after show() returns, so the first figure is waited for; those below
            // are read once and must be filled by then.
            QTRY_COMPARE(part<QLineEdit>(form, "Edit_SP_SL")->text(), QStringLiteral("1"));
            QCOMPARE(part<QLineEdit>(form, "Edit_QXZJ_SL")->text(), QStringLiteral("1"));
            QCOMPARE(part<QLineEdit>(form, "Edit_QYZJ_SL")->text(), QStringLiteral("0"));
            QCOMPARE(part<QLineEdit>(form, "Edit_QZ_TS")->text(), QStringLiteral("7"));
            QCOMPARE(part<QLineEdit>(form, "Edit_QZ_SL")->text(), QStringLiteral("1"));
            QCOMPARE(part<QLineEdit>(form, "Edit_QZ_HJ")->text(), QStringLiteral("88.50"));
            QVERIFY(part<QLineEdit>(form, "Edit_QZ_HJ")->isReadOnly());

            // Five days ahead the stock row is out of the window.
            part<QLineEdit>(form, "Edit_SP_TS")->setText(QStringLiteral("5"));
            part<QPushButton>(form, "btRefresh")->click();
            QCOMPARE(part<QLineEdit>(form, "Edit_SP_SL")->text(), QStringLiteral("0"));
            part<QCheckBox>(form, "CheckBox1")->setChecked(true);
            part<QPushButton>(form, "btClose")->click();
        }
        // Ticking the box is stored as Show = false. The default passed here is true, so a key
        // that was not written fails the check.
        QVERIFY(!DefaultIni().readBool(QStringLiteral("Remind"), QStringLiteral("Show"), true));
        QCOMPARE(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("Stock_Alert_Days")), QStringLiteral("5"));
    }
};

QTEST_MAIN(RemindFormTest)
#include "RemindFormTest.moc"
