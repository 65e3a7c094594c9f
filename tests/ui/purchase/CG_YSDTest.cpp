// The acceptance window offscreen: the strict-GSP refusal before a reference, lines from an
// audited receiving with the accepted quantity following the arrived one, the inspection panel,
// the picture of a line, save and audit without stock, and the rejection report button; the
// inspector of the post, and the accepted quantity following packages and serial splits.
#include "ChainWindowFixture.h"

#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/InputPSID1Form.h"
#include "ui/pictures/Capture.h"
#include "ui/purchase/CG_YSDForm.h"
#include "ui/purchase/GSP_QXJSBGD_AddForm.h"

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

class CG_YSDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void acceptanceFromAReceivingThroughTheWindow();
    void acceptedQuantityFollowsPackagesAndSerials();

private:
    Connection &db() { return m_fx.db(); }
    static void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        ChainWindowFixture::setCell(w, row, field, value);
    }
    // A new acceptance with the receiving SH0001 referenced (arrived 6 of A001).
    std::unique_ptr<TFormCG_YSD> referencedAcceptance();
    ChainWindowFixture m_fx;
};

void CG_YSDTest::init()
{
    m_fx.open();
    db().execute(QStringLiteral("insert into GSP_FirstMedicine(SPBM, SHR) values('B002', '质管员')"));
    db().execute(QStringLiteral("insert into SHD_ZB(ID, RQ, DWBM, DWMC, BMBM, ZDR, SH, ID_DHD) "
                                "values('SH0001', '2026-03-04 00:00:00', '10001', '我的供货商', '01', '管理员', 'T', 'DH0001')"));
    db().execute(QStringLiteral("insert into SHD_MX(ID, XH, SPBM, SPMC, CB, SL, DJ, DJ_HS, SCPH) values "
                                "('SH0001', 1, 'A001', '器械甲', 'M', 6, 5, 5, 'P1')"));
}

void CG_YSDTest::cleanup()
{
    m_fx.close();
}

std::unique_ptr<TFormCG_YSD> CG_YSDTest::referencedAcceptance()
{
    auto w = std::make_unique<TFormCG_YSD>();
    w->show();
    w->newDocument();
    w->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_BM"))->setText(QString());
    QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_BM")), QStringLiteral("01"));
    ChainWindowFixture::type(w->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_JBR")), QStringLiteral("000"));
    w->setHeaderValue(QStringLiteral("DWBM"), QStringLiteral("10001"));
    return w;
}

void CG_YSDTest::acceptanceFromAReceivingThroughTheWindow()
{
    Said said;
    auto w = referencedAcceptance();
    // Strict GSP working: a typed device is refused before a source was referenced.
    setCell(*w, 0, "SPBM", QStringLiteral("A001"));
    QVERIFY(said.texts.contains(QStringLiteral(
        "根据GSP要求，必须先采购才能验收！\r正确的操作方法是：点击[参考]，选择相应的[采购订货单]或[采购收货单]。")));
    QVERIFY(w->document().lines.text(0, u"SPBM").isEmpty());

    // The receiving's lines with batch, arrival date, storage condition and accepted quantity.
    auto *refer = w->findChild<QToolButton *>(QStringLiteral("tbCK"));
    QVERIFY(refer && refer->menu());
    QAction *receiving = refer->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_SHD_ZB"));
    QVERIFY(receiving);
    bool seen = false;
    WhenModal<TFormCX_CKDJ>(
        [](TFormCX_CKDJ *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(QStringLiteral("SH0001"));
            d->listByNumber();
            d->choose();
        },
        &seen);
    receiving->trigger();
    QVERIFY(seen);
    const Document &doc = w->document();
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("P1"));
    QCOMPARE(doc.lines.text(0, u"CCTJ"), QStringLiteral("阴凉"));
    QCOMPARE(doc.lines.decimal(0, u"HGSL"), Decimal(6));
    QCOMPARE(doc.lines.dateTime(0, u"DHRQ").date(), QDate(2026, 3, 4));
    QCOMPARE(doc.header.text(0, u"ID_DHD"), QStringLiteral("DH0001"));
    w->grid()->setCurrentIndex(w->lineModel()->index(0, 1));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("DBEdit_HGSL"))->text(), QStringLiteral("6"));

    // The arrived quantity leads the accepted one; the panel writes the current line.
    setCell(*w, 0, "SL", QStringLiteral("5"));
    QCOMPARE(doc.lines.decimal(0, u"HGSL"), Decimal(5));
    QCOMPARE(doc.lines.decimal(0, u"JE"), Decimal(25));
    w->findChild<QComboBox *>(QStringLiteral("DBComboBoxEh_YSJL"))->setCurrentText(QStringLiteral("不合格"));
    QCOMPARE(doc.lines.text(0, u"YSJL"), QStringLiteral("不合格"));

    // After the reference a device can be typed.
    const int added = w->appendLine();
    setCell(*w, added, "SPBM", QStringLiteral("B002"));
    QVERIFY2(doc.lines.text(added, u"SPBM") == QStringLiteral("B002"), qPrintable(said.texts.join(u'|')));
    QCOMPARE(doc.lines.text(added, u"CY_WG"), QStringLiteral("合格"));
    QCOMPARE(doc.lines.decimal(added, u"HGSL"), Decimal(1));

    // A picture from a file, then deleted; no camera leaves the capture button off.
    w->grid()->setCurrentIndex(w->lineModel()->index(0, 1));
    const QString file = m_fx.path(QStringLiteral("p.JPG"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(file, "JPG"));
    PictureOpenChooser previous = setPictureOpenChooser([file](QWidget *) { return file; });
    QVERIFY(w->choosePicture());
    setPictureOpenChooser(previous);
    QVERIFY(!doc.lines.value(0, u"PIC1").toByteArray().isEmpty());
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btBrowse1"))->isEnabled());
    QVERIFY(w->deletePicture());
    QVERIFY(doc.lines.value(0, u"PIC1").toByteArray().isEmpty());
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btBrowse1"))->isEnabled());

    // Save and audit: the document is stamped, the stock is untouched.
    const QString number = doc.number;
    QVERIFY(w->auditDocument());
    QCOMPARE(db().scalar(QStringLiteral("select SH from YSD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    QCOMPARE(db().scalar(QStringLiteral("select ID_DHD from YSD_ZB where ID = ?"), {number}).toString(),
             QStringLiteral("DH0001"));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from YSD_MX where ID = ?"), {number}).toInt(), 2);
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), 0);
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btSign"))->isEnabled());

    // The rejection report opens empty, as a new report.
    WhenModal<TFormGSP_QXJSBGD_Add>(
        [](TFormGSP_QXJSBGD_Add *d) {
            QVERIFY(d->windowTitle().endsWith(QStringLiteral("－新增")));
            QVERIFY(d->report().text(0, u"SPBM").isEmpty());
            d->reject();
        },
        &seen);
    w->findChild<QPushButton *>(QStringLiteral("btJSBGD"))->click();
    QVERIFY(seen);
}

void CG_YSDTest::acceptedQuantityFollowsPackagesAndSerials()
{
    Said said;
    CurrentLogin().LimitEmployeeByPost = true;
    db().execute(QStringLiteral("update BM_SP set MJSL = 10 where BM = 'A001'"));
    db().execute(QStringLiteral("update SHD_MX set MJSL = 10"));
    auto w = referencedAcceptance();
    // The supplier button keeps its own width.
    auto *supplier = w->findChild<QPushButton *>(QStringLiteral("btTS"));
    QVERIFY(supplier);
    QVERIFY2(supplier->width() < supplier->sizeHint().width() + 20, qPrintable(QString::number(supplier->width())));
    // The inspector comes from the acceptance post.
    QLineEdit *person = w->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_JBR"));
    ChainWindowFixture::type(person, QStringLiteral("101"));
    QCOMPARE(said.texts.value(0), QStringLiteral("无符合条件的验收人！"));
    QVERIFY(w->document().header.text(0, u"JBRBM").isEmpty());
    ChainWindowFixture::type(person, QStringLiteral("102"));
    QCOMPARE(w->document().header.text(0, u"JBRMC"), QStringLiteral("李验收"));

    bool seen = false;
    QStringList captions;
    WhenModal<TFormCX_CKDJ>(
        [&captions](TFormCX_CKDJ *d) {
            if (const DataGrid *list = d->findChild<DataGrid *>(); list && list->gridModel())
                for (int c = 0; c < list->gridModel()->columnCount(); ++c)
                    captions << list->gridModel()->column(c).caption;
            d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(QStringLiteral("SH0001"));
            d->listByNumber();
            d->choose();
        },
        &seen);
    w->findChild<QToolButton *>(QStringLiteral("tbCK"))->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_SHD_ZB"))->trigger();
    QVERIFY(seen);
    // The candidates show the receiving's totals and its receiver.
    QVERIFY2(captions.contains(QStringLiteral("总税额")) && captions.contains(QStringLiteral("收货人")),
             qPrintable(captions.join(u',')));
    const Document &doc = w->document();
    QCOMPARE(doc.lines.decimal(0, u"HGSL"), Decimal(6));
    w->grid()->setCurrentIndex(w->lineModel()->index(0, 1));

    // A typed accepted quantity stays until the arrived one changes, here through whole packs.
    w->setPanelValue(QStringLiteral("HGSL"), QVariant::fromValue(Decimal(4)));
    setCell(*w, 0, "DJ", QStringLiteral("6"));
    QCOMPARE(doc.lines.decimal(0, u"HGSL"), Decimal(4));
    setCell(*w, 0, "JS", QStringLiteral("2"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), Decimal(20));
    QCOMPARE(doc.lines.decimal(0, u"HGSL"), Decimal(20));
    QCOMPARE(Decimal::fromString(w->findChild<QLineEdit *>(QStringLiteral("DBEdit_HGSL"))->text()), Decimal(20));

    // Serial numbers split the line: each line one unit, accepted 1, one loose unit (hot key 405).
    WhenModal<TFormInputPSID1>(
        [](TFormInputPSID1 *d) {
            GridModel *m = d->model();
            m->setData(m->index(0, m->columnOf(QStringLiteral("PSID"))), QStringLiteral("SN1"));
            d->addRow();
            m->setData(m->index(1, m->columnOf(QStringLiteral("PSID"))), QStringLiteral("SN2"));
            d->confirm();
        },
        &seen);
    QVERIFY(w->runHotKeyAction(405));
    QVERIFY(seen);
    QCOMPARE(doc.lines.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(doc.lines.decimal(r, u"SL"), Decimal(1));
        QCOMPARE(doc.lines.decimal(r, u"HGSL"), Decimal(1));
        QCOMPARE(doc.lines.decimal(r, u"JS"), Decimal(0));
        QCOMPARE(doc.lines.decimal(r, u"SS"), Decimal(1));
    }
    QCOMPARE(doc.header.decimal(0, u"ZSL"), Decimal(2));

    // A stored acceptance loads with its own accepted quantities.
    QVERIFY2(w->saveDocument(), qPrintable(said.texts.join(u'|')));
    const QString number = doc.number;
    db().execute(QStringLiteral("update YSD_MX set HGSL = 0 where ID = ?"), {number});
    w->numberBox()->clear();
    w->openNumber(number);
    QCOMPARE(w->document().lines.decimal(0, u"HGSL"), Decimal(0));
    QVERIFY(!w->document().lines.hasPendingChanges());
}

QTEST_MAIN(CG_YSDTest)
#include "CG_YSDTest.moc"
