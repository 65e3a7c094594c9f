// The key-variety list's generation for a chosen department and the reminder settings dialog;
// offscreen, by object names.
#include "../purchase/ChainWindowFixture.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "gsp/Registers.h"
#include "ui/gsp/GSP_ConifgForm.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/RegisterListWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

class MaintenanceWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_fx.open(); }
    void cleanup() { m_fx.close(); }
    void theKeyVarietiesAreGeneratedForAChosenDepartment();
    void theSettingsDialogWritesOnlyIntegerDays();

private:
    static void click(QWidget &w, const char *name)
    {
        QAbstractButton *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    ChainWindowFixture m_fx;
};

void MaintenanceWindowsTest::theKeyVarietiesAreGeneratedForAChosenDepartment()
{
    m_fx.db().execute(QStringLiteral("update BM_SP set BYFS = '重点养护' where BM = 'A001'"));
    Said said;
    ScriptedPrompts prompts;
    RegisterListWindow w(*FindRegisterDef(QStringLiteral("ZDYHPZ")));
    w.show();
    click(w, "tbGenerate"); // 全部 is no department
    QCOMPARE(said.texts.last(), QStringLiteral("请先选择具体的[部门]！"));
    auto *dept = w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"));
    dept->setCurrentIndex(dept->findData(QStringLiteral("01")));
    prompts.answerNext(IdNo);
    click(w, "tbGenerate");
    QCOMPARE(prompts.asked.last().text, QStringLiteral("您确信要根据器械资料中设置的【养护类型】自动生成重点养护品种吗?"));
    QCOMPARE(m_fx.db().scalar(QStringLiteral("select count(*) from GSP_ZDYHPZ")).toInt(), 0);
    prompts.answerNext(IdYes);
    click(w, "tbGenerate");
    QCOMPARE(said.texts.last(), QStringLiteral("生成成功！"));
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->value(0, w.model()->columnOf(QStringLiteral("SPBM"))).toString(), QStringLiteral("A001"));
}

void MaintenanceWindowsTest::theSettingsDialogWritesOnlyIntegerDays()
{
    Said said;
    IniFile ini(m_fx.path(QStringLiteral("settings.ini")));
    TFormGSP_Conifg d(nullptr, &ini);
    d.show();
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("Edit_Plan_Day"))->text(), QStringLiteral("1"));
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("Edit_Repair_Day"))->text(), QStringLiteral("15"));
    QVERIFY(!d.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
    click(d, "CheckBox1");
    auto *plan = d.findChild<QLineEdit *>(QStringLiteral("Edit_Plan_Day"));
    plan->setText(QStringLiteral("3x"));
    click(d, "btSure");
    QCOMPARE(said.texts.last(), QStringLiteral("[养护计划制作日期]不是合法的整数！"));
    QVERIFY(d.isVisible());
    QVERIFY(!ini.sectionExists(QStringLiteral("GSP")));
    plan->setText(QStringLiteral("3"));
    click(d, "btSure");
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(ini.readBool(QStringLiteral("GSP"), QStringLiteral("ExecutePlan")));
    QCOMPARE(ini.readString(QStringLiteral("GSP"), QStringLiteral("Plan_Alert_Days")), QStringLiteral("3"));
    QCOMPARE(ini.readString(QStringLiteral("GSP"), QStringLiteral("Repair_Alert_Days")), QStringLiteral("15"));
}

QTEST_MAIN(MaintenanceWindowsTest)
#include "MaintenanceWindowsTest.moc"
