// The income, deferred-expense, amortisation and cash-transfer windows offscreen through their
// object names and keys: typed item lines and the paid-now box of the income, the amortisation's
// lines picked by department, and the cash-transfer dialog opened on a number through CreateForDJ.
#include "ui/kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/settlement/CX_TXLCForm.h"
#include "ui/settlement/JS_HXDForm.h"
#include "ui/settlement/JS_SRDForm.h"
#include "ui/settlement/JS_TXDForm.h"
#include "ui/settlement/JS_ZZDForm.h"
#include "ui/settlement/SettlementModules.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Expected amounts are built from text, so they never pass through a double. The text must be
// Latin-1.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, so every test starts with its own
// folder, account set and login and none relies on rows left by another. The tests act on a form
// through its widgets or grid models, then compare the form's document with the expected values
// and, after a save or audit, the stored rows as well.
class JS_MoneyFormsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void incomeLinesAndThePaidNowBox();
    void amortisationPicksTheDepartmentsOpenLines();
    void cashTransferDialogOnANumber();
    void writeOffTypeMirroredAmountAllocationAndAudit();

private:
    // Valid only between init and cleanup, because it dereferences m_set.
    Connection &db() { return m_set->db(); }
    // Finds a child by object name and type, QLineEdit unless told otherwise. The result is null
    // when either does not match; click and type check for that, while callers that use the result
    // directly do not.
    template <class T = QLineEdit> T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    // QVERIFY2 returns from this helper only. After a missing or disabled button the failure is
    // recorded under its name, but the calling test goes on with its next statement.
    void click(QWidget &w, const char *name)
    {
        QWidget *b = child<QWidget>(w, name);
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Selecting everything first makes the typed keys replace the old text instead of adding to
    // it. Return then ends the edit, so the checks that follow a call can read the document at
    // once.
    void type(QWidget &w, const char *box, const QString &text)
    {
        QLineEdit *e = child(w, box);
        QVERIFY2(e, box);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Reads one value from the account set, so a check sees what was really stored and not what
    // the form's document holds.
    Decimal num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }
    // Keyboard focus needs an active window, and QApplication::focusWidget() is compared later on.
    // The result is false when the window does not become active within Qt's waiting time, so
    // callers wrap it in QVERIFY.
    bool activate(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        return QTest::qWaitForWindowActive(&w);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// Order matters: the program folder is opened before the account set is made, and the shared
// connection can be set only once m_set exists.
void JS_MoneyFormsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    login.DefaultJSFS = QStringLiteral("01");
    // This department reaches new documents without being typed: the amortisation test relies on
    // it to find FS1 listed right after tbADD.
    login.UserDept = QStringLiteral("01");
    CurrentLogin() = login;
    // The balances start at zero, so any amount found in them later comes from the test itself.
    // The tests find this partner by typing the JP value in lower case.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DWLX, QY_FLAG, YINSYE, YINFYE, YUFYE, YUSYE, WLYE, LLBM, LLR) "
                                "values('C001', '甲医院', 'JYY', 0, 'T', 0, 0, 0, 0, 0, '01', '001')"));
    // Rows with the same codes are removed before each insert, so the fixture's own values are the
    // ones in force.
    db().execute(QStringLiteral("delete from BM_BM where BM in ('01', '02')"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '财务部', ''), ('02', '业务部', '')"));
    db().execute(QStringLiteral("delete from BM_YG where BM = '001'"));
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values('001', '张会计', '01', '结算岗', 'T')"));
    db().execute(QStringLiteral("delete from BM_JSFS where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG, KMBM) values('01', '现金', 0, 'T', '1001')"));
    // Both account tables are emptied completely, which leaves the rows below as the only accounts
    // a form can find.
    db().execute(QStringLiteral("delete from BM_KM"));
    db().execute(QStringLiteral("delete from GG_KM"));
    // The ID carries the path of codes: '5101,510101' is what the income line later shows as KM1BM
    // 5101 and KM2BM 510101. Account 1001 has another LX than the two income accounts, and the
    // income test uses it as the refused item.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, CC, LX, QY_FLAG) values "
                                "('5101', '5101', '主营业务收入', '主营业务收入', '5', 0, '营业收入', 'T'), "
                                "('5101,510101', '510101', '器械', '主营业务收入 - 器械', '5101', 1, '营业收入', 'T'), "
                                "('1001', '1001', '现金', '现金', '1', 0, '流动资产', 'T'), "
                                "('1002', '1002', '银行存款', '银行存款', '1', 0, '流动资产', 'T')"));
    db().execute(QStringLiteral("insert into GG_KM(ID, KMMC, KMBM) values(1, '现金', '1001'), (2, '银行存款', '1002')"));
}

// Undoes init in reverse. The shared connection is cleared first because it points into m_set and
// would dangle after the reset; the folder is closed before QTemporaryDir removes it from disk.
void JS_MoneyFormsTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void JS_MoneyFormsTest::incomeLinesAndThePaidNowBox()
{
    // Collects the messages in said.texts, where last() is the newest. Being declared before the
    // form, it is destroyed after it.
    Said said;
    TFormJS_SRD w;
    QVERIFY(activate(w));
    click(w, "tbADD");
    const QString number = child(w, "Edit_ID")->text();
    // A reference, not a copy, so each later check reads the document as the preceding action left
    // it.
    const Document &doc = w.document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.settlement.rowCount(), 1);
    QVERIFY(child<QPushButton>(w, "btTS")->isEnabled());
    type(w, "DBEdit_DWBM", QStringLiteral("jyy"));
    QCOMPARE(doc.header.text(0, u"DWBM"), QStringLiteral("C001"));
    QCOMPARE(doc.header.text(0, u"BMBM"), QStringLiteral("01"));

    // An item of the income categories brings its path and full name; a line amount proposes
    // the whole total as paid now.
    GridModel *m = w.lineModel();
    // Setting the model's data stands in for an edit in the grid. Columns are looked up by field
    // name, so the test does not depend on their order.
    m->setData(m->index(0, m->columnOf(QStringLiteral("KMBM"))), QStringLiteral("510101"));
    QCOMPARE(doc.lines.text(0, u"KMQC"), QStringLiteral("主营业务收入 - 器械"));
    QCOMPARE(doc.lines.text(0, u"KM1BM") + u'|' + doc.lines.text(0, u"KM2BM"), QStringLiteral("5101|510101"));
    m->setData(m->index(0, m->columnOf(QStringLiteral("JE"))), QVariant::fromValue(D("1000")));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("1000"));
    QCOMPARE(doc.header.decimal(0, u"XJS"), D("1000"));
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("1000"));
    // An account outside the list is refused.
    m->setData(m->index(0, m->columnOf(QStringLiteral("KMBM"))), QStringLiteral("1001"));
    // The refused edit leaves the earlier item in place instead of emptying the cell.
    QCOMPARE(doc.lines.text(0, u"KMBM"), QStringLiteral("510101"));

    // 600 paid now of 1000 leaves 400 open; the method line follows.
    type(w, "DBEdit_XS", QStringLiteral("600"));
    QCOMPARE(doc.header.decimal(0, u"WJS"), D("400"));
    QCOMPARE(doc.header.decimal(0, u"EJS"), D("600"));
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("600"));
    // A typed text that is no number keeps the amount.
    type(w, "DBEdit_XS", QStringLiteral("abc"));
    QCOMPARE(doc.header.decimal(0, u"XJS"), D("600"));

    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(num(QStringLiteral("select WJS from SRD_ZB where ID = ?"), {number}), D("400"));
    QCOMPARE(num(QStringLiteral("select JSJE from SRD_JS where ID = ?"), {number}), D("600"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // The balance was 0 before, so the audit added only the open 400 and not the whole 1000.
    QCOMPARE(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C001'")), D("400"));

    // Reopened, the stored amounts stay as they were.
    TFormJS_SRD again;
    QVERIFY(activate(again));
    // If loading proposed the total as paid now, as entering a line amount does, XJS would read
    // 1000 here instead of 600.
    again.openNumber(number);
    QCOMPARE(again.document().header.decimal(0, u"XJS"), D("600"));
    QCOMPARE(again.document().header.decimal(0, u"WJS"), D("400"));
}

void JS_MoneyFormsTest::amortisationPicksTheDepartmentsOpenLines()
{
    // One audited document for each department, so the DJID of the single listed line tells which
    // department was used.
    db().execute(QStringLiteral("insert into FSD_ZB(ID, RQ, BMBM, SH, ZJE) values "
                                "('FS1', '2026-01-05 00:00:00', '01', 'T', 1200), ('FS2', '2026-01-06 00:00:00', '02', 'T', 50)"));
    db().execute(QStringLiteral("insert into FSD_MX(ID, XH, KMBM, KM1BM, KMQC, DTX, ETX, WTX) values "
                                "('FS1', 1, '1301', '1301', '待摊费用', 1200, 0, 1200), "
                                "('FS2', 1, '1301', '1301', '待摊费用', 50, 0, 50)"));
    Said said;
    TFormJS_TXD w;
    QVERIFY(activate(w));
    click(w, "tbADD");
    const Document &doc = w.document();
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"DJID"), QStringLiteral("FS1"));
    GridModel *m = w.lineModel();
    m->setData(m->index(0, m->columnOf(QStringLiteral("XTX"))), QVariant::fromValue(D("200")));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("200"));
    // Another department replaces the lines and what was entered.
    QLineEdit *dept = child(w, "DBEdit_BMBM");
    dept->setFocus();
    dept->selectAll();
    QTest::keyClicks(dept, QStringLiteral("02"));
    // Emits the signal Qt sends on Return or on loss of focus, though neither happens here.
    QMetaObject::invokeMethod(dept, "editingFinished");
    QCOMPARE(doc.header.text(0, u"BMBM"), QStringLiteral("02"));
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"DJID"), QStringLiteral("FS2"));
    // Null, not zero: the 200 entered against FS1 is gone and has not moved to FS2.
    QVERIFY(doc.lines.value(0, u"XTX").isNull());

    // The history of a deferred line: its audited amortisations only, with their total.
    db().execute(QStringLiteral("insert into TXD_ZB(ID, RQ, BMBM, SH, ZJE) values "
                                "('TX2', '2026-02-01 00:00:00', '01', 'T', 30), ('TX1', '2026-01-20 00:00:00', '01', 'T', 20), "
                                "('TX3', '2026-02-02 00:00:00', '01', 'F', 5)"));
    db().execute(QStringLiteral("insert into TXD_MX(ID, XH, DJID, KMBM, KM1BM, XTX) values "
                                "('TX2', 1, 'FS1', '1301', '1301', 30), ('TX1', 1, 'FS1', '1301', '1301', 20), "
                                "('TX3', 1, 'FS1', '1301', '1301', 5)"));
    const DocumentRows fsLines(db().select(QStringLiteral("select * from FSD_MX where ID = 'FS1'")));
    // The form has w as parent but is owned by the unique_ptr. Declared after w, it is destroyed
    // first and leaves w's list of children, so it is not deleted twice.
    std::unique_ptr<TFormCX_TXLC> history(TFormCX_TXLC::CreateForLine(&w, db(), QStringLiteral("FS1"), fsLines, 0));
    QVERIFY(history);
    // TX3 has SH 'F' and is left out. TX2 was inserted before TX1 yet TX1 comes first, so the rows
    // do not follow insertion order; the total is 20 + 30 = 50.
    QCOMPARE(history->model()->rowCount(), 2);
    QCOMPARE(history->model()->displayText(0, history->model()->columnOf(QStringLiteral("ID"))), QStringLiteral("TX1"));
    QCOMPARE(history->model()->footerText(history->model()->columnOf(QStringLiteral("XTX"))), QStringLiteral("50.00"));
    QCOMPARE(history->model()->footerText(history->model()->columnOf(QStringLiteral("RQ"))), QStringLiteral("合 计"));
}

void JS_MoneyFormsTest::cashTransferDialogOnANumber()
{
    Said said;
    // The stored transfer goes from 1002 to 1001 and is not audited, so the dialog can still
    // change and save it.
    db().execute(QStringLiteral("insert into ZZD_ZB(ID, RQ, ZC_KMBM, ZC_KM1BM, ZC_KMQC, ZR_KMBM, ZR_KM1BM, ZR_KMQC, JE, "
                                "BMBM, JBRBM, SH, ZDR) values('ZZ-1', '2026-03-01 00:00:00', '1002', '1002', '银行存款', "
                                "'1001', '1001', '现金', 300, '01', '001', 'F', ?)"),
                 {CurrentLogin().UserDisplayName});
    // Without a parent the dialog is a window of its own, and the unique_ptr is its only owner.
    std::unique_ptr<TFormJS_ZZD> w(TFormJS_ZZD::CreateForDJ(nullptr, QStringLiteral("ZZ-1")));
    QVERIFY(w->isWindow());
    QVERIFY(activate(*w));
    QCOMPARE(child(*w, "Edit_ID")->text(), QStringLiteral("ZZ-1"));
    QCOMPARE(w->document().header.decimal(0, u"JE"), D("300"));
    QVERIFY(!w->grid()->isVisible());
    // The return value tells whether the form handled the key number; here the visible effect is
    // the focus on DBEdit_BMBM.
    QVERIFY(w->runHotKeyAction(151));
    QCOMPARE(QApplication::focusWidget(), child(*w, "DBEdit_BMBM"));
    // A header-only dialog has no grid hot key; its voucher button waits for the audit.
    QVERIFY(!w->runHotKeyAction(361));
    QVERIFY(!child<QPushButton>(*w, "btDYPZ")->isEnabled());

    // The same account on both sides is refused at save; another account saves with the summary.
    type(*w, "DBLookupComboboxEh_ZRZH", QStringLiteral("1002"));
    // The paying side is already 1002. Typing 1002 on the receiving side gives no refusal yet; the
    // two sides are compared on saving.
    click(*w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("[付款帐户]与[收款款帐户]不能相同！"));
    type(*w, "DBLookupComboboxEh_ZRZH", QStringLiteral("1001"));
    QCOMPARE(w->document().header.text(0, u"ZR_KMQC"), QStringLiteral("现金"));
    click(*w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // The summary names the paying account before the receiving one. Only this part is checked, so
    // other text may stand around it.
    QVERIFY(db().scalar(QStringLiteral("select ZY from ZZD_ZB where ID = 'ZZ-1'")).toString().contains(u"银行存款=>现金"));
    click(*w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));

    // From the menu the dialog starts a new number.
    std::unique_ptr<TFormJS_ZZD> fresh(TFormJS_ZZD::CreateForDJ(nullptr, QString()));
    // An empty number gives a new document that already has its number, where 'ZZ-1' above opened
    // the stored one.
    QVERIFY(fresh->document().isNew);
    QVERIFY(!child(*fresh, "Edit_ID")->text().isEmpty());
    RegisterSettlementModules();
    for (const char *item : {"JS_HXD", "JS_SRD", "JS_ZCD", "JS_FSD", "JS_TXD", "JS_ZZD"})
        QVERIFY2(IsModuleRegistered(QString::fromLatin1(item)), item);
}

void JS_MoneyFormsTest::writeOffTypeMirroredAmountAllocationAndAudit()
{
    Said said;
    // The figures are chosen to cancel out: XD1 has 100 open, XS1 and XS2 have 60 + 40 = 100. A
    // full write-off must therefore leave zero everywhere.
    db().execute(QStringLiteral("insert into XDD_ZB(ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS, ZY) values "
                                "('XD1', '2026-01-05 00:00:00', 'C001', '01', 'T', 100, 0, 100, '订货')"));
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS, ZY) values "
                                "('XS1', '2026-01-10 00:00:00', 'C001', '01', 'T', 60, 0, 60, '销售一'), "
                                "('XS2', '2026-02-10 00:00:00', 'C001', '01', 'T', 40, 0, 40, '销售二')"));
    // The partner's two balances are set to match those open documents, since the rows are
    // inserted directly and no audit has moved them.
    db().execute(QStringLiteral("update BM_WLDW set YUSYE = 100, YINSYE = 100 where BM = 'C001'"));
    TFormJS_HXD w;
    QVERIFY(activate(w));
    click(w, "tbADD");
    type(w, "DBEdit_DWBM", QStringLiteral("jyy"));
    const Document &doc = w.document();
    QCOMPARE(w.lineModel()->rowCount(), 1);
    QCOMPARE(w.secondModel()->rowCount(), 2);
    // Both grids show rows of the same doc.lines, so a grid row must go through sourceRow before
    // it can index the document.
    QCOMPARE(doc.lines.text(w.secondModel()->sourceRow(0), u"DJID"), QStringLiteral("XS1"));

    // Another type lists its own sides; back to the first.
    auto *box = child<QComboBox>(w, "ComboBox1");
    box->setFocus();
    // A key press makes the combo box emit activated as a user's choice does; setCurrentIndex
    // would not.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(doc.header.text(0, u"LX"), QStringLiteral("1"));
    // Row counts cannot be negative, so a sum of 0 proves both sides empty.
    QCOMPARE(w.lineModel()->rowCount() + w.secondModel()->rowCount(), 0);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(w.secondModel()->rowCount(), 2);
    // No line-deleting or grid hot key here; the voucher button stays enabled before the audit.
    QVERIFY(!w.runHotKeyAction(801));
    QVERIFY(!w.runHotKeyAction(361));
    // Still two rows, so the unhandled keys removed nothing.
    QCOMPARE(w.secondModel()->rowCount(), 2);
    QVERIFY(w.runHotKeyAction(352));
    QVERIFY(child<QPushButton>(w, "btDYPZ")->isEnabled());

    // An amount on the second side goes to the one line of the first.
    GridModel *second = w.secondModel();
    second->setData(second->index(0, second->columnOf(QStringLiteral("XJS"))), QVariant::fromValue(D("60")));
    QCOMPARE(doc.lines.decimal(w.lineModel()->sourceRow(0), u"XJS"), D("60"));
    // The first side's 100 spread over the second.
    GridModel *first = w.lineModel();
    first->setData(first->index(0, first->columnOf(QStringLiteral("XJS"))), QVariant::fromValue(D("100")));
    // XS1 takes its full 60 first and the remaining 40 goes to XS2, which settles both lines
    // exactly.
    click(w, "tbAuto2");
    QCOMPARE(doc.lines.decimal(second->sourceRow(0), u"XJS"), D("60"));
    QCOMPARE(doc.lines.decimal(second->sourceRow(1), u"XJS"), D("40"));

    // No tbSave comes before this: the audit works on the unsaved document, and the stored rows
    // below show its result.
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(num(QStringLiteral("select WJS from XDD_ZB where ID = 'XD1'")), D("0"));
    QCOMPARE(num(QStringLiteral("select WJS from XSD_ZB where ID = 'XS2'")), D("0"));
    // Each of the two balances falls by the 100 written off, from 100 to 0.
    QCOMPARE(num(QStringLiteral("select YUSYE from BM_WLDW where BM = 'C001'")), D("0"));
    QCOMPARE(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C001'")), D("0"));
    // After the audit the type can no longer be changed, while both lines of the second side stay
    // listed.
    QVERIFY(!box->isEnabled());
    QCOMPARE(w.secondModel()->rowCount(), 2);
}

// Supplies main with the application object that widgets need. The .moc include follows because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(JS_MoneyFormsTest)
#include "JS_MoneyFormsTest.moc"
