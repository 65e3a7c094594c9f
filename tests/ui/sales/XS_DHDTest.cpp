// The sales order and its replenishment offscreen: an order under GspCheck from new to audit in
// the review window (the MDI window never audits), the prepayment's settlement line and its
// refusals, the history of the device for the customer; the replenishment dialog filled through
// its barcode box, saved and audited, generated once from an audited order, and the outbound's
// remembered number read back after the dialog closed.
#include "SalesWindowFixture.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "ui/sales/XS_BHDForm.h"
#include "ui/sales/XS_DHDForm.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

// Runs the sales order and replenishment windows against the kit account set and checks both the
// open document and the rows stored in the database. Each test starts from the fixture's accounts
// plus a stock row of 4 for G1, and that stock decides the order's stock figures and the quantity
// a replenishment proposes. Orders go from entry through saving to audit, and an audited order can
// then generate a replenishment linked to it by ID_XDD. Message texts are collected in Said, so
// the tests can check refusals and successes and print them when a step fails.
class XS_DHDTest : public QObject, private SalesWindowFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void orderFromNewToAuditInTheReviewWindow();
    void prepaymentKeepsItsSettlementLineAndIsRefusedAboveTheTotal();
    void replenishmentFilledByBarcodeSavedAndAudited();
    void replenishmentGeneratedOnceFromTheOrder();
    void outboundRemembersTheLastReplenishment();

private:
    // A new order of C002 with G1 × `quantity` (retail 15), saved; returns its number.
    QString saveOrder(TFormXS_DHD &w, const char *quantity, const char *advance);
};

void XS_DHDTest::init()
{
    open();
    // Set after open(), which replaces the whole login and leaves the default customer empty. New
    // orders take C002 from here.
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    // 4 pieces at cost 6 give the stock value 24. The tests count on this 4: an order for 10 is
    // short by 6.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                "values('01', '01', 'G1', 'P1', 4, 24, 6)"));
}

void XS_DHDTest::cleanup()
{
    close();
}

// Returns an empty string when the goods line or the save is refused, so callers check the number
// before using it. The window must already be shown, because the prepayment is typed into its box
// and typeInto waits for the window to become active.
QString XS_DHDTest::saveOrder(TFormXS_DHD &w, const char *quantity, const char *advance)
{
    w.newDocument();
    const QString number = w.document().number;
    if (w.fillGoodsLine(0, QStringLiteral("G1"), 2) < 0)
        return {};
    w.setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(D(quantity)));
    typeInto(w, w.headerEdit(QStringLiteral("YJS")), QString::fromLatin1(advance));
    if (!w.saveDocument())
        return {};
    return number;
}

void XS_DHDTest::orderFromNewToAuditInTheReviewWindow()
{
    Said said;
    // Switched on before the window is built; open() switches it off again for the next test.
    CurrentLogin().GspCheckEnabled = true;
    QString number;
    {
        // This window is gone before the review window opens, so the review works from the stored
        // order.
        TFormXS_DHD w;
        w.show();
        number = saveOrder(w, "10", "100");
        QVERIFY2(!number.isEmpty(), qPrintable(said.texts.join(u'|')));
        const DocumentRows &lines = w.document().lines;
        QCOMPARE(w.document().header.text(0, u"DWBM"), QStringLiteral("C002"));
        QCOMPARE(lines.decimal(0, u"KCSL"), D("4"));
        QCOMPARE(lines.decimal(0, u"DJ"), D("15"));
        // 10 pieces at the retail price of 15 make 150.
        QCOMPARE(w.document().header.decimal(0, u"ZHJ"), D("150"));
        // Under GSP the order is audited in the approval centre only.
        QVERIFY(!child<QPushButton>(w, "btOK")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "btGenerate")->isEnabled());
    }
    // The stock seen at entry and the retail price are stored with the order line, not just shown
    // in the window.
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select KYSL from XDD_MX where ID = ?"), {number})), D("4"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select DJ_LSJ from XDD_MX where ID = ?"), {number})),
             D("15"));

    // The factory returns a bare pointer and gets no parent, so the unique_ptr has to own the
    // window.
    std::unique_ptr<TFormXS_DHD> r(TFormXS_DHD::CreateForCheck(nullptr, number));
    r->show();
    QCOMPARE(r->windowTitle(), QStringLiteral("销售订货单审核 ( 单号: ") + number + QStringLiteral(" )"));
    // A viewer: no tool bar, no history, no customer picker or voucher button.
    QVERIFY(!child<QWidget>(*r, "ToolPanel")->isVisible());
    QVERIFY(!child<QWidget>(*r, "DBGridEh2")->isVisible());
    QVERIFY(!child<QPushButton>(*r, "btTS")->isVisible());
    QVERIFY(!child<QPushButton>(*r, "btDYPZ")->isVisible());
    QVERIFY(!child<QPushButton>(*r, "btGenerate")->isVisible());
    auto *ok = child<QPushButton>(*r, "btOK");
    QVERIFY(ok->isEnabled());
    // Cleared so that the last text checked below can only come from the audit.
    said.clear();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("审核通过成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select SH from XDD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    // The customer starts with YUSYE 0, and the audit adds the prepayment of 100, not the order
    // total of 150.
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select YUSYE from BM_WLDW where BM = 'C002'"))), D("100"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select WJS from XDD_ZB where ID = ?"), {number})), D("100"));
    // Cancelling stays possible.
    QVERIFY(child<QPushButton>(*r, "btNotOK")->isEnabled());
}

void XS_DHDTest::prepaymentKeepsItsSettlementLineAndIsRefusedAboveTheTotal()
{
    Said said;
    TFormXS_DHD w;
    w.show();
    w.newDocument();
    QVERIFY(w.fillGoodsLine(0, QStringLiteral("G1"), 2) >= 0);
    // A reference to the window's live document, so the later checks see each change without
    // fetching it again.
    const Document &doc = w.document();
    // Nobody picked a settlement method: the line comes from the login's default 01, and its
    // account 1001 from that method's row in BM_JSFS.
    QCOMPARE(doc.settlement.rowCount(), 1);
    QCOMPARE(doc.settlement.text(0, u"BM"), QStringLiteral("01"));
    QCOMPARE(doc.settlement.text(0, u"KMBM"), QStringLiteral("1001"));
    QLineEdit *advance = w.headerEdit(QStringLiteral("YJS"));
    // 20 is above the total of 15 but is accepted while typing; the limit is checked on saving.
    typeInto(w, advance, QStringLiteral("20"));
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("20"));
    // No number: the message, and the prepayment stays.
    typeInto(w, advance, QStringLiteral("x1"));
    QVERIFY2(said.texts.join(u'|').contains(QStringLiteral("[预收]的值[x1]不是合法的数字！")), qPrintable(said.texts.join(u'|')));
    QCOMPARE(doc.header.decimal(0, u"YJS"), D("20"));
    // Above the total of 15: refused with the focus on the prepayment.
    said.clear();
    QVERIFY(!w.saveDocument());
    QCOMPARE(said.texts.value(0), QStringLiteral("[预收]不能大于[总合计]！"));
    QCOMPARE(QApplication::focusWidget(), advance);
    // A prepayment equal to the total is still allowed, and the settlement line follows it from 20
    // down to 15.
    typeInto(w, advance, QStringLiteral("15"));
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("15"));
    QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select JSJE from XDD_JS where ID = ? and XH = 1"),
                                              {doc.number})),
             D("15"));

    // The history: the customer's outbound lines of the current device.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, JBRMC, SH) values('XS1', '2026-01-02', 'C002', '李四', 'F')"));
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, DJ, JE) values('XS1', 1, 'G1', 2, 15, 30)"));
    // The rows were inserted behind the window's back, so the history has to be read again. The
    // outbound is unaudited (SH 'F') and is listed all the same.
    w.refreshRecords();
    QCOMPARE(w.records()->rowCount(), 1);
}

void XS_DHDTest::replenishmentFilledByBarcodeSavedAndAudited()
{
    Said said;
    std::unique_ptr<TFormXS_BHD> w(TFormXS_BHD::CreateForDJ(nullptr, QStringLiteral("BH-1"), QString()));
    w->show();
    QVERIFY(w->isWindow());
    const Document &doc = w->document();
    // A new replenishment starts with the user's own department; the test then replaces it with
    // 01, the department of the stock row.
    QCOMPARE(doc.header.text(0, u"BMBM"), CurrentLogin().UserDept);
    w->setHeaderValue(QStringLiteral("BMBM"), QStringLiteral("01"));
    w->setHeaderValue(QStringLiteral("JBRBM"), QStringLiteral("000"));
    QLineEdit *codebar = child<QLineEdit>(*w, "Edit_Codebar");
    QVERIFY(codebar);
    // The scanned barcode TG1 finds device G1 and fills the line at the retail price of 15.
    typeInto(*w, codebar, QStringLiteral("TG1"));
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("G1"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("15"));
    // The barcode box also edits the current line: "+3" sets the quantity and the plain decimal
    // "2.5" sets the price, so the amount is 3 × 2.5 = 7.5.
    typeInto(*w, codebar, QStringLiteral("+3"));
    typeInto(*w, codebar, QStringLiteral("2.5"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("3"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("7.5"));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("7.5"));
    // The box is emptied after each entry, ready for the next scan.
    QVERIFY(codebar->text().isEmpty());
    QTest::mouseClick(child<QToolButton>(*w, "tbSave"), Qt::LeftButton);
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("保存成功！"));
    QTest::mouseClick(child<QPushButton>(*w, "btOK"), Qt::LeftButton);
    QCOMPARE(db().scalar(QStringLiteral("select SH from BHD_ZB where ID = 'BH-1'")).toString(), QStringLiteral("T"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select JE from BHD_MX where ID = 'BH-1'"))), D("7.5"));
    QCOMPARE(w->lastNumber(), QStringLiteral("BH-1"));
}

void XS_DHDTest::replenishmentGeneratedOnceFromTheOrder()
{
    Said said;
    TFormXS_DHD order;
    order.show();
    const QString number = saveOrder(order, "10", "0");
    QVERIFY2(!number.isEmpty(), qPrintable(said.texts.join(u'|')));
    // GSP checking is off in this test, so the ordinary window may audit. Generating is open once
    // the order is audited.
    QVERIFY(order.auditDocument());
    QVERIFY(child<QPushButton>(order, "btGenerate")->isEnabled());

    // Generated: the shortfall 10 - 4 at the retail price; saved before the dialog closes.
    bool seen = false;
    // Registered before the click, because the click opens a modal dialog and does not return
    // until this handler has closed it.
    WhenModal<TFormXS_BHD>(
        [&](TFormXS_BHD *d) {
            const Document &doc = d->document();
            QCOMPARE(doc.header.text(0, u"ID_XDD"), number);
            QCOMPARE(doc.lines.rowCount(), 1);
            QCOMPARE(doc.lines.decimal(0, u"SL"), D("6"));
            QCOMPARE(doc.lines.decimal(0, u"DJ"), D("15"));
            d->saveDocument();
            d->close();
        },
        &seen);
    QTest::mouseClick(child<QPushButton>(order, "btGenerate"), Qt::LeftButton);
    QVERIFY(seen);
    // The generated number is not known beforehand, so it is looked up through the link to the
    // order.
    const QString generated =
        db().scalar(QStringLiteral("select ID from BHD_ZB where ID_XDD = ?"), {number}).toString();
    QVERIFY(!generated.isEmpty());

    // Again: the same document, nothing copied twice.
    WhenModal<TFormXS_BHD>(
        [&](TFormXS_BHD *d) {
            // The second click opens the replenishment already linked to the order, still with its
            // single line.
            QCOMPARE(d->document().number, generated);
            QCOMPARE(d->document().lines.rowCount(), 1);
            d->close();
        },
        &seen);
    QTest::mouseClick(child<QPushButton>(order, "btGenerate"), Qt::LeftButton);
    QVERIFY(seen);
    // Counted over the whole table, so a second copy under another number would show up as well.
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from BHD_MX")).toInt(), 1);
}

void XS_DHDTest::outboundRemembersTheLastReplenishment()
{
    // No number remembered: no document until "新增[&A]"; the new one is left unsaved.
    ScriptedPrompts prompts({IdYes});
    bool seen = false;
    // The "?" tells a handler that never ran from one that found no open document, which leaves an
    // empty string.
    QString shown = QStringLiteral("?");
    WhenModal<TFormXS_BHD>(
        [&](TFormXS_BHD *d) {
            shown = d->document().isOpen() ? d->document().number : QString();
            QTest::mouseClick(child<QToolButton>(*d, "tbADD"), Qt::LeftButton);
            // The new document is unsaved, so closing asks the close question; the scripted Yes
            // answers it.
            d->close();
        },
        &seen);
    const QString last = TFormXS_BHD::ShowRemembered(nullptr);
    QVERIFY(seen);
    QCOMPARE(shown, QString());
    QVERIFY(!last.isEmpty());
    // The number handed back to the caller is also the one kept in the ini file under XSD, ID_BHD.
    QCOMPARE(DefaultIni().readString(QStringLiteral("XSD"), QStringLiteral("ID_BHD")), last);
    QCOMPARE(prompts.asked.value(0).text, kCloseQuestionText);
}

QTEST_MAIN(XS_DHDTest)
#include "XS_DHDTest.moc"
