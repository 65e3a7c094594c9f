// The purchase return window offscreen: a device from stock with its first batch, a quantity
// spread over two batches, the money part, save and audit through the buttons; the review mode
// of the approval centre with its panel and its own line checks; a scan's batch, a typed line
// warehouse, the returner list.
#include "../kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/purchase/CG_THDForm.h"

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

LoginContext Admin(bool gsp)
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.UserDept = QStringLiteral("01");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.WorkingDate = QDate(2026, 3, 5);
    ctx.DefaultJSFS = QStringLiteral("01");
    ctx.PriceDecimals = 2;
    ctx.QtyDecimals = 2;
    ctx.GspCheckEnabled = gsp;
    return ctx;
}

Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

class CG_THDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void returnFromStockSpreadSavedAndAudited();
    void reviewModeAuditsOnlyWithTheReviewColumns();
    void scanTakesTheBatchItNames();
    void typedWarehouseLookedUpInTheStockDepartment();
    void returnerListHoldsTheDepartmentsStockKeepers();

private:
    Connection &db() { return m_set->db(); }
    QLineEdit *box(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    Decimal num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }
    // A saved return of supplier 10001: device A001 typed, quantity `quantity`.
    QString fillNew(TFormCG_THD &w, const char *quantity);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void CG_THDTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = Admin(false);
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINSYE, YINFYE, YUFYE, YUSYE, WLYE, LLBM, XYTS) "
                                "values('10001', '我的供货商', 1, 'T', 0, 0, 0, 0, 0, '01', 30)"));
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', '')"));
    db().execute(QStringLiteral("delete from BM_JSFS where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, GZJ, QY_FLAG, CB_FLAG, JP, LB, YXQX) "
                                "values('A001', 'TM001', '器械甲', 9.5, 0, 'T', 'A', 'QXJ', '1', 0), "
                                "('Z001', 'TM009', '器械无库存', 1, 0, 'T', 'M', 'QXW', '1', 0)"));
    db().execute(QStringLiteral("delete from BM_CK where BMBM = '01'"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T'), ('02', '副仓', '01', 'T')"));
    const std::tuple<const char *, const char *, const char *, const char *, const char *, QDate> stock[] = {
        {"01", "主仓", "B1", "3", "2", QDate(2027, 1, 31)}, {"02", "副仓", "B2", "10", "3", QDate(2027, 6, 30)}};
    for (const auto &[ckbm, ckmc, scph, kcsl, cbjj, yxqz] : stock)
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) "
                                    "values('01', ?, ?, 'A001', ?, '', '', '', ?, ?, ?, ?)"),
                     {QString::fromUtf8(ckbm), QString::fromUtf8(ckmc), QString::fromLatin1(scph),
                      QVariant::fromValue(D(kcsl)), QVariant::fromValue(D(kcsl) * D(cbjj)), QVariant::fromValue(D(cbjj)),
                      QDateTime(yxqz, QTime(0, 0))});
}

void CG_THDTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

QString CG_THDTest::fillNew(TFormCG_THD &w, const char *quantity)
{
    w.newDocument();
    const QString number = w.numberBox()->text();
    if (!w.document().isNew)
        return {};
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return {};
    QLineEdit *supplier = box(w, "DBEdit_DWBM");
    supplier->setFocus();
    QTest::keyClicks(supplier, QStringLiteral("10001"));
    QTest::keyClick(supplier, Qt::Key_Return);
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    setCell(w, 0, "SL", QString::fromLatin1(quantity));
    return number;
}

void CG_THDTest::returnFromStockSpreadSavedAndAudited()
{
    Said said;
    TFormCG_THD w;
    w.show();
    const QString number = fillNew(w, "8");
    QVERIFY(!number.isEmpty());
    const Document &doc = w.document();
    // The supplier entry: name, its department, the returner, the term.
    QCOMPARE(doc.header.text(0, u"DWMC"), QStringLiteral("我的供货商"));
    QCOMPARE(doc.header.text(0, u"BMBM"), QStringLiteral("01"));
    QCOMPARE(doc.header.text(0, u"JBRBM"), QStringLiteral("000"));
    QCOMPARE(doc.header.integer(0, u"SKQX"), 30);
    // 8 over B1 (3, earlier expiry) and B2 (5), each at its batch cost in its own warehouse.
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("B1"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("3"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("2"));
    QCOMPARE(doc.lines.text(1, u"SCPH"), QStringLiteral("B2"));
    QCOMPARE(doc.lines.text(1, u"CKBM"), QStringLiteral("02"));
    QCOMPARE(doc.lines.decimal(1, u"SL"), D("5"));
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("15"));
    // The default tax rate of 13% applies: the amount before tax leaves stock, the total is due.
    QCOMPARE(doc.lines.decimal(0, u"RT"), D("13"));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("21"));
    QCOMPARE(doc.header.decimal(0, u"ZHJ"), D("23.73"));
    QCOMPARE(w.lineModel()->rowCount(), 2);
    // A device the stock department does not hold is not offered.
    const int added = w.appendLine();
    setCell(w, added, "SPBM", QStringLiteral("TM009"));
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    QVERIFY(w.document().lines.text(added, u"SPBM").isEmpty());
    // Received now: the first settlement line takes it; the open amount follows.
    QLineEdit *xjs = box(w, "DBEdit_XJS");
    QTest::keyClicks(xjs, QStringLiteral("5"));
    QCOMPARE(doc.header.decimal(0, u"WJS"), D("18.73"));
    QCOMPARE(doc.header.decimal(0, u"YJS"), D("23.73"));
    QCOMPARE(doc.settlement.rowCount(), 1);
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("5"));

    w.findChild<QToolButton *>(QStringLiteral("tbSave"))->click();
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(num(QStringLiteral("select count(*) from THD_MX where ID = ?"), {number}), D("2"));
    w.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SCPH = 'B2'")), D("5"));
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SCPH = 'B2'")), D("15"));
    QCOMPARE(num(QStringLiteral("select YINSYE from BM_WLDW where BM = '10001'")), D("18.73"));
    QCOMPARE(box(w, "Edit_YINSYE")->text(), QStringLiteral("18.73"));
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btNotOK"))->isEnabled());
}

void CG_THDTest::reviewModeAuditsOnlyWithTheReviewColumns()
{
    Said said;
    CurrentLogin().GspCheckEnabled = true;
    QString number;
    {
        TFormCG_THD w;
        w.show();
        number = fillNew(w, "2");
        QVERIFY(w.saveDocument());
        // Under GSP the normal window never audits; new lines carry no review.
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
        QVERIFY(w.document().lines.text(0, u"FHJL").isEmpty());
    }
    std::unique_ptr<TFormCG_THD> r(TFormCG_THD::createForReview(number));
    r->show();
    QVERIFY(r->isReviewMode());
    QCOMPARE(r->windowTitle(), QStringLiteral("采购退货单复核 ( 单号: ") + number + QStringLiteral(" )"));
    QVERIFY(r->findChild<QWidget *>(QStringLiteral("Panel_FH"))->isVisible());
    QVERIFY(!r->findChild<QToolButton *>(QStringLiteral("tbSave"))->isVisible());
    QCOMPARE(r->findChild<QPushButton *>(QStringLiteral("btDYPZ"))->text(), QStringLiteral("打印凭证(&D)"));
    auto *ok = r->findChild<QPushButton *>(QStringLiteral("btOK"));
    QVERIFY(ok->isEnabled());
    // Without the review conclusion the audit's save refuses.
    ok->click();
    QVERIFY(said.texts.join(u'|').contains(QStringLiteral("还没有填写呢！")));
    QCOMPARE(db().scalar(QStringLiteral("select SH from THD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    r->findChild<QPushButton *>(QStringLiteral("btAllPassed"))->click();
    QCOMPARE(r->document().lines.text(0, u"FHJL"), QStringLiteral("合格"));
    ok->click();
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select SH from THD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    QCOMPARE(db().scalar(QStringLiteral("select ZLZK from THD_MX where ID = ?"), {number}).toString(), QStringLiteral("合格"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SCPH = 'B1'")), D("1"));
}

void CG_THDTest::scanTakesTheBatchItNames()
{
    Said said;
    // Code in 1-5, batch in 6-7 of a 14-character scan.
    db().execute(QStringLiteral("insert into SP_TMGZ(BM, CD, CPDM1, CPDM2, SCPH1, SCPH2, QY_FLAG) values('1', 14, 1, 5, 6, 7, 'T')"));
    const struct {
        const char *scan, *batch, *warehouse;
        QDate expiry;
    } cases[] = {
        {"TM001", "B1", "01", QDate(2027, 1, 31)},          // plain code: the first batch
        {"TM001B20000000", "B2", "02", QDate(2027, 6, 30)}, // the batch the scan names
    };
    for (const auto &c : cases) {
        TFormCG_THD w;
        w.show();
        w.newDocument();
        QVERIFY(w.applySupplier(QStringLiteral("10001"), TFormCG_THD::SupplierSource::Program));
        w.barcodeBox()->setText(QString::fromLatin1(c.scan));
        w.barcodeEntered();
        const Document &doc = w.document();
        int row = -1;
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            if (doc.lines.text(r, u"SPBM") == u"A001")
                row = r;
        QVERIFY2(row >= 0, c.scan);
        QCOMPARE(doc.lines.text(row, u"SCPH"), QString::fromLatin1(c.batch));
        QCOMPARE(doc.lines.text(row, u"CKBM"), QString::fromLatin1(c.warehouse));
        QCOMPARE(doc.lines.value(row, u"YXQZ").toDateTime().date(), c.expiry);
    }
}

void CG_THDTest::typedWarehouseLookedUpInTheStockDepartment()
{
    Said said;
    CurrentLogin().AllowNegativeStock = true;
    QString pickerDept;
    Pickers().warehouse = [&pickerDept](const QString &dept, CodeName &out) {
        pickerDept = dept;
        out.code = QStringLiteral("01");
        out.name = QStringLiteral("主仓");
        return true;
    };
    TFormCG_THD w;
    w.show();
    w.newDocument();
    QVERIFY(w.applySupplier(QStringLiteral("10001"), TFormCG_THD::SupplierSource::Program));
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("A001"));
    w.setLineValue(0, QStringLiteral("CKBM"), QStringLiteral("02"));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("02"));
    QCOMPARE(doc.lines.text(0, u"CKMC"), QStringLiteral("副仓"));
    QVERIFY(pickerDept.isEmpty());
    // Unknown in the stock department: the picker of its warehouses.
    w.setLineValue(0, QStringLiteral("CKBM"), QStringLiteral("99"));
    QCOMPARE(pickerDept, QStringLiteral("01"));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(doc.lines.text(0, u"CKMC"), QStringLiteral("主仓"));
    Pickers().warehouse = {};
}

void CG_THDTest::returnerListHoldsTheDepartmentsStockKeepers()
{
    Said said;
    CurrentLogin().LimitEmployeeByDept = true;
    CurrentLogin().LimitEmployeeByPost = true;
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values('101', '库管甲', '01', '采购岗,库管岗', 'T'), "
                                "('102', '采购乙', '01', '采购岗', 'T'), ('103', '库管丙', '02', '库管岗', 'T')"));
    TFormCG_THD w;
    w.show();
    w.newDocument();
    w.applyDepartment(QStringLiteral("01"));
    auto *list = w.findChild<QCompleter *>(QStringLiteral("JBRBM_List"));
    QVERIFY(list);
    auto *model = qobject_cast<QStringListModel *>(list->model());
    QVERIFY(model);
    QCOMPARE(model->stringList(), QStringList{QStringLiteral("101")});
}

QTEST_MAIN(CG_THDTest)
#include "CG_THDTest.moc"
