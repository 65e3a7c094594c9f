// The voucher generation dialog offscreen: the kind list and its ticks, the run, the warning list,
// the period message of an enabled account set and the undo.
#include "ui/kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/ledger/LedgerModules.h"
#include "ui/ledger/ZW_MakeJzpzForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// Runs the voucher generation dialog against a small set of mapped accounts and one sale. The
// first test follows ticks, generation, the warning list and the undo on an account set that is
// not enabled. The second enables the set for February 2026 and checks that dates outside that
// month are refused in both directions. init() rebuilds the data and the login before each test,
// so the changes made to CurrentLogin() in the second do not leak.
class ZW_MakeJzpzFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ticksRunWarnsAndUndoes();
    void anEnabledSetKeepsTheDateInItsPeriod();

private:
    Connection &db() { return m_set->db(); }
    QVariant stored(const QString &sql) { return db().scalar(sql); }
    // Looks the button up by object name. A missing one is reported with that name, but QVERIFY2
    // leaves just this helper and the test continues.
    void click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks a kind's tick cell and presses Space on it.
    void tick(QTableWidget *grid, int row)
    {
        // Column 0 holds the kind's name and column 1 its tick. The click makes the tick cell
        // current, which is where the key press then goes.
        const QRect cell = grid->visualItemRect(grid->item(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(grid, Qt::Key_Space);
    }
    // Finds a kind by its shown name, so tests do not depend on the row order. Returns -1 when it
    // is not listed, which the caller has to check before using the row.
    int rowOf(QTableWidget *grid, const QString &name)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    // Collects the names of the ticked kinds in grid order, so the result can be compared as a
    // whole list.
    QStringList ticked(QTableWidget *grid)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1)->checkState() == Qt::Checked)
                out << grid->item(r, 0)->text();
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void ZW_MakeJzpzFormTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = TestAdminLogin();
    // Maps account names to account codes as "name=code". The cost of sales is left out on purpose
    // of the later check: its voucher line then finds no account and produces the warning.
    for (const char *pair : {"应收账款=1122", "应付账款=2202", "主营业务收入=6001", "商品销售收入=600101",
                             "库存商品=1405", "应交税金=2221", "增值税=222101"}) {
        const QStringList p = QString::fromUtf8(pair).split(u'=');
        db().execute(QStringLiteral("update GG_KM set KMBM = ? where KMMC = ?"), {p[1], p[0]});
    }
    // The dialog takes its first ticks from IsMake, so exactly the kind RKD starts ticked.
    db().execute(QStringLiteral("update GG_PZ set IsMake = case when ShortName = 'RKD' then 'T' else 'F' end"));
    // An audited sale of 100 with a cost of 60. It yields two vouchers, one for the sale and one
    // for the cost.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, SH, ZY, BMBM, BMMC, DWBM, DWMC, ZJE, YJS, ZCB) "
                                "values('S1', '2026-03-01 00:00:00', 'T', '销售', '01', '业务部', 'C01', '华康医疗', "
                                "100, 100, 60)"));
}

void ZW_MakeJzpzFormTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void ZW_MakeJzpzFormTest::ticksRunWarnsAndUndoes()
{
    RegisterLedgerModules();
    QVERIFY(IsModuleRegistered(QStringLiteral("ZW_MakeJzpz")));
    Said said;
    TFormZW_MakeJzpz d;
    d.show();
    auto *grid = d.findChild<QTableWidget *>(QStringLiteral("DBGridEh1"));
    auto *label = d.findChild<QLabel *>(QStringLiteral("lbTS"));
    auto *last = d.findChild<QDateEdit *>(QStringLiteral("DateTimePicker_rq2"));
    // Compared with the table instead of a fixed number, so the check follows the seeded kinds.
    QCOMPARE(grid->rowCount(), stored(QStringLiteral("select count(*) from GG_PZ where IsVoucher = 'T'")).toInt());
    QCOMPARE(ticked(grid), QStringList{QStringLiteral("采购入库单")});
    QVERIFY(label->text().isEmpty());
    QCOMPARE(d.findChild<QDateEdit *>(QStringLiteral("DateTimePicker_rq1"))->date(), QDate(2026, 3, 5));
    // 1899-12-30 is day zero of the OLE date count and stands here for "nothing generated yet".
    QCOMPARE(last->date(), QDate(1899, 12, 30));
    QVERIFY(!last->isEnabled());

    click(d, "BitBtn1");
    QCOMPARE(ticked(grid).size(), grid->rowCount());
    click(d, "BitBtn2");
    QVERIFY(ticked(grid).isEmpty());
    // Clearing the ticks changed the grid alone; the stored IsMake is still T.
    QCOMPARE(stored(QStringLiteral("select IsMake from GG_PZ where ShortName = 'RKD'")).toString(), QStringLiteral("T"));
    const int xsd = rowOf(grid, QStringLiteral("销售出库单"));
    QVERIFY(xsd >= 0);
    tick(grid, xsd);
    QCOMPARE(ticked(grid), QStringList{QStringLiteral("销售出库单")});

    // The cost of sales is unmapped: the cost voucher's debit has no account, and is listed.
    click(d, "btJG");
    QCOMPARE(label->text(), QStringLiteral("完成！！"));
    QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));
    // The number begins with the generation date 2026-03-05 as 260305, not with the sale's own
    // date of March 1.
    QCOMPARE(stored(QStringLiteral("select PZH from XSD_ZB where ID = 'S1'")).toString(), QStringLiteral("260305000900001"));
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_ZB")).toInt(), 2);
    QCOMPARE(last->date(), QDate(2026, 3, 5));
    auto *warnings = d.findChild<QTableWidget *>(QStringLiteral("lstWarnings"));
    QVERIFY(warnings->isVisible());
    QCOMPARE(warnings->rowCount(), 1);
    QCOMPARE(warnings->item(0, 1)->text(), QStringLiteral("S1"));
    // The suffix -2 names the second voucher of the sale, the cost voucher, as the one with the
    // missing account.
    QCOMPARE(warnings->item(0, 2)->text(), QStringLiteral("260305000900001-2"));

    click(d, "btFJG");
    QCOMPARE(label->text(), QStringLiteral("完成！！"));
    // The undo has to return the sale to NULL, its state before the run, besides removing both
    // vouchers and resetting the last date.
    QVERIFY(stored(QStringLiteral("select PZH from XSD_ZB where ID = 'S1'")).isNull());
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_ZB")).toInt(), 0);
    QCOMPARE(last->date(), QDate(1899, 12, 30));
}

void ZW_MakeJzpzFormTest::anEnabledSetKeepsTheDateInItsPeriod()
{
    // The table and the login below must name the same period, February 2026.
    db().execute(QStringLiteral("update GG_XTBL set QYBJ = 'T', QYND = 2026, QYYF = 1, DQYF = 2"));
    CurrentLogin().ZTEnabled = true;
    CurrentLogin().PeriodYear = 2026;
    CurrentLogin().StartMonth = 1;
    CurrentLogin().PeriodMonth = 2;
    Said said;
    TFormZW_MakeJzpz d;
    d.show();
    auto *date = d.findChild<QDateEdit *>(QStringLiteral("DateTimePicker_rq1"));
    // The proposed date is the last day of the period, and 2026 is not a leap year.
    QCOMPARE(date->date(), QDate(2026, 2, 28));
    // Kinds are ticked so that the refusal can come from the date and not from an empty selection.
    click(d, "BitBtn1");
    // The day typed into the box: 2026-03-01.
    date->setFocus();
    // The steps lead from 2026-02-28 to 2026-03-28 by raising the month, then to 2026-03-01 by
    // typing the day. That is one day past the period.
    date->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(date, Qt::Key_Up);
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, QStringLiteral("01"));
    QCOMPARE(date->date(), QDate(2026, 3, 1));
    click(d, "btJG");
    QCOMPARE(said.texts, QStringList{QStringLiteral("当前会计期间是2026年2月。\n\n[编制日期]应该介于2026-02-01至2026-02-28之间。")});
    // The date is checked before anything is written, so no voucher exists after the message.
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_ZB")).toInt(), 0);
    said.clear();
    // No generation yet: the zero date lies outside the period.
    click(d, "btFJG");
    // Same limits, but the message names the last generation date, because the undo works on that
    // one.
    QCOMPARE(said.texts, QStringList{QStringLiteral("当前会计期间是2026年2月。\n\n[上次编制日期]应该介于2026-02-01至2026-02-28之间。")});
}

QTEST_MAIN(ZW_MakeJzpzFormTest)
#include "ZW_MakeJzpzFormTest.moc"
