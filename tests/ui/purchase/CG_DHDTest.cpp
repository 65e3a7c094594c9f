// The purchase order window offscreen: a new order with a prepayment saved under strict GSP
// working, audited only in the review window, terminated after the audit; the suggestion dialog
// and the device panel filling lines.
#include "ui/kit/KitTestSupport.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/PickerOpeners.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/purchase/CG_DHDForm.h"
#include "ui/purchase/CG_DHD_ReferForms.h"

#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/GridModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Starts from the shared test login and pins the settings the checks depend on: two decimals give
// texts such as "10.00" in the balance box, and the company name becomes the front part of the
// export title.
LoginContext Admin()
{
    LoginContext ctx = TestAdminLogin();
    ctx.DefaultJSFS = QStringLiteral("01");
    ctx.CompanyName = QStringLiteral("测试公司");
    ctx.HideCost = false;
    ctx.LockDocDate = false;
    ctx.PriceDecimals = 2;
    ctx.QtyDecimals = 2;
    return ctx;
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, so each test gets its own account set
// and sets up the extra rows it needs. Tests drive a real window through widgets found by object
// name, then check both the window's in-memory document and the rows it stored.
class CG_DHDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newOrderAuditedInReviewUnderStrictGsp();
    void suggestionDialogAndDevicePanelFillTheLines();
    void supplierPickerExportTitleAndAuditedButtons();
    void hotKeyPostingRereadsAndAuditedSaveKeepsRemark();
    void headerListsReferenceColumnsAndTypedEntryNeeds();

private:
    // Valid only between init and cleanup; outside them m_set is null.
    Connection &db() { return m_set->db(); }
    // Gives null when the window has no line edit of that name, and the name must match the object
    // name exactly.
    QLineEdit *box(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Ends on editingFinished, the signal on which a typed code can be looked up and its dependent
    // fields filled. A failed QVERIFY2 here returns from this helper only; the calling test runs
    // on.
    void type(QWidget &w, const char *name, const QString &text)
    {
        QLineEdit *e = box(w, name);
        QVERIFY2(e, name);
        // As typed: the edit, then leaving the box (offscreen windows get no focus changes).
        e->setText(text);
        // setText clears the modified flag and does not emit textEdited, so both are supplied by
        // hand, after the text is in place.
        e->setModified(true);
        emit e->textEdited(text);
        emit e->editingFinished();
    }
    // Writes through the grid model, as an editor in the grid would, so the entry rules run: a
    // barcode is resolved, amounts are recalculated and a refused value leaves the cell empty.
    // Setting the document rows directly would test none of that.
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    // Reads one value from the database, not from the window, so a check on it proves that the
    // change was really written. The SQL must have exactly one placeholder, for the order number.
    QVariant stored(const char *sql, const QString &id)
    {
        return db().scalar(QString::fromUtf8(sql), {id});
    }

    // Backs the program folder, and deletes the directory when destroyed, so it is released last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// The folder and the connection are in place before a test builds its window. The rows inserted
// here are the source of the figures the tests expect.
void CG_DHDTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    // The login is global to the process. Replacing it whole keeps a switch set by one test, such
    // as GspCheckEnabled in the first, from reaching the next.
    CurrentLogin() = Admin();
    // The balance YUFYE starts at 0, so after a prepayment of 10 is audited it must read exactly
    // 10, and 0 again once the audit is cancelled.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, DZ, DH, LXR, YUFYE, WLYE) "
                                "values('10001', '我的供货商', 1, 'T', '北京路1号', '010-1', '王五', 0, 0)"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', '')"));
    // A001 costs 5 and has stock limits 10 and 50, the basis of the amounts and the suggested
    // quantity checked below. B002 has both limits at 0 and must not be suggested.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, GZJ, RT, QY_FLAG, CB_FLAG, JP, LB, MIN_KC, MAX_KC) "
                                "values('A001', 'TM001', '器械甲', 5, 0, 0, 'T', 'M', 'QXJ', '1', 10, 50), "
                                "('B002', 'TM002', '器械乙', 2, 0, 0, 'T', 'M', 'QXY', '1', 0, 0)"));
}

void CG_DHDTest::cleanup()
{
    // The global connection pointer is cleared before the account set that owns the connection
    // goes, or it would dangle. For the same reason the program folder is closed before its
    // directory is deleted.
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

// Follows one order through three windows: an ordinary one that saves it, a review window that
// audits it and a fresh one that terminates it. The first two live in their own scopes, so each
// later window must load the order from the database.
void CG_DHDTest::newOrderAuditedInReviewUnderStrictGsp()
{
    Said said;
    QString number;
    {
        TFormCG_DHD w;
        w.show();
        w.newDocument();
        // Taken before the save: the number is given with the new document and stays the key for
        // the later queries.
        number = w.numberBox()->text();
        QVERIFY(w.document().isNew);
        QCOMPARE(w.document().header.text(0, u"ZZ"), QStringLiteral("F"));
        // The supplier entry fills address, phone, contact, department and purchaser.
        type(w, "DBEdit_DWBM", QStringLiteral("10001"));
        // The supplier must be accepted without a message; if one appears, its text becomes the
        // failure message.
        QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));
        QCOMPARE(w.document().header.text(0, u"DWMC"), QStringLiteral("我的供货商"));
        QCOMPARE(w.document().header.text(0, u"DWDZ"), QStringLiteral("北京路1号"));
        QCOMPARE(w.document().header.text(0, u"LXR"), QStringLiteral("王五"));
        // The supplier row from init names neither a department nor a purchaser, so these two
        // values cannot have been copied from it.
        QCOMPARE(w.document().header.text(0, u"BMBM"), QStringLiteral("01"));
        QCOMPARE(w.document().header.text(0, u"JBRBM"), QStringLiteral("000"));
        setCell(w, 0, "SPBM", QStringLiteral("TM001"));
        setCell(w, 0, "SL", QVariant::fromValue(Decimal(4)));
        // Nothing has been delivered yet, so the open quantity equals the ordered 4; the amount is
        // 4 x 5 = 20.
        QCOMPARE(w.document().lines.decimal(0, u"WDSL"), Decimal(4));
        QCOMPARE(w.document().lines.decimal(0, u"JE"), Decimal(20));

        // Strict GSP working: the delivery place is required, and the audit waits for the review window.
        CurrentLogin().GspCheckEnabled = true;
        // The switch was changed while the window was already open, so the button states have to
        // be worked out again before they are checked.
        w.refreshDocState();
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
        type(w, "DBEdit_YJS", QStringLiteral("10"));
        // Emptied so that the first text afterwards belongs to this save attempt. value(0) gives
        // an empty string if nothing was said, which fails the comparison instead of crashing.
        said.clear();
        w.findChild<QToolButton *>(QStringLiteral("tbSave"))->click();
        QCOMPARE(said.texts.value(0), QStringLiteral("请先填写[到货地点]！"));
        type(w, "DBEdit_DHDD", QStringLiteral("一号库"));
        w.findChild<QToolButton *>(QStringLiteral("tbSave"))->click();
        QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
        // Saving does not unlock the audit here; under strict GSP working it stays off in the
        // ordinary window.
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
        w.close();
    }
    QCOMPARE(stored("select SH from DHD_ZB where ID = ?", number).toString(), QStringLiteral("F"));
    // The delivery place is remembered for the next order.
    QCOMPARE(DefaultIni().readString(QStringLiteral("DHD"), QStringLiteral("DHDD")), QStringLiteral("一号库"));

    {
        // Created without a parent, so the unique_ptr is the sole owner and destroys the window at
        // the end of the block.
        std::unique_ptr<TFormCG_DHD> review(TFormCG_DHD::CreateForCheck(nullptr, number));
        review->show();
        QCOMPARE(review->windowTitle(), QStringLiteral("采购订货单审核 ( 单号: ") + number + QStringLiteral(" )"));
        // This says something only because the window was shown first: children of a hidden window
        // always report themselves as not visible.
        QVERIFY(!review->findChild<QWidget *>(QStringLiteral("DevicePanel"))->isVisible());
        QVERIFY(!review->findChild<QCheckBox *>(QStringLiteral("DBCheckBox_Terminated"))->isEnabled());
        // Outside review the audit waited; here the button audits.
        auto *ok = review->findChild<QPushButton *>(QStringLiteral("btOK"));
        // Checked before the click because a disabled button ignores it, and the failure would
        // then surface only in the database checks below.
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    QCOMPARE(stored("select SH from DHD_ZB where ID = ?", number).toString(), QStringLiteral("T"));
    // Compared as Decimal, so the result does not depend on whether the database returns the
    // number as 10 or 10.00.
    QCOMPARE(Decimal::fromVariant(stored("select WJS from DHD_ZB where ID = ?", number)), Decimal(10));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select YUFYE from BM_WLDW where BM = '10001'"))), Decimal(10));

    // After the audit "整单终止" is stored alone.
    TFormCG_DHD w;
    w.show();
    w.openNumber(number);
    QVERIFY(w.document().isAudited());
    QCOMPARE(box(w, "Edit_YUFYE")->text(), QStringLiteral("10.00"));
    auto *zz = w.findChild<QCheckBox *>(QStringLiteral("DBCheckBox_Terminated"));
    QVERIFY(zz->isEnabled());
    zz->setChecked(true);
    w.findChild<QToolButton *>(QStringLiteral("tbSave"))->click();
    QCOMPARE(stored("select ZZ from DHD_ZB where ID = ?", number).toString(), QStringLiteral("T"));
    // Storing the termination must leave the audit alone. Posting the prepayment a second time
    // would raise the balance from 10 to 20.
    QCOMPARE(stored("select SH from DHD_ZB where ID = ?", number).toString(), QStringLiteral("T"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select YUFYE from BM_WLDW where BM = '10001'"))), Decimal(10));
}

void CG_DHDTest::suggestionDialogAndDevicePanelFillTheLines()
{
    Said said;
    // Stock of 4 is below A001's minimum of 10, so it qualifies for a suggestion; the same 4
    // appears later in the device panel.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL) "
                                "values('01', '01', 'A001', '', '', '', '', 4)"));
    TFormCG_DHD w;
    w.show();
    w.newDocument();
    type(w, "DBEdit_DWBM", QStringLiteral("10001"));

    // "退出[&E]" adds nothing. The boxes: departments in use without sections, categories in use
    // indented by level, "全部" first in both; the department preset to the order's.
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX, CC, QY_FLAG) values('0101', '器械科', '科室', 1, 'T'), "
                                "('0102', '旧部门', '', 1, 'F'), ('0103', '二部', '', 1, 'T')"));
    // Category 102 is not in use and must be missing from the box; 101 is at level 1 and must come
    // out indented by four spaces.
    db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, CC, QY_FLAG) values('1', '耗材', 0, 'T'), ('101', '针', 1, 'T'), "
                                "('102', '停用类', 1, 'F')"));
    bool seen = false;
    QStringList depts, cats;
    QString preset;
    // Registered before suggestLines, which does not return until its dialog closes; the handler
    // runs while that call is still waiting. The captured lists must therefore outlive the call.
    WhenModal<TFormCG_DHD_ReferKC>(
        [&](TFormCG_DHD_ReferKC *d) {
            auto *dept = d->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"));
            auto *cat = d->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_LB"));
            for (int i = 0; i < dept->count(); ++i)
                depts << dept->itemData(i).toString();
            // The visible text is collected here, since the indentation exists only there; for
            // departments the stored code is what matters.
            for (int i = 0; i < cat->count(); ++i)
                cats << cat->itemText(i);
            preset = dept->currentData().toString();
            d->findChild<QToolButton *>(QStringLiteral("tbExit"))->click();
        },
        &seen);
    QVERIFY(!w.suggestLines(2));
    QVERIFY(seen);
    // "%" is the code behind the "全部" entry. 0101 is dropped as a section and 0102 as out of use,
    // while 01, inserted without a QY_FLAG, still counts as in use.
    QCOMPARE(depts, (QStringList{QStringLiteral("%"), QStringLiteral("01"), QStringLiteral("0103")}));
    QCOMPARE(preset, QStringLiteral("01"));
    QCOMPARE(cats, (QStringList{QStringLiteral("全部"), QStringLiteral("耗材"), QStringLiteral("    针")}));
    QCOMPARE(w.document().lines.text(0, u"SPBM"), QString());

    // "生成[&G]" then "确定[&O]": A001 below its minimum is refilled to its maximum.
    WhenModal<TFormCG_DHD_ReferKC>(
        [](TFormCG_DHD_ReferKC *d) {
            d->findChild<QToolButton *>(QStringLiteral("tbGenerate"))->click();
            d->findChild<QToolButton *>(QStringLiteral("tbOK"))->click();
        },
        &seen);
    QVERIFY(w.suggestLines(2));
    QVERIFY(seen);
    // One row means that the blank first line was used up, not left beside the suggestion, and
    // that B002 added nothing.
    QCOMPARE(w.document().lines.rowCount(), 1);
    QCOMPARE(w.document().lines.text(0, u"SPBM"), QStringLiteral("A001"));
    // The refill goes up to the maximum: 50 - 4 in stock = 46, and at price 5 the line comes to
    // 230.
    QCOMPARE(w.document().lines.decimal(0, u"SL"), Decimal(46));
    QCOMPARE(w.document().lines.decimal(0, u"WDSL"), Decimal(46));
    QCOMPARE(w.document().lines.decimal(0, u"DJ"), Decimal(5));
    QCOMPARE(w.document().lines.decimal(0, u"JE"), Decimal(230));
    QCOMPARE(w.document().header.decimal(0, u"ZSL"), Decimal(46));

    // "使用当前供货商最近一次供货价格" takes the supplier's last audited delivery.
    db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, DWBM, SH) values('RK1', '2026-03-01 00:00:00', '10001', 'T')"));
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SL, DJ, ZK, RT) values('RK1', 1, 'A001', 1, 3, 100, 0)"));
    // Ticking the box reprices lines that are already there: the delivery's price of 3 replaces 5
    // and the quantity stays 46, so the amount becomes 138.
    w.findChild<QCheckBox *>(QStringLiteral("CheckBox_Price"))->click();
    QCOMPARE(w.document().lines.decimal(0, u"DJ"), Decimal(3));
    QCOMPARE(w.document().lines.decimal(0, u"JE"), Decimal(138));

    // The device panel of the current line.
    w.grid()->setCurrentIndex(w.lineModel()->index(0, 1));
    w.DBEdit_SPBMChange();
    QCOMPARE(box(w, "Edit_KCSL")->text(), QStringLiteral("4.00"));
    QCOMPARE(box(w, "Edit_XSSL")->text(), QStringLiteral("0.00"));
    // A day count that is not a number leaves the figure empty instead of 0.00, so it cannot be
    // mistaken for a real zero.
    box(w, "Edit_Days")->setText(QStringLiteral("x"));
    w.DBEdit_SPBMChange();
    QCOMPARE(box(w, "Edit_XSSL")->text(), QString());
    w.close();
}

void CG_DHDTest::supplierPickerExportTitleAndAuditedButtons()
{
    Said said;
    QString askedKind;
    // Stands in for the picker dialog; returning true means a choice was made. It hands over just
    // a code and a name, so the contact and address checked below must come from the window's own
    // lookup. It captures a local by reference, hence the reset at the end of the test.
    Pickers().partner = [&askedKind](const QString &partnerKind, CodeName &out) {
        askedKind = partnerKind;
        out.code = QStringLiteral("10001");
        out.name = QStringLiteral("我的供货商");
        return true;
    };
    TFormCG_DHD w;
    w.show();
    w.newDocument();
    // btTS and hot key 401 both apply the picked supplier as a typed code.
    auto *picker = w.findChild<QPushButton *>(QStringLiteral("btTS"));
    QVERIFY(picker && picker->isEnabled());
    picker->click();
    QCOMPARE(askedKind, QStringLiteral("GHS"));
    QCOMPARE(w.document().header.text(0, u"DWMC"), QStringLiteral("我的供货商"));
    QCOMPARE(w.document().header.text(0, u"LXR"), QStringLiteral("王五"));
    {
        // The picked supplier is unsaved work: 新增 asks before dropping it.
        ScriptedPrompts prompts({IdYes});
        w.newDocument();
        QCOMPARE(prompts.asked.size(), 1);
    }
    // The supplier is gone again, so the values after hot key 401 cannot be left over from the
    // button.
    QCOMPARE(w.document().header.text(0, u"DWMC"), QString());
    QVERIFY(w.runHotKeyAction(401));
    QCOMPARE(w.document().header.text(0, u"DWBM"), QStringLiteral("10001"));
    QCOMPARE(w.document().header.text(0, u"DWDZ"), QStringLiteral("北京路1号"));
    QCOMPARE(w.exportTitle(), QStringLiteral("测试公司采购订货单-我的供货商"));

    // Audited: no picker; the settlement history and the voucher open their dialogs.
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    setCell(w, 0, "SL", QVariant::fromValue(Decimal(2)));
    QVERIFY(w.saveOrder());
    // Strict GSP working is not switched on in this test, so the audit button works in the
    // ordinary window.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btOK")), Qt::LeftButton);
    QVERIFY(w.document().isAudited());
    QVERIFY(!picker->isEnabled());
    // The hot key has to refuse by itself, since disabling the button does not stop it.
    QVERIFY(!w.runHotKeyAction(401));
    bool seen = false;
    // Closes the dialog as soon as it opens; otherwise the click below would wait for a user.
    WhenModal<TFormCX_JSLC>([](TFormCX_JSLC *d) { d->reject(); }, &seen);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btJSLC")), Qt::LeftButton);
    QVERIFY(seen);
    WhenModal<TFormCX_JZPZ>([](TFormCX_JZPZ *d) { d->reject(); }, &seen);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btDYPZ")), Qt::LeftButton);
    QVERIFY(seen);
    Pickers().partner = {};
    w.close();
}

void CG_DHDTest::hotKeyPostingRereadsAndAuditedSaveKeepsRemark()
{
    Said said;
    TFormCG_DHD w;
    w.show();
    w.newDocument();
    const QString number = w.numberBox()->text();
    type(w, "DBEdit_DWBM", QStringLiteral("10001"));
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    setCell(w, 0, "SL", QVariant::fromValue(Decimal(4)));
    type(w, "DBEdit_YJS", QStringLiteral("10"));
    type(w, "DBEdit_HTH", QStringLiteral("HT-1"));
    QVERIFY(w.saveOrder());

    // 501: the order is read again, so the open prepayment and the balance boxes are current.
    QVERIFY(w.runHotKeyAction(501));
    QVERIFY(w.document().isAudited());
    QCOMPARE(w.document().header.decimal(0, u"WJS"), Decimal(10));
    // The reread must leave the header clean, or a later save would find changes that nobody made.
    QVERIFY(!w.document().header.hasPendingChanges());
    QCOMPARE(box(w, "Edit_YUFYE")->text(), QStringLiteral("10.00"));

    // Audited: the remark stays editable and is stored with "整单终止", nothing else.
    auto *memo = w.findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_BZ"));
    QVERIFY(memo->isEnabled());
    QVERIFY(!box(w, "DBEdit_HTH")->isEnabled());
    // Changes the contract number behind the window, which still holds HT-1. If the audited save
    // wrote the whole header, HT-1 would come back; finding HT-2 afterwards proves that the column
    // was left alone.
    db().execute(QStringLiteral("update DHD_ZB set HTH = 'HT-2' where ID = ?"), {number});
    memo->setPlainText(QStringLiteral("部分到货"));
    w.findChild<QToolButton *>(QStringLiteral("tbSave"))->click();
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(stored("select BZ from DHD_ZB where ID = ?", number).toString(), QStringLiteral("部分到货"));
    QCOMPARE(stored("select ZZ from DHD_ZB where ID = ?", number).toString(), QStringLiteral("F"));
    QCOMPARE(stored("select HTH from DHD_ZB where ID = ?", number).toString(), QStringLiteral("HT-2"));
    w.findChild<QCheckBox *>(QStringLiteral("DBCheckBox_Terminated"))->setChecked(true);
    QVERIFY(w.saveOrder());
    QCOMPARE(stored("select ZZ from DHD_ZB where ID = ?", number).toString(), QStringLiteral("T"));
    // The second save changes just the termination and must not lose the remark stored by the
    // first.
    QCOMPARE(stored("select BZ from DHD_ZB where ID = ?", number).toString(), QStringLiteral("部分到货"));
    // Nothing changed: nothing to store.
    QVERIFY(!w.saveOrder());

    // 502: read again as well; the paid-in-advance balance is back at 0.
    QVERIFY(w.runHotKeyAction(502));
    QVERIFY(!w.document().isAudited());
    // Cancelling takes the prepayment back out: 10 - 10 = 0.
    QCOMPARE(box(w, "Edit_YUFYE")->text(), QStringLiteral("0.00"));
    QCOMPARE(stored("select SH from DHD_ZB where ID = ?", number).toString(), QStringLiteral("F"));
    // The review window keeps the remark read-only.
    std::unique_ptr<TFormCG_DHD> review(TFormCG_DHD::CreateForCheck(nullptr, number));
    QVERIFY(!review->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_BZ"))->isEnabled());
    w.close();
}

void CG_DHDTest::headerListsReferenceColumnsAndTypedEntryNeeds()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX, CC) values('0101', '器械科', '科室', 1)"));
    // Both employees belong to department 01 and differ in post, so the purchaser list can tell
    // them apart by post alone.
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values "
                                "('101', '采购甲', '01', '采购岗', 'T'), ('102', '库管乙', '01', '库管岗', 'T')"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG, KMBM) values ('91', '现金', 0, 'T', '1001'), "
                                "('93', '多帐户', 9, 'T', '')"));
    // Set before the window is built, so the purchaser list is filtered from the start.
    CurrentLogin().LimitEmployeeByPost = true;
    TFormCG_DHD w;
    w.show();
    w.newDocument();

    // A typed device needs the supplier first, then the department; an unknown one offers to add it.
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    QCOMPARE(said.texts.value(0), QStringLiteral("请先填写[供货商]！"));
    QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
    // Entering the supplier also fills the department, which meets both conditions for typing a
    // device.
    type(w, "DBEdit_DWBM", QStringLiteral("10001"));
    {
        ScriptedPrompts prompts({IdNo});
        setCell(w, 0, "SPBM", QStringLiteral("NOSUCH"));
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, QStringLiteral("无符合条件的器械,您打算现在添加吗?"));
    }
    QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());

    // Reads the completer's source model, not its filtered completions, so the whole list is
    // returned whatever text is in the box.
    auto entries = [](QLineEdit *e) {
        QStringList out;
        QAbstractItemModel *m = e->completer()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    };
    // Departments with sections; the purchasers of the department; the prepayment's settlement kinds.
    QLineEdit *dept = box(w, "DBLookupComboboxEh_BM");
    QCOMPARE(dept->completer()->objectName(), QStringLiteral("BMBM_List"));
    QVERIFY(entries(dept).contains(QStringLiteral("0101  器械科")));
    QLineEdit *person = box(w, "DBLookupComboboxEh_JBR");
    QCOMPARE(entries(person), QStringList{QStringLiteral("101  采购甲")});
    QLineEdit *method = box(w, "DBLookupComboboxEh_JSFS");
    QVERIFY(entries(method).contains(QStringLiteral("91  现金")));
    // Kind 93 is in use but has LX 9, unlike 91 with 0, and is not offered for a prepayment.
    QVERIFY(!entries(method).contains(QStringLiteral("93  多帐户")));
    QCompleter *methods = method->completer();
    // The row is found by its text, so the test does not depend on the order of the list or on
    // what else it holds.
    const int cash = static_cast<int>(entries(method).indexOf(QStringLiteral("91  现金")));
    // Emitting the signal with a model index stands for picking the entry in the popup, which
    // cannot be done by hand offscreen.
    emit methods->activated(methods->model()->index(cash, 0));
    QCOMPARE(w.document().header.text(0, u"JSFSBM"), QStringLiteral("91"));
    QCOMPARE(w.document().header.text(0, u"JSFSMC"), QStringLiteral("现金"));
    QCOMPARE(w.document().settlement.rowCount(), 1);
    QCOMPARE(w.document().settlement.text(0, u"KMBM"), QStringLiteral("1001"));
    // A typed kind off the list is not taken.
    type(w, "DBLookupComboboxEh_JSFS", QStringLiteral("93"));
    // The rejected entry empties the method instead of falling back to the 91 chosen before.
    QVERIFY(w.document().header.text(0, u"JSFSBM").isEmpty());
    emit person->completer()->activated(person->completer()->model()->index(0, 0));
    QCOMPARE(w.document().header.text(0, u"JBRMC"), QStringLiteral("采购甲"));

    // The order picker lists the order's own columns.
    bool seen = false;
    QStringList captions;
    WhenModal<TFormCX_CKDJ>(
        [&captions](TFormCX_CKDJ *d) {
            for (int c = 0; c < d->model()->columnCount(); ++c)
                captions << d->model()->column(c).caption;
            d->reject();
        },
        &seen);
    // The dialog was rejected, so no reference is taken and the result is false; the captions were
    // copied while it was still open.
    QVERIFY(!w.referTo(0));
    QVERIFY(seen);
    QCOMPARE(captions.mid(0, 4), (QStringList{QStringLiteral("单据编号"), QStringLiteral("单据日期"), QStringLiteral("部门"),
                                              QStringLiteral("供货商")}));
    QVERIFY(captions.contains(QStringLiteral("到货地点")) && captions.contains(QStringLiteral("合同号")));
    WhenModal<TFormCX_CKDJ>(
        [&captions](TFormCX_CKDJ *d) {
            // The list still holds the first dialog's captions, and the full comparison below
            // would fail if these were appended.
            captions.clear();
            for (int c = 0; c < d->model()->columnCount(); ++c)
                captions << d->model()->column(c).caption;
            d->reject();
        },
        &seen);
    QVERIFY(!w.referTo(1));
    QVERIFY(seen);
    QCOMPARE(captions, (QStringList{QStringLiteral("单据编号"), QStringLiteral("单据日期"), QStringLiteral("部门"),
                                    QStringLiteral("总数量"), QStringLiteral("总金额"), QStringLiteral("经办人"),
                                    QStringLiteral("制单人"), QStringLiteral("审核人"), QStringLiteral("备注")}));
    // The price columns beyond 单价 are kept but not shown.
    for (const char *f : {"YJ", "YJ_HS", "ZK", "DJ_HS", "RT", "SE", "HJ"})
        QVERIFY2(!w.lineModel()->column(w.lineModel()->columnOf(QString::fromLatin1(f))).visible, f);
    // The counterpart to the loop above, which would also pass if the grid showed no columns at
    // all.
    QVERIFY(w.lineModel()->column(w.lineModel()->columnOf(QStringLiteral("SL"))).visible);
    CurrentLogin().LimitEmployeeByPost = false;
    w.close();
}

// Supplies main with the application object the windows need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CG_DHDTest)
#include "CG_DHDTest.moc"
