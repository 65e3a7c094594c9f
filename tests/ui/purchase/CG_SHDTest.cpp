// The receiving window offscreen: the strict-GSP refusal, an order's open quantities, the
// temperature boxes, the transport times, the receiver of the post, the hidden columns and the
// audit that stamps only; the rejection report dialog: sign-off order, withdrawal, the save checks,
// the close question and stepping that keeps unsaved edits.
#include "ChainWindowFixture.h"

#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "ui/purchase/CG_SHDForm.h"
#include "ui/purchase/GSP_QXJSBGD_AddForm.h"

#include <QComboBox>
#include <QLabel>
#include <QSet>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

// Drives the receiving window and the rejection report dialog against a database, entering values
// as a user would and then checking the in-memory document, the messages shown and the stored
// rows. QtTest runs init before and cleanup after each test slot, so each test gets the seeded
// order DH0001 and must not rely on another test. Message checks read said.texts by position or by
// last entry, which makes the order of actions and of said.clear() part of each test.
class CG_SHDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receivingFromAnOrderWithTemperatures();
    void personOfTheReceivingPostAndHiddenColumns();
    void rejectionReportSignOffsAndSave();
    void rejectionReportStepsWithoutDroppingEdits();

private:
    Connection &db() { return m_fx.db(); }
    static void type(QLineEdit *edit, const QString &text) { ChainWindowFixture::type(edit, text); }
    static void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        ChainWindowFixture::setCell(w, row, field, value);
    }
    // Shared by the slots and usable only between open() in init and close() in cleanup; db()
    // hands out its connection.
    ChainWindowFixture m_fx;
};

// The account set has to be open before the inserts, since db() comes from it. The order is seeded
// as already audited (SH is T) with two lines still open: 10 ordered less 4 received leaves 6, and
// 3 less 0 leaves 3.
void CG_SHDTest::init()
{
    m_fx.open();
    db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, DWBM, DWMC, BMBM, ZDR, SH) "
                                "values('DH0001', '2026-03-01 00:00:00', '10001', '我的供货商', '01', '管理员', 'T')"));
    db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SPMC, CB, SL, YDSL, WDSL, DJ, DJ_HS) values "
                                "('DH0001', 1, 'A001', '器械甲', 'M', 10, 4, 6, 5, 5), "
                                "('DH0001', 2, 'B002', '器械乙', 'M', 3, 0, 3, 2, 2)"));
}

// QtTest calls this after a failed check as well. The windows are locals of the test functions, so
// they are destroyed before the connection closes.
void CG_SHDTest::cleanup()
{
    m_fx.close();
}

void CG_SHDTest::receivingFromAnOrderWithTemperatures()
{
    Said said;
    auto w = std::make_unique<TFormCG_SHD>();
    w->show();
    w->newDocument();
    QVERIFY(w->document().isOpen());
    QCOMPARE(w->document().header.text(0, u"SHTX_JL"), QStringLiteral("相符"));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("DBComboBoxEh_DHYP_JL"))->currentText(), QStringLiteral("合格"));
    QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_BM")), QStringLiteral("01"));
    w->setHeaderValue(QStringLiteral("DWBM"), QStringLiteral("10001"));

    // A device typed straight into the grid, with no order referenced yet, draws the strict-GSP
    // message.
    setCell(*w, 0, "SPBM", QStringLiteral("A001"));
    QVERIFY(said.texts.contains(
        QStringLiteral("根据GSP要求，必须先采购才能收货！\n正确的操作方法是：点击[参考]，选择相应的[采购订货单]。")));

    // Stays false if the order dialog never opens, so the check after the trigger catches a
    // handler that did not run.
    bool seen = false;
    // Registered before the menu action is triggered, because a modal dialog holds the calling
    // code until it closes; the handler has to be waiting to fill in the number, list the order
    // and choose it.
    WhenModal<TFormCX_CKDJ>(
        [](TFormCX_CKDJ *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(QStringLiteral("DH0001"));
            d->listByNumber();
            d->choose();
        },
        &seen);
    w->findChild<QToolButton *>(QStringLiteral("tbCK"))->menu()->actions().first()->trigger();
    QVERIFY(seen);
    QVERIFY(w->orderReferenced());
    // A reference, not a copy, so the later checks through doc see what the window changes
    // afterwards.
    const Document &doc = w->document();
    QCOMPARE(doc.lines.rowCount(), 2);
    // Takes the open quantity, 10 - 4 = 6, not the 10 ordered.
    QCOMPARE(doc.lines.decimal(0, u"SL"), Decimal(6));
    // The header total adds the open quantities of both lines: 6 + 3 = 9.
    QCOMPARE(doc.header.decimal(0, u"ZSL"), Decimal(9));
    QCOMPARE(doc.header.text(0, u"ID_DHD"), QStringLiteral("DH0001"));

    // The temperature boxes fill every line; a wrong text changes nothing.
    QVERIFY(w->applyTemperature(QStringLiteral("DHWD"), QStringLiteral("36.5")));
    QCOMPARE(doc.lines.decimal(0, u"DHWD"), Decimal::fromString(QStringLiteral("36.5")));
    QCOMPARE(doc.lines.decimal(1, u"DHWD"), Decimal::fromString(QStringLiteral("36.5")));
    // Emptied so that the next message is at index 0.
    said.clear();
    QVERIFY(!w->applyTemperature(QStringLiteral("QYWD"), QStringLiteral("abc")));
    QCOMPARE(said.texts.value(0), QStringLiteral("[起运温度]不是合法的小数！"));
    QVERIFY(doc.lines.value(0, u"QYWD").isNull());

    // Strict GSP needs the transport data before the save.
    said.clear();
    QVERIFY(!w->saveDocument());
    QVERIFY(said.texts.contains(QStringLiteral("请先填写[运输工具]！")));
    w->findChild<QComboBox *>(QStringLiteral("DBComboBoxEh_YSGJ"))->setCurrentText(QStringLiteral("冷藏车"));
    // Each pair is a column name, which completes the edit's object name, and the text to type
    // into it.
    for (const auto &[column, text] : {std::pair{"YSDW", "顺路物流"}, std::pair{"FHDD", "上海"}})
        type(w->findChild<QLineEdit *>(QStringLiteral("DBEdit_") + QString::fromLatin1(column)), QString::fromUtf8(text));
    type(w->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_JBR")), QStringLiteral("000"));
    // Departure and arrival are date-time boxes bound to their datetime columns.
    QDateTimeEdit *departure = w->headerDateTime(QStringLiteral("QYSJ"));
    QVERIFY(departure && departure->objectName() == QStringLiteral("DBDateTimeEdit_QYSJ"));
    // Only the departure is set here, so that the next save gets past it and is refused for the
    // missing arrival time.
    departure->setDateTime(QDateTime(QDate(2026, 3, 4), QTime(8, 30)));
    said.clear();
    QVERIFY(!w->saveDocument());
    QVERIFY(said.texts.contains(QStringLiteral("请先填写[到货时间]！")));
    w->headerDateTime(QStringLiteral("DHSJ"))->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    // Copied because the number is needed again after the number box is cleared and the document
    // reopened.
    const QString number = doc.number;
    // Both earlier saves were refused, so the audit itself has to store the document; the header
    // row is then read back from SHD_ZB. On failure the collected messages are printed.
    QVERIFY2(w->auditDocument(), qPrintable(said.texts.join(u'|')));
    QCOMPARE(db().scalar(QStringLiteral("select SH from SHD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    QCOMPARE(db().scalar(QStringLiteral("select YSGJ from SHD_ZB where ID = ?"), {number}).toString(), QStringLiteral("冷藏车"));
    w->numberBox()->clear();
    // Reopening by number makes the two times come from the stored row, not from what was typed.
    w->openNumber(number);
    QCOMPARE(w->document().header.dateTime(0, u"QYSJ"), QDateTime(QDate(2026, 3, 4), QTime(8, 30)));
    QCOMPARE(w->headerDateTime(QStringLiteral("DHSJ"))->dateTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    // The audit leaves the order alone: the received quantity stays 4 and does not become 4 + 6 =
    // 10. The empty KC_KCDTB below shows that no stock was booked either.
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select YDSL from DHD_MX where ID = 'DH0001' and XH = 1"))),
             Decimal(4));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), 0);
}

void CG_SHDTest::personOfTheReceivingPostAndHiddenColumns()
{
    Said said;
    // Set before the window is built and the department applied, so that the person list is
    // limited by post.
    CurrentLogin().LimitEmployeeByPost = true;
    auto w = std::make_unique<TFormCG_SHD>();
    w->show();
    w->newDocument();
    // Every caption of the header names one box: the means of transport and its verdict differ.
    QStringList captions;
    // Only labels not hidden within the window and ending in the full-width colon count as
    // captions.
    for (const QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisibleTo(w.get()) && l->text().endsWith(u'：'))
            captions << l->text();
    QCOMPARE(captions.count(QStringLiteral("运输工具：")), 1);
    QCOMPARE(captions.count(QStringLiteral("运输工具结论：")), 1);
    // A set drops duplicates, so equal sizes mean that no caption occurs twice.
    QCOMPARE(QSet<QString>(captions.begin(), captions.end()).size(), captions.size());
    QLineEdit *person = w->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_JBR"));
    w->applyDepartment(QStringLiteral("01"));
    // The list holds the receiving post only; an inspector typed in is refused.
    QCOMPARE(ListedCodes(person->completer()), (QStringList{QStringLiteral("000"), QStringLiteral("101")}));
    type(person, QStringLiteral("102"));
    QCOMPARE(said.texts.value(0), QStringLiteral("无符合条件的收货人！"));
    QVERIFY(w->document().header.text(0, u"JBRBM").isEmpty());
    type(person, QStringLiteral("101"));
    QCOMPARE(w->document().header.text(0, u"JBRMC"), QStringLiteral("张收货"));

    // Price, tax and sterilisation detail columns are kept but hidden.
    GridModel *m = w->lineModel();
    // Being present is checked first, as columnOf gives a negative index for a missing column;
    // these must exist in the model and be hidden in the grid. A failure prints the column's name.
    for (const char *c : {"YJ", "YJ_HS", "ZK", "DJ_HS", "RT", "SE", "HJ", "MJRQ", "MJXQ", "JGBM"})
        QVERIFY2(m->columnOf(QString::fromLatin1(c)) >= 0 && w->grid()->isColumnHidden(m->columnOf(QString::fromLatin1(c))), c);
    for (const char *c : {"SL", "PFJ", "PSID", "QYWD", "DHWD"})
        QVERIFY2(!w->grid()->isColumnHidden(m->columnOf(QString::fromLatin1(c))), c);
}

void CG_SHDTest::rejectionReportSignOffsAndSave()
{
    Said said;
    // With no list passed, the dialog starts on a new report.
    TFormGSP_QXJSBGD_Add dialog(nullptr, db(), nullptr);
    QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("－新增")));
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btPrior"))->isVisible());
    QCOMPARE(dialog.report().text(0, u"BMBM"), QStringLiteral("01"));

    // Step 2 before step 1; step 1 without its opinion.
    type(dialog.findChild<QLineEdit *>(QStringLiteral("YJ2")), QStringLiteral("退回"));
    dialog.findChild<QPushButton *>(QStringLiteral("btQZ2"))->click();
    QCOMPARE(said.texts.value(0), QStringLiteral("[验收人]还没有签字！"));
    dialog.findChild<QPushButton *>(QStringLiteral("btQZ1"))->click();
    // Index 1, because the refusal of step 2 is still held at index 0.
    QCOMPARE(said.texts.value(1), QStringLiteral("请先填写[验收人处理意见]！"));

    // The save needs a device; a typed barcode takes one with quantity 1.
    said.clear();
    QVERIFY(!dialog.save());
    QCOMPARE(said.texts.value(0), QStringLiteral("请先填写[器械编码]！"));
    QVERIFY(dialog.setReportDevice(QStringLiteral("TM002"), true));
    QCOMPARE(dialog.report().text(0, u"SPMC"), QStringLiteral("器械乙"));
    // An unknown barcode is refused but does not clear the device taken before, which is why the
    // save below still succeeds.
    QVERIFY(!dialog.setReportDevice(QStringLiteral("XYZ"), true));
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    QVERIFY(dialog.isModified());
    QVERIFY(dialog.save());
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // Read after the save, when the report holds the ID of its stored row.
    const long long id = dialog.report().integer(0, u"ID");
    QVERIFY(id > 0);
    QCOMPARE(db().scalar(QStringLiteral("select YJ2 from GSP_QXJSBGD where ID = ?"), {id}).toString(), QStringLiteral("退回"));

    // Another person's signature locks its step when loaded.
    db().execute(QStringLiteral("update GSP_QXJSBGD set QZ1 = '张三' where ID = ?"), {id});
    dialog.LoadReport(id);
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btQZ1"))->isEnabled());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("btQZ2"))->isEnabled());

    // Unsaved edits ask before closing; No keeps the dialog.
    type(dialog.findChild<QLineEdit *>(QStringLiteral("DBEdit_JSYY")), QStringLiteral("破损"));
    QVERIFY(dialog.isModified());
    dialog.show();
    // close() returns false when the close event is ignored, so the dialog is still open.
    QVERIFY(!dialog.close());
}

void CG_SHDTest::rejectionReportStepsWithoutDroppingEdits()
{
    Said said;
    for (const char *device : {"A001", "B002"})
        db().execute(QStringLiteral("insert into GSP_QXJSBGD(BMBM, SPBM, SPMC, SL) values('01', ?, '器械', 1)"),
                     {QString::fromLatin1(device)});
    // Stands in for the caller's list that the dialog steps through. It is declared before the
    // dialog and so destroyed after it.
    DataGrid list;
    auto *model = new GridModel(&list);
    GridColumn id;
    id.field = QStringLiteral("ID");
    model->setColumns({id});
    // Sorted by ID, with the current row set to the first, so that a step to the next report has a
    // row to go to.
    model->setRowSet(db().select(QStringLiteral("select ID from GSP_QXJSBGD order by ID")));
    list.setGridModel(model);
    list.setCurrentIndex(model->index(0, 0));
    TFormGSP_QXJSBGD_Add dialog(nullptr, db(), &list);
    QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("－编辑")));
    const long long first = dialog.report().integer(0, u"ID");

    // A failed save keeps the report and its edits in place.
    type(dialog.findChild<QLineEdit *>(QStringLiteral("DBEdit_SL")), QStringLiteral("0"));
    // Stepping with edits pending saves first; quantity 0 fails that save, so the step is
    // abandoned.
    dialog.step(QStringLiteral("N"));
    QCOMPARE(said.texts.last(), QStringLiteral("[数量]不能为零！"));
    QCOMPARE(dialog.report().integer(0, u"ID"), first);
    // Answered Yes (the default) the edits are saved before the next report loads.
    type(dialog.findChild<QLineEdit *>(QStringLiteral("DBEdit_SL")), QStringLiteral("2"));
    type(dialog.findChild<QLineEdit *>(QStringLiteral("DBEdit_JSYY")), QStringLiteral("包装破损"));
    dialog.step(QStringLiteral("N"));
    QVERIFY(dialog.report().integer(0, u"ID") != first);
    QCOMPARE(db().scalar(QStringLiteral("select JSYY from GSP_QXJSBGD where ID = ?"), {first}).toString(),
             QStringLiteral("包装破损"));
    // The report just loaded starts without pending edits.
    QVERIFY(!dialog.isModified());
}

// Supplies main() with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(CG_SHDTest)
#include "CG_SHDTest.moc"
