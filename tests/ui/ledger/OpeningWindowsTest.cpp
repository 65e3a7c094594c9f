// The three opening documents offscreen through their buttons and cells: the partner balances
// posting to the partner, the opening stock with its number list and single warehouse posting
// into the stock rows, the account balances rolled up, checked, extracted and located.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ledger/OpeningDocuments.h"
#include "services/DocumentOpenerRegistry.h"
#include "ui/ledger/LedgerModules.h"
#include "ui/ledger/QC_KCDForm.h"
#include "ui/ledger/QC_KMDForm.h"
#include "ui/ledger/QC_WLDForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// Each test slot gets its own temporary program folder and account set: QtTest calls init before
// it and cleanup after it, so no slot sees documents or postings of another. What does outlive a
// slot is process-wide, namely the module registrations and the CurrentLogin value that init
// writes again.
class OpeningWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void partnerBalancesSaveAuditAndPostToThePartner();
    void openingStockListsNumbersAndPostsIntoStock();
    void accountBalancesRollUpCheckExtractAndLocate();

private:
    Connection &db() { return m_set->db(); }
    QVariant stored(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
    // Finds the widget by object name and sends a real left click, so the window's own signal
    // wiring is exercised. QVERIFY2 returns from this helper alone: with a wrong name the failure
    // is recorded and the test function carries on after the call.
    void click(QWidget &w, const char *name)
    {
        QWidget *b = w.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Edits through the model as the grid's editor would, but drops the result of setData. Tests
    // therefore prove a refusal by the message said or by the value left in the document line.
    void setCell(GridModel *m, int row, const char *field, const QVariant &value)
    {
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }

    // Declared before the account set, so that even without cleanup the set is destroyed first and
    // the folder after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// The program folder has to be open before the account set is made, and the set before its
// connection is published. The rows for department 01 are deleted first so that the inserts below
// neither collide with rows of the new set nor leave the department a second warehouse.
void OpeningWindowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    // Two decimals are fixed here so that the amounts the windows format do not depend on the
    // defaults of the test login.
    login.PriceDecimals = 2;
    login.QtyDecimals = 2;
    CurrentLogin() = login;
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX, QY_FLAG) values('01', '仓储部', '', 'T')"));
    db().execute(QStringLiteral("delete from BM_CK where BMBM = '01'"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T')"));
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, QY_FLAG) values('E01', '张三', '01', 'T')"));
    // The partner starts with its five balance columns at zero, so 500 found later can come from
    // the posting alone. E01 in LLR is the employee whose name the partner line is expected to
    // show.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DWLX, LLR, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                                "values('C01', '华康医疗', 'HKYL', 2, 'E01', 'T', 0, 0, 0, 0, 0)"));
}

// Undoes init in reverse. The shared connection pointer is cleared before m_set goes, because it
// points into that object and would otherwise dangle.
void OpeningWindowsTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void OpeningWindowsTest::partnerBalancesSaveAuditAndPostToThePartner()
{
    RegisterLedgerModules();
    QVERIFY(IsModuleRegistered(QStringLiteral("ZT_WLYE")));
    // Created ahead of the window so that messages are collected from its constructor onwards.
    // Reading with value(0) gives an empty string when nothing was said, which fails the
    // comparison instead of asserting on an empty list.
    Said said;
    TFormQC_WLD w;
    w.show();
    click(w, "tbADD");
    const QString number = w.numberList()->currentText();
    QVERIFY(!number.isEmpty());
    QVERIFY(w.document().isNew);
    GridModel *m = w.lineModel();
    // An unknown partner is refused; one found by its initials fills the line.
    setCell(m, 0, "DWBM", QStringLiteral("nobody"));
    QCOMPARE(said.texts.value(0), kNoMatchingPartnerText);
    setCell(m, 0, "DWBM", QStringLiteral("HKYL"));
    // A reference into the window's document, so the checks below see each later edit without
    // fetching the lines again.
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.text(0, u"DWBM"), QStringLiteral("C01"));
    QCOMPARE(lines.text(0, u"KXLX"), QStringLiteral("应收账款"));
    QCOMPARE(lines.text(0, u"JBRMC"), QStringLiteral("张三"));
    QCOMPARE(lines.dateTime(0, u"JSQZ").date(), CurrentLogin().WorkingDate);
    QCOMPARE(lines.text(0, u"DJLX"), kOpeningPartnerTitle);
    // WJS follows the entry of 500 in YJS, and the footer total is refreshed by the same edit. The
    // text is trimmed because the footer may pad it.
    setCell(m, 0, "YJS", QStringLiteral("500"));
    QCOMPARE(lines.decimal(0, u"WJS"), Decimal(500));
    QCOMPARE(w.grid()->footer()->cellText(m->columnOf(QStringLiteral("WJS"))).trimmed(), QStringLiteral("500.00"));
    // The date in JSQZ depends on the kind in KXLX: switching to 预收账款 empties it. The kind is then
    // put back, since the posting checked below is that of a receivable.
    setCell(m, 0, "KXLX", QStringLiteral("预收账款"));
    QVERIFY(lines.value(0, u"JSQZ").isNull());
    setCell(m, 0, "KXLX", QStringLiteral("应收账款"));
    // Down below the last line adds one; the save drops it again and names the gap of a line.
    w.grid()->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("DWBM"))));
    QTest::keyClick(w.grid(), Qt::Key_Down);
    QCOMPARE(lines.rowCount(), 2);
    // Earlier messages are dropped so that value(0) is the first one said by this save.
    said.clear();
    click(w, "tbSave");
    QCOMPARE(said.texts.value(0), QStringLiteral("当前行的[部门]还没有填写呢！"));
    // Entering the code is enough: the department's name is looked up into BMMC by the edit
    // itself.
    setCell(m, 0, "BMBM", QStringLiteral("01"));
    QCOMPARE(lines.text(0, u"BMMC"), QStringLiteral("仓储部"));
    said.clear();
    click(w, "tbSave");
    QVERIFY2(said.texts.contains(QStringLiteral("保存成功！")), qPrintable(said.texts.join(u'|')));
    // One stored row proves that the empty line added with Down was not written.
    QCOMPARE(stored(QStringLiteral("select count(*) from QCWLD_MX where ID = ?"), {number}).toInt(), 1);
    // This window appends a new number to the end of its list, unlike the opening stock window,
    // which puts it at the top.
    QCOMPARE(w.numberList()->findText(number), w.numberList()->count() - 1);
    click(w, "btOK");
    QCOMPARE(stored(QStringLiteral("select SH from QCWLD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    // Auditing moves the line's 500 onto the partner: WLYE goes from 0 to 500. Converting through
    // Decimal makes the comparison independent of the type the database returns for a number.
    QCOMPARE(Decimal::fromVariant(stored(QStringLiteral("select WLYE from BM_WLDW where BM = 'C01'"))), Decimal(500));
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btNotOK"))->isEnabled());
    // Withdrawing the audit takes the posting back, so YINSYE is again the zero that init
    // inserted.
    click(w, "btNotOK");
    QCOMPARE(Decimal::fromVariant(stored(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C01'"))), Decimal());

    // A second window opens the latest document.
    TFormQC_WLD again;
    QCOMPARE(again.document().number, number);
}

void OpeningWindowsTest::openingStockListsNumbersAndPostsIntoStock()
{
    RegisterLedgerModules();
    QVERIFY(IsModuleRegistered(QStringLiteral("ZT_SPKC")));
    // The registration also makes the window reachable by its class name for code that opens
    // documents.
    QVERIFY(DocumentWindowFor(QStringLiteral("TFormQC_KCD")));
    // The price 9.5 in JJ and the initials QXJ in JP are what the line picks up below.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB, YXQX) values "
                                "('A001', 'TM001', '器械甲', 9.5, 'T', 'M', 'QXJ', '1', 0)"));
    Said said;
    TFormQC_KCD w;
    w.show();
    QVERIFY(w.findChild<QComboBox *>(QStringLiteral("ComboBox1")));
    click(w, "tbADD");
    const QString number = w.numberBox()->text();
    QVERIFY(w.document().isNew);
    // The department comes before any line, because the warehouse a line receives is taken from
    // it.
    w.applyDepartment(QStringLiteral("01"));
    QCOMPARE(w.document().header.text(0, u"BMMC"), QStringLiteral("仓储部"));
    GridModel *m = w.lineModel();
    // One entry of the initials fills the code, the warehouse and the price. The warehouse is
    // filled without asking because init left department 01 with a single one.
    setCell(m, 0, "SPBM", QStringLiteral("QXJ"));
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.text(0, u"SPBM"), QStringLiteral("A001"));
    QCOMPARE(lines.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(lines.decimal(0, u"DJ"), Decimal::fromString(u"9.5"));
    // The department's single warehouse hides the warehouse columns.
    QVERIFY(!w.grid()->isColumnVisible(m->columnOf(QStringLiteral("CKBM"))));
    // A batch on a device without batches is not taken.
    setCell(m, 0, "SCPH", QStringLiteral("B9"));
    QVERIFY(lines.text(0, u"SCPH").isEmpty());
    // The amount is quantity times price: 4 × 9.5 = 38.
    setCell(m, 0, "SL", QStringLiteral("4"));
    QCOMPARE(lines.decimal(0, u"JE"), Decimal(38));
    // The document is still unsaved at this point, as tbSave was never clicked. The audit button
    // has to store it as well, which the second window at the end confirms by loading it.
    click(w, "btOK");
    QVERIFY2(said.texts.contains(QStringLiteral("审核通过成功！")), qPrintable(said.texts.join(u'|')));
    // The stock row is keyed here by item and department; before the audit this new item had no
    // stock, so the quantity is exactly the 4 of the line.
    QCOMPARE(Decimal::fromVariant(stored(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'A001' and BMBM = '01'"))),
             Decimal(4));
    auto *list = w.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QCOMPARE(list->findText(number), 0);
    // The opener shows the document by its number.
    TFormQC_KCD other;
    QCOMPARE(other.document().number, number);
    QVERIFY(other.document().isAudited());
}

void OpeningWindowsTest::accountBalancesRollUpCheckExtractAndLocate()
{
    RegisterLedgerModules();
    QVERIFY(IsModuleRegistered(QStringLiteral("ZT_KMYE")));
    // The IDs are comma-joined paths from the first-level account down. 1001 has the sub-account
    // 100101 and so takes no entry itself, while 1122 carries the partner flag FZ_DW that its
    // extraction by partner relies on.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, CC, FX, FZ_DW, FZ_BM, QY_FLAG) values"
                                "('1122', '1122', '应收账款', '应收账款', '1', 0, '借', 'T', 'F', 'T'),"
                                "('1001', '1001', '现金', '现金', '1', 0, '借', 'F', 'F', 'T'),"
                                "('1001,100101', '100101', '人民币', '现金 - 人民币', '1001', 1, '借', 'F', 'F', 'T')"));
    db().execute(QStringLiteral("delete from GG_KM"));
    db().execute(QStringLiteral("insert into GG_KM(ID, KMMC, KMBM) values(1, '应收账款', '1122')"));
    // SH is 'T' because the extraction reads audited partner documents. The rows are written
    // directly, so no partner window has to run first.
    db().execute(QStringLiteral("insert into QCWLD_ZB(ID, RQ, SH) values('W1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime())});
    db().execute(QStringLiteral("insert into QCWLD_MX(ID, XH, DWBM, DWMC, KXLX, WJS) values('W1', 1, 'C01', '华康医疗', '应收账款', 80)"));

    Said said;
    TFormQC_KMD w;
    // Gives the tree and grid room, as later clicks go to item rectangles inside the tree's
    // viewport.
    w.resize(1000, 600);
    w.show();
    click(w, "tbADD");
    Document &doc = w.document();
    QVERIFY(doc.isNew);
    // Looks the row up afresh at each use, because the extraction and the locator insert lines and
    // a remembered row number could then point at another account. An absent account gives -1.
    auto row = [&](const char *kmid) {
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            if (doc.lines.text(r, u"KMID") == QString::fromLatin1(kmid))
                return r;
        return -1;
    };
    QVERIFY(row("1001,100101") >= 0);
    GridModel *m = w.lineModel();
    setCell(m, row("1001"), "NC_JF", QStringLiteral("5"));
    QCOMPARE(said.texts.value(0), kNotLeafAccountText);
    setCell(m, row("1001,100101"), "NC_JF", QStringLiteral("1000"));
    QCOMPARE(doc.lines.decimal(row("1"), u"YE_JF"), Decimal(1000));
    said.clear();
    // With 1000 entered on one side and nothing on the other, the trial balance is off by that
    // 1000.
    click(w, "ButtonTest");
    QCOMPARE(said.texts.value(0), kTrialUnbalancedText);
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("LabeledEdit4"))->text().trimmed(), QStringLiteral("1000.00"));

    // The receivables line offers the extraction from the audited partner documents.
    w.grid()->setCurrentIndex(m->index(row("1122"), m->columnOf(QStringLiteral("NC_JF"))));
    auto *get = w.findChild<QPushButton *>(QStringLiteral("btGetData"));
    QVERIFY(get->isVisible());
    QCOMPARE(get->text(), QStringLiteral("从[期初往来余额单]中提取期初[应收账款]"));
    click(w, "btGetData");
    QCOMPARE(doc.lines.decimal(row("1122,1122C01"), u"NC_JF"), Decimal(80));
    QCOMPARE(doc.lines.decimal(row("1"), u"NC_JF"), Decimal(1080));

    // The locator adds an account new to the chart.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, CC, FX, QY_FLAG) values"
                                "('1002', '1002', '银行存款', '银行存款', '1', 0, '借', 'T')"));
    QTreeWidget *tree = w.accountTree();
    QTreeWidgetItem *assets = tree->topLevelItem(0)->child(0);
    QCOMPARE(assets->text(0), QStringLiteral("1.资产类"));
    // The category must be clicked before its children are searched and clicked: an item under a
    // collapsed node has no visible rectangle to aim at.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(assets).center());
    QTreeWidgetItem *bank = nullptr;
    for (int i = 0; i < assets->childCount(); ++i)
        if (assets->child(i)->text(0) == QStringLiteral("1002.银行存款"))
            bank = assets->child(i);
    QVERIFY(bank);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(bank).center());
    // Choosing the account both adds its line and makes it current.
    QVERIFY(row("1002") >= 0);
    QCOMPARE(w.currentLine(), row("1002"));

    // The unbalanced document asks before its audit; Yes audits it.
    ScriptedPrompts yes({IdYes});
    click(w, "btOK");
    QCOMPARE(yes.asked.value(0).text, kAuditUnbalancedQuestion);
    QCOMPARE(stored(QStringLiteral("select SH from QCKMD_ZB where ID = ?"), {doc.number}).toString(), QStringLiteral("T"));
    QCOMPARE(Decimal::fromVariant(stored(QStringLiteral("select NC_JF from QCKMD_MX where ID = ? and KMID = '1122,1122C01'"),
                                         {doc.number})),
             Decimal(80));
}

QTEST_MAIN(OpeningWindowsTest)
#include "OpeningWindowsTest.moc"
