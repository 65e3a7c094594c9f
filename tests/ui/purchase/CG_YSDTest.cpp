// The acceptance window offscreen: the strict-GSP refusal before a reference, lines from an
// audited receiving with the accepted quantity following the arrived one, the inspection panel,
// the picture of a line, save and audit without stock, and the rejection report button.
#include "../kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/pictures/Capture.h"
#include "ui/purchase/CG_YSDForm.h"
#include "ui/purchase/GSP_QXJSBGD_AddForm.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

template <class D> void WhenModal(std::function<void(D *)> act, bool *seen)
{
    *seen = false;
    QTimer::singleShot(0, [act, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<D *>(modal)) {
            *seen = true;
            act(d);
        } else if (modal) {
            modal->close();
        }
    });
}

LoginContext Admin()
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.UserDept = QStringLiteral("01");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.WorkingDate = QDate(2026, 3, 5);
    ctx.CompanyName = QStringLiteral("测试公司");
    ctx.GspCheckEnabled = true;
    return ctx;
}

} // namespace

class CG_YSDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void acceptanceFromAReceivingThroughTheWindow();

private:
    Connection &db() { return m_set->db(); }
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void CG_YSDTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = Admin();
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINFYE, WLYE) values('10001', '我的供货商', 1, 'T', 0, 0)"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', '')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB, CCTJ) "
                                "values('A001', 'TM001', '器械甲', 5, 'T', 'M', 'QXJ', '1', '阴凉'), "
                                "('B002', 'TM002', '器械乙', 2, 'T', 'M', 'QXY', '1', '常温')"));
    db().execute(QStringLiteral("insert into GSP_FirstMedicine(SPBM, SHR) values('B002', '质管员')"));
    db().execute(QStringLiteral("insert into SHD_ZB(ID, RQ, DWBM, DWMC, BMBM, ZDR, SH, ID_DHD) "
                                "values('SH0001', '2026-03-04 00:00:00', '10001', '我的供货商', '01', '管理员', 'T', 'DH0001')"));
    db().execute(QStringLiteral("insert into SHD_MX(ID, XH, SPBM, SPMC, CB, SL, DJ, DJ_HS, SCPH) values "
                                "('SH0001', 1, 'A001', '器械甲', 'M', 6, 5, 5, 'P1')"));
}

void CG_YSDTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void CG_YSDTest::acceptanceFromAReceivingThroughTheWindow()
{
    Said said;
    auto w = std::make_unique<TFormCG_YSD>();
    w->show();
    w->newDocument();
    QVERIFY(w->document().isOpen());
    w->findChild<QLineEdit *>(QStringLiteral("DBEdit_BMBM"))->setText(QString());
    QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("DBEdit_BMBM")), QStringLiteral("01"));
    QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("DBEdit_JBRBM")), QStringLiteral("000"));
    w->setHeaderValue(QStringLiteral("DWBM"), QStringLiteral("10001"));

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
    const QString file = m_dir->filePath(QStringLiteral("p.JPG"));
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

QTEST_MAIN(CG_YSDTest)
#include "CG_YSDTest.moc"
