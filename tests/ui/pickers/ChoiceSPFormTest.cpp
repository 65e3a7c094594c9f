// The device picker driven offscreen: ticks kept across pages, choosing, and an inline edit
// that reaches the database.

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/KitTestSupport.h"
#include "ui/pickers/ChoiceCodeForms.h"
#include "ui/pickers/ChoiceSCPHForm.h"
#include "ui/pickers/ChoiceSPForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace meddesk;
using namespace meddesk::test;

class ChoiceSPFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ticksSurvivePagingAndChoosingReturnsThemAll();
    void singleChoiceTakesTheCurrentRow();
    void addingARowIsRefusedUnderTheRootAndSavedUnderALeaf();
    void batchPickerRefusesAStoppedBatchOnASalesOutbound();

private:
    void clickTick(TFormChoiceSP &dialog, int row);
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitAccountSet> m_set;
};

void ChoiceSPFormTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_folder->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&m_set->db());
    LoginContext &ctx = CurrentLogin();
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.WorkingDate = QDate(2025, 5, 10);
    ctx.ForcePaging = false;
    Connection &db = m_set->db();
    db.execute(QStringLiteral("delete from BM_SP"));
    db.execute(QStringLiteral("delete from BM_SPLB"));
    db.execute(QStringLiteral("insert into BM_SPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '耗材', '*', 1, 'T'), "
                              "('0101', '注射', '01', 2, 'T'), ('02', '设备', '*', 1, 'T')"));
    for (int i = 1; i <= 25; ++i)
        db.execute(QStringLiteral("insert into BM_SP (BM, MC, JP, LB, QY_FLAG, CB_FLAG, YXQX) values (?, ?, 'QX', '0101', 'T', 'A', 360)"),
                   {QStringLiteral("0101%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("器械%1").arg(i)});
    DefaultIni().writeInteger(QStringLiteral("FormChoiceSP"), QStringLiteral("PageSize"), 10);
}

void ChoiceSPFormTest::cleanup()
{
    setPromptHandler({});
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_folder.reset();
}

void ChoiceSPFormTest::clickTick(TFormChoiceSP &dialog, int row)
{
    const int column = dialog.model()->columnOf(kTickColumn);
    QVERIFY(column >= 0);
    const QRect cell = dialog.grid()->visualRect(dialog.model()->index(row, column));
    QTest::mouseClick(dialog.grid()->viewport(), Qt::LeftButton, {}, cell.center());
}

void ChoiceSPFormTest::ticksSurvivePagingAndChoosingReturnsThemAll()
{
    TFormChoiceSP dialog(nullptr, m_set->db(), {QString()});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.model()->rowCount(), 10);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbPage"))->text(), QStringLiteral("第1页 共3页 记录总数：25"));
    clickTick(dialog, 0);
    clickTick(dialog, 3);
    QCOMPARE(dialog.chosen(), (QStringList{QStringLiteral("01010001"), QStringLiteral("01010004")}));

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btNext")), Qt::LeftButton);
    QCOMPARE(dialog.page(), 2);
    QCOMPARE(dialog.codeAt(0), QStringLiteral("01010011"));
    clickTick(dialog, 1);
    clickTick(dialog, 2);
    // "全撤" on this page leaves the ticks of page 1; a tick given again afterwards counts.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btRemoveAll")), Qt::LeftButton);
    QCOMPARE(dialog.chosen().size(), 2);
    clickTick(dialog, 4);

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btPrior")), Qt::LeftButton);
    const int tick = dialog.model()->columnOf(kTickColumn);
    QCOMPARE(dialog.model()->data(dialog.model()->index(3, tick), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(dialog.model()->data(dialog.model()->index(1, tick), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btOK")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosen(), (QStringList{QStringLiteral("01010001"), QStringLiteral("01010004"), QStringLiteral("01010015")}));
    QCOMPARE(DefaultIni().readInteger(QStringLiteral("FormChoiceSP"), QStringLiteral("PageSize")), 10);
}

void ChoiceSPFormTest::singleChoiceTakesTheCurrentRow()
{
    TFormChoiceSP dialog(nullptr, m_set->db(), {QString(), QStringLiteral("0")});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btSelectAll"))->isEnabled());
    QVERIFY(!dialog.grid()->isColumnVisible(dialog.model()->columnOf(kTickColumn)));
    // A pinyin search in the box; Enter runs it from page 1 while paging.
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("qx"));
    QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
    QCOMPARE(dialog.recordCount(), 25);
    QTest::keyClick(dialog.searchBox(), Qt::Key_Down);
    QTest::keyClick(dialog.searchBox(), Qt::Key_Plus);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosen(), QStringList{QStringLiteral("01010002")});
}

void ChoiceSPFormTest::addingARowIsRefusedUnderTheRootAndSavedUnderALeaf()
{
    Said said;
    setPromptHandler([](const QString &, const QString &, int) { return IdNo; });
    TFormChoiceSP dialog(nullptr, m_set->db(), {QString()});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.addRow();
    QCOMPARE(said.texts.value(0), QStringLiteral("请先在左侧窗口中选择具体的[器械类别]！"));
    QTreeWidget *tree = dialog.tree();
    QTreeWidgetItem *top = tree->topLevelItem(0)->child(0); // 01 with its sub-category
    tree->setCurrentItem(top);
    said.clear();
    dialog.addRow();
    QCOMPARE(said.texts.value(0), QStringLiteral("请先在左侧窗口中选择[%1]的最下一级类别！").arg(top->text(0)));
    QCOMPARE(top->childCount(), 1);
    tree->setCurrentItem(top->child(0));
    QCOMPARE(dialog.category(), QStringLiteral("0101"));
    dialog.addRow();
    const int row = dialog.currentRow();
    QCOMPARE(dialog.codeAt(row), QStringLiteral("01010026"));
    QCOMPARE(dialog.valueAt(row, QStringLiteral("YXQX")).toInt(), 360);
    const int mc = dialog.model()->columnOf(QStringLiteral("MC"));
    QVERIFY(dialog.model()->setData(dialog.model()->index(row, mc), QStringLiteral("医用口罩")));
    QCOMPARE(dialog.valueAt(row, QStringLiteral("JP")), QStringLiteral("YYKZ"));
    said.clear();
    QVERIFY(dialog.save());
    QCOMPARE(said.texts.value(0), QStringLiteral("保存成功！"));
    QCOMPARE(m_set->db().scalar(QStringLiteral("select JP from BM_SP where BM = '01010026'")).toString(), QStringLiteral("YYKZ"));
    QVERIFY(!dialog.hasPendingEdits());
}

void ChoiceSPFormTest::batchPickerRefusesAStoppedBatchOnASalesOutbound()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, CBJJ, YXQZ, ZT) values "
                              "('01', '0101', '01010001', 'B1', '', '', '', 2, 3, '2025-06-01 00:00:00', 1), "
                              "('01', '0101', '01010001', 'B2', '', '', '', 4, 3, '2026-06-01 00:00:00', 0)"));
    Said said;
    TFormChoiceSCPH dialog(nullptr, db, QStringLiteral("01"), {}, QStringLiteral("01010001"), QStringLiteral("XSD"),
                           QDate(2025, 5, 10));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.model()->rowCount(), 2);
    QCOMPARE(dialog.model()->data(dialog.model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
    QTest::keyClick(dialog.grid(), Qt::Key_Return);
    QCOMPARE(said.texts.value(0), QStringLiteral("当前行的器械已禁售！"));
    QVERIFY(dialog.isVisible());
    QTest::keyClick(dialog.grid(), Qt::Key_Down);
    QTest::keyClick(dialog.grid(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice().SCPH, QStringLiteral("B2"));
    QCOMPARE(dialog.choice().YXQZ, QStringLiteral("2026-06-01"));
}

QTEST_MAIN(ChoiceSPFormTest)
#include "ChoiceSPFormTest.moc"
