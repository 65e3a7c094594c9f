// The sales outbound's lines offscreen: a scanned barcode filling a line with its first batch and
// "+n" spreading the quantity over the batches, a scanned serial number taking exactly its
// batch, a stopped batch typed into the grid, a gift line following the quantity and leaving
// with its line, a referenced sales order spread over the batches, a retail sale's cash and change,
// a settlement method's code in the barcode box, the combined method's allocation, the store
// manager's signed price, the retail serial picker.
#include "../kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/AssignJE1Form.h"
#include "base/Secrets.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/kit/SignForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/pickers/ChoiceSCPHForm.h"
#include "ui/pickers/PickerModules.h"
#include "ui/sales/XS_QDYHForm.h"
#include "ui/sales/XS_XSDForm.h"
#include "services/PrintVariables.h"
#include "services/Receipt.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Builds an exact Decimal from a literal, so amounts are compared as decimals and not as binary
// floating point. The text is read as Latin-1, which is enough for digits, sign and point.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

// Qt Test calls init() before and cleanup() after each of the test slots, so every test starts
// with its own folder, account set and login, and may change tables or CurrentLogin() without
// affecting the next one. The tests act on the real sales form through its widgets and models,
// then read the result from the live document, the grid model, the database or a file.
class XS_XSDLinesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scanFillsTheFirstBatchAndPlusSpreadsTheQuantity();
    void scannedSerialTakesItsBatch();
    void stoppedBatchTypedIsRefused();
    void giftLineFollowsAndLeavesWithItsLine();
    void referencedOrderSpreadsOverTheBatches();
    void retailSaleTendersCashAndGivesChange();
    void settlementMethodCodeInTheBarcodeBoxChoosesIt();
    void combinedMethodAllocatedThroughF1AndEsc();
    void retailReceiptReachesThePrinter();
    void batchPickerFromTheCellButtonFillsTheLine();
    void managerSignsTheLowerPrice();
    void serialPickerAtTheRetailCounterTakesOneRow();

private:
    // Valid only between init() and cleanup(), because it dereferences m_set.
    Connection &db() { return m_set->db(); }
    // Types the text as a keyboard scanner would and ends with Enter, which makes the form act on
    // it. The box is not cleared first, so a second scan relies on the form having emptied it
    // after the previous one.
    void scan(TFormXS_XSD &w, const QString &text)
    {
        auto *box = w.findChild<QLineEdit *>(QStringLiteral("Edit_Codebar"));
        box->setFocus();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Edits through the model's setData, so the form reacts as it does to a value typed in the
    // grid. The return value is ignored: a test sees a refusal from the document and the messages.
    // The field must be a column of the model, since columnOf gives -1 for one it lacks.
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    // Shows the form with a fresh document and waits until its window is active, because
    // setFocus() and the key events in the tests depend on that. CurrentLogin() and the settlement
    // methods have to be prepared before this call, as the new document already takes defaults
    // from them. QVERIFY returns from this helper only; the calling test goes on after a failure
    // here.
    void open(TFormXS_XSD &w)
    {
        w.show();
        w.newDocument();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    // Declared before m_set, so that even without cleanup() the account set would be destroyed
    // before the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// Prepares the folder, the account set, the login and the stock shared by all tests. Article A has
// four batches, one of them stopped; P1 has no stock rows and carries the gift promotion Q10.
void XS_XSDLinesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    // Hands out a pointer to a connection that m_set still owns; cleanup() has to withdraw it
    // before the set goes.
    SetAccountConnection(&db());
    // Works on a copy and replaces the whole global login at the end, so settings a former test
    // made there, such as DefaultJSFS, do not survive.
    LoginContext login = TestAdminLogin();
    login.PriceDecimals = 2;
    login.QtyDecimals = 2;
    login.DefaultTaxRate = Decimal();
    login.GspCheckEnabled = false;
    // Has to match the customer inserted into BM_WLDW below; the referenced order is made out to
    // the same one.
    login.DefaultCustomer = QStringLiteral("C002");
    // A fixed day, so the results don't depend on the clock. It lies before the earliest expiry,
    // 2027-03-31, so no batch is out of date on it.
    login.WorkingDate = QDate(2026, 3, 5);
    CurrentLogin() = login;
    // Removes a department 01 that may already be there, so that the insert cannot collide with
    // it.
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '销售部', '')"));
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, LLBM, DWLX, QY_FLAG, YUSYE, YINSYE, YINFYE, YUFYE, WLYE) "
                                "values('C002', '乙诊所', 'YZS', '01', 2, 'T', 0, 0, 0, 0, 0)"));
    // The sale price LSJ is what the tests expect as DJ: 20 for A and 100 for P1. The purchase
    // price 9 of A differs on purpose from all batch costs, so a cost taken from the article
    // instead of the batch would show up. P1 is tied to its promotion by ZPCX.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, CB_FLAG, JJ, PFJ, LSJ, DZ_FLAG, ZP_FLAG, KB_FLAG, QY_FLAG, LB, "
                                "YXQX, RT, ZPCX) values "
                                "('A', '6900000000011', '器械A', 'A', 9, 18, 20, 'T', 'F', 'F', 'T', '1', 365, 0, ''), "
                                "('P1', 'TP1', '促销一', 'N', 5, 100, 100, 'T', 'F', 'F', 'T', '1', 0, 0, 'Q10')"));
    // One free piece for each full ten sold: 25 pieces give 2, while 9 give none.
    db().execute(QStringLiteral("insert into BM_ZPCX(BM, MC, MZSL, MZJE, ZSSL, ZSJE, ZPBM, ZPSL, QY_FLAG) "
                                "values('Q10', '满十送一', 10, 0, 1, 0, '', 0, 'T')"));
    // Batch, quantity, unit cost, expiry date and state. The total is 4 + 3 + 5 + 9 = 21, of which
    // 12 can be sold, as STOP has state 1. The costs differ from batch to batch, so a cost also
    // tells which batch a line took.
    const char *rows[][5] = {{"MAR", "4", "2", "2027-03-31", "0"},
                             {"MAY", "3", "3", "2027-05-31", "0"},
                             {"JUN", "5", "4", "2027-06-30", "0"},
                             {"STOP", "9", "5", "2027-09-30", "1"}};
    // The serial number is a fixed prefix plus the batch name, for instance SN0000000000MAR, so
    // each batch has one serial number that leads to it alone.
    for (const auto &r : rows)
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, PSID, KCSL, KCJE, CBJJ, YXQZ, DWBM, "
                                    "DWMC, ZT) values('01', '01', '主仓', 'A', ?, ?, ?, 0, ?, ?, 'S1', '供货商', ?)"),
                     {QString::fromLatin1(r[0]), QStringLiteral("SN0000000000") + QString::fromLatin1(r[0]),
                      QVariant::fromValue(D(r[1])), QVariant::fromValue(D(r[2])),
                      QDateTime(QDate::fromString(QString::fromLatin1(r[3]), Qt::ISODate), QTime(0, 0)),
                      QString::fromLatin1(r[4]).toInt()});
}

// Undoes init() in reverse. The global pointer is withdrawn before the connection it points to is
// destroyed, and the program folder is closed before its directory is deleted.
void XS_XSDLinesTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

// The barcode puts A on a line with MAR, the batch that expires first. "+9" then needs more than
// the 4 in MAR and is split into 4 + 3 + 2, which adds two lines and leaves 3 pieces in JUN.
void XS_XSDLinesTest::scanFillsTheFirstBatchAndPlusSpreadsTheQuantity()
{
    // Collects the messages the program shows, so that an empty list at the end proves the steps
    // went through without a complaint. It is declared before the form and therefore outlives it.
    Said said;
    TFormXS_XSD w;
    open(w);
    scan(w, QStringLiteral("6900000000011"));
    // A reference into the live document, not a snapshot: the checks after the next scan read the
    // changed lines through it.
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.text(0, u"SPBM"), QStringLiteral("A"));
    QCOMPARE(lines.text(0, u"SCPH"), QStringLiteral("MAR"));
    QCOMPARE(lines.decimal(0, u"CBJJ"), D("2"));
    QCOMPARE(lines.text(0, u"GHSBM"), QStringLiteral("S1"));
    // The stock of the article over all four batches, the stopped one included, and not just the 4
    // pieces in MAR.
    QCOMPARE(lines.decimal(0, u"KCSL"), D("21"));
    QCOMPARE(lines.decimal(0, u"DJ"), D("20"));
    // "+9": the own batch holds 4, so every batch in expiry order, each at its cost.
    scan(w, QStringLiteral("+9"));
    QCOMPARE(lines.rowCount(), 3);
    // The grid model is checked next to the document, because lines added by the form must appear
    // in both.
    QCOMPARE(w.lineModel()->rowCount(), 3);
    const char *expected[][3] = {{"MAR", "4", "2"}, {"MAY", "3", "3"}, {"JUN", "2", "4"}};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(lines.text(r, u"SCPH"), QString::fromLatin1(expected[r][0]));
        QCOMPARE(lines.decimal(r, u"SL"), D(expected[r][1]));
        QCOMPARE(lines.decimal(r, u"CBJJ"), D(expected[r][2]));
        QCOMPARE(lines.decimal(r, u"JE"), D("20") * D(expected[r][1]));
    }
    // 4 x 2 + 3 x 3 + 2 x 4 = 8 + 9 + 8 = 25: the sum over the lines at each batch's own cost.
    QCOMPARE(w.document().header.decimal(0, u"ZCB"), D("25"));
    QVERIFY(said.texts.isEmpty());
}

// A serial number names one stock row, so the line takes MAY although MAR expires earlier. KCSL is
// then the 3 pieces of that batch, where the article's barcode shows 21.
void XS_XSDLinesTest::scannedSerialTakesItsBatch()
{
    Said said;
    TFormXS_XSD w;
    open(w);
    // 17 characters, no rule for that length: the stock row of that serial number.
    scan(w, QStringLiteral("SN0000000000MAY"));
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.text(0, u"SPBM"), QStringLiteral("A"));
    QCOMPARE(lines.text(0, u"SCPH"), QStringLiteral("MAY"));
    QCOMPARE(lines.text(0, u"PSID"), QStringLiteral("SN0000000000MAY"));
    QCOMPARE(lines.decimal(0, u"CBJJ"), D("3"));
    QCOMPARE(lines.decimal(0, u"KCSL"), D("3"));
    QVERIFY(said.texts.isEmpty());
}

// A stopped batch typed into the cell brings a message, and the line keeps both its old batch and
// its old cost. The second half types a batch that may be sold, to show that the refusal leaves
// the line editable.
void XS_XSDLinesTest::stoppedBatchTypedIsRefused()
{
    Said said;
    TFormXS_XSD w;
    open(w);
    scan(w, QStringLiteral("6900000000011"));
    setCell(w, 0, "SCPH", QStringLiteral("STOP"));
    QCOMPARE(said.texts, QStringList{QStringLiteral("当前行的器械已禁售！")});
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.text(0, u"SCPH"), QStringLiteral("MAR"));
    QCOMPARE(lines.decimal(0, u"CBJJ"), D("2"));
    // Empties the list, so the next check sees only what the accepted batch brings up.
    said.clear();
    setCell(w, 0, "SCPH", QStringLiteral("JUN"));
    QVERIFY(said.texts.isEmpty());
    QCOMPARE(lines.text(0, u"SCPH"), QStringLiteral("JUN"));
    QCOMPARE(lines.decimal(0, u"CBJJ"), D("4"));
    // One piece at the JUN cost of 4; the header total follows the change of batch.
    QCOMPARE(w.document().header.decimal(0, u"ZCB"), D("4"));
}

// Takes the quantity across the promotion's threshold in both directions: 25 adds a gift line, 9
// removes it, 30 brings it back. The gift is recomputed on every change of quantity and not just
// added once.
void XS_XSDLinesTest::giftLineFollowsAndLeavesWithItsLine()
{
    Said said;
    TFormXS_XSD w;
    open(w);
    scan(w, QStringLiteral("TP1"));
    setCell(w, 0, "SL", QStringLiteral("25"));
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(w.lineModel()->rowCount(), 2);
    QCOMPARE(lines.text(1, u"ZP"), QStringLiteral("T"));
    // 25 holds two full tens, so two pieces are free; the remaining 5 count for nothing.
    QCOMPARE(lines.decimal(1, u"SL"), D("2"));
    QCOMPARE(lines.decimal(1, u"JE"), D("0"));
    // 25 x 100; the gift line has an amount of 0 and adds nothing.
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("2500"));
    setCell(w, 0, "SL", QStringLiteral("9"));
    QCOMPARE(lines.rowCount(), 1);
    setCell(w, 0, "SL", QStringLiteral("30"));
    QCOMPARE(lines.rowCount(), 2);
    // Deleting the promoted line takes its gift along.
    w.grid()->setCurrentIndex(w.lineModel()->index(0, w.lineModel()->columnOf(QStringLiteral("SPBM"))));
    // Works on the grid's current row, which is why the promoted line was made current just
    // before. Both lines go in the one call.
    QVERIFY(w.deleteCurrentLine());
    QCOMPARE(lines.rowCount(), 0);
    QVERIFY(said.texts.isEmpty());
}

// The order asks for 6 pieces of A without naming a batch. The form fills it from the stock by
// expiry: 4 from MAR and 2 from MAY, so one order line becomes two sales lines.
void XS_XSDLinesTest::referencedOrderSpreadsOverTheBatches()
{
    Said said;
    db().execute(QStringLiteral("insert into XDD_ZB(ID, RQ, DWBM, DWMC, BMBM, SH) "
                                "values('XD0001', '2026-03-01 09:00:00', 'C002', '乙诊所', '01', 'T')"));
    db().execute(QStringLiteral("insert into XDD_MX(ID, XH, SPBM, SPMC, SL, YJ, ZK, DJ, RT, CB, ZP, DZ) "
                                "values('XD0001', 1, 'A', '器械A', 6, 20, 100, 20, 0, 'A', 'F', 'T')"));
    TFormXS_XSD w;
    open(w);
    auto *refer = w.findChild<QToolButton *>(QStringLiteral("tbCK"));
    QVERIFY(refer && refer->menu());
    // Only checks that the menu offers this other source; it is not triggered.
    QVERIFY(refer->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_RKD_ZB")));
    QAction *order = refer->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_XDD_ZB"));
    QVERIFY(order);
    bool seen = false;
    // Has to be set up before the action is triggered: the modal dialog keeps trigger() from
    // returning until it closes, so the lambda must already be waiting to operate it. The flag
    // shows that the dialog did appear; without it the lambda's steps could be skipped unnoticed.
    WhenModal<TFormCX_CKDJ>(
        [](TFormCX_CKDJ *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(QStringLiteral("XD0001"));
            d->listByNumber();
            d->choose();
        },
        &seen);
    order->trigger();
    QVERIFY(seen);
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(w.lineModel()->rowCount(), 2);
    QCOMPARE(lines.text(0, u"SCPH"), QStringLiteral("MAR"));
    QCOMPARE(lines.decimal(0, u"SL"), D("4"));
    QCOMPARE(lines.text(1, u"SCPH"), QStringLiteral("MAY"));
    QCOMPARE(lines.decimal(1, u"SL"), D("2"));
    QCOMPARE(w.document().header.decimal(0, u"ZSL"), D("6"));
    // 6 x 20, the same amount as on the order although it is now spread over two lines.
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("120"));
    QVERIFY(said.texts.isEmpty());
}

// Follows the header amounts through one sale: YJS is due, SK tendered, ZL the change, XJS settled
// and WJS still open. Cash may exceed the due amount and gives change, the card may not, and a new
// line changes the due amount and resets what was tendered.
void XS_XSDLinesTest::retailSaleTendersCashAndGivesChange()
{
    Said said;
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T'), ('02', '银行卡', 1, 'T')"));
    // Set before the form opens, since the new document creates its settlement line from the
    // default method.
    CurrentLogin().DefaultJSFS = QStringLiteral("01");
    TFormXS_XSD w;
    open(w);
    const Document &doc = w.document();
    QCOMPARE(doc.settlement.rowCount(), 1);
    scan(w, QStringLiteral("TP1"));
    QCOMPARE(doc.header.decimal(0, u"YJS"), D("100"));
    // Selects the old content first, so the typed text replaces it instead of being added to it;
    // Enter commits the value.
    auto type = [&](const char *box, const char *text) {
        auto *e = w.findChild<QLineEdit *>(QString::fromLatin1(box));
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
        QTest::keyClick(e, Qt::Key_Return);
    };
    type("DBEdit_SK", "120");
    // 120 tendered for 100 due: 20 change, 100 settled, nothing open.
    QCOMPARE(doc.header.decimal(0, u"SK"), D("120"));
    QCOMPARE(doc.header.decimal(0, u"ZL"), D("20"));
    QCOMPARE(doc.header.decimal(0, u"XJS"), D("100"));
    QCOMPARE(doc.header.decimal(0, u"WJS"), D("0"));
    // Compared as a number, so the way the box formats its decimals doesn't matter.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_ZL"))->text().toDouble(), 20.0);
    QCOMPARE(doc.settlement.decimal(0, u"SK"), D("120"));
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("100"));
    // A card takes at most the due amount.
    type("DBEdit_JSFSBM", "02");
    QCOMPARE(doc.header.text(0, u"JSFSBM"), QStringLiteral("02"));
    QCOMPARE(doc.header.decimal(0, u"SK"), D("100"));
    QCOMPARE(doc.header.decimal(0, u"ZL"), D("0"));
    QCOMPARE(doc.settlement.text(0, u"BM"), QStringLiteral("02"));
    // 150 is above the 100 due, so the form refuses it with a message and keeps the former 100.
    type("DBEdit_SK", "150");
    QCOMPARE(said.texts, QStringList{QStringLiteral("使用当前结算方式时,[收款金额]不能大于[应收金额]！")});
    QCOMPARE(doc.header.decimal(0, u"SK"), D("100"));
    // Another line: a new due amount, the cash starts again.
    said.clear();
    scan(w, QStringLiteral("TP1"));
    // The second P1 doubles the due amount to 200. The 100 tendered before is dropped and not
    // counted toward it, so all 200 are open again.
    QCOMPARE(doc.header.decimal(0, u"YJS"), D("200"));
    QCOMPARE(doc.header.decimal(0, u"SK"), D("0"));
    QCOMPARE(doc.header.decimal(0, u"WJS"), D("200"));
    QVERIFY(said.texts.isEmpty());
}

// The barcode box takes more than articles: a text that is the code of a settlement method
// switches the sale to it and adds no line. Cash of 120 is tendered first, so the switch has an
// excess to cut back.
void XS_XSDLinesTest::settlementMethodCodeInTheBarcodeBoxChoosesIt()
{
    Said said;
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T'), ('K1', '刷卡', 1, 'T')"));
    CurrentLogin().DefaultJSFS = QStringLiteral("01");
    TFormXS_XSD w;
    open(w);
    const Document &doc = w.document();
    scan(w, QStringLiteral("TP1"));
    auto *cash = w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SK"));
    cash->setFocus();
    QTest::keyClicks(cash, QStringLiteral("120"));
    QTest::keyClick(cash, Qt::Key_Return);
    QCOMPARE(doc.header.decimal(0, u"ZL"), D("20"));
    // The card's code chooses the card: its settlement line, the cash cut to the due amount.
    scan(w, QStringLiteral("K1"));
    QCOMPARE(doc.header.text(0, u"JSFSBM"), QStringLiteral("K1"));
    QCOMPARE(doc.header.text(0, u"JSFSMC"), QStringLiteral("刷卡"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_JSFSMC"))->text(), QStringLiteral("刷卡"));
    // Still one row: the card replaces the cash line and is not put beside it.
    QCOMPARE(doc.settlement.rowCount(), 1);
    QCOMPARE(doc.settlement.text(0, u"BM"), QStringLiteral("K1"));
    QCOMPARE(doc.header.decimal(0, u"SK"), D("100"));
    QCOMPARE(doc.header.decimal(0, u"ZL"), D("0"));
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("100"));
    // The line stays as it was and the box is empty for the next scan.
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("P1"));
    QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("Edit_Codebar"))->text().isEmpty());
    QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));
}

// With the combined method the tendered amount comes from a dialog that spreads it over the single
// methods. The test confirms an allocation with F1, abandons a second one with Esc, and then tries
// to type the amount directly.
void XS_XSDLinesTest::combinedMethodAllocatedThroughF1AndEsc()
{
    Said said;
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T'), "
                                "('02', '银行卡', 1, 'T'), ('09', '多帐户', 9, 'T')"));
    CurrentLogin().DefaultJSFS = QStringLiteral("09");
    TFormXS_XSD w;
    open(w);
    const Document &doc = w.document();
    // Three methods exist, but the combined one gets no line of its own; the other two do.
    QCOMPARE(doc.settlement.rowCount(), 2);
    scan(w, QStringLiteral("TP1"));
    auto *assign = w.findChild<QPushButton *>(QStringLiteral("btAssignJE"));
    QVERIFY(assign);
    bool seen = false;
    WhenModal<TFormAssignJE2>(
        [](TFormAssignJE2 *d) {
            auto *grid = d->grid();
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("btOK"));
            const int sk = d->model()->columnOf(QStringLiteral("SK"));
            // hasFocus() is true only in the active window, so the dialog must be active before
            // the focus checks mean anything.
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            // 60 of the 100 due leaves 40 open, so Enter has to keep the cursor in the grid.
            QVERIFY(d->typeAmount(0, QStringLiteral("60")));
            // Short of the due amount Enter goes to the next line, from the last back to the first.
            grid->setFocus();
            grid->setCurrentIndex(d->model()->index(1, sk));
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(grid->currentIndex().row(), 0);
            QVERIFY(!ok->hasFocus());
            // 60 + 50 = 110 covers the due 100, and Enter can move on to the button.
            QVERIFY(d->typeAmount(1, QStringLiteral("50")));
            // Settled in full: Enter on the tendered column goes to the confirm button.
            grid->setFocus();
            grid->setCurrentIndex(d->model()->index(1, sk));
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(grid->currentIndex().row(), 1);
            QVERIFY(ok->hasFocus());
            QTest::keyClick(d, Qt::Key_F1);
        },
        &seen);
    QTest::mouseClick(assign, Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(doc.header.decimal(0, u"SK"), D("110"));
    QCOMPARE(doc.header.decimal(0, u"ZL"), D("10"));
    QCOMPARE(doc.header.decimal(0, u"XJS"), D("100"));
    QCOMPARE(doc.header.decimal(0, u"WJS"), D("0"));
    QCOMPARE(doc.settlement.rowCount(), 2);
    // The 10 change is taken off the first line: 60 tendered settles 50 there, and with the 50 of
    // the second line that makes the 100 due.
    QCOMPARE(doc.settlement.decimal(0, u"JSJE"), D("50"));
    QCOMPARE(doc.settlement.decimal(0, u"ZL"), D("10"));
    // Esc after a change leaves the confirmed allocation.
    WhenModal<TFormAssignJE2>(
        [](TFormAssignJE2 *d) {
            d->typeAmount(1, QStringLiteral("0"));
            QTest::keyClick(d, Qt::Key_Escape);
        },
        &seen);
    QTest::mouseClick(assign, Qt::LeftButton);
    QVERIFY(seen);
    // The 0 typed for the second line would have left 60; the document still has the confirmed
    // 110.
    QCOMPARE(doc.header.decimal(0, u"SK"), D("110"));
    QCOMPARE(doc.settlement.rowCount(), 2);
    // Typing the cash with the combined method is refused.
    w.activateWindow();
    // The dialogs took the activation away, so the sales window must have it back before keys are
    // sent to it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *sk = w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SK"));
    sk->setFocus();
    sk->selectAll();
    QTest::keyClicks(sk, QStringLiteral("5"));
    QTest::keyClick(sk, Qt::Key_Return);
    QCOMPARE(said.texts, QStringList{QStringLiteral("使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！")});
    QCOMPARE(doc.header.decimal(0, u"SK"), D("110"));
}

// Prints through the form's own button into a file and compares the bytes. The format is put into
// the database and the device into the ini file before the sale, so the form finds both by its
// normal path.
void XS_XSDLinesTest::retailReceiptReachesThePrinter()
{
    Said said;
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T')"));
    db().execute(QStringLiteral("update GG_XTBL set DWMC = '康华医疗', DZ = '杭州', DH = '0571-1'"));
    // The outbound's format is the delivered receipt; the receipt printer is a file.
    QFile kqf(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售小票.kqf"));
    QVERIFY(kqf.open(QIODevice::ReadOnly));
    const QByteArray format = kqf.readAll();
    db().execute(QStringLiteral("update GG_PZ set FileName = '销售小票.kqf', FileData = ?, Preview = 'F' where ShortName = 'XSD'"),
                 {format});
    const QString device = m_dir->filePath(QStringLiteral("lp0"));
    // Directs the receipt port to a file in the test's folder, which cleanup() deletes. The ini
    // file needs the program folder opened in init().
    DefaultIni().writeString(QStringLiteral("Receipt"), QStringLiteral("LPT1"), device);
    CurrentLogin().DefaultJSFS = QStringLiteral("01");
    TFormXS_XSD w;
    open(w);
    scan(w, QStringLiteral("TP1"));
    auto *sk = w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SK"));
    sk->setFocus();
    sk->selectAll();
    QTest::keyClicks(sk, QStringLiteral("120"));
    QTest::keyClick(sk, Qt::Key_Return);
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbPrint")), Qt::LeftButton);
    // Looks for the message among all that were shown, since its position doesn't matter; on
    // failure the whole list is printed.
    QVERIFY2(said.texts.contains(QStringLiteral("打印完成！")), qPrintable(said.texts.join(u'|')));

    QFile printed(device);
    QVERIFY2(printed.open(QIODevice::ReadOnly), qPrintable(said.texts.join(u'|')));
    const QByteArray bytes = printed.readAll();
    const Document &doc = w.document();
    // Renders the same document again with the same format and login and expects identical bytes.
    // This proves that the form passed on the right data, but would not notice an error inside the
    // rendering itself; the literal checks that follow cover that.
    QCOMPARE(bytes, ReceiptBytes(db(), doc.header.rows(), doc.lines.rows(), ReceiptFormat::parse(format),
                                 PrintContextFromLogin(CurrentLogin())));
    // Chinese mode, the sale's lines, the tendered amount and the change, the cut and the drawer.
    QVERIFY(bytes.startsWith("\x1C\x26"));
    QVERIFY(bytes.contains(ToPrinterBytes(QStringLiteral("单号:") + doc.number + QStringLiteral("\r\n"))));
    QVERIFY(bytes.contains(ToPrinterBytes(QStringLiteral("合计:      100.00\r\n"))));
    QVERIFY(bytes.contains(ToPrinterBytes(QStringLiteral("实收:      120.00\r\n"))));
    QVERIFY(bytes.contains(ToPrinterBytes(QStringLiteral("找零:       20.00\r\n"))));
    // The length is given explicitly because the sequence contains a zero byte, at which a plain C
    // string would end.
    QVERIFY(bytes.endsWith(QByteArray("\x1B\x69\x1B\x70\x00\x19\xFA\x1C\x2E", 9)));
}

// Opens the batch picker by mouse from the grid cell and takes a row other than the current batch.
// The test does not fix which batch comes second: it remembers what the dialog returned and
// expects the line to hold exactly that.
void XS_XSDLinesTest::batchPickerFromTheCellButtonFillsTheLine()
{
    Said said;
    RegisterPickerDialogs();
    TFormXS_XSD w;
    open(w);
    scan(w, QStringLiteral("6900000000011"));
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.text(0, u"SCPH"), QStringLiteral("MAR"));
    auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(grid);
    // visualRect() gives viewport coordinates, so the clicks below go to the viewport and not to
    // the grid itself.
    const QRect cell = grid->visualRect(w.lineModel()->index(0, w.lineModel()->columnOf(QStringLiteral("SCPH"))));
    bool seen = false;
    QString batch;
    Decimal cost;
    int offered = 0;
    WhenModal<TFormChoiceSCPH>(
        [&](TFormChoiceSCPH *d) {
            offered = d->model()->rowCount();
            QTest::keyClick(d->grid(), Qt::Key_Down);
            QTest::keyClick(d->grid(), Qt::Key_Return);
            // Read after Enter: the dialog object still exists inside the lambda, and its choice
            // is filled by then.
            batch = d->choice().SCPH;
            cost = d->choice().CBJJ;
        },
        &seen);
    // The first click makes the cell current, the second presses its button.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Three pixels inside the right edge of the cell, where its button is drawn.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    QVERIFY(seen);
    // At least the three batches that may be sold must be offered; whether the stopped one is
    // listed too is left open.
    QVERIFY(offered >= 3);
    QVERIFY(!batch.isEmpty() && batch != u"MAR");
    QCOMPARE(lines.text(0, u"SCPH"), batch);
    QCOMPARE(lines.decimal(0, u"CBJJ"), cost);
    QCOMPARE(lines.text(0, u"CKBM"), QStringLiteral("01"));
    // The cost follows into the line's totals.
    QCOMPARE(lines.decimal(0, u"XSCB"), cost * lines.decimal(0, u"SL"));
}

// Lowering a price needs the signature of an employee with the SJTZ right. Both employees have the
// same department and post and differ only in that right, so the refusal of the first can come
// only from it.
void XS_XSDLinesTest::managerSignsTheLowerPrice()
{
    Said said;
    // The doubled quotes are SQL escaping: the stored right is SJTZ with single quotes around it.
    // Passwords go into the table hashed, while the sign dialog gets the plain text.
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, MM, QX_QT) values "
                                "('0201', '王店长', '01', '负责人', ?, ''), ('0202', '赵店长', '01', '负责人', ?, '''SJTZ''')"),
                 {HashPassword(QStringLiteral("w-pw")), HashPassword(QStringLiteral("z-pw"))});
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T')"));
    CurrentLogin().DefaultJSFS = QStringLiteral("01");
    TFormXS_XSD w;
    open(w);
    scan(w, QStringLiteral("TP1"));
    // Returns the handler that fills in and confirms the sign dialog. Capturing the bare pointers
    // is fine because the callers pass string literals, which live as long as the program.
    auto signAs = [](const char *name, const char *password) {
        return [name, password](TFormSign *s) {
            auto *names = s->findChild<QComboBox *>(QStringLiteral("cbCZY"));
            names->setCurrentIndex(names->findText(QString::fromUtf8(name)));
            s->findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(QString::fromLatin1(password));
            s->confirm();
        };
    };
    bool seen = false, signedOnce = false, signedTwice = false;
    WhenModal<TFormXS_QDYH>(
        [&](TFormXS_QDYH *d) {
            QVERIFY(d->setPrice(0, QStringLiteral("DJ"), QVariant::fromValue(D("80"))));
            QCOMPARE(d->lines().decimal(0, u"JE"), D("80"));
            // A signer without SJTZ is refused; another one signs in the same dialog.
            WhenModal<TFormSign>(signAs("王店长", "w-pw"), &signedOnce);
            // signOff() opens the sign dialog from inside the price dialog, so its handler is set
            // up just before each call. After the refusal the price dialog must remain open with
            // its changed price, ready for the second signer.
            QVERIFY(!d->signOff());
            QVERIFY(d->isVisible());
            WhenModal<TFormSign>(signAs("赵店长", "z-pw"), &signedTwice);
            QVERIFY(d->signOff());
        },
        &seen);
    QVERIFY(w.runHotKeyAction(430));
    QVERIFY(seen);
    QVERIFY(signedOnce);
    QVERIFY(signedTwice);
    // value(0) gives an empty string when there was no message, so the check then fails normally
    // instead of reading past the end of the list.
    QVERIFY(said.texts.value(0).startsWith(QStringLiteral("对不起，您没有[")));
    const QString number = w.document().number;
    // Read from the database and not from the form, to show that the signer's name was stored with
    // the sale.
    QCOMPARE(db().scalar(QStringLiteral("select QDR from XSD_ZB where ID = ?"), {number}).toString(), QStringLiteral("赵店长"));
    QCOMPARE(w.document().lines.decimal(0, u"DJ"), D("80"));
    QCOMPARE(w.document().header.decimal(0, u"ZJE"), D("80"));
}

// A line scanned by barcode already holds a batch; choosing a serial number fills that same line
// and adds no second one.
void XS_XSDLinesTest::serialPickerAtTheRetailCounterTakesOneRow()
{
    Said said;
    TFormXS_XSD w;
    open(w);
    QCOMPARE(w.document().header.text(0, u"LX"), QStringLiteral("零售"));
    scan(w, QStringLiteral("6900000000011"));
    bool seen = false;
    WhenModal<TFormInputPSID2>(
        [](TFormInputPSID2 *d) {
            // The retail list has no tick column: the row the cursor is on is taken.
            QCOMPARE(d->model()->columnOf(QStringLiteral("XZ")), -1);
            auto *filter = d->findChild<QLineEdit *>(QStringLiteral("edFilter"));
            // Matches the end of one serial number only, so the list is down to the MAR row. Down
            // moves from the filter to the list and Enter takes the row.
            filter->setText(QStringLiteral("0MAR"));
            QTest::keyClick(filter, Qt::Key_Down);
            QTest::keyClick(filter, Qt::Key_Return);
            // If Enter did not close the dialog, this does, so the test fails at the checks below
            // and does not hang in the modal loop.
            if (d->isVisible())
                d->reject();
        },
        &seen);
    QVERIFY(w.runHotKeyAction(405));
    QVERIFY(seen);
    const DocumentRows &lines = w.document().lines;
    QCOMPARE(lines.rowCount(), 1);
    QCOMPARE(lines.text(0, u"PSID"), QStringLiteral("SN0000000000MAR"));
    QCOMPARE(lines.text(0, u"SCPH"), QStringLiteral("MAR"));
    QCOMPARE(lines.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(lines.decimal(0, u"CBJJ"), D("2"));
    QCOMPARE(lines.decimal(0, u"SL"), D("1"));
    QCOMPARE(w.document().header.decimal(0, u"ZCB"), D("2"));
    QVERIFY(said.texts.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The include after it is required
// because the Q_OBJECT class is declared in a .cpp file, and its generated code has to be compiled
// here.
QTEST_MAIN(XS_XSDLinesTest)
#include "XS_XSDLinesTest.moc"
