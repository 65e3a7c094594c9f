// The receiving window offscreen: the strict-GSP refusal, an order's open quantities, the
// temperature boxes and the audit that stamps only; the rejection report dialog: sign-off order,
// withdrawal, the save checks and the close question.
#include "../kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/CX_CKDJForm.h"
#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "ui/purchase/CG_SHDForm.h"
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

class CG_SHDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receivingFromAnOrderWithTemperatures();
    void rejectionReportSignOffsAndSave();

private:
    Connection &db() { return m_set->db(); }
    // Typed text as the user would leave it (Chinese text cannot go through key clicks).
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->editingFinished();
    }
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void CG_SHDTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = Admin();
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINFYE, WLYE) values('10001', '我的供货商', 1, 'T', 0, 0)"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', '')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB) "
                                "values('A001', 'TM001', '器械甲', 5, 'T', 'M', 'QXJ', '1'), "
                                "('B002', 'TM002', '器械乙', 2, 'T', 'M', 'QXY', '1')"));
    db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, DWBM, DWMC, BMBM, ZDR, SH) "
                                "values('DH0001', '2026-03-01 00:00:00', '10001', '我的供货商', '01', '管理员', 'T')"));
    db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SPMC, CB, SL, YDSL, WDSL, DJ, DJ_HS) values "
                                "('DH0001', 1, 'A001', '器械甲', 'M', 10, 4, 6, 5, 5), "
                                "('DH0001', 2, 'B002', '器械乙', 'M', 3, 0, 3, 2, 2)"));
}

void CG_SHDTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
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
    QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("DBEdit_BMBM")), QStringLiteral("01"));
    w->setHeaderValue(QStringLiteral("DWBM"), QStringLiteral("10001"));

    setCell(*w, 0, "SPBM", QStringLiteral("A001"));
    QVERIFY(said.texts.contains(
        QStringLiteral("根据GSP要求，必须先采购才能收货！\n正确的操作方法是：点击[参考]，选择相应的[采购订货单]。")));

    bool seen = false;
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
    const Document &doc = w->document();
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.decimal(0, u"SL"), Decimal(6));
    QCOMPARE(doc.header.decimal(0, u"ZSL"), Decimal(9));
    QCOMPARE(doc.header.text(0, u"ID_DHD"), QStringLiteral("DH0001"));

    // The temperature boxes fill every line; a wrong text changes nothing.
    QVERIFY(w->applyTemperature(QStringLiteral("DHWD"), QStringLiteral("36.5")));
    QCOMPARE(doc.lines.decimal(0, u"DHWD"), Decimal::fromString(QStringLiteral("36.5")));
    QCOMPARE(doc.lines.decimal(1, u"DHWD"), Decimal::fromString(QStringLiteral("36.5")));
    said.clear();
    QVERIFY(!w->applyTemperature(QStringLiteral("QYWD"), QStringLiteral("abc")));
    QCOMPARE(said.texts.value(0), QStringLiteral("[起运温度]不是合法的小数！"));
    QVERIFY(doc.lines.value(0, u"QYWD").isNull());

    // Strict GSP needs the transport data before the save.
    said.clear();
    QVERIFY(!w->saveDocument());
    QVERIFY(said.texts.contains(QStringLiteral("请先填写[运输工具]！")));
    w->findChild<QComboBox *>(QStringLiteral("DBComboBoxEh_YSGJ"))->setCurrentText(QStringLiteral("冷藏车"));
    for (const auto &[column, text] : {std::pair{"YSDW", "顺路物流"}, std::pair{"FHDD", "上海"},
                                       std::pair{"QYSJ", "2026-03-04"}, std::pair{"DHSJ", "2026-03-05"},
                                       std::pair{"JBRBM", "000"}})
        type(w->findChild<QLineEdit *>(QStringLiteral("DBEdit_") + QString::fromLatin1(column)), QString::fromUtf8(text));
    const QString number = doc.number;
    QVERIFY2(w->auditDocument(), qPrintable(said.texts.join(u'|')));
    QCOMPARE(db().scalar(QStringLiteral("select SH from SHD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    QCOMPARE(db().scalar(QStringLiteral("select YSGJ from SHD_ZB where ID = ?"), {number}).toString(), QStringLiteral("冷藏车"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select YDSL from DHD_MX where ID = 'DH0001' and XH = 1"))),
             Decimal(4));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), 0);
}

void CG_SHDTest::rejectionReportSignOffsAndSave()
{
    Said said;
    TFormGSP_QXJSBGD_Add dialog(nullptr, db(), nullptr);
    QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("－新增")));
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btPrior"))->isVisible());
    QCOMPARE(dialog.report().text(0, u"BMBM"), QStringLiteral("01"));

    // Step 2 before step 1; step 1 without its opinion.
    type(dialog.findChild<QLineEdit *>(QStringLiteral("YJ2")), QStringLiteral("退回"));
    dialog.findChild<QPushButton *>(QStringLiteral("btQZ2"))->click();
    QCOMPARE(said.texts.value(0), QStringLiteral("[验收人]还没有签字！"));
    dialog.findChild<QPushButton *>(QStringLiteral("btQZ1"))->click();
    QCOMPARE(said.texts.value(1), QStringLiteral("请先填写[验收人处理意见]！"));

    // The save needs a device; a typed barcode takes one with quantity 1.
    said.clear();
    QVERIFY(!dialog.save());
    QCOMPARE(said.texts.value(0), QStringLiteral("请先填写[器械编码]！"));
    QVERIFY(dialog.setReportDevice(QStringLiteral("TM002"), true));
    QCOMPARE(dialog.report().text(0, u"SPMC"), QStringLiteral("器械乙"));
    QVERIFY(!dialog.setReportDevice(QStringLiteral("XYZ"), true));
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    QVERIFY(dialog.isModified());
    QVERIFY(dialog.save());
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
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
    QVERIFY(!dialog.close());
}

QTEST_MAIN(CG_SHDTest)
#include "CG_SHDTest.moc"
