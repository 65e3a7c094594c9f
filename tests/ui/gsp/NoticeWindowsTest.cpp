// The stop-sale notice dialog offscreen, driven by object names: new through device, batch, the
// checks, audit and cancel, and the batch box's state by the costing method; the list's joined
// rows and its delete refusal.
#include "../purchase/ChainWindowFixture.h"

#include "base/MessageRoutines.h"
#include "gsp/Notices.h"
#include "gsp/Registers.h"
#include "ui/gsp/GSP_TSTZ_AddForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/RegisterListWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

// Follows stop-sale and release notices from the entry dialog into the stock table and back into
// the list. init() adds stock with known expiry dates and quantities, typeInto() and click() act
// on the dialog as a user would, and flag() reads the stock row that an audit must change. The
// notice kind is an argument of the dialog, so the same class serves both kinds.
class NoticeWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aStopSaleFromNewThroughAuditAndCancel();
    void theBatchBoxFollowsTheCostingMethod();
    void theListShowsNoticesAndKeepsAuditedOnes();

private:
    Connection &db() { return m_fx.db(); }
    // A null ZT reads as 0, so a stock row never touched equals a released one. Warehouse and
    // batch are enough as a key, since init() uses no such pair twice.
    int flag(const char *warehouse, const char *batch)
    {
        return db()
            .scalar(QStringLiteral("select coalesce(ZT, 0) from KC_KCDTB where CKBM = ? and SCPH = ?"),
                    {QString::fromLatin1(warehouse), QString::fromLatin1(batch)})
            .toInt();
    }
    // Types into a box as the user does and leaves it with Tab.
    static void typeInto(QWidget &w, const char *name, const QString &text)
    {
        // Focus needs an active window, hence the wait before typing. Leaving with Tab is what
        // ends the edit and starts the lookup. The keys are added to text already in the box.
        auto *edit = w.findChild<QLineEdit *>(QString::fromLatin1(name));
        QVERIFY2(edit, name);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    static void click(QWidget &w, const char *name)
    {
        QAbstractButton *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        // A disabled button is reported by name here and not met as a click without effect.
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    ChainWindowFixture m_fx;
};

void NoticeWindowsTest::init()
{
    m_fx.open();
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, QY_FLAG, CB_FLAG, JP, LB) values('C003', 'TM003', '器械丙', 'T', 'A', 'QXB', '1')"));
    // A001 has batch P1 in two warehouses and P2, entered later but expiring earlier; C003 has Q1
    // expiring before Q2. The tests rely on these dates and quantities.
    db().execute(QStringLiteral(
        "insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, YXQZ, DWMC) values"
        "('01', '0101', 'A001', 'P1', 2, '2027-05-01 00:00:00', '我的供货商'),"
        "('01', '0102', 'A001', 'P1', 3, '2027-05-01 00:00:00', '我的供货商'),"
        "('01', '0101', 'A001', 'P2', 4, '2026-11-01 00:00:00', '我的供货商'),"
        "('01', '0101', 'C003', 'Q1', 1, '2027-01-01 00:00:00', '我的供货商'),"
        "('01', '0101', 'C003', 'Q2', 1, '2027-02-01 00:00:00', '我的供货商')"));
}

void NoticeWindowsTest::cleanup()
{
    m_fx.close();
}

void NoticeWindowsTest::aStopSaleFromNewThroughAuditAndCancel()
{
    Said said;
    TFormGSP_TSTZ_Add w(nullptr, db(), StopSaleNotice(), nullptr);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_TSTZ_Add"));
    QVERIFY(w.windowTitle().endsWith(QStringLiteral("－新增")));
    QVERIFY(w.isNew());
    // The number is shown before anything is saved. It is kept to prove that the audit stores the
    // notice under that same number.
    const QString number = w.findChild<QLineEdit *>(QStringLiteral("Edit_ID"))->text();
    QVERIFY(!number.isEmpty());
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentData().toString(), QStringLiteral("01"));

    // The barcode finds the device; a device not batch-costed takes the earliest free batch.
    typeInto(w, "DBEdit_SPBM", QStringLiteral("TM001"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SPMC"))->text(), QStringLiteral("器械甲"));
    auto *batch = w.findChild<QComboBox *>(QStringLiteral("DBComboBox_SCPH"));
    // P2 expires on 2026-11-01 and P1 on 2027-05-01, so P2 wins although its row comes later. Its
    // quantity of 4 is then shown as 4.00.
    QCOMPARE(batch->currentText(), QStringLiteral("P2"));
    QVERIFY(!batch->isEnabled());
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SL"))->text(), QStringLiteral("4.00"));

    // Without a reason the audit stops at the check, nothing written.
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("请先填写[停售原因]！"));
    // The focus goes to the field that stopped the audit, so the user can type at once, as the
    // next step does.
    QVERIFY(w.findChild<QComboBox *>(QStringLiteral("DBComboBox_TSYY"))->hasFocus());
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from GSP_TSTZD")).toInt(), 0);

    QTest::keyClicks(w.findChild<QComboBox *>(QStringLiteral("DBComboBox_TSYY")), QStringLiteral("recall"));
    // btSave is never pressed in this test: the audit stores the notice itself, and the reason is
    // read from the table below.
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(flag("0101", "P2"), 1);
    // P1 is the same device in the same warehouse, so the audit must have narrowed its update to
    // the batch.
    QCOMPARE(flag("0101", "P1"), 0);
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btSave"))->isEnabled());
    // Either form of lock is accepted.
    QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SPBM"))->isEnabled()
            || w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SPBM"))->isReadOnly());
    QCOMPARE(db().scalar(QStringLiteral("select TSYY from GSP_TSTZD where ID = ?"), {number}).toString(), QStringLiteral("recall"));
    QCOMPARE(w.savedNumber(), number);

    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    // Cancelling undoes the mark on the stock row, from 1 back to 0. The notice itself stays
    // stored, with SH set to F, and can be audited again.
    QCOMPARE(flag("0101", "P2"), 0);
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
    QCOMPARE(db().scalar(QStringLiteral("select SH from GSP_TSTZD where ID = ?"), {number}).toString(), QStringLiteral("F"));
}

void NoticeWindowsTest::theBatchBoxFollowsTheCostingMethod()
{
    Said said;
    TFormGSP_TSTZ_Add w(nullptr, db(), StopSaleNotice(), nullptr);
    w.show();
    typeInto(w, "DBEdit_SPBM", QStringLiteral("C003"));
    auto *batch = w.findChild<QComboBox *>(QStringLiteral("DBComboBox_SCPH"));
    QVERIFY(batch->isEnabled());
    // C003 is stored with CB_FLAG A, and for it the box is open and offers both batches, starting
    // with the one that expires first.
    QCOMPARE(batch->count(), 2);
    QCOMPARE(batch->currentText(), QStringLiteral("Q1"));
    batch->setCurrentIndex(1);
    // setCurrentIndex does not emit textActivated, which Qt reserves for a choice by the user. It
    // is emitted by hand so that the dialog reacts to the new batch.
    emit batch->textActivated(batch->currentText());
    QCOMPARE(w.notice().text(0, u"SCPH"), QStringLiteral("Q2"));
    // The expiry box must follow the batch: 2027-02-01 belongs to Q2, while Q1 expires a month
    // earlier.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_YXQZ"))->text(), QStringLiteral("2027-02-01"));

    // The release offers only stopped batches: none here.
    TFormGSP_TSTZ_Add release(nullptr, db(), ReleaseNotice(), nullptr);
    release.show();
    QCOMPARE(release.objectName(), QStringLiteral("TFormGSP_JTTZ_Add"));
    QVERIFY(!release.findChild<QComboBox *>(QStringLiteral("DBComboBox_TSYY")));
    typeInto(release, "DBEdit_SPBM", QStringLiteral("C003"));
    // Neither Q1 nor Q2 has been stopped, so the list is empty although both are in stock.
    QCOMPARE(release.findChild<QComboBox *>(QStringLiteral("DBComboBox_SCPH"))->count(), 0);
}

void NoticeWindowsTest::theListShowsNoticesAndKeepsAuditedOnes()
{
    Said said;
    // N1 is audited and N2 is not. N3 names a device that does not exist in BM_SP, so joining the
    // device table drops it and the list shows 2 of the 3.
    db().execute(QStringLiteral("insert into GSP_TSTZD(ID, RQ, BMBM, BMMC, SPBM, SPMC, SCPH, SH) values"
                                "('N1', '2026-03-05 00:00:00', '01', '采购部', 'A001', '器械甲', 'P1', 'T'),"
                                "('N2', '2026-03-05 00:00:00', '01', '采购部', 'B002', '器械乙', '', 'F'),"
                                "('N3', '2026-03-05 00:00:00', '01', '采购部', 'GONE', '已删器械', '', 'F')"));
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("TSTZ"));
    RegisterListWindow w(def);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_TSTZ_List"));
    QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("tbPrint")));
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 2);
    // Listing alone selects no row, so there is no key until a cell is made current.
    QCOMPARE(w.currentKey(), QVariant());

    // The audited notice stays; the other goes.
    ScriptedPrompts yes({IdYes, IdYes});
    w.grid()->setCurrentIndex(w.model()->index(0, 1));
    QCOMPARE(w.currentKey().toString(), QStringLiteral("N1"));
    click(w, "tbDelete");
    QCOMPARE(said.texts.last(), QStringLiteral("该单已审核通过，不能删除！"));
    QCOMPARE(w.model()->rowCount(), 2);
    w.grid()->setCurrentIndex(w.model()->index(1, 1));
    click(w, "tbDelete");
    QCOMPARE(w.model()->rowCount(), 1);
    // Of the three notices one is gone. N3 still counts here although the list never showed it.
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from GSP_TSTZD")).toInt(), 2);
}

QTEST_MAIN(NoticeWindowsTest)
#include "NoticeWindowsTest.moc"
