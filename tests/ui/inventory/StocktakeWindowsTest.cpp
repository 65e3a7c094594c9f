// The stocktake windows offscreen: the preparation dialog scanning, correcting and saving; the
// stocktake generated from it and from the book stock, a count typed, the verify box and the
// audit through its buttons.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "documents/inventory/Stocktake.h"
#include "ui/inventory/KC_PDDForm.h"
#include "ui/inventory/KC_PdzbbForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Text keeps fractions such as 38.5 exact, so they can be compared for equality.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

// Each test gets its own program folder and account set from init(). The two tests don't depend on
// each other: the second inserts its own preparation row rather than using what the dialog saved
// in the first.
class StocktakeWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void preparationScansCorrectsAndSaves();
    void stocktakeGeneratesCountsVerifiesAndAudits();

private:
    Connection &db() { return m_set->db(); }
    // The parameters are bound to the question marks in order, which lets a test query by the
    // document number it read from the window.
    Decimal num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }
    void click(QWidget &w, const char *name)
    {
        QWidget *b = w.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Writes through the line model, the way a cell editor does, and finds the column by field
    // name, so the column order doesn't matter. The result of setData is dropped; a refused value
    // shows only in that the document stays unchanged.
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// The folder, the account set, the connection and the login have to be ready in this order before
// a window is created.
void StocktakeWindowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    login.PriceDecimals = 2;
    login.QtyDecimals = 2;
    CurrentLogin() = login;
    db().execute(QStringLiteral("update GG_XTBL set DWMC = '示例公司', DWJC = '示例', DZ = '某路1号', DH = '123'"));
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
    db().execute(QStringLiteral("delete from BM_CK where BMBM = '01'"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T')"));
    // A001's price of 9.5 differs on purpose from its stock cost of 5.5 below, so an amount worked
    // out from the wrong one would fail the test.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB, YXQX) values "
                                "('A001', 'TM001', '器械甲', 9.5, 'T', 'A', 'QXJ', '1', 0), "
                                "('M001', 'TM002', '器械乙', 1, 'T', 'M', 'QXY', '1', 0)"));
    // The amounts agree with the quantities: 10 x 5.5 = 55 for A001 and 4 x 2 = 8 for M001.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                "values('01', '01', '主仓', 'A001', 'B1', '', '', '', 10, 55, 5.5), "
                                "('01', '01', '主仓', 'M001', '', '', '', '', 4, 8, 2)"));
}

// The shared connection is cleared while the account set that owns it still exists, and the
// directory goes last, after the folder in it is closed.
void StocktakeWindowsTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void StocktakeWindowsTest::preparationScansCorrectsAndSaves()
{
    Said said;
    std::unique_ptr<TFormKC_Pdzbb> dialog(
        TFormKC_Pdzbb::CreateForCK(nullptr, db(), QStringLiteral("01"), QStringLiteral("仓储部"), QStringLiteral("01"),
                                   QStringLiteral("主仓")));
    dialog->show();
    // Keyboard focus is only given within an active window, and the steps below rely on focus
    // moving between the two boxes.
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto *barcode = dialog->findChild<QLineEdit *>(QStringLiteral("Edit_TM"));
    auto *quantity = dialog->findChild<QLineEdit *>(QStringLiteral("Edit_SL"));
    QVERIFY(barcode && quantity);
    // Scanning the same barcode again adds to its row instead of making a new one, so three scans
    // give one row with a count of 3.
    for (int i = 0; i < 3; ++i) {
        barcode->setFocus();
        QTest::keyClicks(barcode, QStringLiteral("TM001"));
        QTest::keyClick(barcode, Qt::Key_Return);
    }
    QCOMPARE(dialog->rows().rowCount(), 1);
    QCOMPARE(dialog->rows().decimal(0, u"SPSL"), D("3"));
    QCOMPARE(quantity->text(), QStringLiteral("1"));
    // "数量：" corrects the last scan: 12 instead of 1.
    quantity->setFocus();
    // Focus can arrive a little later than setFocus() returns, so the test polls for it before
    // typing.
    QTRY_VERIFY(quantity->hasFocus());
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("12"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QTRY_VERIFY(barcode->hasFocus());
    // Only the last scan's 1 is replaced: 3 - 1 + 12 = 14.
    QCOMPARE(dialog->rows().decimal(0, u"SPSL"), D("14"));
    // A text no number is refused and the count stays.
    quantity->setFocus();
    QTRY_VERIFY(quantity->hasFocus());
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("x"));
    // No Return this time: leaving the box is enough to have its text checked.
    barcode->setFocus();
    QCOMPARE(dialog->rows().decimal(0, u"SPSL"), D("14"));
    QVERIFY(!said.texts.isEmpty());
    barcode->setFocus();
    // QXY is M001's JP value, not its barcode, so the box takes either. A different product opens
    // a second row.
    QTest::keyClicks(barcode, QStringLiteral("QXY"));
    QTest::keyClick(barcode, Qt::Key_Return);
    QCOMPARE(dialog->rows().rowCount(), 2);

    click(*dialog, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // XH follows the order of scanning, 1 for A001 and 2 for M001.
    QCOMPARE(num(QStringLiteral("select SPSL from PDD_FB where CKBM = '01' and XH = 1")), D("14"));
    QCOMPARE(db().scalar(QStringLiteral("select SPBM from PDD_FB where CKBM = '01' and XH = 2")).toString(),
             QStringLiteral("M001"));
    // Clearing asks first; the dialog then asks before leaving the unsaved clearing.
    {
        // The answers are used in order: Yes to the clearing, then No to leaving, which keeps the
        // dialog open.
        ScriptedPrompts answers({IdYes, IdNo});
        click(*dialog, "btClear");
        QCOMPARE(dialog->rows().rowCount(), 0);
        click(*dialog, "tbExit");
        QVERIFY(dialog->isVisible());
        QCOMPARE(answers.asked.size(), 2);
        QCOMPARE(answers.asked[1].text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    }
    // The clearing was never saved, so the table still holds both rows from the save before it.
    QCOMPARE(num(QStringLiteral("select count(*) from PDD_FB")), D("2"));
}

void StocktakeWindowsTest::stocktakeGeneratesCountsVerifiesAndAudits()
{
    Said said;
    db().execute(QStringLiteral("insert into PDD_FB(CKBM, XH, SPBM, SPMC, CB, SPSL) values('01', 1, 'A001', '器械甲', "
                                "'A', 12)"));
    TFormKC_PDD w;
    w.show();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
    QVERIFY(w.document().isNew);
    QCOMPARE(w.document().header.text(0, u"CKBM"), QStringLiteral("01"));
    auto *verify = w.findChild<QCheckBox *>(QStringLiteral("CheckBox_Veryfy"));
    QVERIFY(verify && verify->isChecked());

    // From the preparation table: A001 counted 12 against 10 on the book.
    click(w, "btGenerate1");
    const Document &doc = w.document();
    QCOMPARE(doc.lines.rowCount(), 1);
    // The difference is counted minus book, 12 - 10 = 2, and its amount uses the stock cost: 2 x
    // 5.5 = 11.
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("2"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("11"));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("11"));

    // From the book stock after the question: one unselected line per row; a typed count selects.
    {
        ScriptedPrompts yes({IdYes});
        // The question comes up because the document already has lines that this would replace.
        click(w, "btGenerate2");
        QCOMPARE(yes.asked.value(0).text, kRegenerateQuestion);
    }
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(0, u"FLAG"), QStringLiteral("F"));
    // Unselected lines don't count in the header totals.
    QCOMPARE(doc.header.decimal(0, u"ZSL"), D("0"));
    setCell(w, 0, "SPSL", QStringLiteral("8"));
    QCOMPARE(doc.lines.text(0, u"FLAG"), QStringLiteral("T"));
    // 8 - 10 = -2, and -2 x 5.5 = -11. The header total is the same, as M001's line is still
    // unselected.
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("-2"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("-11"));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("-11"));
    // The difference footers show the selected lines' sums with their columns' decimals.
    {
        GridModel *m = w.lineModel();
        QCOMPARE(m->footerText(m->columnOf(QStringLiteral("SL"))), QStringLiteral("-2.00"));
        QCOMPARE(m->footerText(m->columnOf(QStringLiteral("JE"))), QStringLiteral("-11.00"));
    }
    // A text that is no number is refused, and the 8 typed before stays.
    setCell(w, 0, "SPSL", QStringLiteral("很多"));
    QCOMPARE(doc.lines.decimal(0, u"SPSL"), D("8"));

    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    const QString number = w.numberBox()->text();
    // Saving keeps both lines, the unselected one included.
    QCOMPARE(num(QStringLiteral("select count(*) from PDD_MX where ID = ?"), {number}), D("2"));

    // A sale meanwhile: the verified audit refuses, leaving every line.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 9, KCJE = 49.5 where SPBM = 'A001'"));
    {
        ScriptedPrompts yes({IdYes});
        click(w, "btOK");
    }
    // The line was generated when the book held 10 and the stock now says 9, which is what the
    // ticked box checks for.
    QVERIFY(said.texts.last().startsWith(QStringLiteral("审核通过失败！原因：当前行器械的[帐面数量]发生变化")));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'A001'")), D("9"));
    // Unticked, the difference goes onto the stock as it is now.
    QTest::mouseClick(verify, Qt::LeftButton);
    QVERIFY(!verify->isChecked());
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // The saved difference is applied, not the counted 8: 9 - 2 = 7, and 49.5 - 11 = 38.5, which
    // is still 5.5 apiece.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'A001'")), D("7"));
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'A001'")), D("38.5"));
    // The audit drops the unselected line, so only A001's is left, and M001's stock stays at 4.
    QCOMPARE(num(QStringLiteral("select count(*) from PDD_MX where ID = ?"), {number}), D("1"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'M001'")), D("4"));
    // Once audited, the document can't have its lines generated anew.
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btGenerate1"))->isEnabled());
}

// Runs both slots under a QApplication; the moc output has to be included here, since the class is
// declared in this .cpp.
QTEST_MAIN(StocktakeWindowsTest)
#include "StocktakeWindowsTest.moc"
