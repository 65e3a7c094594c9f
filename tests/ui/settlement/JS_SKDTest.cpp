// The receipt and payment windows offscreen through their object names and keys: a receipt from
// new through the typed partner, the automatic allocation, save, audit (unsettled lines dropped
// first), the remark of the audited receipt, the refused delete, the cancel with its new listing
// and the delete; the header checks and a typed amount that is no number; the advance receipt;
// the payment with its mirrored names; the menu items and the document opener.
#include "ui/kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/DocumentOpenerRegistry.h"
#include "ui/kit/MdiChild.h"
#include "ui/settlement/JS_FKDForm.h"
#include "ui/settlement/JS_SKDForm.h"
#include "ui/settlement/SettlementModules.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

class JS_SKDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receiptFromNewThroughAllocationAuditCancelAndDelete();
    void headerChecksAndAmountsThatAreNoNumber();
    void advanceReceiptStandsOpenByItself();
    void lineNavigatorFooterAndTheLineDeleteKey();
    void paymentMirrorsTheReceipt();
    void menuItemsAndTheOpenerShowTheWindows();

private:
    Connection &db() { return m_set->db(); }
    template <class T = QLineEdit> T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    void click(QWidget &w, const char *name)
    {
        QWidget *b = child<QWidget>(w, name);
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types a text into a box and leaves it with Enter.
    void type(QWidget &w, const char *box, const QString &text)
    {
        QLineEdit *e = child(w, box);
        QVERIFY2(e, box);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    Decimal num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }
    bool activate(QWidget &w)
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void JS_SKDTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    login.DefaultJSFS = QStringLiteral("01");
    CurrentLogin() = login;
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DWLX, QY_FLAG, YINSYE, YINFYE, YUFYE, YUSYE, WLYE, LLBM, LLR) "
                                "values('C001', '甲医院', 'JYY', 0, 'T', 160, 0, 0, 0, 160, '01', '001'), "
                                "('G001', '乙公司', 'YGS', 1, 'T', 0, 50, 0, 0, -50, '01', '')"));
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '财务部', '')"));
    db().execute(QStringLiteral("delete from BM_YG where BM = '001'"));
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values('001', '张会计', '01', '结算岗', 'T')"));
    db().execute(QStringLiteral("delete from BM_JSFS where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG, KMBM) values('01', '现金', 0, 'T', '1001')"));
    // Two open sales outbounds of C001 (the later one listed second), one not audited.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS, ZY) values "
                                "('XS2', '2026-02-10 00:00:00', 'C001', '01', 'T', 60, 0, 60, '销售二'), "
                                "('XS1', '2026-01-10 00:00:00', 'C001', '01', 'T', 100, 0, 100, '销售一'), "
                                "('XS3', '2026-02-11 00:00:00', 'C001', '01', 'F', 10, 0, 10, '未审')"));
    db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS, ZY) values "
                                "('RK1', '2026-02-01 00:00:00', 'G001', '01', 'T', 50, 0, 50, '入库一')"));
}

void JS_SKDTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void JS_SKDTest::receiptFromNewThroughAllocationAuditCancelAndDelete()
{
    Said said;
    TFormJS_SKD w;
    QVERIFY(activate(w));
    click(w, "tbADD");
    const QString number = child(w, "Edit_ID")->text();
    QVERIFY(!number.isEmpty());
    const Document &doc = w.document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.header.text(0, u"JSFSMC"), QStringLiteral("现金"));

    // The typed partner takes its department and person; its open outbounds are listed by date.
    type(w, "DBEdit_DWBM", QStringLiteral("jyy"));
    QCOMPARE(doc.header.text(0, u"DWBM"), QStringLiteral("C001"));
    QCOMPARE(doc.header.text(0, u"BMBM"), QStringLiteral("01"));
    QCOMPARE(doc.header.text(0, u"JBRBM"), QStringLiteral("001"));
    QCOMPARE(doc.header.text(0, u"JBRMC"), QStringLiteral("张会计"));
    QCOMPARE(child(w, "stYINSYE")->text(), QStringLiteral("160.00"));
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(0, u"DJID"), QStringLiteral("XS1"));
    QCOMPARE(doc.lines.text(1, u"DJID"), QStringLiteral("XS2"));

    // 90 received: the allocation puts it on the first line; the second stays unsettled.
    type(w, "DBEdit_SS", QStringLiteral("90"));
    click(w, "tbAuto");
    QCOMPARE(doc.lines.decimal(0, u"XJS"), D("90"));
    QVERIFY(doc.lines.value(1, u"XJS").isNull());
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("90"));
    QCOMPARE(child<QLabel>(w, "stSKHJ")->text(), QStringLiteral("90.00"));
    // A typed line amount leads the total again.
    GridModel *m = w.lineModel();
    m->setData(m->index(0, m->columnOf(QStringLiteral("XJS"))), QVariant::fromValue(D("80")));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("80"));
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("80"));

    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(num(QStringLiteral("select count(*) from SKD_MX where ID = ?"), {number}), D("2"));
    QCOMPARE(num(QStringLiteral("select YSE from SKD_ZB where ID = ?"), {number}), D("80"));

    // The audit's quiet save drops the unsettled line; the settled outbound and the balance move.
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QVERIFY(w.document().isAudited());
    QCOMPARE(num(QStringLiteral("select count(*) from SKD_MX where ID = ?"), {number}), D("1"));
    QCOMPARE(num(QStringLiteral("select WJS from XSD_ZB where ID = 'XS1'")), D("20"));
    QCOMPARE(num(QStringLiteral("select EJS from XSD_ZB where ID = 'XS1'")), D("80"));
    QCOMPARE(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C001'")), D("80"));
    QCOMPARE(child(w, "stYINSYE")->text(), QStringLiteral("80.00"));
    QVERIFY(!child<QCheckBox>(w, "CheckBox1")->isEnabled());
    QVERIFY(child<QCheckBox>(w, "CheckBox2")->isVisible());

    // The remark of the audited receipt is saved alone; the delete is refused before any question.
    auto *memo = child<QPlainTextEdit>(w, "DBMemo_BZ");
    QVERIFY(memo->isEnabled());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("paid"));
    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select BZ from SKD_ZB where ID = ?"), {number}).toString(), QStringLiteral("paid"));
    {
        ScriptedPrompts prompts;
        click(w, "tbDelete");
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(said.texts.last(), QStringLiteral("该单已审核通过，不能删除！"));
    }

    // The cancel puts everything back and lists the amounts now open.
    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    QVERIFY(!w.document().isAudited());
    QCOMPARE(num(QStringLiteral("select WJS from XSD_ZB where ID = 'XS1'")), D("100"));
    QCOMPARE(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C001'")), D("160"));
    QCOMPARE(w.document().lines.rowCount(), 2);
    QVERIFY(w.document().lines.value(0, u"XJS").isNull());
    QCOMPARE(w.document().lines.decimal(0, u"WJS"), D("100"));
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("0"));

    {
        ScriptedPrompts prompts({IdYes});
        click(w, "tbDelete");
        QCOMPARE(prompts.asked.size(), 1);
    }
    QCOMPARE(num(QStringLiteral("select count(*) from SKD_ZB where ID = ?"), {number}), D("0"));
    QCOMPARE(num(QStringLiteral("select count(*) from SKD_MX where ID = ?"), {number}), D("0"));
    QVERIFY(child(w, "Edit_ID")->text().isEmpty());
    w.close();
}

void JS_SKDTest::headerChecksAndAmountsThatAreNoNumber()
{
    Said said;
    TFormJS_SKD w;
    QVERIFY(activate(w));
    click(w, "tbADD");
    // A partner no text finds: the warning, the box emptied, the user's defaults, no lines.
    type(w, "DBEdit_DWBM", QStringLiteral("nobody"));
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("无符合条件的往来单位！"));
    QVERIFY(w.document().header.text(0, u"DWBM").isEmpty());
    QCOMPARE(w.document().header.text(0, u"BMBM"), CurrentLogin().UserDept);
    QCOMPARE(w.document().lines.rowCount(), 0);
    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("请先填写[往来单位]！"));
    QCOMPARE(QApplication::focusWidget(), child(w, "DBEdit_DWBM"));

    type(w, "DBEdit_DWBM", QStringLiteral("C001"));
    // An amount that is no number: the message, and the amount keeps the number it held.
    type(w, "DBEdit_SS", QStringLiteral("12x"));
    QVERIFY(said.texts.last().contains(QStringLiteral("实收金额")));
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("12"));
    QCOMPARE(child(w, "DBEdit_SS")->text(), QStringLiteral("12.00"));
    type(w, "DBEdit_SS", QStringLiteral("0"));
    // Nothing allocated: the amount is missing; more than the lines settle is refused.
    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("还没有填写[实收金额]或[调减]呢！"));
    GridModel *m = w.lineModel();
    m->setData(m->index(0, m->columnOf(QStringLiteral("XJS"))), QVariant::fromValue(D("101")));
    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("当前行的[本次收款]大于[未结算金额]！"));
    QCOMPARE(num(QStringLiteral("select count(*) from SKD_ZB")), D("0"));
    // The reduction: part of the settled total not received.
    m->setData(m->index(0, m->columnOf(QStringLiteral("XJS"))), QVariant::fromValue(D("100")));
    type(w, "DBEdit_TJE", QStringLiteral("5"));
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("95"));
    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    const QString number = w.document().number;
    // Opened again, the stored amounts stay as saved.
    w.openNumber(QString());
    w.openNumber(number);
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("95"));
    QCOMPARE(w.document().header.decimal(0, u"TJE"), D("5"));
    QCOMPARE(child<QLabel>(w, "stSKHJ")->text(), QStringLiteral("100.00"));
    w.close();
}

void JS_SKDTest::advanceReceiptStandsOpenByItself()
{
    Said said;
    TFormJS_SKD w;
    QVERIFY(activate(w));
    click(w, "tbADD");
    type(w, "DBEdit_DWBM", QStringLiteral("C001"));
    QCOMPARE(w.document().lines.rowCount(), 2);
    QTest::mouseClick(child<QCheckBox>(w, "CheckBox1"), Qt::LeftButton);
    QCOMPARE(w.document().header.text(0, u"BJ"), QStringLiteral("T"));
    QCOMPARE(w.document().header.text(0, u"ZY"), QStringLiteral("预收货款"));
    QCOMPARE(w.document().lines.rowCount(), 0);
    QVERIFY(!child<QToolButton>(w, "tbAuto")->isEnabled());
    QVERIFY(child(w, "DBEdit_TJE")->isReadOnly());
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("还没有填写[实收金额]呢！"));
    type(w, "DBEdit_SS", QStringLiteral("80"));
    QCOMPARE(w.document().header.decimal(0, u"WJS"), D("80"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    const QString number = w.document().number;
    QCOMPARE(num(QStringLiteral("select WJS from SKD_ZB where ID = ?"), {number}), D("80"));
    QCOMPARE(num(QStringLiteral("select YUSYE from BM_WLDW where BM = 'C001'")), D("80"));
    QCOMPARE(num(QStringLiteral("select YINSYE from BM_WLDW where BM = 'C001'")), D("160"));
    // Once a later document took part of the advance, the cancel is refused with the plain warning.
    db().execute(QStringLiteral("update SKD_ZB set WJS = 50 where ID = ?"), {number});
    said.clear();
    click(w, "btNotOK");
    QCOMPARE(said.texts, QStringList{QStringLiteral("该单已有其它相关结算记录，不能取消审核！")});
    QCOMPARE(db().scalar(QStringLiteral("select SH from SKD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    QCOMPARE(num(QStringLiteral("select YUSYE from BM_WLDW where BM = 'C001'")), D("80"));
    // The next new receipt is an advance one too.
    click(w, "tbADD");
    QCOMPARE(w.document().header.text(0, u"BJ"), QStringLiteral("T"));
    w.close();
}

void JS_SKDTest::lineNavigatorFooterAndTheLineDeleteKey()
{
    // F6 deletes the current line of a receipt.
    db().execute(QStringLiteral("update GG_KEY_HOT set KEY_VALUE = null where KEY_VALUE = ?"), {0x75});
    db().execute(QStringLiteral("delete from GG_KEY_HOT where XH = 801"));
    db().execute(QStringLiteral("insert into GG_KEY_HOT(XH, ITEM, MOD_VALUE, KEY_VALUE, RANGE) values(801, 'T', 0, ?, 'SKD,')"),
                 {0x75});
    Said said;
    TFormJS_SKD w;
    QVERIFY(activate(w));
    click(w, "tbADD");
    type(w, "DBEdit_DWBM", QStringLiteral("jyy"));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.rowCount(), 2);
    GridModel *m = w.lineModel();
    QCOMPARE(m->footerText(m->columnOf(QStringLiteral("DJID"))), QStringLiteral("合 计"));

    auto *nav = child<QToolBar>(w, "DBNavigator1");
    QVERIFY(nav);
    QVERIFY(!nav->findChild<QAction *>(QStringLiteral("nbInsert")));
    auto step = [&](const char *name) {
        QAction *a = nav->findChild<QAction *>(QString::fromLatin1(name));
        QVERIFY2(a, name);
        QTest::mouseClick(nav->widgetForAction(a), Qt::LeftButton);
    };
    auto line = [&] { return w.grid()->currentIndex().row(); };

    // Just listed: the key leaves the lines alone.
    QTest::keyClick(w.grid(), Qt::Key_F6);
    QCOMPARE(doc.lines.rowCount(), 2);
    step("nbLast");
    QCOMPARE(line(), 1);
    step("nbPrior");
    QCOMPARE(line(), 0);
    step("nbNext");
    QCOMPARE(line(), 1);
    step("nbFirst");
    QCOMPARE(line(), 0);
    // Moved since: the key deletes the current line without a question.
    QTest::keyClick(w.grid(), Qt::Key_F6);
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"DJID"), QStringLiteral("XS2"));

    // A new listing stands at its beginning again; the navigator deletes all the same.
    click(w, "tbRefresh");
    QCOMPARE(doc.lines.rowCount(), 2);
    QTest::keyClick(w.grid(), Qt::Key_F6);
    QCOMPARE(doc.lines.rowCount(), 2);
    step("nbDelete");
    QCOMPARE(doc.lines.rowCount(), 1);
    QVERIFY(said.texts.isEmpty());
}

void JS_SKDTest::paymentMirrorsTheReceipt()
{
    Said said;
    TFormJS_FKD w;
    QVERIFY(activate(w));
    QCOMPARE(w.windowTitle(), QStringLiteral("付款单"));
    QCOMPARE(child<QCheckBox>(w, "CheckBox2")->text(), QStringLiteral("本款是代付款"));
    click(w, "tbADD");
    type(w, "DBEdit_DWBM", QStringLiteral("G001"));
    QCOMPARE(w.document().lines.rowCount(), 1);
    QCOMPARE(w.document().lines.text(0, u"DJLX"), QStringLiteral("RKD"));
    // Nothing typed: the allocation settles every line in full.
    click(w, "tbAuto");
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("50"));
    QCOMPARE(child<QLabel>(w, "stFKHJ")->text(), QStringLiteral("50.00"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(num(QStringLiteral("select WJS from RKD_ZB where ID = 'RK1'")), D("0"));
    QCOMPARE(num(QStringLiteral("select YINFYE from BM_WLDW where BM = 'G001'")), D("0"));
    // The on-behalf box is not shown on an audited payment.
    QVERIFY(!child<QCheckBox>(w, "CheckBox2")->isVisible());
    w.close();
}

void JS_SKDTest::menuItemsAndTheOpenerShowTheWindows()
{
    Said said;
    db().execute(QStringLiteral("insert into SKD_ZB(ID, RQ, DWBM, DWMC, BMBM, SH, BJ, ZJE, ZDR) "
                                "values('SK-1', '2026-03-01 00:00:00', 'C001', '甲医院', '01', 'F', 'T', 5, ?)"),
                 {CurrentLogin().UserDisplayName});
    TestMdiFrame frame;
    RegisterSettlementModules();
    for (const char *item : {"JS_SKD", "JS_FKD"})
        QVERIFY2(IsModuleRegistered(QString::fromLatin1(item)), item);
    // The document opener shows the receipt window on the number.
    OpenDJ(&db(), CurrentLogin(), QStringLiteral("SKD"), QStringLiteral("SK-1"));
    auto *w = FindMdiWindow<TFormJS_SKD>();
    QVERIFY(w);
    QCOMPARE(w->document().number, QStringLiteral("SK-1"));
    QVERIFY(child<QCheckBox>(*w, "CheckBox1")->isChecked());
    QCOMPARE(w->document().header.decimal(0, u"ZJE"), D("5"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char *windowClass : {"TFormJS_SKD", "TFormJS_FKD"})
        UnregisterDocumentWindow(QString::fromLatin1(windowClass));
}

QTEST_MAIN(JS_SKDTest)
#include "JS_SKDTest.moc"
