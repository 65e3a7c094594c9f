// The stock document windows offscreen, each from a new document through save, audit, cancel and
// delete by its buttons: the loss report with a quantity spread over the batches, a typed reason
// and the expired stock; the overage report with a new batch at the purchase price; the
// requisition's device lookup limited to the warehouse's stock; the price adjustment with a
// generated price; the cost adjustment whose lines come from the warehouse chosen; the split's
// counter dialog from a sales line (audited, closed unaudited) and its window; the assembly window
// with its components spread over the batches in SCPH order; the transfer from new to audit and
// back with and without the receiving side's confirmation, its review with the signature, and
// its page subtotal; the receipt and acceptance lists through their command button.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "context/LoginContext.h"
#include "services/PriceLookups.h"
#include "ui/inventory/KC_BSDForm.h"
#include "ui/inventory/KC_BYDForm.h"
#include "ui/inventory/KC_CLDForm.h"
#include "ui/inventory/KC_DBDForm.h"
#include "ui/inventory/KC_DRSHForm.h"
#include "ui/inventory/KC_LLDForm.h"
#include "ui/inventory/KC_TJDForm.h"
#include "ui/inventory/KC_TZDForm.h"
#include "ui/inventory/KC_ZZDForm.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/SignForm.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Expected figures are given as text, so they are exact decimals and 26.33 or 12.34 is compared
// without a binary rounding error.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// The using-declarations open the two printing methods to the test, which can then ask for single
// print variables without printing a page.
class TransferProbe : public TFormKC_DBD {
public:
    using TFormKC_DBD::preparePrint;
    using TFormKC_DBD::printVariable;
};

} // namespace

// Runs the stock document windows against a small stock: an edit goes in through the line model or
// a named box, the window recalculates, a button stores or books, and the result is read from the
// document and again from the tables. init() builds a new folder, account set and login for each
// slot, so flags a slot changes in CurrentLogin() do not carry over. The transfer slots share
// startTransfer() and storedTransfer(), the split and assembly slots their fixtures; these helpers
// must run before the window or the step that uses their rows.
class InventoryWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lossSpreadReasonAuditCancelDelete();
    void lossTakesExpiredStock();
    void lossScanNamesSerialOrRuleBatch();
    void overageNewBatchAtPurchasePrice();
    void requisitionFindsOnlyStockedDevices();
    void priceAdjustmentGeneratesAndAudits();
    void costAdjustmentFollowsTheWarehouse();
    void counterDialogAuditedReportsTheUnits();
    void counterDialogClosedUnauditedReportsNothing();
    void splitWindowSplitsAuditsAndCancels();
    void assemblyWindowBuildsSpreadsAuditsAndCancels();
    void assemblyScanAppliesNoBarcodeRule();
    void transferAuditsAndCancels_data();
    void transferAuditsAndCancels();
    void transferReviewSignsAndAudits();
    void transferPageSubtotal();
    void transferInListsRunTheirCommands();
    void transferAppliedPriceReprices();
    void transferTakesTheWholeStockOfACategory();
    void transferCopiesItsSources();
    void transferBarcodeRoutes();
    void transferPackagesHotKeysAndReviewPanels();

private:
    Connection &db() { return m_set->db(); }
    // Reads one figure straight from the tables, past the window, so a comparison shows what was
    // stored or booked and not what the window still displays.
    Decimal num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }
    // Writes through the line model as a grid edit does, so the window's own reactions (lookup,
    // spreading over batches, totals) run before setData returns. The column is found by field
    // name and does not depend on the order of the columns.
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    void click(QWidget &w, const char *name)
    {
        QWidget *b = w.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // tbADD: the user's department 01 with its only warehouse, the user as the person.
    bool startNew(DocumentWindow &w)
    {
        // The outcome is returned and not checked here, because a failed QVERIFY would leave this
        // helper alone while the test went on with a document that was not started.
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
        return w.document().isNew && w.document().header.text(0, u"CKBM") == u"01"
               && w.document().header.text(0, u"JBRBM") == u"000";
    }

    // A text typed into the barcode box, then Enter.
    void scanInto(DocumentWindow &w, const char *text)
    {
        // The keys go to the box itself, and Return is what hands the text over; the focus is set
        // first so that the box is the one being edited.
        w.barcodeBox()->setFocus();
        QTest::keyClicks(w.barcodeBox(), QString::fromLatin1(text));
        QTest::keyClick(w.barcodeBox(), Qt::Key_Return);
    }
    void type(QWidget &w, const char *box, const QString &text)
    {
        auto *e = w.findChild<QLineEdit *>(QString::fromLatin1(box));
        QVERIFY2(e, box);
        e->selectAll();
        QTest::keyClicks(e, text);
        // The box keeps the focus, so the signal is raised by hand; without it the window would
        // not take the typed text yet.
        QMetaObject::invokeMethod(e, "editingFinished");
    }
    std::unique_ptr<TFormKC_CLD_POS> dialogForP1()
    {
        DocumentRows header(RowSet({{QStringLiteral("BMBM"), FieldType::Text}}));
        header.appendRow();
        header.setValue(0, u"BMBM", QStringLiteral("01"));
        DocumentRows lines(RowSet({{QStringLiteral("SPBM"), FieldType::Text}}));
        lines.appendRow();
        lines.setValue(0, u"SPBM", QStringLiteral("P1"));
        return TFormKC_CLD_POS::CreateForLine(nullptr, header, lines, 0);
    }

    void putSplitFixture();
    void putAssemblyFixture();
    // The receiving department 02 with its only warehouse 02; a new transfer to it.
    QString startTransfer(TFormKC_DBD &w);
    // A transfer of one line of QXJ (its first batch) stored by `button` with the message `said`;
    // empty when it was not.
    QString storedTransfer(const char *button, const QString &said);

    // Declared before m_set, so the set is destroyed first even when cleanup() did not run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void InventoryWindowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    // From here the windows reach the tables through the shared connection. It points into m_set,
    // which is why cleanup() takes it back before resetting the set.
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    login.PriceDecimals = 2;
    login.QtyDecimals = 2;
    // The login is replaced as a whole, which resets flags such as ConfirmTransfer,
    // GspCheckEnabled or LimitEmployeeByPost that the previous slot may have set.
    CurrentLogin() = login;
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    // MC and MZ differ on purpose for the comparisons: the loss report shows MZ as the
    // department's name, the split's counter dialog MC.
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX, MZ) values('01', '仓储部', '', '储运')"));
    db().execute(QStringLiteral("delete from BM_CK where BMBM = '01'"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T')"));
    // Three cases for the lookups: A001 with two batches, E001 with expired stock that has no
    // cost, and Z001 without a stock row, which the warehouse-bound lookups have to refuse.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, LSJ, QY_FLAG, CB_FLAG, JP, LB, YXQX, DZ_FLAG) values "
                                "('A001', 'TM001', '器械甲', 9.5, 12, 'T', 'A', 'QXJ', '1', 0, 'T'), "
                                "('E001', 'TM002', '器械过期', 1, 2, 'T', 'M', 'QXG', '1', 0, 'F'), "
                                "('Z001', 'TM009', '器械无库存', 1, 2, 'T', 'M', 'QXW', '1', 0, 'F')"));
    // Device, batch, quantity, unit cost, expiry. B1 expires before B2 and is therefore the batch
    // taken first; X1 is expired and has cost 0, which makes the loss report fall back on the
    // purchase price.
    const std::tuple<const char *, const char *, const char *, const char *, QDate> stock[] = {
        {"A001", "B1", "3", "2", QDate(2099, 1, 31)},
        {"A001", "B2", "10", "3", QDate(2099, 6, 30)},
        {"E001", "X1", "2", "0", QDate(2020, 1, 1)},
    };
    // The amount is derived as quantity times cost, so the rows agree from the start: 3 × 2 = 6
    // for B1, 10 × 3 = 30 for B2 and 0 for X1.
    for (const auto &[spbm, scph, kcsl, cbjj, yxqz] : stock)
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) "
                                    "values('01', '01', '主仓', ?, ?, '', '', '', ?, ?, ?, ?)"),
                     {QString::fromLatin1(spbm), QString::fromLatin1(scph), QVariant::fromValue(D(kcsl)),
                      QVariant::fromValue(D(kcsl) * D(cbjj)), QVariant::fromValue(D(cbjj)), QDateTime(yxqz, QTime(0, 0))});
    db().execute(QStringLiteral("insert into BM_BSYY(BM, MC, JP) values('01', '破损', 'PS'), ('02', '过期', 'GQ')"));
}

void InventoryWindowsTest::cleanup()
{
    // The reverse of init(): the connection is withdrawn while the set still exists, and the
    // folder is removed once nothing uses it.
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void InventoryWindowsTest::lossSpreadReasonAuditCancelDelete()
{
    Said said;
    TFormKC_BSD w;
    w.show();
    QVERIFY(startNew(w));
    // Kept as text, because the tables are queried by it and the document is reopened by it later
    // on.
    const QString number = w.numberBox()->text();
    // The device takes its earliest batch at that batch's cost; 5 spread over B1 (3) and B2 (2).
    setCell(w, 0, "SPBM", QStringLiteral("QXJ"));
    // Refers to the window's own document, so it shows the state after each of the edits below.
    const Document &doc = w.document();
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("B1"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("2"));
    setCell(w, 0, "SL", QStringLiteral("5"));
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.decimal(1, u"SL"), D("2"));
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("6"));
    // 3 × 2 from B1 and 2 × 3 from B2 give 6 + 6 = 12.
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("12"));
    // A typed amount stays as typed; a reason by its initials takes its name, an unknown one stays.
    setCell(w, 1, "JE", QStringLiteral("6.5"));
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("6.5"));
    // The typed 6.5 does not change the unit price: it stays 3, although 2 × 3 would be 6. From
    // here on the amount and not the product counts.
    QCOMPARE(doc.lines.decimal(1, u"DJ"), D("3"));
    // Lower case finds the reason whose JP is PS, so the search ignores case.
    setCell(w, 0, "BSYY", QStringLiteral("ps"));
    QCOMPARE(doc.lines.text(0, u"BSYY"), QStringLiteral("破损"));
    setCell(w, 1, "BSYY", QStringLiteral("水淹"));
    QCOMPARE(doc.lines.text(1, u"BSYY"), QStringLiteral("水淹"));
    // A device the warehouse does not hold is not offered.
    const int added = w.appendLine();
    setCell(w, added, "SPBM", QStringLiteral("TM009"));
    // The appended line stays without a device, and the save and the audit below still go through.
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));

    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // 6 + 6.5: the stored total contains the typed amount.
    QCOMPARE(num(QStringLiteral("select ZJE from BSD_ZB where ID = ?"), {number}), D("12.5"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SCPH = 'B1'")), D("0"));
    // The audit takes the line's amount off the batch, typed as it was: 30 − 6.5 = 23.5, where
    // quantity times cost would leave 24.
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SCPH = 'B2'")), D("23.5"));
    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    // The cancel gives back the same 6.5 and not 2 × 3, so the batch returns to exactly 30.
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SCPH = 'B2'")), D("30"));
    // PZH is written behind the window's back. The document is audited and then opened again, so
    // that the window reads the value before the cancel is tried and refused.
    db().execute(QStringLiteral("update BSD_ZB set PZH = 'P1' where ID = ?"), {number});
    click(w, "btOK");
    w.openNumber(number);
    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    // The columns are reset directly, because the cancel button has just refused. The document
    // then counts as unaudited and can be deleted, while the stock booked by the second audit is
    // left as it is.
    db().execute(QStringLiteral("update BSD_ZB set PZH = null, SH = 'F' where ID = ?"), {number});
    // Going to an empty number first leaves the document, so the second call loads the reset row
    // anew.
    w.openNumber(QString());
    w.openNumber(number);
    // Created just before the click, with Yes as the answer to the question that deleting asks.
    ScriptedPrompts yes({IdYes});
    click(w, "tbDelete");
    QCOMPARE(said.texts.last(), QStringLiteral("删除成功！"));
    // Looks at the line table and not at the header, so lines left behind would be noticed.
    QCOMPARE(num(QStringLiteral("select count(*) from BSD_MX where ID = ?"), {number}), D("0"));
}

// A long scan on the loss report: a serial number of a stock row gives its device and batch; a
// rule's batch part narrows the batch its code part takes.
void InventoryWindowsTest::lossScanNamesSerialOrRuleBatch()
{
    Said said;
    // The serial has 16 characters while the rule below is for 14, so this scan can be resolved by
    // the stock row alone. The cost 7 occurs in no other batch and shows which row was taken.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                "values('01', '01', '主仓', 'A001', 'B3', '', 'SN20260000000001', '', 1, 7, 7)"));
    // The positions count from 1 and include both ends. In "TM001B20000000" characters 1 to 5 are
    // TM001 and 6 to 7 are B2; the rest is filling up to the length 14.
    db().execute(QStringLiteral("insert into SP_TMGZ(BM, CD, CPDM1, CPDM2, SCPH1, SCPH2, QY_FLAG) "
                                "values('1', 14, 1, 5, 6, 7, 'T')"));
    TFormKC_BSD w;
    w.show();
    QVERIFY(startNew(w));
    auto scan = [&](const char *text) { scanInto(w, text); };
    const Document &doc = w.document();
    // The header takes the department's plain name.
    QCOMPARE(doc.header.text(0, u"BMMC"), QStringLiteral("储运"));
    scan("SN20260000000001");
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("A001"));
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("B3"));
    QCOMPARE(doc.lines.text(0, u"PSID"), QStringLiteral("SN20260000000001"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("7"));
    scan("TM001B20000000");
    QCOMPARE(doc.lines.rowCount(), 2);
    // Without the batch part the device would give B1 at 2, its earliest batch, so B2 at 3 proves
    // that the rule was applied in full.
    QCOMPARE(doc.lines.text(1, u"SCPH"), QStringLiteral("B2"));
    QCOMPARE(doc.lines.decimal(1, u"DJ"), D("3"));
    // A batch the warehouse does not hold, no serial: the whole text finds no device.
    scan("TM001B90000000");
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    // The failed scan adds no line.
    QCOMPARE(doc.lines.rowCount(), 2);
}

void InventoryWindowsTest::lossTakesExpiredStock()
{
    Said said;
    TFormKC_BSD w;
    w.show();
    QVERIFY(startNew(w));
    click(w, "BitBtn1");
    const Document &doc = w.document();
    // Of the three stock rows X1 alone is past its date, so one line results, with the whole
    // quantity and the reason already filled in.
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("E001"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("2"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("1")); // no cost: the purchase price
    QCOMPARE(doc.lines.text(0, u"BSYY"), QStringLiteral("过期"));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("2"));
}

void InventoryWindowsTest::overageNewBatchAtPurchasePrice()
{
    Said said;
    TFormKC_BYD w;
    w.show();
    QVERIFY(startNew(w));
    // Needed further down to query the stored document and to load it by typing its number.
    const QString number = w.numberBox()->text();
    setCell(w, 0, "SPBM", QStringLiteral("A001"));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("9.5"));
    // Unlike the loss report, this window proposes no batch: it leaves the box empty and sets the
    // purchase price.
    QVERIFY(doc.lines.text(0, u"SCPH").isEmpty());
    // A batch in stock takes its cost; a new batch the purchase price.
    setCell(w, 0, "SCPH", QStringLiteral("B2"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("3"));
    setCell(w, 0, "SCPH", QStringLiteral("N1"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("9.5"));
    setCell(w, 0, "SL", QStringLiteral("3"));
    // 3 × 9.5 = 28.5.
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("28.5"));
    // No save comes before this: the audit button alone stores the new document and books it, as
    // the row read by its number further down shows.
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SCPH = 'N1'")), D("3"));
    // The batch did not exist before, so the audit creates its stock row with the line's price as
    // its cost.
    QCOMPARE(num(QStringLiteral("select CBJJ from KC_KCDTB where SCPH = 'N1'")), D("9.5"));
    click(w, "btNotOK");
    // The cancel takes the quantity back to 0.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SCPH = 'N1'")), D("0"));
    QCOMPARE(db().scalar(QStringLiteral("select SH from BYD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    // The number typed into Edit_ID loads the document when the box is left; then it is deleted.
    click(w, "tbADD");
    // Leaving a box with Tab needs a window that really has the focus, so the test waits until it
    // is active before it types.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit *id = w.numberBox();
    id->setFocus();
    id->selectAll();
    QTest::keyClicks(id, number);
    QTest::keyClick(id, Qt::Key_Tab);
    QCOMPARE(w.document().number, number);
    QCOMPARE(w.document().lines.decimal(0, u"SL"), D("3"));
    ScriptedPrompts yes({IdYes});
    click(w, "tbDelete");
    QCOMPARE(said.texts.last(), QStringLiteral("删除成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from BYD_ZB where ID = ?"), {number}).toInt(), 0);
}

void InventoryWindowsTest::requisitionFindsOnlyStockedDevices()
{
    Said said;
    TFormKC_LLD w;
    w.show();
    QVERIFY(startNew(w));
    setCell(w, 0, "SPBM", QStringLiteral("TM009"));
    // Z001 exists as a device but has no stock row, hence the refusal. The line remains usable,
    // and the next edit puts TM001 into it.
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    setCell(w, 0, "SL", QStringLiteral("15"));
    const Document &doc = w.document();
    // 3 of B1, 10 of B2, 2 more at the purchase price with B1's batch.
    QCOMPARE(doc.lines.rowCount(), 3);
    // Stock covers 13 of the 15. The remaining 2 are not dropped: they become a third line at the
    // purchase price.
    QCOMPARE(doc.lines.decimal(2, u"DJ"), D("9.5"));
    QCOMPARE(doc.lines.text(2, u"SCPH"), QStringLiteral("B1"));
    click(w, "btOK");
    QVERIFY(said.texts.last().endsWith(QStringLiteral("将为负数！")));
    // B2 could have covered its own line, yet it still has its 10: a refused audit books none of
    // the lines.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SCPH = 'B2'")), D("10"));
    // A quantity of 0 is accepted in the grid and is refused at the audit as not filled in.
    setCell(w, 2, "SL", QStringLiteral("0"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("当前行的[数量]还没有填写呢！"));
}

void InventoryWindowsTest::priceAdjustmentGeneratesAndAudits()
{
    Said said;
    TFormKC_TJD w;
    w.show();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
    const QString number = w.numberBox()->text();
    const Document &doc = w.document();
    // A new adjustment proposes an end of validity 30 days after the working date.
    QCOMPARE(doc.header.dateTime(0, u"SSSJ2").date(), CurrentLogin().WorkingDate.addDays(30));
    setCell(w, 0, "SPBM", QStringLiteral("A001"));
    // The price in force is copied from the device (LSJ 12), so the document shows old and new
    // side by side.
    QCOMPARE(doc.lines.decimal(0, u"LSJ_OLD"), D("12"));
    QLineEdit *percent = w.findChild<QLineEdit *>(QStringLiteral("Edit_ZK"));
    // A text that is not a number has to give a message; the box is emptied afterwards, since the
    // next keys would be added to "abc".
    QTest::keyClicks(percent, QStringLiteral("abc"));
    click(w, "BitBtn2");
    QCOMPARE(said.texts.last(), QStringLiteral("[零售价生成幅度]不是合法的小数！"));
    percent->clear();
    QTest::keyClicks(percent, QStringLiteral("20"));
    click(w, "BitBtn2");
    // The percentage is put on the purchase price: 9.5 × 1.2 = 11.4. On the old retail price 12 it
    // would be 14.4.
    QCOMPARE(doc.lines.decimal(0, u"LSJ"), D("11.4"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // Asks the price lookup service itself, so the test covers what other callers get and not
    // merely the stored document.
    QCOMPARE(AdjustedPrice(db(), QStringLiteral("01"), QStringLiteral("A001"), QStringLiteral("LSJ"),
                           CurrentLogin().WorkingDate),
             D("11.4"));
    click(w, "btNotOK");
    // After the cancel the lookup gives 0, its answer for a device without an adjustment in force.
    QCOMPARE(AdjustedPrice(db(), QStringLiteral("01"), QStringLiteral("A001"), QStringLiteral("LSJ"),
                           CurrentLogin().WorkingDate),
             D("0"));
    // The document must be unaudited by now; the cancel above comes before the delete for that
    // reason.
    ScriptedPrompts yes({IdYes});
    click(w, "tbDelete");
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from TJD_ZB where ID = ?"), {number}).toInt(), 0);
}

void InventoryWindowsTest::costAdjustmentFollowsTheWarehouse()
{
    // A batch with quantity 0 that still carries an amount, the case this document removes. The
    // row has to exist before the new document is started, because the lines are drawn from the
    // warehouse at that moment.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                "values('01', '01', '主仓', 'A001', 'Z9', '', '', '', 0, 12.34, 3)"));
    Said said;
    TFormKC_TZD w;
    w.show();
    QVERIFY(startNew(w));
    const Document &doc = w.document();
    // The batches with a quantity are left out: one line results, although the warehouse has four
    // stock rows.
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("12.34"));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), D("12.34"));
    // No line of its own: Down on the last line and the line hot key change nothing.
    w.grid()->setFocus();
    // In the grid, Down on the last line is where a further line could be expected; the count must
    // stay at 1.
    QTest::keyClick(w.grid(), Qt::Key_Down);
    QCOMPARE(doc.lines.rowCount(), 1);
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // The audit takes the leftover amount away, and the cancel below brings the same 12.34 back.
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SCPH = 'Z9'")), D("0"));
    click(w, "btNotOK");
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SCPH = 'Z9'")), D("12.34"));
    // Stock came back meanwhile: the audit is refused and nothing moves.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 1 where SCPH = 'Z9'"));
    click(w, "btOK");
    QVERIFY(said.texts.last().contains(QStringLiteral("器械[A001]批号[Z9]")));
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SCPH = 'Z9'")), D("12.34"));
    // Another warehouse typed: its rows replace the lines (none there).
    QLineEdit *warehouse = w.findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_CK"));
    QVERIFY(warehouse);
    warehouse->setFocus();
    warehouse->selectAll();
    // The keys are enough here: neither Return nor leaving the box is needed for the lines to be
    // replaced.
    QTest::keyClicks(warehouse, QStringLiteral("09"));
    QCOMPARE(doc.lines.rowCount(), 0);
}

// The split's pack P1 of ten units U1, in stock as B1 (4 at 25.00, expiring first) and B2.
void InventoryWindowsTest::putSplitFixture()
{
    // The pack costs 30 and the unit 3, while the batch costs are 25 and 30, so an amount of 25
    // shows that the batch's cost is used and not the purchase price.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB) values "
                                "('P1', 'TMP1', '整盒', 30, 'T', 'A', 'ZH', '1'), ('U1', 'TMU1', '单支', 3, 'T', 'A', 'DZ', '1')"));
    // One pack gives 10 units, which therefore turn 1, 2 and 3 packs into 10, 20 and 30 units in
    // the slots below.
    db().execute(QStringLiteral("insert into SP_SPLIT(SPBM, SPLIT_SPBM, SPMC, SPLIT_NUM, CBBL) values ('P1', 'U1', '单支', 10, 100)"));
    // The earliest expiry first: B1 before B2.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) values "
                                "('01', '01', '主仓', 'P1', 'B2', '', '', '', 2, 60, 30, '2031-01-01 00:00:00'), "
                                "('01', '01', '主仓', 'P1', 'B1', '', '', '', 4, 100, 25, '2030-01-01 00:00:00')"));
}

// The kit K of two X per unit, X in stock as batch 1 (4 at 10.00) and batch 2 (5 at 12.00).
void InventoryWindowsTest::putAssemblyFixture()
{
    // X has the purchase price 11, between the batch costs 10 and 12, so a line that took it by
    // mistake would show in the amounts.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB, YXQX, FY) values "
                                "('K', 'TMK', '套装', 0, 'T', 'A', 'TZ', '1', 30, 5), "
                                "('X', 'TMX', '部件甲', 11, 'T', 'A', 'BJ', '1', 0, 0)"));
    db().execute(QStringLiteral("insert into SP_ASS(SPBM, ASS_SPBM, SPMC, ASS_NUM) values ('K', 'X', '部件甲', 2)"));
    // Nine pieces at two costs: enough for three kits of two pieces, but not from a single batch.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) values "
                                "('01', '01', '主仓', 'X', '1', '', '', '', 4, 40, 10), "
                                "('01', '01', '主仓', 'X', '2', '', '', '', 5, 60, 12)"));
}

void InventoryWindowsTest::counterDialogAuditedReportsTheUnits()
{
    Said said;
    // The fixture goes in before the dialog is made, because the dialog looks up the pack, its
    // batch and its units while it is being created.
    putSplitFixture();
    std::unique_ptr<TFormKC_CLD_POS> dialog = dialogForP1();
    dialog->show();
    // The document is already started: unlike in the window no tbADD click is needed, and pack,
    // batch and warehouse come from the sales line and the stock.
    const Document &doc = dialog->document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.header.text(0, u"SPBM"), QStringLiteral("P1"));
    QCOMPARE(doc.header.text(0, u"SCPH"), QStringLiteral("B1"));
    QCOMPARE(doc.header.text(0, u"CKBM"), QStringLiteral("01"));
    // Here the name is MC, where the loss report's header has the MZ of the same department.
    QCOMPARE(doc.header.text(0, u"BMMC"), QStringLiteral("仓储部"));
    QCOMPARE(doc.lines.rowCount(), 1);
    // The dialog proposes one pack: 10 units that together carry the pack's batch cost of 25.
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("10"));
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("25"));
    // No department, warehouse or person box.
    QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("DBLookupComboboxEh_CK")));
    type(*dialog, "DBEdit_SL", QStringLiteral("0"));
    QCOMPARE(said.texts.last(), QStringLiteral("拆零数量必须大于零！"));
    // The refused 0 is not kept; the box goes back to 1, the quantity before it.
    QCOMPARE(doc.header.decimal(0, u"SL"), D("1"));
    type(*dialog, "DBEdit_SL", QStringLiteral("2"));
    // 2 packs × 25 = 50, now spread over 20 units.
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("50"));
    click(*dialog, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // The results are filled by a successful audit, which also closes the dialog. The caller reads
    // them afterwards, so the dialog object has to outlive its window.
    QCOMPARE(dialog->ResultPackCode, QStringLiteral("P1"));
    QCOMPARE(dialog->ResultUnitCode, QStringLiteral("U1"));
    // The units inherit the batch of the pack they come from.
    QCOMPARE(dialog->ResultUnitBatch, QStringLiteral("B1"));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B1'")), D("2"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'U1' and SCPH = 'B1'")), D("20"));
    // The amount moves unchanged from pack to units: 2 packs leave B1 and 20 units arrive with the
    // same 50.
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'U1' and SCPH = 'B1'")), D("50"));
}

void InventoryWindowsTest::counterDialogClosedUnauditedReportsNothing()
{
    Said said;
    putSplitFixture();
    std::unique_ptr<TFormKC_CLD_POS> dialog = dialogForP1();
    dialog->show();
    const QString number = dialog->numberBox()->text();
    click(*dialog, "tbSave");
    // Saving alone leaves the dialog open and sets no results; the difference to the audit is the
    // point of this slot.
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // Escape goes to the quantity box, as it would when a user closes the dialog while typing.
    QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("DBEdit_SL")), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->ResultPackCode.isEmpty());
    QVERIFY(dialog->ResultUnitCode.isEmpty());
    // The saved split stays for the window.
    QCOMPARE(db().scalar(QStringLiteral("select SH from CLD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    // The saved split has booked nothing: B1 still has its 4 packs.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B1'")), D("4"));
}

void InventoryWindowsTest::splitWindowSplitsAuditsAndCancels()
{
    Said said;
    putSplitFixture();
    TFormKC_CLD w;
    w.show();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
    const Document &doc = w.document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.header.text(0, u"CKBM"), QStringLiteral("01"));
    // The window starts without a pack, unlike the counter dialog, so there are no lines until one
    // is typed.
    QCOMPARE(doc.lines.rowCount(), 0);
    // The pack is found by its initials here, and its earliest batch comes with it.
    type(w, "DBEdit_BM", QStringLiteral("ZH"));
    QCOMPARE(doc.header.text(0, u"SPBM"), QStringLiteral("P1"));
    QCOMPARE(doc.header.text(0, u"SCPH"), QStringLiteral("B1"));
    type(w, "DBEdit_SL", QStringLiteral("3"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("30"));
    // 3 packs × 25 = 75 for 30 units.
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("75"));
    // Another batch rebuilds the lines at its cost for the packs given.
    type(w, "DBEdit_PH", QStringLiteral("B2"));
    // The 3 packs remain and are valued at B2's cost: 3 × 30 = 90.
    QCOMPARE(doc.lines.decimal(0, u"JE"), D("90"));
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("B2"));
    click(w, "btOK");
    // B2 holds 2 packs and 3 are asked. The message is compared at both ends, and its text is
    // printed when the start differs.
    QVERIFY2(said.texts.last().startsWith(QStringLiteral("审核通过失败！")), qPrintable(said.texts.last()));
    QVERIFY(said.texts.last().endsWith(QStringLiteral("拆零器械的库存数量(2)将为负数！")));
    // The same document is corrected and audited again, so the refusal must leave it open to
    // editing.
    type(w, "DBEdit_SL", QStringLiteral("2"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // The counter dialog closes after its audit; this window stays open, which the cancel below
    // needs.
    QVERIFY(w.isVisible());
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B2'")), D("0"));
    // 2 packs at 30: the units take over the 60.
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'U1' and SCPH = 'B2'")), D("60"));
    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    // The cancel reverses both sides: the packs come back and the units go to 0.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'P1' and SCPH = 'B2'")), D("2"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'U1' and SCPH = 'B2'")), D("0"));
}

void InventoryWindowsTest::assemblyWindowBuildsSpreadsAuditsAndCancels()
{
    Said said;
    // Stock and kit must exist before the kit is typed, as the component lines are built from them
    // at that moment.
    putAssemblyFixture();
    TFormKC_ZZD w;
    w.show();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
    const Document &doc = w.document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.header.text(0, u"CKBM"), QStringLiteral("01"));
    type(w, "DBEdit_BM", QStringLiteral("TZ"));
    QCOMPARE(doc.header.text(0, u"SPBM"), QStringLiteral("K"));
    QCOMPARE(doc.header.text(0, u"SCPH"), TodayKey());
    // The default quantity of one kit needs 2 pieces, which batch 1 covers with its 4.
    QCOMPARE(doc.lines.rowCount(), 1);
    type(w, "DBEdit_SL", QStringLiteral("3"));
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("24"));
    // 6 pieces are 4 × 10 + 2 × 12 = 64, and the fee of 5 per kit adds 15 for three kits.
    QCOMPARE(doc.header.decimal(0, u"JE"), D("79"));
    // 79 / 3 = 26.333, rounded to the two price decimals set in init(). The booking uses the
    // amount 79 and not 3 × 26.33 = 78.99.
    QCOMPARE(doc.header.decimal(0, u"DJ"), D("26.33"));
    type(w, "DBEdit_FY", QStringLiteral("6"));
    // 64 + 6: what is typed replaces the 15 in total and is not multiplied by the three kits.
    QCOMPARE(doc.header.decimal(0, u"JE"), D("70"));
    // A typed quantity: its own batch when it holds enough, else the batches in SCPH order.
    GridModel *m = w.lineModel();
    m->setData(m->index(1, m->columnOf(QStringLiteral("SL"))), QStringLiteral("3"));
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(1, u"SCPH"), QStringLiteral("2"));
    // Batch 2 holds 5 and can cover the 3 itself, so the line keeps its batch: 3 × 12 = 36.
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("36"));
    m->setData(m->index(0, m->columnOf(QStringLiteral("SL"))), QStringLiteral("6"));
    QCOMPARE(doc.lines.rowCount(), 3);
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("4"));
    QCOMPARE(doc.lines.text(2, u"SCPH"), QStringLiteral("2"));
    // Batch 1 stops at its 4, and the other 2 go to a line of their own. The line of 3 typed
    // before is left as it was and not merged with it.
    QCOMPARE(doc.lines.decimal(2, u"SL"), D("2"));
    // 40 + 36 + 24 for the lines and 6 for the fee.
    QCOMPARE(doc.header.decimal(0, u"JE"), D("106"));

    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("btOK")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'K'")), D("106"));
    // The audit adds up the two lines of batch 2: 3 + 2 takes all 5 pieces.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'X' and SCPH = '2'")), D("0"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'X' and SCPH = '1'")), D("0"));
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("btNotOK")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'K'")), D("0"));
    // The cancel has to restore the components as well as remove the kits.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'X' and SCPH = '1'")), D("4"));
}

void InventoryWindowsTest::assemblyScanAppliesNoBarcodeRule()
{
    Said said;
    putAssemblyFixture();
    // A rule that would read "TMX" as the device code of a 14-character scan.
    db().execute(QStringLiteral("insert into SP_TMGZ(BM, CD, CPDM1, CPDM2, QY_FLAG) values('1', 14, 1, 3, 'T')"));
    // The serial belongs to batch 2, not to batch 1 that the kit's line uses, so a hit can be told
    // apart from the existing line.
    db().execute(QStringLiteral("update KC_KCDTB set PSID = 'SN000000000009' where SPBM = 'X' and SCPH = '2'"));
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values "
                                "('201', '售货甲', '01', '销售岗', 'T'), ('202', '采购乙', '01', '采购岗', 'T')"));
    // Set before the window is created, so that its list of people is already limited by post when
    // it is filled.
    CurrentLogin().LimitEmployeeByPost = true;
    TFormKC_ZZD w;
    w.show();
    QVERIFY(startNew(w));
    // The assemblers: keepers and salespeople.
    QLineEdit *person = w.findChild<QLineEdit *>(QStringLiteral("DBEdit_JBRBM"));
    // Checked together, since the completer is read next: a missing box or completer ends the test
    // here.
    QVERIFY(person && person->completer());
    QStringList people;
    // The entries are read from the completer's source model, so the whole list is seen and not
    // just what matches some typed text.
    for (int r = 0; r < person->completer()->model()->rowCount(); ++r)
        people << person->completer()->model()->index(r, 0).data().toString();
    QVERIFY2(people.contains(QStringLiteral("201  售货甲")), qPrintable(people.join(u',')));
    // Same department and active like the other one, so the post alone keeps this person out.
    QVERIFY(!people.contains(QStringLiteral("202  采购乙")));

    type(w, "DBEdit_BM", QStringLiteral("TZ"));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.rowCount(), 1);
    auto scan = [&](const char *text) { scanInto(w, text); };
    scan("TMX00000000001");
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    QCOMPARE(doc.lines.rowCount(), 1);
    // The serial of a stock row: its device and batch on a line of its own.
    scan("SN000000000009");
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(1, u"SPBM"), QStringLiteral("X"));
    QCOMPARE(doc.lines.text(1, u"SCPH"), QStringLiteral("2"));
    QCOMPARE(doc.lines.decimal(1, u"DJ"), D("12"));
    // "+n" is the line's quantity, not spread over the batches though its batch holds 5.
    scan("+7");
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.decimal(1, u"SL"), D("7"));
    // 7 × 12 = 84: the amount follows the scanned quantity at the batch's cost, even beyond the
    // stock.
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("84"));
}

QString InventoryWindowsTest::startTransfer(TFormKC_DBD &w)
{
    // Slots call this again inside loops, so the rows of department 02 are removed first and the
    // inserts meet no duplicate.
    db().execute(QStringLiteral("delete from BM_BM where BM = '02'"));
    db().execute(QStringLiteral("delete from BM_CK where BM = '02'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX, MZ) values('02', '门店', '', '门店')"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('02', '店仓', '02', 'T')"));
    w.show();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
    const DocumentRows &h = w.document().header;
    // The sending side is the user's department with its only warehouse, the user its keeper.
    if (h.text(0, u"DCBMBM") != u"01" || h.text(0, u"DCCKBM") != u"01" || h.text(0, u"JBRBM") != u"000"
        || h.text(0, u"SYJG") != u"成本价")
        return {};
    // The sending side is filled in by the new document; the receiving side has to be typed, and
    // brings its warehouse and name along.
    type(w, "DBEdit_DRBMBM", QStringLiteral("02"));
    if (h.text(0, u"DRCKBM") != u"02" || h.text(0, u"DRBMMC") != u"门店")
        return {};
    return w.numberBox()->text();
}

QString InventoryWindowsTest::storedTransfer(const char *button, const QString &text)
{
    // Takes the messages of this window while it exists. The callers have a Said of their own and
    // go on using it after this one is gone.
    Said said;
    TFormKC_DBD w;
    const QString number = startTransfer(w);
    if (number.isEmpty())
        return {};
    // The device brings B1 and a quantity of 1, so the stored transfer has one complete line
    // without further input.
    setCell(w, 0, "SPBM", QStringLiteral("QXJ"));
    QTest::mouseClick(w.findChild<QWidget *>(QString::fromLatin1(button)), Qt::LeftButton);
    // value() gives an empty text for the index −1, so a window that said nothing leads to an
    // empty result and not to an access outside the list.
    return said.texts.value(said.texts.size() - 1) == text ? number : QString();
}

void InventoryWindowsTest::transferAuditsAndCancels_data()
{
    // The two rows run the same slot, with init() and cleanup() around each: either the goods are
    // booked on both sides at once, or the receiving side waits.
    QTest::addColumn<bool>("confirm");
    QTest::newRow("booked at once") << false;
    QTest::newRow("awaiting receipt") << true;
}

void InventoryWindowsTest::transferAuditsAndCancels()
{
    QFETCH(bool, confirm);
    Said said;
    // Set before the window and its audit, which decides by it whether the receiving side is
    // booked now.
    CurrentLogin().ConfirmTransfer = confirm;
    TFormKC_DBD w;
    const QString number = startTransfer(w);
    QVERIFY(!number.isEmpty());
    // 5 spread over B1 (3 at 2) and B2 (2 at 3), each line at its batch's cost.
    setCell(w, 0, "SPBM", QStringLiteral("QXJ"));
    setCell(w, 0, "SL", QStringLiteral("5"));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(1, u"SCPH"), QStringLiteral("B2"));
    QCOMPARE(doc.lines.decimal(1, u"DBCB"), D("6"));
    // Without the GSP check a new line is already marked as reviewed; the review slot shows the
    // opposite.
    QCOMPARE(doc.lines.text(1, u"FHJL"), QStringLiteral("合格"));
    // 3 × 2 + 2 × 3 = 12, the cost of the two lines.
    QCOMPARE(doc.header.decimal(0, u"ZCB"), D("12"));
    // A typed amount: the difference to the cost.
    setCell(w, 1, "JE", QStringLiteral("7"));
    // The amount 7 stands against the cost 6, so the difference is 1, and the header's total
    // follows.
    QCOMPARE(doc.lines.decimal(1, u"DBCE"), D("1"));
    QCOMPARE(doc.header.decimal(0, u"ZCE"), D("1"));

    click(w, "tbSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    click(w, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // The sum over no rows is null, and coalesce makes it 0, so the query also works before the
    // receiving warehouse has a stock row.
    const QString received = QStringLiteral("select coalesce(sum(KCSL), 0) from KC_KCDTB where BMBM = '02' and CKBM = '02'");
    // The sending side is booked in both cases: 10 − 2 = 8.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where BMBM = '01' and SCPH = 'B2'")), D("8"));
    // Awaiting receipt, the five pieces have left one warehouse and are not in the other yet.
    QCOMPARE(num(received), confirm ? D("0") : D("5"));
    QCOMPARE(db().scalar(QStringLiteral("select YS from DBD_ZB where ID = ?"), {number}).toString(),
             confirm ? QStringLiteral("F") : QStringLiteral("T"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbMessage"))->text(),
             confirm ? QStringLiteral("【待收货】") : QString());
    // The receiving side takes the batch at the transfer amount 7, not at the sending side's cost
    // 6.
    if (!confirm)
        QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where BMBM = '02' and SCPH = 'B2'")), D("7"));
    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    // The cancel has to undo either form, so the checks from here on do not depend on confirm.
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where BMBM = '01' and SCPH = 'B2'")), D("10"));
    QCOMPARE(num(received), D("0"));
    QCOMPARE(db().scalar(QStringLiteral("select YS from DBD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
}

void InventoryWindowsTest::transferReviewSignsAndAudits()
{
    Said said;
    // Set before the transfer is stored, because it also decides whether new lines are marked as
    // reviewed.
    CurrentLogin().GspCheckEnabled = true;
    // The signing employee needs the review post and a password; the column takes the hash, which
    // the signature compares with what is typed.
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, MM) values('0102', '复核员', '01', '复核岗', ?)"),
                 {HashPassword(QStringLiteral("fh-pw"))});
    const QString number = storedTransfer("tbSave", QStringLiteral("保存成功！"));
    QVERIFY(!number.isEmpty());
    {
        // Under GSP the transfer is audited in the approval centre; new lines carry no review.
        TFormKC_DBD w;
        w.openNumber(number);
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
        QVERIFY(w.document().lines.text(0, u"FHJL").isEmpty());
    }
    // The factory returns a plain pointer, and the unique_ptr takes the ownership here.
    std::unique_ptr<TFormKC_DBD> r(TFormKC_DBD::createForReview(number));
    r->show();
    QCOMPARE(r->windowTitle(), QStringLiteral("调拨单复核 ( 单号: ") + number + QStringLiteral(" )"));
    QVERIFY(r->findChild<QWidget *>(QStringLiteral("Panel_FH"))->isVisible());
    // Signs once with the given password and returns whether the dialog appeared. The handler is
    // armed before the click, because click() stays inside the modal dialog until it closes.
    auto sign = [&](const char *password) {
        bool seen = false;
        WhenModal<TFormSign>(
            [password](TFormSign *d) {
                auto *names = d->findChild<QComboBox *>(QStringLiteral("cbCZY"));
                names->setCurrentIndex(names->findText(QStringLiteral("复核员")));
                d->findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(QString::fromLatin1(password));
                d->confirm();
                // A wrong password leaves the dialog open; it is rejected then, or the click would
                // not return.
                if (d->isVisible())
                    d->reject();
            },
            &seen);
        r->findChild<QPushButton *>(QStringLiteral("btSign"))->click();
        return seen;
    };
    // A wrong password signs nothing.
    QVERIFY(sign("wrong"));
    QVERIFY(r->document().lines.text(0, u"FHR2").isEmpty());
    QVERIFY(sign("fh-pw"));
    // The signature is entered as the employee's name in the lines, which is checked before
    // anything is stored.
    QCOMPARE(r->document().lines.text(0, u"FHR2"), QStringLiteral("复核员"));
    QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("btAllPassed")), Qt::LeftButton);
    QCOMPARE(r->document().lines.text(0, u"ZLZK"), QStringLiteral("合格"));
    auto *ok = r->findChild<QPushButton *>(QStringLiteral("btOK"));
    // Enabled now that the lines are signed and passed, while the ordinary window had the same
    // button disabled.
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    // Read from the line table, so the audit has stored the signature along with the booking.
    QCOMPARE(db().scalar(QStringLiteral("select FHR2 from DBD_MX where ID = ?"), {number}).toString(),
             QStringLiteral("复核员"));
}

void InventoryWindowsTest::transferPageSubtotal()
{
    Said said;
    // The probe is an ordinary transfer window, so startTransfer() and the edits work on it
    // unchanged.
    TransferProbe w;
    QVERIFY(!startTransfer(w).isEmpty());
    // Three lines of B1 at 2 and B2 at 3: JE 2, 2, 3 (one per line).
    setCell(w, 0, "SPBM", QStringLiteral("QXJ"));
    for (int i = 1; i < 3; ++i) {
        const int row = w.appendLine();
        setCell(w, row, "SPBM", QStringLiteral("QXJ"));
    }
    // Each new line starts with B1; moving the last one to B2 gives it another amount, so the two
    // subtotals differ.
    setCell(w, 2, "SCPH", QStringLiteral("B2"));
    QCOMPARE(w.document().lines.decimal(2, u"JE"), D("3"));
    ResolvedPrintFormat format;
    format.rows = 2;
    w.preparePrint(format);
    QCOMPARE(w.printVariable(QStringLiteral("AllRows"), 0), QStringLiteral("2"));
    // For CurrentXJ the second argument is the page, counted from 1: 2 + 2 = 4, then 3.
    QCOMPARE(w.printVariable(QStringLiteral("CurrentXJ"), 1), QStringLiteral("4"));
    QCOMPARE(w.printVariable(QStringLiteral("CurrentXJ"), 2), QStringLiteral("3"));
    // The device's stock in the sending warehouse: 3 + 10.
    QCOMPARE(w.printVariable(QStringLiteral("KCSL"), 0), QStringLiteral("13"));
}

void InventoryWindowsTest::transferInListsRunTheirCommands()
{
    Said said;
    // With the confirmation on, the audit leaves the transfer waiting, which is what puts it into
    // the receipt list.
    CurrentLogin().ConfirmTransfer = true;
    const QString number = storedTransfer("btOK", QStringLiteral("审核通过成功！"));
    QVERIFY(!number.isEmpty());
    // QR and YS read as one text, so the path of the transfer shows at a glance: FF after the
    // audit, TF after the receipt, TT after the acceptance.
    auto flags = [&] {
        const RowSet h = db().select(QStringLiteral("select QR, YS from DBD_ZB where ID = ?"), {number});
        return h.text(0, u"QR") + h.text(0, u"YS");
    };
    const QString received = QStringLiteral("select coalesce(sum(KCSL), 0) from KC_KCDTB where BMBM = '02'");
    // Created after the transfer was audited, so that it is listed as soon as the window opens.
    TFormKC_DRSH receipt;
    receipt.show();
    QCOMPARE(receipt.model()->rowCount(), 1);
    auto *receiptCmd = receipt.findChild<QToolButton *>(QStringLiteral("sbCmd"));
    QCOMPARE(receiptCmd->text(), QStringLiteral("确认收货[Q]"));
    {
        // The scope ends these scripted answers before the next set is created for the second
        // click.
        ScriptedPrompts no({IdNo});
        QTest::mouseClick(receiptCmd, Qt::LeftButton);
        QCOMPARE(no.asked.value(0).text, QStringLiteral("您确信要执行[确认收货]吗?"));
    }
    // No leaves both flags as they were, and the transfer stays in the list.
    QCOMPARE(flags(), QStringLiteral("FF"));
    {
        ScriptedPrompts yes({IdYes});
        QTest::mouseClick(receiptCmd, Qt::LeftButton);
    }
    QCOMPARE(said.texts.last(), QStringLiteral("确认收货成功！"));
    QCOMPARE(flags(), QStringLiteral("TF"));
    QCOMPARE(receipt.model()->rowCount(), 0);
    // Confirming the receipt takes the transfer off this list but books no stock yet; the
    // acceptance does that.
    QCOMPARE(num(received), D("0"));

    // Opened after the receipt is confirmed, as the acceptance list shows transfers that have
    // reached that step.
    TFormKC_DRYS acceptance;
    acceptance.show();
    QCOMPARE(acceptance.model()->rowCount(), 1);
    QCOMPARE(acceptance.lineModel()->rowCount(), 1);
    auto *acceptCmd = acceptance.findChild<QToolButton *>(QStringLiteral("sbCmd"));
    // A user without the right to confirm is refused before any question.
    const LoginContext admin = CurrentLogin();
    CurrentLogin().UserLoginName = QStringLiteral("zhang");
    CurrentLogin().UserQX_QT = QStringLiteral("'DRQX'");
    {
        ScriptedPrompts yes({IdYes});
        QTest::mouseClick(acceptCmd, Qt::LeftButton);
        // Although a Yes is ready, no question is asked: the right is checked before it.
        QVERIFY(yes.asked.isEmpty());
    }
    QVERIFY(said.texts.last().startsWith(QStringLiteral("对不起，您没有[")));
    QCOMPARE(flags(), QStringLiteral("TF"));
    CurrentLogin() = admin;
    {
        ScriptedPrompts yes({IdYes});
        QTest::mouseClick(acceptCmd, Qt::LeftButton);
    }
    QCOMPARE(said.texts.last(), QStringLiteral("确认验收成功！"));
    QCOMPARE(flags(), QStringLiteral("TT"));
    // The one piece of the transfer arrives with the acceptance.
    QCOMPARE(num(received), D("1"));

    // The received list: the command cancels, refused while the transfer stands accepted.
    QTest::mouseClick(receipt.findChild<QRadioButton *>(QStringLiteral("RadioButton2")), Qt::LeftButton);
    // Switching the list changes its rows and the meaning of the same button, which is why its
    // caption is compared again.
    QCOMPARE(receipt.model()->rowCount(), 1);
    QCOMPARE(receiptCmd->text(), QStringLiteral("取消收货[Q]"));
    {
        ScriptedPrompts yes({IdYes});
        QTest::mouseClick(receiptCmd, Qt::LeftButton);
        // The refusal comes before the question here as well, since the acceptance has to be
        // cancelled first.
        QVERIFY(yes.asked.isEmpty());
    }
    QCOMPARE(said.texts.last(), QStringLiteral("该单已确认验收，取消收货前，请先取消验收！"));
    QCOMPARE(flags(), QStringLiteral("TT"));
}

void InventoryWindowsTest::transferAppliedPriceReprices()
{
    Said said;
    {
        // The block destroys the window at its end, so the next one has to take the applied price
        // from where it was kept.
        TFormKC_DBD w;
        QVERIFY(!startTransfer(w).isEmpty());
        setCell(w, 0, "SPBM", QStringLiteral("QXJ"));
        auto *price = w.findChild<QComboBox *>(QStringLiteral("DBComboBox_JG"));
        QCOMPARE(price->currentText(), QStringLiteral("成本价"));
        // 成本价, 批发价, 零售价: the retail price 12 against the batch's cost 2.
        price->setFocus();
        QTest::keyClick(price, Qt::Key_Down);
        QTest::keyClick(price, Qt::Key_Down);
        const Document &doc = w.document();
        QCOMPARE(doc.header.text(0, u"SYJG"), QStringLiteral("零售价"));
        QCOMPARE(doc.lines.decimal(0, u"JE"), D("12"));
        // The cost stays at the batch's 2 while the amount becomes 12, so the header's difference
        // is 10.
        QCOMPARE(doc.lines.decimal(0, u"DBCB"), D("2"));
        QCOMPARE(doc.header.decimal(0, u"ZCE"), D("10"));
        // A new line takes the applied price too.
        const int added = w.appendLine();
        setCell(w, added, "SPBM", QStringLiteral("QXJ"));
        QCOMPARE(doc.lines.decimal(added, u"DJ"), D("12"));
        // The new line has its price from the choice and its cost from the batch; the two must not
        // be mixed up.
        QCOMPARE(doc.lines.decimal(added, u"CBJJ"), D("2"));
        QTest::keyClick(price, Qt::Key_Up);
        QTest::keyClick(price, Qt::Key_Up);
        QCOMPARE(doc.lines.decimal(added, u"DJ"), D("2"));
        // Back at cost, price and cost are equal on both lines, and the difference disappears.
        QCOMPARE(doc.header.decimal(0, u"ZCE"), D("0"));
        // One step down leaves 批发价 chosen, neither the first nor the last entry, so the next
        // window cannot show it by chance.
        QTest::keyClick(price, Qt::Key_Down);
        // The transfer is unsaved, so closing may ask; the answer must be ready before close().
        ScriptedPrompts leave({IdYes});
        w.close();
    }
    // Kept for the next window; a user without YJDB has it fixed to the cost.
    TFormKC_DBD kept;
    QCOMPARE(kept.findChild<QComboBox *>(QStringLiteral("DBComboBox_JG"))->currentText(), QStringLiteral("批发价"));
    CurrentLogin().UserLoginName = QStringLiteral("zhang");
    TFormKC_DBD fixed;
    auto *box = fixed.findChild<QComboBox *>(QStringLiteral("DBComboBox_JG"));
    // The kept 批发价 does not apply to this user: the box shows the cost price and is locked.
    QCOMPARE(box->currentText(), QStringLiteral("成本价"));
    QVERIFY(!box->isEnabled());
}

// "全部调拨(&V)": one line per stock row with its whole quantity, under the category chosen.
void InventoryWindowsTest::transferTakesTheWholeStockOfACategory()
{
    Said said;
    // Moves the expired device to a second category, which makes the categories give different
    // batches.
    db().execute(QStringLiteral("update BM_SP set LB = '2' where BM = 'E001'"));
    db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, CC) values('1', '耗材', 1), ('2', '设备', 1)"));
    const struct {
        const char *category;
        QStringList batches;
        const char *firstQuantity;
    } cases[] = {{"%", {"B1", "B2", "X1"}, "3"}, {"1", {"B1", "B2"}, "3"}, {"2", {"X1"}, "2"}};
    for (const auto &c : cases) {
        // A new window and transfer for each category, so lines of the previous one cannot be
        // counted.
        TFormKC_DBD w;
        QVERIFY(!startTransfer(w).isEmpty());
        auto *category = w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_LB"));
        category->setCurrentIndex(category->findData(QString::fromLatin1(c.category)));
        // findData gives −1 for an unknown category; checked here, before btALL would run with
        // nothing chosen.
        QVERIFY2(category->currentIndex() >= 0, c.category);
        click(w, "btALL");
        const Document &doc = w.document();
        QStringList batches;
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            batches << doc.lines.text(r, u"SCPH");
        QCOMPARE(batches, c.batches);
        QCOMPARE(doc.lines.decimal(0, u"SL"), D(c.firstQuantity));
        // Each line at its row's cost, which the sending side books.
        QCOMPARE(doc.lines.decimal(0, u"CBJJ"), doc.lines.decimal(0, u"DJ"));
        // The lines are at cost, so amount and cost agree and the difference is zero.
        QCOMPARE(doc.header.decimal(0, u"ZCE"), Decimal());
        ScriptedPrompts leave({IdYes});
        w.close();
    }
}

// The reference sources: a replenishment spread over the sending stock (two batches, and none
// for a device without stock), a stock-in copied with its batch under the retail price.
void InventoryWindowsTest::transferCopiesItsSources()
{
    Said said;
    const QDateTime day(QDate(2026, 3, 5), QTime(0, 0));
    db().execute(QStringLiteral("insert into BHD_ZB(ID, RQ, BMBM, SH) values('BH0001', ?, '01', 'T')"), {day});
    // The replenishment asks 10 of A001, more than B1 holds, and 4 of a device without stock.
    db().execute(QStringLiteral("insert into BHD_MX(ID, XH, SPBM, SPMC, SL) values('BH0001', 1, 'A001', '器械甲', 10), "
                                "('BH0001', 2, 'Z001', '器械无库存', 4)"));
    db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, SH) values('RK0001', ?, '01', 'T')"), {day});
    // Batch N1 is not in the sending stock, so finding it in the transfer shows that it was copied
    // from the source.
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SCPH, SL, DJ, JE, CB) "
                                "values('RK0001', 1, 'A001', '器械甲', 'N1', 2, 5, 10, 'A')"));
    const struct {
        const char *table, *number;
        bool retail;
        QStringList batches;
        QList<Decimal> quantities, prices, costs;
    } cases[] = {
        {"BHD_ZB", "BH0001", false, {"B1", "B2", ""}, {D("3"), D("7"), D("4")}, {D("2"), D("3"), D("0")},
         {D("2"), D("3"), D("0")}},
        {"RKD_ZB", "RK0001", true, {"N1"}, {D("2")}, {D("12")}, {D("5")}},
    };
    for (const auto &c : cases) {
        TFormKC_DBD w;
        QVERIFY(!startTransfer(w).isEmpty());
        // Chosen before copying, so the copied lines are priced by it as they arrive.
        if (c.retail) {
            auto *price = w.findChild<QComboBox *>(QStringLiteral("DBComboBox_JG"));
            price->setFocus();
            QTest::keyClick(price, Qt::Key_Down);
            QTest::keyClick(price, Qt::Key_Down);
        }
        // The menu actions are named after the source's header table, so the table name in the
        // case picks the entry.
        QAction *item = w.findChild<QToolButton *>(QStringLiteral("tbCK"))
                            ->menu()
                            ->findChild<QAction *>(QStringLiteral("PopupMenu1_") + QString::fromLatin1(c.table));
        QVERIFY(item);
        bool seen = false;
        const QString number = QString::fromLatin1(c.number);
        // Armed before trigger(), which opens the modal source list. The handler lists the one
        // number and takes it, and that closes the dialog.
        WhenModal<TFormCX_CKDJ>(
            [number](TFormCX_CKDJ *d) {
                d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(number);
                d->listByNumber();
                d->choose();
            },
            &seen);
        item->trigger();
        QVERIFY(seen);
        const Document &doc = w.document();
        QStringList batches;
        QList<Decimal> quantities, prices, costs;
        // Collected column by column, so one comparison covers the number of lines, their order
        // and their values.
        for (int r = 0; r < doc.lines.rowCount(); ++r) {
            batches << doc.lines.text(r, u"SCPH");
            quantities << doc.lines.decimal(r, u"SL");
            prices << doc.lines.decimal(r, u"DJ");
            costs << doc.lines.decimal(r, u"CBJJ");
        }
        QCOMPARE(batches, c.batches);
        QCOMPARE(quantities, c.quantities);
        QCOMPARE(prices, c.prices);
        QCOMPARE(costs, c.costs);
        // No source is marked used.
        QVERIFY(w.document().sourcesToMark.isEmpty());
        // The transfer was not saved; Yes lets the window close without a stored document.
        ScriptedPrompts leave({IdYes});
        w.close();
    }
}

// The barcode box: a short code finds the device, "+n" goes to the quantity (spread over the
// batches), a decimal to the price, a serial number of a stock row names its batch.
void InventoryWindowsTest::transferBarcodeRoutes()
{
    Said said;
    // B3 expires last and so would not be taken first; the serial has to name it. Its cost 7
    // differs from those of B1 and B2.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) "
                                "values('01', '01', '主仓', 'A001', 'B3', '', 'SN20260000000001', '', 1, 7, 7, ?)"),
                 {QDateTime(QDate(2099, 12, 31), QTime(0, 0))});
    TFormKC_DBD w;
    QVERIFY(!startTransfer(w).isEmpty());
    auto scan = [&](const char *text) { scanInto(w, text); };
    const Document &doc = w.document();
    scan("TM001");
    // The short code takes the earliest batch, as typing the device into the grid does.
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("B1"));
    scan("+5");
    // "+5" is spread here, 3 from B1 and 2 from B2, while the assembly window keeps the scanned
    // quantity on one line.
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.decimal(1, u"SL"), D("2"));
    QCOMPARE(doc.lines.decimal(1, u"DBCB"), D("6"));
    // The spreading may move the current line, so it is asked for and not assumed; the scanned
    // price goes to that line.
    const int current = w.currentLine();
    scan("4.5");
    QCOMPARE(doc.lines.decimal(current, u"DJ"), D("4.5"));
    scan("SN20260000000001");
    QCOMPARE(doc.lines.rowCount(), 3);
    QCOMPARE(doc.lines.text(2, u"SCPH"), QStringLiteral("B3"));
    // The serial adds a line of its own with its batch at that batch's cost.
    QCOMPARE(doc.lines.decimal(2, u"CBJJ"), D("7"));
}

void InventoryWindowsTest::transferPackagesHotKeysAndReviewPanels()
{
    Said said;
    // Ten to a package, with purchase price and batch cost both 4, so the amounts below are simply
    // quantity × 4.
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB, YXQX, MJSL) values "
                                "('P001', 'TM010', '整件器械', 4, 'T', 'M', 'ZJQ', '1', 0, 10)"));
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                "values('01', '01', '主仓', 'P001', '', '', '', '', 100, 400, 4)"));
    QString number;
    {
        TFormKC_DBD w;
        number = startTransfer(w);
        QVERIFY(!number.isEmpty());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("AllPanel"))->isVisible());
        // The packages follow the quantity by the pack size 10, and the quantity the packages.
        setCell(w, 0, "SPBM", QStringLiteral("ZJQ"));
        const Document &doc = w.document();
        QCOMPARE(doc.lines.decimal(0, u"SL"), D("1"));
        // One piece is less than a package, so it counts as a loose piece.
        QCOMPARE(doc.lines.decimal(0, u"SS"), D("1"));
        const struct {
            // The steps follow on from each other. 25 is 2 packages and 5 loose; setting 3
            // packages gives 30 with none loose; setting 4 loose gives 3 × 10 + 4 = 34. The
            // amounts are 100, 120 and 136.
            const char *field, *value, *sl, *js, *ss, *je;
        } steps[] = {{"SL", "25", "25", "2", "5", "100"}, {"JS", "3", "30", "3", "0", "120"}, {"SS", "4", "34", "3", "4", "136"}};
        for (const auto &step : steps) {
            setCell(w, 0, step.field, QString::fromLatin1(step.value));
            QCOMPARE(doc.lines.decimal(0, u"SL"), D(step.sl));
            QCOMPARE(doc.lines.decimal(0, u"JS"), D(step.js));
            QCOMPARE(doc.lines.decimal(0, u"SS"), D(step.ss));
            QCOMPARE(doc.lines.decimal(0, u"JE"), D(step.je));
        }
        // The header adds up packages and loose pieces separately; with one line its totals equal
        // that line.
        QCOMPARE(doc.header.decimal(0, u"ZJS"), D("3"));
        QCOMPARE(doc.header.decimal(0, u"ZSS"), D("4"));
        // 131 and 132: the sending and the receiving department.
        for (const auto &[action, box] : {std::pair{131, "DBEdit_DCBMBM"}, std::pair{132, "DBEdit_DRBMBM"}}) {
            // The return value tells that the window handled the action, the focus that it went to
            // the right box.
            QVERIFY(w.runHotKeyAction(action));
            QCOMPARE(w.focusWidget(), w.findChild<QWidget *>(QString::fromLatin1(box)));
        }
        // Stored so that the review below can open the transfer by its number.
        click(w, "tbSave");
        QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    }
    // 410 is offered to the transfer.
    QVERIFY(db().scalar(QStringLiteral("select RANGE from GG_KEY_HOT where XH = 410")).toString().contains(QStringLiteral("DBD,")));
    // The review hides the status label, the barcode box, the category box and btALL; the applied
    // price is locked.
    std::unique_ptr<TFormKC_DBD> r(TFormKC_DBD::createForReview(number));
    // A child widget does not count as visible until its window is shown; without this the check
    // for hidden parts would pass for nothing.
    r->show();
    QVERIFY(r->findChild<QWidget *>(QStringLiteral("Panel_FH"))->isVisible());
    // The ordinary window showed AllPanel above, so the review form must have hidden it.
    for (const char *hidden : {"lbMessage", "AllPanel", "btALL", "BarcodePanel", "Edit_Codebar", "ToolPanel"})
        QVERIFY2(!r->findChild<QWidget *>(QString::fromLatin1(hidden))->isVisible(), hidden);
    QVERIFY(!r->findChild<QComboBox *>(QStringLiteral("DBComboBox_JG"))->isEnabled());
    QVERIFY(r->findChild<QWidget *>(QStringLiteral("btOK"))->isVisible());
}

// The classes with Q_OBJECT are declared in this .cpp, which is why the generated .moc is included
// after the main function.
QTEST_MAIN(InventoryWindowsTest)
#include "InventoryWindowsTest.moc"
