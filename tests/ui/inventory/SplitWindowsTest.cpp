// The split views offscreen: the counter's dialog from a sales line audited (its results) and
// closed unaudited (none); the split window from a new document through the pack box, the count,
// audit and cancel.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/inventory/KC_CLDForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Expected values are given as text, so they become exact decimals without passing through a
// double.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

// Qt Test runs init() before each test slot and cleanup() after it, so no stock change carries
// over from one test to the next. The tests drive the real windows through named widgets and then
// read the effect twice: in the open document and in the stock table KC_KCDTB.
class SplitWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void counterDialogAuditedReportsTheUnits();
    void counterDialogClosedUnauditedReportsNothing();
    void windowSplitsAuditsAndCancels();

private:
    Connection &db() { return m_set->db(); }
    Decimal num(const QString &sql) { return Decimal::fromVariant(db().scalar(sql)); }
    // Finds the widget by object name. QVERIFY2 returns from this helper alone, so with a missing
    // widget the test is marked failed but its calling slot still runs on.
    void click(QWidget &w, const char *name)
    {
        QWidget *b = w.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Replaces the box's text as a user would. QLineEdit emits editingFinished on Return or when
    // focus leaves, and neither happens here, so the signal is raised by name to make the window
    // take the value.
    void type(QWidget &w, const char *box, const QString &text)
    {
        auto *e = w.findChild<QLineEdit *>(QString::fromLatin1(box));
        QVERIFY2(e, box);
        e->selectAll();
        QTest::keyClicks(e, text);
        QMetaObject::invokeMethod(e, "editingFinished");
    }
    std::unique_ptr<TFormKC_CLD_POS> dialogForP1()
    {
        DocumentRows header(RowSet({{QStringLiteral("BMBM"), FieldType::Text}}));
        header.appendRow();
        header.setValue(0, u"BMBM", QStringLiteral("01"));
        DocumentRows lines(RowSet({{QStringLiteral("SPBM"), FieldType::Text}}));
        lines.appendRow();
        lines.setValue(0, u"SPBM", QStringLiteral("P1"));
        return TFormKC_CLD_POS::CreateForLine(nullptr, header, lines, 0);
    }

    // Declared before m_set, so even without cleanup() the account set would be destroyed before
    // the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// The order matters: the program folder is opened before the account set is built, and the
// connection and login are in place before a test creates a window.
void SplitWindowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    // Two decimals are fixed here, so the expected figures don't depend on what the test login
    // brings.
    login.PriceDecimals = 2;
    login.QtyDecimals = 2;
    CurrentLogin() = login;
    // Department 01 and its warehouses are removed first, so the inserts can't clash with rows the
    // account set already has and exactly one warehouse is left to be the default.
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
    db().execute(QStringLiteral("delete from BM_CK where BMBM = '01'"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB) values "
                                "('P1', 'TMP1', '整盒', 30, 'T', 'A', 'ZH', '1'), ('U1', 'TMU1', '单支', 3, 'T', 'A', 'DZ', '1')"));
    // One P1 gives ten U1. The batches inserted below hold 4 packs of B1 at 25 and 2 packs of B2
    // at 30. B2 goes in first, so picking B1 can't come from insertion order.
    db().execute(QStringLiteral("insert into SP_SPLIT(SPBM, SPLIT_SPBM, SPMC, SPLIT_NUM, CBBL) values ('P1', 'U1', '单支', 10, 100)"));
    // The earliest expiry first: B1 before B2.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) values "
                                "('01', '01', '主仓', 'P1', 'B2', '', '', '', 2, 60, 30, '2031-01-01 00:00:00'), "
                                "('01', '01', '主仓', 'P1', 'B1', '', '', '', 4, 100, 25, '2030-01-01 00:00:00')"));
}

// Takes things down in reverse: the shared pointer to the connection is cleared before the account
// set that owns it goes, and the folder is closed before its directory is deleted.
void SplitWindowsTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void SplitWindowsTest::counterDialogAuditedReportsTheUnits()
{
    Said said;
    std::unique_ptr<TFormKC_CLD_POS> dialog = dialogForP1();
    dialog->show();
    const Document &doc = dialog->document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.header.text(0, u"SPBM"), QStringLiteral("P1"));
    QCOMPARE(doc.header.text(0, u"SCPH"), QStringLiteral("B1"));
    QCOMPARE(doc.header.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(doc.header.text(0, u"BMMC"), QStringLiteral("仓储部"));
    QCOMPARE(doc.lines.rowCount(), 1);
    // The dialog starts with one pack, hence 10 units. The amount is 25, the cost of batch B1, and
    // not P1's own price of 30.
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("10"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("25"));
    // No department, warehouse or person box.
    QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_CK")));
    type(*dialog, "DBEdit_SL", QStringLiteral("0"));
    QCOMPARE(said.texts.last(), QStringLiteral("拆零数量必须大于零！"));
    // The refused zero doesn't stay in the document; the count is back at the one pack it had.
    QCOMPARE(doc.header.decimal(0, u"SL"), D("1"));
    type(*dialog, "DBEdit_SL", QStringLiteral("2"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("50"));
    click(*dialog, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(dialog->ResultPackCode, QStringLiteral("P1"));
    QCOMPARE(dialog->ResultUnitCode, QStringLiteral("U1"));
    QCOMPARE(dialog->ResultUnitBatch, QStringLiteral("B1"));
    QVERIFY(!dialog->isVisible());
    // Two of the four packs are gone and 2 x 10 = 20 units have come in under the same batch. They
    // carry the packs' whole cost of 2 x 25 = 50.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B1'")), D("2"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'U1' and SCPH = 'B1'")), D("20"));
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'U1' and SCPH = 'B1'")), D("50"));
}

void SplitWindowsTest::counterDialogClosedUnauditedReportsNothing()
{
    Said said;
    std::unique_ptr<TFormKC_CLD_POS> dialog = dialogForP1();
    dialog->show();
    // Read while the dialog is open, as the saved document is looked up by this number after it
    // closes.
    const QString number = dialog->numberBox()->text();
    click(*dialog, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("DBEdit_SL")), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->ResultPackCode.isEmpty());
    QVERIFY(dialog->ResultUnitCode.isEmpty());
    // The saved split stays for the window.
    QCOMPARE(db().scalar(QStringLiteral("select SH from CLD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    // Saving alone moves no stock: all 4 packs are still there.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B1'")), D("4"));
}

void SplitWindowsTest::windowSplitsAuditsAndCancels()
{
    Said said;
    TFormKC_CLD w;
    w.show();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
    const Document &doc = w.document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.header.text(0, u"CKBM"), QStringLiteral("01"));
    // There are no lines until a pack is chosen, since they are derived from it.
    QCOMPARE(doc.lines.rowCount(), 0);
    // ZH is P1's JP value, not its code, so this also covers the lookup.
    type(w, "DBEdit_BM", QStringLiteral("ZH"));
    QCOMPARE(doc.header.text(0, u"SPBM"), QStringLiteral("P1"));
    QCOMPARE(doc.header.text(0, u"SCPH"), QStringLiteral("B1"));
    type(w, "DBEdit_SL", QStringLiteral("3"));
    // 3 packs x 10 = 30 units, and 3 x 25 = 75 at B1's cost.
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("30"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("75"));
    // Another batch rebuilds the lines at its cost for the packs given.
    type(w, "DBEdit_PH", QStringLiteral("B2"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("90"));
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("B2"));
    // B2 holds 2 packs and 3 are asked for, so the audit must refuse and name the 2 in stock.
    click(w, "btOK");
    QVERIFY2(said.texts.last().startsWith(QStringLiteral("审核通过失败！")), qPrintable(said.texts.last()));
    QVERIFY(said.texts.last().endsWith(QStringLiteral("拆零器械的库存数量(2)将为负数！")));
    // The refused document can still be edited, so the same one is corrected and audited again.
    type(w, "DBEdit_SL", QStringLiteral("2"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QVERIFY(w.isVisible());
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B2'")), D("0"));
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'U1' and SCPH = 'B2'")), D("60"));
    // Cancelling reverses both sides: the 2 packs return to B2 and the 20 units of U1 are taken
    // out again.
    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B2'")), D("2"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'U1' and SCPH = 'B2'")), D("0"));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(SplitWindowsTest)
#include "SplitWindowsTest.moc"
