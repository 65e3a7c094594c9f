// The partner, code-table, department and auxiliary-item pickers driven offscreen.

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/KitTestSupport.h"
#include "ui/pickers/ChoiceCodeForms.h"
#include "ui/pickers/ChoiceSP_KCForm.h"
#include "ui/pickers/ChoiceWldwForm.h"
#include "ui/pickers/SearchSPForm.h"
#include "ui/kit/DialogColumns.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace meddesk;
using namespace meddesk::test;

class SmallPickersTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void codePickerFiltersAndProposesTheNextCode();
    void partnerPickerSavesANewRowSilentlyWhenChoosing();
    void departmentPickerShowsNothingWithoutScope();
    void auxItemRefusesAnUnknownTypedCode();
    void searchDialogFindsEachLineThenAsksToStartAgain();
    void inStockPickerListsOnlyStockedDevicesAndReturnsTicks();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitAccountSet> m_set;
};

void SmallPickersTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_folder->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&m_set->db());
    LoginContext &ctx = CurrentLogin();
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserQX_BM.clear();
    ctx.WorkingDate = QDate(2025, 5, 10);
    ctx.ForcePaging = false;
}

void SmallPickersTest::cleanup()
{
    setPromptHandler({});
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_folder.reset();
}

void SmallPickersTest::codePickerFiltersAndProposesTheNextCode()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("delete from BM_JLDW"));
    db.execute(QStringLiteral("insert into BM_JLDW (BM, MC, JP, QY_FLAG) values ('01', '个', 'G', 'T'), ('02', '箱', 'X', 'F'), "
                              "('03', '大箱', 'DX', 'T'), ('09', '盒', 'H', 'T')"));
    TFormChoiceCode dialog(nullptr, db, QStringLiteral("箱"), QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("<<计量单位>>选择"));
    QCOMPARE(dialog.model()->rowCount(), 2); // the unit out of use too
    QTest::keyClick(dialog.searchBox(), Qt::Key_Down);
    QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenCode(), QStringLiteral("03"));
    QCOMPARE(dialog.chosenName(), QStringLiteral("大箱"));

    TFormChoiceCode editor(nullptr, db, {}, QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"));
    editor.addRow();
    QCOMPARE(editor.codeAt(editor.currentRow()), QStringLiteral("10"));
    Said said;
    QVERIFY(!editor.save()); // no name yet
    QCOMPARE(said.texts.value(0), QStringLiteral("当前行的[名称]还没有填呢！"));
}

void SmallPickersTest::partnerPickerSavesANewRowSilentlyWhenChoosing()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("delete from BM_DWLB"));
    db.execute(QStringLiteral("delete from BM_WLDW"));
    TFormChoiceWldw dialog(nullptr, db, QStringLiteral("KH"));
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("rbKH"))->isChecked());
    QTreeWidgetItem *root = dialog.tree()->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("客户类别"));
    QCOMPARE(root->childCount(), 1); // the first category was made for the kind
    dialog.tree()->setCurrentItem(root->child(0));
    dialog.addRow();
    const int row = dialog.currentRow();
    QCOMPARE(dialog.codeAt(row), QStringLiteral("2010001"));
    const int mc = dialog.model()->columnOf(QStringLiteral("MC"));
    QVERIFY(dialog.model()->setData(dialog.model()->index(row, mc), QStringLiteral("新客户")));
    Said said;
    dialog.choose();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(said.texts.isEmpty());
    QCOMPARE(dialog.chosenCode(), QStringLiteral("2010001"));
    QCOMPARE(dialog.chosenName(), QStringLiteral("新客户"));
    const RowSet saved = db.select(QStringLiteral("select DWLX, XYTS, JP, LB from BM_WLDW where BM = '2010001'"));
    QCOMPARE(saved.rowCount(), 1);
    QCOMPARE(saved.integer(0, u"DWLX"), 2);
    QCOMPARE(saved.integer(0, u"XYTS"), 360);
    QCOMPARE(saved.text(0, u"JP"), QStringLiteral("XKH"));
}

void SmallPickersTest::departmentPickerShowsNothingWithoutScope()
{
    LoginContext &ctx = CurrentLogin();
    TFormChoiceBM admin(nullptr, m_set->db());
    const int all = admin.model()->rowCount();
    ctx.UserLoginName = QStringLiteral("zs");
    ctx.UserCode = QStringLiteral("001");
    ctx.UserQX_BM.clear();
    TFormChoiceBM limited(nullptr, m_set->db());
    QCOMPARE(limited.model()->rowCount(), 0);
    limited.choose();
    QVERIFY(limited.result() != int(QDialog::Accepted));
    Q_UNUSED(all);
}

void SmallPickersTest::auxItemRefusesAnUnknownTypedCode()
{
    Said said;
    TFormChoiceFzhs dialog(nullptr, m_set->db(), {}, QStringLiteral("DW"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("往来单位："));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.codeBox()->setFocus();
    QTest::keyClicks(dialog.codeBox(), QStringLiteral("nope"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btOK")), Qt::LeftButton);
    QCOMPARE(said.texts.value(0), QStringLiteral("无符合条件的往来单位！"));
    QVERIFY(dialog.codeBox()->text().isEmpty());
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.chosenCode().isEmpty());
}

void SmallPickersTest::searchDialogFindsEachLineThenAsksToStartAgain()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("delete from BM_SP"));
    db.execute(QStringLiteral("insert into BM_SP (BM, MC, JP, LB, QY_FLAG) values ('0001', '口罩', 'KZ', '01', 'T'), "
                              "('0002', '手套', 'ST', '01', 'T')"));
    RowSet lines({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SPSL"), FieldType::Number}});
    for (const char *code : {"0002", "0001", "0002", "0001"})
        lines.appendRow({QString::fromLatin1(code), QVariant::fromValue(Decimal(1))});
    GridModel model;
    model.setRowSet(lines);
    model.setColumns({MakeColumn(QStringLiteral("SPBM"), QStringLiteral("器械编码"), 80),
                      MakeColumn(QStringLiteral("SPSL"), QStringLiteral("实盘数量"), 80)});
    DataGrid grid;
    grid.setGridModel(&model);
    int asked = 0;
    setPromptHandler([&](const QString &text, const QString &, int) {
        if (text == QStringLiteral("已到结尾，没有搜索到该器械。是否从开始处搜索？"))
            ++asked;
        return IdNo;
    });
    Said said;
    TFormSearchSP dialog(nullptr, db, 0, &grid);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *search = dialog.findChild<QPushButton *>(QStringLiteral("btSearch"));
    search->click();
    QCOMPARE(said.texts.value(0), QStringLiteral("请先选择器械！"));
    dialog.deviceBox()->setFocus();
    QTest::keyClicks(dialog.deviceBox(), QStringLiteral("kz"));
    search->setFocus(); // leaving the box looks the device up
    QCOMPARE(dialog.deviceCode(), QStringLiteral("0001"));
    QCOMPARE(dialog.nameLabel()->text(), QStringLiteral("口罩"));
    search->click();
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(search->text(), QStringLiteral("搜索下一处[&N]"));
    search->click();
    QCOMPARE(grid.currentIndex().row(), 3);
    search->click();
    QCOMPARE(asked, 1);
    QCOMPARE(grid.currentIndex().row(), 3);
}

void SmallPickersTest::inStockPickerListsOnlyStockedDevicesAndReturnsTicks()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("delete from BM_SP"));
    db.execute(QStringLiteral("delete from KC_KCDTB"));
    db.execute(QStringLiteral("insert into BM_SP (BM, MC, JP, LB, QY_FLAG) values ('0001', '口罩', 'KZ', '01', 'T'), "
                              "('0002', '手套', 'ST', '01', 'T'), ('0003', '棉签', 'MQ', '01', 'T')"));
    db.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL) values "
                              "('01', '0101', '0001', 'A', '', '', '', 2), ('01', '0101', '0003', 'A', '', '', '', 5), "
                              "('02', '0201', '0002', 'A', '', '', '', 5)"));
    TChoiceSP_KC context{QStringLiteral("01"), {}, QStringLiteral("CBJJ"), QStringLiteral("XSD"), {}};
    TFormChoiceSP_KC dialog(nullptr, db, context);
    QCOMPARE(dialog.model()->rowCount(), 2);
    QCOMPARE(dialog.hiddenPrices(), QStringLiteral("[PFJ][P1][P2][P3][P4][P5]"));
    dialog.selectAll();
    dialog.choose();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosen(), (QStringList{QStringLiteral("0001"), QStringLiteral("0003")}));

    context.DocKind = QStringLiteral("XDD");
    context.SingleChoice = QStringLiteral("1");
    TFormChoiceSP_KC order(nullptr, db, context);
    QCOMPARE(order.model()->rowCount(), 3);
    QVERIFY(order.isSingleChoice());
}

QTEST_MAIN(SmallPickersTest)
#include "SmallPickersTest.moc"
