// The payroll sheet offscreen: a month taken from the employees, computed with tax, saved,
// audited and booked by the accrual and payment vouchers, the payment voucher deleted again;
// the item and bracket dialogs; the yearly summary.
#include "ui/kit/KitTestSupport.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "payroll/PayrollItems.h"
#include "payroll/PayrollSheet.h"
#include "ui/kit/DataGrid.h"
#include "ui/payroll/GZ_HZBForm.h"
#include "ui/payroll/GZ_MainForm.h"
#include "ui/payroll/GZ_TableDialog.h"
#include "ui/payroll/PayrollModules.h"
#include "ui/shell/ModuleRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

class GZ_MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sheetTakesEmployeesComputesAuditsAndBooksBothVouchers();
    void itemAndBracketDialogsFillNewRowsAndCheckBeforeSaving();
    void summaryTotalsTheAuditedMonths();
    void anItemNameTypedIntoTheGridIsKeptWhenTabLeavesTheCell();

private:
    Connection &db() { return m_set->db(); }
    void click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void setCell(GridModel *m, int row, const char *field, const QVariant &value)
    {
        QVERIFY(m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value));
    }
    QVariant stored(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
    QStringList m_asked;
};

void GZ_MainFormTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = TestAdminLogin();
    CurrentLogin().CompanyName = QStringLiteral("康达医疗");
    const std::pair<const char *, const char *> codes[] = {
        {"现金", "1001"},         {"银行存款", "1002"}, {"管理费用", "6602"}, {"管理人员工资", "660201"},
        {"应付工资", "2211"},     {"主营业务税金及附加", "6403"}, {"应交税金", "2221"},
        {"个人所得税", "222101"},
    };
    for (const auto &[name, code] : codes)
        db().execute(QStringLiteral("update GG_KM set KMBM = ? where KMMC = ?"),
                     {QString::fromLatin1(code), QString::fromUtf8(name)});
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, CC, QY_FLAG) values "
                                "('1001', '1001', '现金', '现金', 0, 'T'), ('1002', '1002', '银行存款', '银行存款', 0, 'T'), "
                                "('1002,100201', '100201', '工行', '银行存款 - 工行', 1, 'T')"));
    db().execute(QStringLiteral("insert into GZ_XM(XH, XM, KCXM, SHOW) values (1, '基本工资', 'F', 'T'), "
                                "(2, '社保', 'T', 'T')"));
    db().execute(QStringLiteral("insert into GZ_SL(JS, SX, XX, SL, SSKCS) values (1, 0, 1500, 3, 0), "
                                "(2, 1500, 4500, 10, 105), (3, 4500, 0, 20, 555)"));
    db().execute(QStringLiteral("insert into BM_YG(ID, BM, MC, DLMC, QY_FLAG) values ('0001', '001', '张三', 'zs', 'T'), "
                                "('0002', '002', '李四', 'ls', 'T'), ('0003', '009', '超级', 'sa', 'T')"));
    m_asked.clear();
    setPromptHandler([this](const QString &text, const QString &, int) {
        m_asked << text;
        return IdYes;
    });
}

void GZ_MainFormTest::cleanup()
{
    setPromptHandler({});
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void GZ_MainFormTest::sheetTakesEmployeesComputesAuditsAndBooksBothVouchers()
{
    RegisterPayrollModules();
    QVERIFY(IsModuleRegistered(QStringLiteral("FZ_GZ")));

    Said said;
    // Closing frees the window.
    auto *w = new TFormGZ_Main(nullptr, &db());
    w->show();
    auto *year = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *month = w->findChild<QSpinBox *>(QStringLiteral("Edit2"));
    QVERIFY(year && month);
    QCOMPARE(year->text(), QStringLiteral("2026"));
    QCOMPARE(month->value(), 3);
    // February, by the keyboard.
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Down);
    QCOMPARE(w->sheet().header.yf, QStringLiteral("2"));
    QVERIFY(!w->sheet().header.stored);
    QCOMPARE(w->sheet().header.zbr, CurrentLogin().UserDisplayName);
    // Two frozen columns and two-line titles.
    QCOMPARE(w->grid()->frozenColumns(), 2);
    QCOMPARE(w->model()->column(w->model()->columnOf(QStringLiteral("F1"))).caption, QStringLiteral("应发项目|基本工资"));

    // The lower panel and the tax box.
    auto *more = w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    QTest::mouseClick(more, Qt::LeftButton);
    QVERIFY(more->isChecked());
    auto *tax = w->findChild<QCheckBox *>(QStringLiteral("CheckBox2"));
    QVERIFY(tax->isVisible());
    QTest::mouseClick(tax, Qt::LeftButton);
    QVERIFY(tax->isChecked());

    w->findChild<QAction *>(QStringLiteral("miTQ"))->trigger();
    GridModel *m = w->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->rowSet().text(0, u"BM"), QStringLiteral("001"));
    setCell(m, 0, "F1", QStringLiteral("8000"));
    setCell(m, 0, "K1", QStringLiteral("500"));
    setCell(m, 1, "F1", QStringLiteral("3000"));
    click(*w, "tbJS");
    QCOMPARE(m->rowSet().decimal(0, u"SDS"), Decimal(295));
    QCOMPARE(m->rowSet().decimal(0, u"SFGZ"), Decimal(7205));
    QCOMPARE(m->rowSet().decimal(1, u"SFGZ"), Decimal(3000));

    click(*w, "tbSave");
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("保存成功！"));
    QCOMPARE(stored(QStringLiteral("select count(*) from GZ_MX where ND = '2026' and YF = '2'")).toInt(), 2);
    QCOMPARE(Decimal::fromVariant(stored(QStringLiteral("select ZJE from GZ_ZB where ND = '2026' and YF = '2'"))),
             Decimal(10205));

    click(*w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(stored(QStringLiteral("select SH from GZ_ZB where ND = '2026' and YF = '2'")).toString(),
             QStringLiteral("T"));
    QVERIFY(m->isReadOnly());

    click(*w, "btJT");
    QCOMPARE(said.texts.last(), QStringLiteral("生成计提工资凭证成功！"));
    const QString jt = w->findChild<QLineEdit *>(QStringLiteral("Edit_PZH_JT"))->text();
    QCOMPARE(jt, QStringLiteral("260228000300001"));
    QCOMPARE(stored(QStringLiteral("select DJLX from JZPZ_ZB where ID = ?"), {jt}).toString(), QStringLiteral("JTGZ"));
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_MX where ID = ?"), {jt}).toInt(), 4);

    // Without an account the payment is refused; then paid from the bank's sub-account.
    click(*w, "btZF");
    QCOMPARE(said.texts.last(), kNoPaymentAccountText);
    QComboBox *account = w->accountBox();
    QCOMPARE(account->count(), 3);
    account->setCurrentIndex(account->findData(QStringLiteral("100201")));
    click(*w, "btZF");
    QCOMPARE(said.texts.last(), QStringLiteral("生成支付工资凭证成功！"));
    const QString zf = w->findChild<QLineEdit *>(QStringLiteral("Edit_PZH_ZF"))->text();
    QCOMPARE(zf, QStringLiteral("260305000300001"));
    QCOMPARE(stored(QStringLiteral("select KM2BM from JZPZ_MX where ID = ? and XH = 2"), {zf}).toString(),
             QStringLiteral("100201"));
    QVERIFY(!account->isEnabled());
    QCOMPARE(account->currentData().toString(), QStringLiteral("100201"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btNotJT"))->isEnabled());

    click(*w, "btNotZF");
    QCOMPARE(m_asked.last(), QStringLiteral("您确信要删除该支付工资凭证吗?"));
    QCOMPARE(said.texts.last(), QStringLiteral("删除支付工资凭证成功！"));
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_ZB where ID = ?"), {zf}).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("select ZF from GZ_ZB where ND = '2026' and YF = '2'")).toString(),
             QStringLiteral("F"));
    QVERIFY(account->isEnabled());

    // Another year, typed: the month shown is loaded for it, not stored yet.
    year->setFocus();
    year->selectAll();
    QTest::keyClicks(year, QStringLiteral("2025"));
    QTest::keyClick(year, Qt::Key_Return);
    QCOMPARE(w->sheet().header.nd, QStringLiteral("2025"));
    QVERIFY(!w->sheet().header.stored);
    QCOMPARE(m->rowCount(), 0);

    // Closing keeps the two boxes in the settings.
    QVERIFY(w->close());
    QVERIFY(DefaultIni().readBool(QStringLiteral("GZ"), QStringLiteral("More")));
    QVERIFY(DefaultIni().readBool(QStringLiteral("GZ"), QStringLiteral("SDS")));
}

void GZ_MainFormTest::itemAndBracketDialogsFillNewRowsAndCheckBeforeSaving()
{
    Said said;
    {
        TFormGZ_XM dlg(nullptr, &db());
        dlg.show();
        click(dlg, "nvInsert");
        const RowSet &rows = dlg.model()->rowSet();
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.text(2, u"KCXM"), QStringLiteral("F"));
        QCOMPARE(rows.text(2, u"SHOW"), QStringLiteral("T"));
        setCell(dlg.model(), 2, "XH", QStringLiteral("3"));
        click(dlg, "tbSave");
        QCOMPARE(said.texts.last(), QStringLiteral("当前行[项目名称]还没有填呢！"));
        setCell(dlg.model(), 2, "XM", QStringLiteral("奖金"));
        click(dlg, "tbSave");
        QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
        QCOMPARE(stored(QStringLiteral("select XM from GZ_XM where XH = 3")).toString(), QStringLiteral("奖金"));
        QCOMPARE(LoadPayrollLayout(db()).earnings.size(), 2);
        // Escape with nothing changed closes without a question.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QVERIFY(m_asked.isEmpty());
    }
    {
        TFormGZ_SL dlg(nullptr, &db());
        dlg.show();
        QVERIFY(dlg.findChild<QWidget *>(QStringLiteral("lbHint"))->isVisible());
        QCOMPARE(dlg.model()->column(1).caption, QStringLiteral("上限"));
        click(dlg, "nvInsert");
        QCOMPARE(dlg.model()->rowSet().integer(3, u"JS"), 4);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(m_asked.value(0), QStringLiteral("数据没有保存，您确信要退出吗"));
    }
}

void GZ_MainFormTest::anItemNameTypedIntoTheGridIsKeptWhenTabLeavesTheCell()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("commitData")));
    TFormGZ_XM dlg(nullptr, &db());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    click(dlg, "nvInsert");
    DataGrid *grid = dlg.grid();
    const int row = dlg.model()->rowCount() - 1;
    const QModelIndex name = dlg.model()->index(row, dlg.model()->columnOf(QStringLiteral("XM")));
    grid->setFocus();
    grid->setCurrentIndex(name);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    for (const QChar c : QStringLiteral("奖金"))
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(dlg.model()->rowSet().text(dlg.model()->rowOrder().value(row, row), u"XM"), QStringLiteral("奖金"));
}

void GZ_MainFormTest::summaryTotalsTheAuditedMonths()
{
    db().execute(QStringLiteral("insert into GZ_ZB(ND, YF, SH, ZJE) values ('2026', '1', 'T', 100), "
                                "('2026', '10', 'T', 200), ('2026', '2', 'F', 999)"));
    db().execute(QStringLiteral("insert into GZ_MX(ND, YF, BM, MC, SFGZ) values ('2026', '1', '001', '张三', 100), "
                                "('2026', '10', '001', '张三', 200), ('2026', '2', '001', '张三', 999)"));
    TFormGZ_HZB w(nullptr, &db());
    w.show();
    QCOMPARE(w.yearBox()->text(), QStringLiteral("2026"));
    click(w, "tbHZ");
    GridModel *m = w.model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->rowSet().decimal(0, u"L1"), Decimal(100));
    QCOMPARE(m->rowSet().decimal(0, u"L10"), Decimal(200));
    QVERIFY(m->rowSet().value(0, u"L2").isNull());
    QCOMPARE(m->rowSet().text(1, u"MC"), QStringLiteral("合计"));
    QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("RadioButton2")), Qt::LeftButton);
    click(w, "tbHZ");
    QCOMPARE(w.grid()->gridModel(), w.model());
    const RowSet &months = w.model()->rowSet();
    QCOMPARE(months.rowCount(), 3);
    QCOMPARE(months.text(1, u"YF"), QStringLiteral("10"));
    QCOMPARE(months.text(2, u"YF"), QStringLiteral("合计"));
    QCOMPARE(months.decimal(2, u"ZJE"), Decimal(300));
    QCOMPARE(w.reportTitle(), QStringLiteral("康达医疗分月汇总表"));
}

QTEST_MAIN(GZ_MainFormTest)
#include "GZ_MainFormTest.moc"
