// The purchase return window offscreen: a device from stock with its first batch, a quantity
// spread over two batches, the money part, save and audit through the buttons; the review mode
// of the approval centre with its panel and its own line checks, shown modally by CreateForCheck;
// a scan's batch, a warehouse typed into the grid, the header lists, the batch and serial choices
// over every warehouse; a quantity typed in its cell editor that keeps the grid's focus, the
// in-stock device picker, the number box over unsaved work.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/HotKeys.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/purchase/CG_THDForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

LoginContext Admin(bool gsp)
{
    LoginContext ctx = TestAdminLogin();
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
    void createForCheckShowsTheReviewModallyAndFreesIt();
    void scanTakesTheBatchItNames();
    void typedWarehouseLookedUpInTheStockDepartment();
    void headerListsAndTheReturnersStockKeepers();
    void batchAndSerialChoicesSpanEveryWarehouse();
    void typedTextOffersOnlyDevicesInStock();
    void quantityTypedInTheGridKeepsTheFocusAndAltSSaves();
    void devicePickerIsTheInStockOne();
    void numberTypedOverUnsavedWorkAsksFirst();
    void headerListDropsDownAndRefusesAnUnknownText();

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
    // A new return from supplier 10001 whose first line is A001, scanned as TM001.
    bool newWithDevice(TFormCG_THD &w);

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

bool CG_THDTest::newWithDevice(TFormCG_THD &w)
{
    w.newDocument();
    if (!w.applySupplier(QStringLiteral("10001"), TFormCG_THD::SupplierSource::Program))
        return false;
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    return true;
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
    QCOMPARE(w.headerEdit(QStringLiteral("SHR"))->text(),
             db().scalar(QStringLiteral("select SHR from THD_ZB where ID = ?"), {number}).toString());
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
    // The reviewer's box shows the name the audit stored.
    const QString reviewer = db().scalar(QStringLiteral("select SHR from THD_ZB where ID = ?"), {number}).toString();
    QVERIFY(!reviewer.isEmpty());
    QCOMPARE(r->headerEdit(QStringLiteral("SHR"))->text(), reviewer);
}

void CG_THDTest::createForCheckShowsTheReviewModallyAndFreesIt()
{
    Said said;
    QString number;
    {
        TFormCG_THD w;
        w.show();
        number = fillNew(w, "2");
        QVERIFY(w.saveDocument());
    }
    QPointer<TFormCG_THD> shown;
    bool modal = false;
    QString title;
    std::function<void()> answer = [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TFormCG_THD *>(top); r && r->isVisible() && r->isReviewMode()) {
                shown = r;
                modal = r->isModal();
                title = r->windowTitle();
                r->close();
                return;
            }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);
    TFormCG_THD::CreateForCheck(nullptr, number);
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("采购退货单复核 ( 单号: ") + number + QStringLiteral(" )"));
    QVERIFY(shown.isNull()); // freed once closed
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
    // The warehouse cell takes typing only where negative stock is allowed (the button otherwise).
    auto ckbmEditable = [](TFormCG_THD &w) {
        GridModel *m = w.lineModel();
        return bool(m->flags(m->index(0, m->columnOf(QStringLiteral("CKBM")))) & Qt::ItemIsEditable);
    };
    {
        TFormCG_THD locked;
        locked.newDocument();
        QVERIFY(!ckbmEditable(locked));
    }
    CurrentLogin().AllowNegativeStock = true;
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, GZJ, QY_FLAG, CB_FLAG, JP, LB, YXQX, CCTJ) "
                                "values('N001', 'TM00N', '器械不计成本', 1, 0, 'T', 'N', 'QXN', '1', 0, '冷藏')"));
    QString pickerDept;
    Pickers().warehouse = [&pickerDept](const QString &dept, CodeName &out) {
        pickerDept = dept;
        out.code = QStringLiteral("01");
        out.name = QStringLiteral("主仓");
        return true;
    };
    TFormCG_THD w;
    w.show();
    QVERIFY(newWithDevice(w));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("A001"));
    QVERIFY(ckbmEditable(w));
    // The audit's and the button's state refresh keeps the cell open.
    w.refreshDocState();
    QVERIFY(ckbmEditable(w));
    setCell(w, 0, "CKBM", QStringLiteral("02"));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("02"));
    QCOMPARE(doc.lines.text(0, u"CKMC"), QStringLiteral("副仓"));
    QCOMPARE(w.lineModel()->rowSet().text(0, u"CKMC"), QStringLiteral("副仓"));
    QVERIFY(pickerDept.isEmpty());
    // A line without a device takes no warehouse.
    const int empty = w.appendLine();
    setCell(w, empty, "CKBM", QStringLiteral("02"));
    QVERIFY(said.texts.last().contains(QStringLiteral("器械编码")));
    QVERIFY(doc.lines.text(empty, u"CKBM").isEmpty());
    // A device with no warehouse of its own (no stock, no warehouse for its storage condition)
    // takes the last warehouse entered.
    setCell(w, empty, "SPBM", QStringLiteral("TM00N"));
    QCOMPARE(doc.lines.text(empty, u"SPBM"), QStringLiteral("N001"));
    QCOMPARE(doc.lines.text(empty, u"CKBM"), QStringLiteral("02"));
    QCOMPARE(doc.lines.text(empty, u"CKMC"), QStringLiteral("副仓"));
    // Unknown in the stock department: the picker of its warehouses.
    setCell(w, 0, "CKBM", QStringLiteral("99"));
    QCOMPARE(pickerDept, QStringLiteral("01"));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(doc.lines.text(0, u"CKMC"), QStringLiteral("主仓"));
    Pickers().warehouse = {};
}

void CG_THDTest::headerListsAndTheReturnersStockKeepers()
{
    Said said;
    CurrentLogin().LimitEmployeeByDept = true;
    CurrentLogin().LimitEmployeeByPost = true;
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values('101', '库管甲', '01', '采购岗,库管岗', 'T'), "
                                "('102', '采购乙', '01', '采购岗', 'T'), ('103', '库管丙', '02', '库管岗', 'T')"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('02', '支票', 1, 'T'), ('03', '冲账', 3, 'T')"));
    TFormCG_THD w;
    w.show();
    w.newDocument();
    w.applyDepartment(QStringLiteral("01"));
    auto list = [&w](const char *name) { return HeaderList(w, name); };
    auto listed = [&w](const char *name) { return ListedCodes(w, name); };
    QCOMPARE(box(w, "DBEdit_JBRBM")->completer(), list("JBRBM_List"));
    QCOMPARE(listed("JBRBM_List"), QStringList{QStringLiteral("101")});
    QVERIFY(listed("BMBM_List").contains(QStringLiteral("01")));
    QCOMPARE(listed("SKQX_List"), (QStringList{QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"),
                                               QStringLiteral("270"), QStringLiteral("360")}));
    // Methods of kind 0, 1 and 9 only.
    const QStringList methodCodes = listed("JSFSBM_List");
    QVERIFY(methodCodes.contains(QStringLiteral("02")));
    QVERIFY(!methodCodes.contains(QStringLiteral("03")));

    QCompleter *keepers = list("JBRBM_List");
    emit keepers->activated(keepers->model()->index(0, 0));
    QCOMPARE(w.document().header.text(0, u"JBRBM"), QStringLiteral("101"));
    QCOMPARE(w.document().header.text(0, u"JBRMC"), QStringLiteral("库管甲"));
    QCompleter *terms = list("SKQX_List");
    emit terms->activated(terms->model()->index(3, 0));
    QCOMPARE(w.document().header.integer(0, u"SKQX"), 270LL);
    // A chosen method builds its settlement line; passing the box unchanged keeps what it holds.
    QCompleter *methods = list("JSFSBM_List");
    emit methods->activated(methods->model()->index(methodCodes.indexOf(QStringLiteral("02")), 0));
    QCOMPARE(w.document().header.text(0, u"JSFSMC"), QStringLiteral("支票"));
    QCOMPARE(w.document().settlement.rowCount(), 1);
    QCOMPARE(w.document().settlement.text(0, u"BM"), QStringLiteral("02"));
    w.document().settlement.setValue(0, u"PH", QStringLiteral("ZP001"));
    emit box(w, "DBEdit_JSFSBM")->editingFinished();
    QCOMPARE(w.document().settlement.text(0, u"PH"), QStringLiteral("ZP001"));
    // Another department: its own stock keepers, the returner emptied.
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('02', '二部', '')"));
    w.applyDepartment(QStringLiteral("02"));
    QCOMPARE(listed("JBRBM_List"), QStringList{QStringLiteral("103")});
    QVERIFY(w.document().header.text(0, u"JBRBM").isEmpty());
}

void CG_THDTest::batchAndSerialChoicesSpanEveryWarehouse()
{
    Said said;
    // Batch B2 also holds serial P9 in warehouse 01.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) "
                                "values('01', '01', '主仓', 'A001', 'B2', '', 'P9', 'J9', 1, 4, 4, ?)"),
                 {QDateTime(QDate(2027, 6, 30), QTime(0, 0))});
    QString pickerWarehouse = QStringLiteral("unset");
    int picked = 0;
    Pickers().batch = [&](const QString &, const QString &, const QString &, const QString &, TChoiceSCPH &inOut) {
        ++picked;
        pickerWarehouse = inOut.CKBM;
        inOut.CKBM = QStringLiteral("02");
        inOut.CKMC = QStringLiteral("副仓");
        inOut.SCPH = QStringLiteral("B2");
        inOut.YXQZ = QStringLiteral("2027-06-30");
        inOut.CBJJ = D("3");
        return true;
    };
    TFormCG_THD w;
    w.show();
    QVERIFY(newWithDevice(w));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("01"));
    GridModel *m = w.lineModel();
    w.grid()->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("SCPH"))));
    emit w.grid()->editButtonClicked(0, m->columnOf(QStringLiteral("SCPH")));
    QCOMPARE(picked, 1);
    QVERIFY(pickerWarehouse.isEmpty());   // not limited to the line's warehouse 01
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("B2"));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("02"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("3"));

    // The serial dialog lists the batch in every warehouse; the ticked serial brings its warehouse.
    int listedRows = -1;
    std::function<void()> answer = [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFormInputPSID2 *>(top); d && d->isVisible()) {
                GridModel *dm = d->model();
                listedRows = dm->rowCount();
                for (int r = 0; r < dm->rowCount(); ++r)
                    if (dm->rowSet().text(r, u"PSID") == u"P9")
                        dm->setData(dm->index(r, dm->columnOf(QStringLiteral("XZ"))), Qt::Checked, Qt::CheckStateRole);
                d->confirm();
                return;
            }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);
    emit w.grid()->editButtonClicked(0, m->columnOf(QStringLiteral("PSID")));
    QCOMPARE(listedRows, 2);
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"PSID"), QStringLiteral("P9"));
    QCOMPARE(doc.lines.text(0, u"JGBM"), QStringLiteral("J9"));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("1"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("4"));

    // A device not costed by batch has no batches to choose, by button or hot key.
    const int other = w.appendLine();
    w.document().lines.setValue(other, u"SPBM", QStringLiteral("Z001"));
    w.document().lines.setValue(other, u"CB", QStringLiteral("M"));
    w.grid()->setCurrentIndex(m->index(other, m->columnOf(QStringLiteral("SCPH"))));
    emit w.grid()->editButtonClicked(other, m->columnOf(QStringLiteral("SCPH")));
    auto pressBatchKey = [&w] {
        for (const HotKey &k : w.hotKeys())
            if (k.action == 403)
                if (const auto key = QtKeyOfStored({k.keyValue, k.modValue})) {
                    QTest::keyClick(w.grid(), key->key(), key->keyboardModifiers());
                    return true;
                }
        return false;
    };
    QVERIFY(pressBatchKey());
    QCOMPARE(picked, 1);
    // On the batch-costed line the hot key opens the picker.
    w.grid()->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("SCPH"))));
    QVERIFY(pressBatchKey());
    QCOMPARE(picked, 2);
    QVERIFY(pickerWarehouse.isEmpty());
    Pickers().batch = {};
}

void CG_THDTest::typedTextOffersOnlyDevicesInStock()
{
    Said said;
    TFormCG_THD w;
    w.show();
    fillNew(w, "1");
    w.appendLine();
    // "QX" names both devices; only A001 is in stock, so no choice list opens and it is taken.
    bool listShown = false;
    QTimer::singleShot(0, [&listShown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            listShown = true;
            modal->close();
        }
    });
    setCell(w, 1, "SPBM", QStringLiteral("QX"));
    QVERIFY(!listShown);
    QCOMPARE(w.document().lines.text(1, u"SPBM"), QStringLiteral("A001"));
    QVERIFY(said.texts.isEmpty());
}

void CG_THDTest::quantityTypedInTheGridKeepsTheFocusAndAltSSaves()
{
    Said said;
    TFormCG_THD w;
    w.show();
    fillNew(w, "1");
    QCOMPARE(w.document().lines.rowCount(), 1);
    DataGrid *grid = w.grid();
    GridModel *m = w.lineModel();
    const int sl = m->columnOf(QStringLiteral("SL"));
    grid->setFocus();
    grid->setCurrentIndex(m->index(0, sl));
    // F2 opens the quantity's editor; 8 spreads over the two batches when Enter takes it.
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor && grid->isAncestorOf(editor));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("8"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(w.document().lines.rowCount(), 2);
    QCOMPARE(w.document().lines.decimal(1, u"SL"), D("5"));
    QCOMPARE(m->rowCount(), 2);
    // The focus stays in the grid on the line's next editable cell.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus == grid || grid->isAncestorOf(focus));
    QCOMPARE(grid->currentIndex().row(), 0);
    QTRY_VERIFY(grid->currentIndex().column() != sl);
    QVERIFY(m->flags(grid->currentIndex()) & Qt::ItemIsEditable);
    // Escape leaves that editor; the arrows and Tab move in the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex().row(), 1);
    const int before = grid->horizontalHeader()->visualIndex(grid->currentIndex().column());
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    QVERIFY(grid->horizontalHeader()->visualIndex(grid->currentIndex().column()) > before);
    // Alt+S presses "保存[&S]" (the button's click follows its short press animation).
    QTest::keyClick(grid, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("保存成功！"));
    QCOMPARE(num(QStringLiteral("select sum(SL) from THD_MX where ID = ?"), {w.document().number}), D("8"));
}

void CG_THDTest::devicePickerIsTheInStockOne()
{
    Said said;
    TFormCG_THD w;
    w.show();
    QVERIFY(newWithDevice(w));
    const int added = w.appendLine();
    TChoiceSP_KC asked;
    bool inStock = false;
    bool plain = false;
    Pickers().goodsInStock = [&](const TChoiceSP_KC &context, QStringList &codes) {
        inStock = true;
        asked = context;
        codes = {QStringLiteral("A001")};
        return true;
    };
    Pickers().goods = [&plain](QStringList &) { return plain = true; };
    DataGrid *grid = w.grid();
    GridModel *m = w.lineModel();
    const QModelIndex code = m->index(added, m->columnOf(QStringLiteral("SPBM")));
    grid->setFocus();
    grid->setCurrentIndex(code);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(grid->visualRect(code)).center());
    Pickers().goodsInStock = {};
    Pickers().goods = {};
    QVERIFY(inStock);
    QVERIFY(!plain);
    QCOMPARE(asked.DeptCode, QStringLiteral("01"));
    QCOMPARE(asked.DocKind, QStringLiteral("THD"));
    QVERIFY(asked.StoreCode.isEmpty());
    QCOMPARE(w.document().lines.text(added, u"SPBM"), QStringLiteral("A001"));
}

void CG_THDTest::numberTypedOverUnsavedWorkAsksFirst()
{
    Said said;
    TFormCG_THD w;
    w.show();
    QLineEdit *number = w.numberBox();
    QCOMPARE(number->maxLength(), 30);
    // A new document nothing was typed into goes without a question.
    {
        ScriptedPrompts prompts;
        w.newDocument();
        w.newDocument();
        QVERIFY(prompts.asked.isEmpty());
    }
    const QString shown = fillNew(w, "2");
    QVERIFY(!shown.isEmpty());
    // Another number typed over the unsaved return: "No" keeps the return and its number.
    {
        ScriptedPrompts prompts({IdNo});
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("X-1"));
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
        QCOMPARE(number->text(), shown);
        QCOMPARE(w.document().number, shown);
        QCOMPARE(w.document().lines.text(0, u"SPBM"), QStringLiteral("A001"));
        QCOMPARE(w.document().header.text(0, u"DWBM"), QStringLiteral("10001"));
        // 新增 asks the same; "No" again.
        prompts.answerNext(IdNo);
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
        QCOMPARE(prompts.asked.size(), 2);
        QCOMPARE(w.document().number, shown);
    }
    // "Yes" lets the typed number load.
    {
        ScriptedPrompts prompts({IdYes});
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("X-1"));
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(w.document().number, QStringLiteral("X-1"));
        QVERIFY(w.document().isNew);
        QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
    }
}

void CG_THDTest::headerListDropsDownAndRefusesAnUnknownText()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('02', '支票', 1, 'T')"));
    TFormCG_THD w;
    w.show();
    fillNew(w, "1");
    QLineEdit *method = box(w, "DBEdit_JSFSBM");
    // The box shows the method's name and keeps its code behind it.
    QCOMPARE(method->text(), QStringLiteral("现金"));
    QCOMPARE(w.headerCode(QStringLiteral("JSFSBM")), QStringLiteral("01"));
    // The box's own button opens its list, and so does a click into it.
    QCompleter *list = HeaderList(w, "JSFSBM_List");
    QToolButton *button = nullptr;
    for (QToolButton *b : method->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("JSFSBM_Button"))
            button = b;
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(list->popup()->isVisible());
    list->popup()->hide();
    QTest::mouseClick(box(w, "DBEdit_BMBM"), Qt::LeftButton);
    QTRY_VERIFY(HeaderList(w, "BMBM_List")->popup()->isVisible());
    HeaderList(w, "BMBM_List")->popup()->hide();

    // A text no method matches is refused with a message and the box waits for a method.
    method->setFocus();
    method->selectAll();
    QTest::keyClicks(method, QStringLiteral("99"));
    QTest::keyClick(method, Qt::Key_Return);
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的结算方式！"));
    QVERIFY(method->text().isEmpty());
    QVERIFY(w.document().header.text(0, u"JSFSBM").isEmpty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(method));
    // A typed name takes its method: the name shown, the code behind it.
    method->setFocus();
    method->selectAll();
    QTest::sendKeyEvent(QTest::Click, method, Qt::Key_unknown, QStringLiteral("支票"), Qt::NoModifier);
    // The list narrows to the method as it is typed; Enter goes to the open list.
    QVERIFY(list->popup()->isVisible());
    QTest::keyClick(list->popup(), Qt::Key_Return);
    QCOMPARE(w.document().header.text(0, u"JSFSBM"), QStringLiteral("02"));
    QCOMPARE(method->text(), QStringLiteral("支票"));
    QCOMPARE(w.headerCode(QStringLiteral("JSFSBM")), QStringLiteral("02"));
    QCOMPARE(box(w, "DBEdit_JSFSMC")->text(), QStringLiteral("支票"));
    QCOMPARE(w.document().settlement.text(0, u"BM"), QStringLiteral("02"));
    // A typed code is taken as well and shows as its name.
    method->setFocus();
    method->selectAll();
    QTest::keyClicks(method, QStringLiteral("01"));
    list->popup()->hide();
    QTest::keyClick(method, Qt::Key_Tab);
    QCOMPARE(w.document().header.text(0, u"JSFSBM"), QStringLiteral("01"));
    QCOMPARE(method->text(), QStringLiteral("现金"));
    QCOMPARE(w.document().settlement.text(0, u"BM"), QStringLiteral("01"));

    // Amounts show the account set's places.
    setCell(w, 0, "DJ", QStringLiteral("10"));
    QCOMPARE(w.document().header.decimal(0, u"ZHJ"), D("11.3"));
    QCOMPARE(box(w, "DBEdit_ZHJ")->text(), QStringLiteral("11.30"));
    QLineEdit *received = box(w, "DBEdit_XJS");
    received->setFocus();
    QTest::keyClicks(received, QStringLiteral("1.5"));
    QCOMPARE(received->text(), QStringLiteral("1.5"));
    QTest::keyClick(received, Qt::Key_Return);
    QCOMPARE(received->text(), QStringLiteral("1.50"));
    QCOMPARE(box(w, "DBEdit_YJS")->text(), QStringLiteral("11.30"));
}

QTEST_MAIN(CG_THDTest)
#include "CG_THDTest.moc"
