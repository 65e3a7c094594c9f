// The sales return offscreen: a return made from an audited outbound through 参考[&K] (its lines
// at the outbound's cost), saved and audited into stock with the customer's payable; the outbound
// of a customer that is gone copies nothing; the acceptance window with "全部合格", where a line
// without a conclusion blocks the audit; the acceptance audited while the ordinary window holds
// the return (shown afresh, or the unsaved work kept with a word why), its stock moved on the sold
// row alone and taken back from it; the same as an MDI child whose frame becomes active again
// by mouse or Ctrl+Tab; the previous return's customer typed again.
#include "SalesWindowFixture.h"

#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/DocumentReviewPanel.h"
#include "documents/DocumentService.h"
#include "documents/sales/SalesReturnKind.h"
#include "services/DocumentOpenerRegistry.h"
#include "ui/sales/XS_THDForm.h"
#include "base/ProgramFolder.h"
#include "services/PrintVariables.h"
#include "services/Receipt.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QFile>
#include <QMdiSubWindow>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

class XS_THDTest : public QObject, private SalesWindowFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void returnReferencedFromAnOutboundAuditsAtItsCost();
    void outboundOfAGoneCustomerCopiesNothing();
    void withoutSJTZADecimalInTheBarcodeBoxIsNoPrice();
    void settlementMethodCodeInTheBarcodeBoxChoosesIt();
    void receiptReachesThePrinter();
    void acceptanceNeedsAConclusionOnEveryLine();
    void acceptedInTheReviewWhileOpenMovesStockOnce();
    void sameCustomerAsThePreviousReturnRunsTheRule();
    void auditedInTheReviewWhileEditedKeepsTheWork();
    void asAnMdiChildShownAfreshWhenItsFrameIsActiveAgain();

private:
    // A new return referencing outbound XS1 through tbCK; returns its number.
    QString referToOutbound(TFormXS_THD &w);
};

void XS_THDTest::init()
{
    open();
    // An audited outbound of 10 at 15, cost 8, from warehouse 01; the stock left after it.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, SH) values "
                                "('XS1', '2026-02-01', 'C002', '乙诊所', '01', '销售部', '000', '管理员', 'T')"));
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SPMC, CB, CKBM, CKMC, SCPH, SL, YJ, YJ_HS, ZK, DJ, DJ_HS, "
                                "JE, RT, SE, HJ, CBJJ, XSCB, ZP, DZ, BZQK) values('XS1', 1, 'G1', '器械一', 'M', '01', '主仓', "
                                "'P1', 10, 15, 15, 100, 15, 15, 150, 0, 0, 150, 8, 80, 'F', 'T', '合格')"));
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                "values('01', '01', '主仓', 'G1', 'P1', 2, 16, 8)"));
}

void XS_THDTest::cleanup()
{
    close();
}

QString XS_THDTest::referToOutbound(TFormXS_THD &w)
{
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return {};
    QLineEdit *id = child<QLineEdit>(w, "Edit_ID");
    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("XT-1"));
    QTest::keyClick(id, Qt::Key_Tab);
    if (!w.document().isOpen())
        return {};
    w.applyDepartment(QStringLiteral("01"));
    auto *refer = child<QToolButton>(w, "tbCK");
    QAction *outbound = refer && refer->menu() ? refer->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_XSD_ZB"))
                                               : nullptr;
    if (!outbound)
        return {};
    bool seen = false;
    WhenModal<TFormCX_CKDJ>(
        [](TFormCX_CKDJ *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(QStringLiteral("XS1"));
            d->listByNumber();
            d->choose();
        },
        &seen);
    outbound->trigger();
    return seen ? w.document().number : QString();
}

void XS_THDTest::returnReferencedFromAnOutboundAuditsAtItsCost()
{
    Said said;
    TFormXS_THD w;
    const QString number = referToOutbound(w);
    QCOMPARE(number, QStringLiteral("XT-1"));
    const Document &doc = w.document();
    QCOMPARE(doc.header.text(0, u"DWBM"), QStringLiteral("C002"));
    QCOMPARE(doc.header.text(0, u"JBRBM"), QStringLiteral("000"));
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("G1"));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("P1"));
    QCOMPARE(doc.lines.decimal(0, u"CBJJ"), D("8"));
    QCOMPARE(doc.lines.decimal(0, u"XSCB"), D("80"));
    // Accepted at once without strict GSP working; the outbound's review is not taken over.
    QCOMPARE(doc.lines.text(0, u"YSJL"), QStringLiteral("合格"));
    // Cut to 3: the cost follows.
    QVERIFY(w.setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(D("3"))));
    QCOMPARE(doc.lines.decimal(0, u"XSCB"), D("24"));
    QCOMPARE(doc.header.decimal(0, u"YJS"), D("45"));
    QCOMPARE(doc.settlement.rowCount(), 1);

    said.clear();
    QTest::mouseClick(child<QPushButton>(w, "btOK"), Qt::LeftButton);
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("审核通过成功！"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'G1'"))), D("5"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'G1'"))), D("40"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select YINFYE from BM_WLDW where BM = 'C002'"))), D("45"));
    // The outbound is as it was.
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select SL from XSD_MX where ID = 'XS1'"))), D("10"));
}

void XS_THDTest::outboundOfAGoneCustomerCopiesNothing()
{
    Said said;
    db().execute(QStringLiteral("update BM_WLDW set QY_FLAG = 'F' where BM = 'C002'"));
    TFormXS_THD w;
    QCOMPARE(referToOutbound(w), QStringLiteral("XT-1"));
    QVERIFY2(said.texts.contains(QStringLiteral("参考单据中的客户不存在！")), qPrintable(said.texts.join(u'|')));
    QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
}

void XS_THDTest::withoutSJTZADecimalInTheBarcodeBoxIsNoPrice()
{
    Said said;
    const struct {
        const char *rights; // QX_QT of user zhang
        const char *price;  // DJ after "9.5" in the barcode box
    } cases[] = {{"'SJTZ'", "9.5"}, {"", "15"}};
    for (const auto &c : cases) {
        const LoginContext login = CurrentLogin();
        LoginContext &user = CurrentLogin();
        user.UserCode = QStringLiteral("0102");
        user.UserLoginName = QStringLiteral("zhang");
        user.UserQX_QT = QString::fromLatin1(c.rights);
        user.UserQX_DJ.clear();
        for (int digit = 0; digit <= 9; ++digit)
            user.UserQX_DJ += (digit ? QStringLiteral(",'XTD") : QStringLiteral("'XTD")) + QString::number(digit) + u'\'';
        {
            TFormXS_THD w;
            w.show();
            w.openNumber(QStringLiteral("XT-9"));
            w.applyDepartment(QStringLiteral("01"));
            QLineEdit *codebar = child<QLineEdit>(w, "Edit_Codebar");
            typeInto(w, codebar, QStringLiteral("TG1"));
            QCOMPARE(w.document().lines.decimal(0, u"DJ"), D("15"));
            typeInto(w, codebar, QStringLiteral("9.5"));
            QCOMPARE(w.document().lines.decimal(0, u"DJ"), D(c.price));
        }
        CurrentLogin() = login;
    }
}

void XS_THDTest::settlementMethodCodeInTheBarcodeBoxChoosesIt()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('K1', '刷卡', 1, 'T')"));
    TFormXS_THD w;
    w.show();
    w.openNumber(QStringLiteral("XT-8"));
    w.applyDepartment(QStringLiteral("01"));
    QLineEdit *codebar = child<QLineEdit>(w, "Edit_Codebar");
    typeInto(w, codebar, QStringLiteral("TG1"));
    typeInto(w, codebar, QStringLiteral("K1"));
    const Document &doc = w.document();
    QCOMPARE(doc.header.text(0, u"JSFSBM"), QStringLiteral("K1"));
    QCOMPARE(doc.header.text(0, u"JSFSMC"), QStringLiteral("刷卡"));
    QCOMPARE(doc.settlement.rowCount(), 1);
    QCOMPARE(doc.settlement.text(0, u"BM"), QStringLiteral("K1"));
    // The line stays as it was and the box is empty for the next scan.
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("G1"));
    QVERIFY(codebar->text().isEmpty());
    QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));
}

void XS_THDTest::receiptReachesThePrinter()
{
    Said said;
    // A receipt format for the return; the receipt printer is a file.
    QFile kqf(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售小票.kqf"));
    QVERIFY(kqf.open(QIODevice::ReadOnly));
    const QByteArray format = kqf.readAll();
    db().execute(QStringLiteral("update GG_PZ set FileName = '退货小票.kqf', FileData = ?, Preview = 'F' where ShortName = 'XTD'"),
                 {format});
    const QString device = ProgramPath(QStringLiteral("lp0"));
    DefaultIni().writeString(QStringLiteral("Receipt"), QStringLiteral("LPT1"), device);
    TFormXS_THD w;
    w.show();
    w.openNumber(QStringLiteral("XT-7"));
    w.applyDepartment(QStringLiteral("01"));
    w.applyCustomer(QStringLiteral("C002"), false);
    typeInto(w, child<QLineEdit>(w, "Edit_Codebar"), QStringLiteral("TG1"));
    QTest::mouseClick(child<QToolButton>(w, "tbPrint"), Qt::LeftButton);
    QVERIFY2(said.texts.contains(QStringLiteral("打印完成！")), qPrintable(said.texts.join(u'|')));
    QFile printed(device);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    const Document &doc = w.document();
    QCOMPARE(bytes, ReceiptBytes(db(), doc.header.rows(), doc.lines.rows(), ReceiptFormat::parse(format),
                                 PrintContextFromLogin(CurrentLogin())));
    QVERIFY(bytes.contains(ToPrinterBytes(QStringLiteral("单号:XT-7\r\n"))));
    QVERIFY(bytes.contains(ToPrinterBytes(QStringLiteral("器械一"))));
    QVERIFY(bytes.contains(ToPrinterBytes(QStringLiteral("合计:       15.00\r\n"))));
    // The quiet save before printing stored the return.
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from XTD_MX where ID = 'XT-7'")).toInt(), 1);
}

void XS_THDTest::acceptanceNeedsAConclusionOnEveryLine()
{
    Said said;
    CurrentLogin().GspCheckEnabled = true;
    QString number;
    {
        TFormXS_THD w;
        number = referToOutbound(w);
        QVERIFY(!number.isEmpty());
        QVERIFY(w.document().lines.text(0, u"YSJL").isEmpty());
        QVERIFY(w.setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(D("3"))));
        QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
        // Under GSP the ordinary window never audits.
        QVERIFY(!child<QPushButton>(w, "btOK")->isEnabled());
    }
    std::unique_ptr<TFormXS_THD> r(TFormXS_THD::createForReview(number));
    r->show();
    QCOMPARE(r->windowTitle(), QStringLiteral("销售退货单验收 ( 单号: ") + number + QStringLiteral(" )"));
    QVERIFY(child<QWidget>(*r, "Panel_FH")->isVisible());
    QVERIFY(!child<QPushButton>(*r, "btAssignJE")->isVisible());
    QCOMPARE(child<QPushButton>(*r, "btDYPZ")->text(), QStringLiteral("打印凭证(&D)"));
    auto *ok = child<QPushButton>(*r, "btOK");
    QVERIFY(ok->isEnabled());
    // Packaging and quality inspected, no conclusion: the audit's save refuses.
    r->reviewPanel()->setValue(0, QStringLiteral("BZQK"), QStringLiteral("合格"));
    r->reviewPanel()->setValue(0, QStringLiteral("ZLZK"), QStringLiteral("合格"));
    said.clear();
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY2(said.texts.contains(QStringLiteral("当前行的[验收结论]还没有填写呢！")), qPrintable(said.texts.join(u'|')));
    QCOMPARE(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    QTest::mouseClick(child<QPushButton>(*r, "btAllPassed"), Qt::LeftButton);
    QCOMPARE(r->document().lines.text(0, u"YSJL"), QStringLiteral("合格"));
    said.clear();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("审核通过成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select YINFYE from BM_WLDW where BM = 'C002'"))), D("45"));
}

void XS_THDTest::acceptedInTheReviewWhileOpenMovesStockOnce()
{
    Said said;
    CurrentLogin().GspCheckEnabled = true;
    // The sold goods carry a sterile batch, a serial and a supervision code; the same batch has a
    // second row without them. The return's audit and its cancel move the sold row alone.
    db().execute(QStringLiteral("update XSD_MX set MJPH = 'M1', PSID = 'S1', JGBM = 'J1' where ID = 'XS1'"));
    db().execute(QStringLiteral("update KC_KCDTB set MJPH = 'M1', PSID = 'S1', JGBM = 'J1' where SPBM = 'G1'"));
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                "values('01', '01', '主仓', 'G1', 'P1', 4, 32, 8)"));
    auto stock = [this](const char *code = "J1") {
        return Decimal::fromVariant(db().scalar(
            QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'G1' and SCPH = 'P1' and JGBM = ?"), {QString::fromLatin1(code)}));
    };
    auto rows = [this] { return db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(); };
    auto payable = [this] {
        return Decimal::fromVariant(db().scalar(QStringLiteral("select YINFYE from BM_WLDW where BM = 'C002'")));
    };
    // The return is made, saved and left open in its ordinary window.
    TFormXS_THD w;
    const QString number = referToOutbound(w);
    QVERIFY(!number.isEmpty());
    QVERIFY(w.setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(D("3"))));
    QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
    // Accepted and audited in the review window of the approval centre.
    std::unique_ptr<TFormXS_THD> r(TFormXS_THD::createForReview(number));
    r->show();
    r->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.get()));
    QTest::mouseClick(child<QPushButton>(*r, "btAllPassed"), Qt::LeftButton);
    said.clear();
    QTest::mouseClick(child<QPushButton>(*r, "btOK"), Qt::LeftButton);
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("审核通过成功！"));
    QCOMPARE(stock(), D("5"));
    QCOMPARE(stock(""), D("4"));
    QCOMPARE(rows(), 2);
    QCOMPARE(payable(), D("45"));
    // Esc closes the review window; the ordinary window shows the audited return again.
    QTest::keyClick(r.get(), Qt::Key_Escape);
    QVERIFY(!r->isVisible());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(w.document().isAudited());
    QVERIFY(child<QPushButton>(w, "btNotOK")->isEnabled());
    // Its cancel takes back exactly what the audit brought in.
    said.clear();
    QTest::mouseClick(child<QPushButton>(w, "btNotOK"), Qt::LeftButton);
    QVERIFY2(said.texts.contains(QStringLiteral("取消审核成功！")), qPrintable(said.texts.join(u'|')));
    QCOMPARE(stock(), D("2"));
    QCOMPARE(stock(""), D("4"));
    QCOMPARE(rows(), 2);
    QCOMPARE(payable(), D("0"));
    QCOMPARE(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
}

void XS_THDTest::sameCustomerAsThePreviousReturnRunsTheRule()
{
    Said said;
    CurrentLogin().DefaultCustomer = QString();
    TFormXS_THD w;
    w.show();
    const DocumentRows &h = w.document().header;
    for (const char *number : {"XT-5", "XT-6"}) {
        w.openNumber(QString::fromLatin1(number));
        QVERIFY(h.text(0, u"DWMC").isEmpty());
        typeInto(w, child<QLineEdit>(w, "DBEdit_DWBM"), QStringLiteral("C002"));
        QCOMPARE(h.text(0, u"DWBM"), QStringLiteral("C002"));
        QCOMPARE(h.text(0, u"DWMC"), QStringLiteral("乙诊所"));
        QCOMPARE(h.text(0, u"BMBM"), QStringLiteral("01"));
        typeInto(w, child<QLineEdit>(w, "Edit_Codebar"), QStringLiteral("TG1"));
        QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
        QCOMPARE(db().scalar(QStringLiteral("select DWMC from XTD_ZB where ID = ?"), {QString::fromLatin1(number)}).toString(),
                 QStringLiteral("乙诊所"));
    }
}

void XS_THDTest::auditedInTheReviewWhileEditedKeepsTheWork()
{
    Said said;
    CurrentLogin().GspCheckEnabled = true;
    TFormXS_THD w;
    const QString number = referToOutbound(w);
    QVERIFY(!number.isEmpty());
    QVERIFY(w.setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(D("3"))));
    QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
    // Typed after the save, not saved.
    QLineEdit *invoice = child<QLineEdit>(w, "DBEdit_PJHM");
    typeInto(w, invoice, QStringLiteral("NO-7"));
    QCOMPARE(w.document().header.text(0, u"PJHM"), QStringLiteral("NO-7"));

    std::unique_ptr<TFormXS_THD> r(TFormXS_THD::createForReview(number));
    r->show();
    r->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.get()));
    QTest::mouseClick(child<QPushButton>(*r, "btAllPassed"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*r, "btOK"), Qt::LeftButton);
    QCOMPARE(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    // The review window's own exit button.
    auto *exit = child<QPushButton>(*r, "btExit");
    QVERIFY(exit && exit->isVisible());
    QTest::mouseClick(exit, Qt::LeftButton);
    QVERIFY(!r->isVisible());

    // Back in the ordinary window: told once what happened, the typed number still there.
    said.clear();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_COMPARE(said.texts, QStringList{kAuditedElsewhereText});
    QCOMPARE(invoice->text(), QStringLiteral("NO-7"));
    QCOMPARE(w.document().header.text(0, u"PJHM"), QStringLiteral("NO-7"));
    QVERIFY(!w.document().isAudited());
    r->show();
    r->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.get()));
    r->close();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::qWait(20);
    QCOMPARE(said.texts.size(), 1);
}

void XS_THDTest::asAnMdiChildShownAfreshWhenItsFrameIsActiveAgain()
{
    Said said;
    QString number;
    {
        TFormXS_THD w;
        number = referToOutbound(w);
        QVERIFY(!number.isEmpty());
        QVERIFY(w.setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(D("3"))));
        QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
    }
    // The main window's MDI area: the return opened by the document opener, and a second window.
    TestMdiFrame frame(QSize(1200, 800));
    QMdiArea *area = frame.area;
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    auto unregister = qScopeGuard([] { UnregisterDocumentWindow(QStringLiteral("TFormXS_THD")); });
    DocumentWindow::registerOpener<TFormXS_THD>(QStringLiteral("TFormXS_THD"));
    DocumentWindowFor(QStringLiteral("TFormXS_THD"))(number);
    TFormXS_THD *w = FindMdiWindow<TFormXS_THD>();
    QVERIFY(w && MdiFrameOf(w));
    QCOMPARE(w->document().number, number);
    QVERIFY(!w->document().isAudited());
    auto *other = new QWidget;
    other->setWindowTitle(QStringLiteral("其他窗口"));
    auto *otherBox = new QLineEdit(other);
    otherBox->setObjectName(QStringLiteral("otherBox"));
    QMdiSubWindow *otherFrame = area->addSubWindow(other);
    otherFrame->resize(300, 200);
    otherFrame->show();

    // The user clicks into the other window; meanwhile the return is audited elsewhere.
    auto clickInto = [](QWidget *target) {
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
    };
    auto elsewhere = [&](PostAction action) {
        const DocumentKind kind = SalesReturnKind();
        DocumentService service(db(), kind, CurrentLogin());
        Document doc;
        service.load(number, doc);
        return service.post(doc, action);
    };
    clickInto(otherBox);
    QTRY_COMPARE(area->activeSubWindow(), otherFrame);
    QVERIFY2(elsewhere(PostAction::Audit), qPrintable(said.texts.join(u'|')));
    QVERIFY(!w->document().isAudited());

    // A click into the return's frame shows it as stored: audited, its cancel open.
    said.clear();
    clickInto(child<QLineEdit>(*w, "DBEdit_PJHM"));
    QTRY_COMPARE(area->activeSubWindow(), MdiFrameOf(w));
    QTRY_VERIFY(w->document().isAudited());
    QVERIFY(child<QPushButton>(*w, "btNotOK")->isEnabled());
    QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));

    // Away by the keyboard (Ctrl+Tab), the audit cancelled elsewhere, and back by Ctrl+Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_COMPARE(area->activeSubWindow(), otherFrame);
    QVERIFY2(elsewhere(PostAction::Cancel), qPrintable(said.texts.join(u'|')));
    said.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_COMPARE(area->activeSubWindow(), MdiFrameOf(w));
    QTRY_VERIFY(!w->document().isAudited());
    QVERIFY(child<QPushButton>(*w, "btOK")->isEnabled());
    QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));

    // Typed work in the return is kept when it was audited meanwhile: told once, nothing lost.
    QLineEdit *invoice = child<QLineEdit>(*w, "DBEdit_PJHM");
    typeInto(*w, invoice, QStringLiteral("NO-9"));
    clickInto(otherBox);
    QTRY_COMPARE(area->activeSubWindow(), otherFrame);
    QVERIFY2(elsewhere(PostAction::Audit), qPrintable(said.texts.join(u'|')));
    said.clear();
    clickInto(child<QLineEdit>(*w, "DBEdit_PJHM"));
    QTRY_COMPARE(area->activeSubWindow(), MdiFrameOf(w));
    QTRY_COMPARE(said.texts, QStringList{kAuditedElsewhereText});
    QCOMPARE(invoice->text(), QStringLiteral("NO-9"));
    QVERIFY(!w->document().isAudited());
    w->document().header.acceptChanges();
    MdiFrameOf(w)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(XS_THDTest)
#include "XS_THDTest.moc"
