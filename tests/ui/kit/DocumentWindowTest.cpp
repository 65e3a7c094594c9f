// The shared document window on a stock-in window of the tests: new, typed codes and the line
// recalculation, save, audit, cancel and delete through buttons and hot keys, the loader, the
// barcode box, the close question, export after a quiet save, review mode and MDI placement.
#include "KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/kit/AssignJE1Form.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/ImportDataForm.h"
#include "ui/kit/InputPSID1Form.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/DeviceHistoryForms.h"

#include <QApplication>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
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

DocumentWindowDeclaration StockInDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind = PurchaseStockInKind();
    d.objectName = QStringLiteral("TFormTest_RKD");
    d.columns = {
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, GridFooterCell::Sum},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, GridFooterCell::Sum},
        {QStringLiteral("CKBM"), QStringLiteral("仓库编码"), 60, true},
    };
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        {QStringLiteral("BMBM"), QStringLiteral("部门："), {}, DocumentAction::FocusDepartment},
        {QStringLiteral("JBRBM"), QStringLiteral("入库人："), {}, DocumentAction::FocusPerson},
    };
    d.totals = {
        {QStringLiteral("SL"), QStringLiteral("ZSL"), QStringLiteral("总数量")},
        {QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")},
        {QStringLiteral("JE"), QStringLiteral("YJS"), QStringLiteral("总金额")},
        {QStringLiteral("JE"), QStringLiteral("WJS"), QStringLiteral("总金额")},
    };
    d.barcodeBox = true;
    d.settlementHistory = true;
    d.voucherView = true;
    d.goodsPickerNeeds = {{QStringLiteral("DWBM"), QStringLiteral("供货商")}, {QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.printAmountColumn = QStringLiteral("YJS");
    d.importButton = true;
    d.references = {{QStringLiteral("采购订货单(&D)"), QStringLiteral("采购订货单"), QStringLiteral("DHD_ZB"), 4,
                     QStringLiteral("WDSL")}};
    d.amountAllocation = true;
    return d;
}

// An outgoing test kind over the loss-report tables: header warehouse, batches taken on the quantity.
DocumentWindowDeclaration LossDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind.kind = QStringLiteral("BSD");
    d.kind.title = QStringLiteral("报损单");
    d.kind.stock.direction = StockDirection::Outgoing;
    d.kind.stock.warehouseFromLine = false;
    d.objectName = QStringLiteral("TFormTest_BSD");
    d.lineKind = LineKind::Purchase;
    d.columns = {
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 80, true},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, GridFooterCell::Sum},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, GridFooterCell::Sum},
    };
    d.headerFields = {
        {QStringLiteral("BMBM"), QStringLiteral("部门："), {}, DocumentAction::FocusDepartment},
        {QStringLiteral("JBRBM"), QStringLiteral("经办人："), {}, DocumentAction::FocusPerson},
        {QStringLiteral("CKBM"), QStringLiteral("仓库："), {}, DocumentAction::None},
    };
    d.barcodeBox = true;
    d.takeBatchesOnQuantity = true;
    return d;
}

class TestLossWindow : public DocumentWindow {
    Q_OBJECT
public:
    TestLossWindow() : DocumentWindow(LossDeclaration()) {}
    int departmentChanges = 0;

protected:
    void departmentChanged() override { ++departmentChanges; }
};

// A window using the declared extras and the hooks: a hidden column, a person list, a date-time
// box, the memo kept editable after the audit; it counts postings and refuses lookups on demand.
DocumentWindowDeclaration HookedDeclaration()
{
    DocumentWindowDeclaration d = StockInDeclaration();
    d.objectName = QStringLiteral("TFormTest_RKD2");
    DocumentColumn hidden{QStringLiteral("HWBH"), QStringLiteral("货位"), 60};
    hidden.hidden = true;
    d.columns.append(hidden);
    for (DocumentHeaderField &f : d.headerFields)
        if (f.column == u"JBRBM") {
            f.choices = [](DocumentWindow &w) {
                return w.connection().select(QStringLiteral("select BM, MC from BM_YG where BMBM = ? order by BM"),
                                            {w.document().header.text(0, u"BMBM")});
            };
            f.nameColumn = QStringLiteral("JBRMC");
        }
    DocumentHeaderField due{QStringLiteral("FKQZ"), QStringLiteral("付款期至："), {}};
    due.dateTime = true;
    d.headerFields.append(due);
    d.memoAfterAudit = true;
    return d;
}

class HookedWindow : public DocumentWindow {
    Q_OBJECT
public:
    HookedWindow() : DocumentWindow(HookedDeclaration()) {}
    QList<std::pair<PostAction, bool>> posted;
    bool refuseLookup = false;
    int lookups = 0;

protected:
    void afterPosted(PostAction action, bool ok) override { posted.append({action, ok}); }
    bool beforeGoodsLookup(int) override
    {
        ++lookups;
        return !refuseLookup;
    }
};

// A concrete window: the declaration and nothing else.
class TestStockInWindow : public DocumentWindow {
    Q_OBJECT
public:
    TestStockInWindow() : DocumentWindow(StockInDeclaration()) {}
};

// The hot keys of the test: F9 audit, F10 cancel, F7/F8 prior/next, F6 delete line, F2 the number box.
const QList<std::pair<int, int>> kKeys = {{501, 0x78}, {502, 0x79}, {701, 0x76}, {702, 0x77}, {801, 0x75}, {101, 0x71}};

LoginContext Admin()
{
    LoginContext ctx = TestAdminLogin();
    ctx.DefaultJSFS = QStringLiteral("01");
    ctx.CompanyName = QStringLiteral("测试公司");
    ctx.HideCost = false;
    ctx.LockDocDate = false;
    return ctx;
}

} // namespace

class DocumentWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newSaveAuditCancelDeleteReachTheDatabase();
    void loaderKeepsOtherMakersDocumentsClosed();
    void priorAndNextAndTheNumberBoxFocus();
    void barcodeBoxAndLineHotKeys();
    void closeQuestionGuardsUnsavedChanges();
    void exportSavesQuietlyFirstAndStopsOnAFailedSave();
    void reviewModeLocksEditingButKeepsTheAudit();
    void openerShowsTheWindowAsAnMdiChild();
    void departmentChangeAndBatchTakingOfAnOutgoingDocument();
    void referenceImportAndAllocationOpenTheSharedDialogs();
    void lineHotKeysOpenBatchSerialSearchAndDistribution();
    void declaredExtrasAndHooks();
    void numberTakenOnAnotherComputerKeepsTheNewDocument();
    void numberOfAnotherDepartmentStaysClosed();

private:
    Connection &db() { return m_set->db(); }
    std::unique_ptr<TestStockInWindow> makeWindow()
    {
        auto w = std::make_unique<TestStockInWindow>();
        w->show();
        return w;
    }
    // A new document of supplier 10001 with one line of goods A001 × quantity into warehouse 01.
    QString fillNew(TestStockInWindow &w, const char *quantity);
    QLineEdit *box(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        // The window takes the value into the document and shows the recalculated line itself.
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    QString storedSH(const QString &id)
    {
        return db().scalar(QStringLiteral("select SH from RKD_ZB where ID = ?"), {id}).toString();
    }
    Decimal stock()
    {
        return Decimal::fromVariant(
            db().scalar(QStringLiteral("select coalesce(sum(KCSL), 0) from KC_KCDTB where SPBM = 'A001'")));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void DocumentWindowTest::init()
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
    for (const auto &[action, key] : kKeys) {
        db().execute(QStringLiteral("update GG_KEY_HOT set KEY_VALUE = null where KEY_VALUE = ?"), {key});
        db().execute(QStringLiteral("delete from GG_KEY_HOT where XH = ?"), {action});
        db().execute(QStringLiteral("insert into GG_KEY_HOT(XH, ITEM, MOD_VALUE, KEY_VALUE, RANGE) values(?, 'T', 0, ?, 'RKD,')"),
                     {action, key});
    }
}

void DocumentWindowTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

QString DocumentWindowTest::fillNew(TestStockInWindow &w, const char *quantity)
{
    w.newDocument();
    const QString number = w.numberBox()->text();
    if (!w.document().isNew)
        return {};
    QTest::keyClicks(box(w, "DBEdit_DWBM"), QStringLiteral("10001"));
    QTest::keyClicks(box(w, "DBEdit_BMBM"), QStringLiteral("01"));
    QTest::keyClicks(box(w, "DBEdit_JBRBM"), QStringLiteral("000"));
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    setCell(w, 0, "SL", QVariant::fromValue(Decimal::fromString(QString::fromLatin1(quantity))));
    setCell(w, 0, "CKBM", QStringLiteral("01"));
    return number;
}

void DocumentWindowTest::newSaveAuditCancelDeleteReachTheDatabase()
{
    Said said;
    auto w = makeWindow();
    const QString number = fillNew(*w, "3");
    QVERIFY(!number.isEmpty());
    // The typed barcode found the goods; the edited quantity recalculated the amount and totals.
    const Document &doc = w->document();
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("A001"));
    QCOMPARE(doc.lines.text(0, u"SPMC"), QStringLiteral("器械甲"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), Decimal(5));
    QCOMPARE(doc.lines.decimal(0, u"JE"), Decimal(15));
    QCOMPARE(doc.header.decimal(0, u"YJS"), Decimal(15));
    QCOMPARE(w->lineModel()->displayText(0, w->lineModel()->columnOf(QStringLiteral("SPMC"))), QStringLiteral("器械甲"));
    QCOMPARE(w->grid()->footer()->cellText(w->lineModel()->columnOf(QStringLiteral("SPBM"))), QStringLiteral("合  计"));
    // An empty line is dropped by the save.
    w->appendLine();
    QCOMPARE(w->document().lines.rowCount(), 2);

    w->findChild<QToolButton *>(QStringLiteral("tbSave"))->click();
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(w->lineModel()->rowCount(), 1);
    QCOMPARE(db().scalar(QStringLiteral("select DWBM from RKD_ZB where ID = ?"), {number}).toString(), QStringLiteral("10001"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select JE from RKD_MX where ID = ? and XH = 1"), {number})),
             Decimal(15));
    QCOMPARE(storedSH(number), QStringLiteral("F"));

    auto *ok = w->findChild<QPushButton *>(QStringLiteral("btOK"));
    auto *notOk = w->findChild<QPushButton *>(QStringLiteral("btNotOK"));
    QVERIFY(ok->isEnabled());
    QVERIFY(!notOk->isEnabled());

    // F9: audit. The stock arrives, the buttons turn, the lines lock.
    QTest::keyClick(w->grid(), Qt::Key_F9);
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(storedSH(number), QStringLiteral("T"));
    QCOMPARE(stock(), Decimal(3));
    QVERIFY(!ok->isEnabled());
    QVERIFY(notOk->isEnabled());
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btDYPZ"))->isEnabled());
    const QModelIndex sl = w->lineModel()->index(0, w->lineModel()->columnOf(QStringLiteral("SL")));
    QVERIFY(!(w->lineModel()->flags(sl) & Qt::ItemIsEditable));
    QVERIFY(!w->setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(Decimal(9))));
    QVERIFY(!box(*w, "DBEdit_DWBM")->isEnabled());
    // An audited document is not deleted, and a second audit key does nothing.
    w->findChild<QToolButton *>(QStringLiteral("tbDelete"))->click();
    QCOMPARE(said.texts.last(), QStringLiteral("该单已审核通过，不能删除！"));
    QVERIFY(!w->runHotKeyAction(501));
    QCOMPARE(stock(), Decimal(3));

    // F10: cancel the audit; the stock leaves again.
    QTest::keyClick(w->grid(), Qt::Key_F10);
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    QCOMPARE(storedSH(number), QStringLiteral("F"));
    QCOMPARE(stock(), Decimal(0));
    QCOMPARE(db().scalar(QStringLiteral("select SHR from RKD_ZB where ID = ?"), {number}).toString(), QStringLiteral("管理员"));

    // Delete: "No" keeps it, "Yes" removes header and lines and empties the number box.
    {
        ScriptedPrompts prompts({IdNo});
        w->findChild<QToolButton *>(QStringLiteral("tbDelete"))->click();
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, QStringLiteral("您确信要删除该单吗?"));
    }
    QVERIFY(db().exists(QStringLiteral("select 1 from RKD_ZB where ID = ?"), {number}));
    {
        ScriptedPrompts prompts({IdYes});
        w->findChild<QToolButton *>(QStringLiteral("tbDelete"))->click();
    }
    QCOMPARE(said.texts.last(), QStringLiteral("删除成功！"));
    QVERIFY(!db().exists(QStringLiteral("select 1 from RKD_ZB where ID = ?"), {number}));
    QVERIFY(!db().exists(QStringLiteral("select 1 from RKD_MX where ID = ?"), {number}));
    QVERIFY(w->numberBox()->text().isEmpty());
    QVERIFY(!w->document().isOpen());
    QCOMPARE(w->lineModel()->rowCount(), 0);
}

void DocumentWindowTest::loaderKeepsOtherMakersDocumentsClosed()
{
    Said said;
    db().execute(QStringLiteral("insert into RKD_ZB(ID, ZDR, SH, DWBM) values('RK0001', '王五', 'F', '10001')"));
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SL) values('RK0001', 1, 'A001', '器械甲', 2)"));

    // The administrator sees it: header boxes and lines follow the stored rows.
    {
        auto w = makeWindow();
        w->openNumber(QStringLiteral("RK0001"));
        QVERIFY(w->document().isOpen());
        QVERIFY(!w->document().isNew);
        QCOMPARE(box(*w, "DBEdit_DWBM")->text(), QStringLiteral("10001"));
        QCOMPARE(w->lineModel()->rowCount(), 1);
        // Typing into the number box closes the document until the loader runs again.
        QTest::keyClicks(w->numberBox(), QStringLiteral("X"));
        QVERIFY(!w->document().isOpen());
        QCOMPARE(w->lineModel()->rowCount(), 0);
    }

    // A clerk without SEE_ALL_DJ: the right's message, an empty number box, nothing loaded;
    // without the "Add" right a free number stays closed too.
    CurrentLogin().UserLoginName = QStringLiteral("lisi");
    CurrentLogin().UserCode = QStringLiteral("0101");
    CurrentLogin().UserDisplayName = QStringLiteral("李四");
    CurrentLogin().UserQX_DJ = QStringLiteral("'RKD1'");
    CurrentLogin().UserQX_BM = QStringLiteral("'01'");
    auto w = makeWindow();
    w->openNumber(QStringLiteral("RK0001"));
    QVERIFY(!w->document().isOpen());
    QVERIFY(w->numberBox()->text().isEmpty());
    QVERIFY2(!said.texts.isEmpty() && said.texts.last().contains(QStringLiteral("对不起，您没有[")),
             qPrintable(said.texts.join(u'|')));
    said.clear();
    w->openNumber(QStringLiteral("RK0099"));
    QVERIFY(!w->document().isOpen());
    QVERIFY(w->numberBox()->text().isEmpty());
    QVERIFY(said.texts.last().contains(QStringLiteral("新增权")));
}

void DocumentWindowTest::priorAndNextAndTheNumberBoxFocus()
{
    Said said;
    auto w = makeWindow();
    const QString first = fillNew(*w, "1");
    QVERIFY(w->saveDocument());
    const QString second = fillNew(*w, "2");
    QVERIFY(w->saveDocument());
    QVERIFY(first != second);

    // F7 goes back to the first, F8 forward to the second: each time the loader runs.
    QTest::keyClick(w->grid(), Qt::Key_F7);
    QCOMPARE(w->numberBox()->text(), first);
    QCOMPARE(w->document().lines.decimal(0, u"SL"), Decimal(1));
    QTest::keyClick(w->grid(), Qt::Key_F8);
    QCOMPARE(w->numberBox()->text(), second);
    QCOMPARE(w->document().lines.decimal(0, u"SL"), Decimal(2));

    // F2 focuses the number box; typing a number and leaving the box loads it.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w->grid(), Qt::Key_F2);
    QVERIFY(w->numberBox()->hasFocus());
    w->numberBox()->clear();
    QTest::keyClicks(w->numberBox(), first);
    QVERIFY(!w->document().isOpen());
    w->grid()->setFocus();
    QVERIFY(w->document().isOpen());
    QCOMPARE(w->document().number, first);
}

void DocumentWindowTest::barcodeBoxAndLineHotKeys()
{
    Said said;
    auto w = makeWindow();
    w->newDocument();
    QVERIFY(w->document().isNew);
    QLineEdit *bar = w->barcodeBox();
    // A barcode fills the empty first line, the next one appends; "+4" is the quantity, "6.5"
    // the price of the current line.
    QTest::keyClicks(bar, QStringLiteral("TM001"));
    QTest::keyClick(bar, Qt::Key_Return);
    QVERIFY(bar->text().isEmpty());
    QTest::keyClicks(bar, QStringLiteral("QXY"));
    QTest::keyClick(bar, Qt::Key_Return);
    const Document &doc = w->document();
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("A001"));
    QCOMPARE(doc.lines.text(1, u"SPBM"), QStringLiteral("B002"));
    QCOMPARE(w->currentLine(), 1);
    QTest::keyClicks(bar, QStringLiteral("+4"));
    QTest::keyClick(bar, Qt::Key_Return);
    QTest::keyClicks(bar, QStringLiteral("6.5"));
    QTest::keyClick(bar, Qt::Key_Return);
    QCOMPARE(doc.lines.decimal(1, u"SL"), Decimal(4));
    QCOMPARE(doc.lines.decimal(1, u"DJ"), Decimal::fromString(u"6.5"));
    QCOMPARE(doc.lines.decimal(1, u"JE"), Decimal(26));
    QCOMPARE(doc.header.decimal(0, u"ZJE"), Decimal(31));
    // An unknown code says so and changes nothing.
    QTest::keyClicks(bar, QStringLiteral("NOSUCH"));
    QTest::keyClick(bar, Qt::Key_Return);
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    QCOMPARE(doc.lines.rowCount(), 2);

    // The Insert key adds no line; F6 deletes the current one and the totals follow.
    QTest::keyClick(w->grid(), Qt::Key_Insert);
    QCOMPARE(doc.lines.rowCount(), 2);
    QTest::keyClick(w->grid(), Qt::Key_F6);
    QCOMPARE(doc.lines.rowCount(), 1);
    QCOMPARE(doc.header.decimal(0, u"ZJE"), Decimal(5));
    QTest::keyClick(w->grid(), Qt::Key_F6);
    QCOMPARE(doc.lines.rowCount(), 0);
    // On an empty grid F6 does nothing.
    QVERIFY(!w->runHotKeyAction(801));
    // The goods picker first needs the supplier; without pickers installed it says so.
    said.clear();
    QVERIFY(!w->pickGoods());
    QCOMPARE(said.texts.value(0), QStringLiteral("请先填写[供货商]！"));
}

void DocumentWindowTest::closeQuestionGuardsUnsavedChanges()
{
    Said said;
    auto w = makeWindow();
    QVERIFY(w->close()); // nothing open: no question
    w->show();
    const QString number = fillNew(*w, "1");
    {
        ScriptedPrompts prompts({IdNo});
        QVERIFY(!w->close());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
        QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompts.asked[0].flags, mb::Question);
    }
    QVERIFY(w->isVisible());
    QVERIFY(w->saveDocument());
    {
        // Saved: no question.
        ScriptedPrompts prompts;
        QVERIFY(w->close());
        QCOMPARE(prompts.asked.size(), 0);
    }
    w->show();
    w->openNumber(number);
    w->setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(Decimal(2)));
    {
        ScriptedPrompts prompts({IdYes});
        QVERIFY(w->close());
        QCOMPARE(prompts.asked.size(), 1);
    }
}

void DocumentWindowTest::exportSavesQuietlyFirstAndStopsOnAFailedSave()
{
    Said said;
    const QString file = m_dir->filePath(QStringLiteral("out.xlsx"));
    QString askedTitle;
    const SaveFileQuestion previous = SetSaveFileQuestion(
        [&](QWidget *, const QString &, const QString &proposed, const QString &) {
            askedTitle = proposed;
            return file;
        });
    auto w = makeWindow();
    // Without a supplier the quiet save fails: its message, no file, nothing stored.
    w->newDocument();
    const QString failed = w->numberBox()->text();
    setCell(*w, 0, "SPBM", QStringLiteral("TM001"));
    QVERIFY(!w->exportDocument());
    QCOMPARE(said.texts.last(), QStringLiteral("请先填写[供货商]！"));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!db().exists(QStringLiteral("select 1 from RKD_ZB where ID = ?"), {failed}));

    said.clear();
    const QString number = fillNew(*w, "2");
    QVERIFY(w->exportDocument());
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(QFileInfo(askedTitle).fileName().startsWith(QStringLiteral("测试公司采购入库单")));
    QVERIFY(!said.texts.contains(QStringLiteral("保存成功！")));
    QVERIFY(db().exists(QStringLiteral("select 1 from RKD_MX where ID = ? and SL = 2"), {number}));
    QVERIFY(!w->document().hasPendingChanges());
    SetSaveFileQuestion(previous);
}

void DocumentWindowTest::reviewModeLocksEditingButKeepsTheAudit()
{
    Said said;
    QString number;
    {
        auto w = makeWindow();
        number = fillNew(*w, "4");
        QVERIFY(w->saveDocument());
    }
    auto w = makeWindow();
    w->openForReview(number);
    QVERIFY(w->isReviewMode());
    QCOMPARE(w->windowTitle(), QStringLiteral("采购入库单审核 ( 单号: ") + number + QStringLiteral(" )"));
    QVERIFY(!w->findChild<QToolButton *>(QStringLiteral("tbSave"))->isVisible());
    QVERIFY(!box(*w, "DBEdit_DWBM")->isEnabled());
    QVERIFY(w->lineModel()->isReadOnly());
    QVERIFY(!w->setLineValue(0, QStringLiteral("SL"), QVariant::fromValue(Decimal(1))));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btDYPZ"))->text(), QStringLiteral("打印凭证(&D)"));
    // Hot keys are ignored; the audit button works.
    QTest::keyClick(w->grid(), Qt::Key_F9);
    QCOMPARE(storedSH(number), QStringLiteral("F"));
    w->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    QCOMPARE(storedSH(number), QStringLiteral("T"));
    QCOMPARE(stock(), Decimal(4));
}

void DocumentWindowTest::openerShowsTheWindowAsAnMdiChild()
{
    Said said;
    QString number;
    {
        auto w = makeWindow();
        number = fillNew(*w, "1");
        QVERIFY(w->saveDocument());
    }
    TestMdiFrame frame;
    MdiPageControl *pages = frame.pages;
    DocumentWindow::registerOpener<TestStockInWindow>(QStringLiteral("TFormTest_RKD"));
    DocumentWindowFor(QStringLiteral("TFormTest_RKD"))(number);
    TestStockInWindow *w = FindMdiWindow<TestStockInWindow>();
    QVERIFY(w);
    QVERIFY(MdiFrameOf(w));
    QCOMPARE(w->document().number, number);
    QVERIFY(pages->indexOfName(QStringLiteral("ts_TFormTest_RKD")) >= 0);
    // A second call shows the same window on the other number.
    DocumentWindowFor(QStringLiteral("TFormTest_RKD"))(QString());
    QCOMPARE(FindMdiWindow<TestStockInWindow>(), w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!FindMdiWindow<TestStockInWindow>());
    UnregisterDocumentWindow(QStringLiteral("TFormTest_RKD"));
}


void DocumentWindowTest::departmentChangeAndBatchTakingOfAnOutgoingDocument()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('02', '门店', '')"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('21', '门店仓', '02', 'T')"));
    db().execute(QStringLiteral("update BM_SP set CB_FLAG = 'A' where BM = 'A001'"));
    // A May batch of 4 at 3.00 and a March batch of 5 at 2.00 in the shop's warehouse.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, YXQZ) values "
                                "('02', '21', 'A001', 'MAY', 4, 12, 3, '2027-05-31 00:00:00'), "
                                "('02', '21', 'A001', 'MAR', 5, 10, 2, '2027-03-31 00:00:00')"));
    TestLossWindow w;
    w.show();
    w.newDocument();
    QVERIFY(w.document().isNew);
    QTest::keyClicks(box(w, "DBEdit_JBRBM"), QStringLiteral("000"));
    QTest::keyClicks(box(w, "DBEdit_BMBM"), QStringLiteral("02"));
    QMetaObject::invokeMethod(box(w, "DBEdit_BMBM"), "editingFinished");
    // The person is chosen again, the only warehouse of the department is taken, the stock
    // department follows, the window's own effects run once.
    QCOMPARE(w.document().header.text(0, u"BMMC"), QStringLiteral("门店"));
    QVERIFY(w.document().header.text(0, u"JBRBM").isEmpty());
    QVERIFY(box(w, "DBEdit_JBRBM")->text().isEmpty());
    QCOMPARE(w.document().header.text(0, u"CKBM"), QStringLiteral("21"));
    QCOMPARE(box(w, "DBEdit_CKBM")->text(), QStringLiteral("21"));
    QCOMPARE(w.stockDept(), QStringLiteral("02"));
    QCOMPARE(w.defaultWarehouse().code, QStringLiteral("21"));
    QCOMPARE(w.departmentChanges, 1);
    QMetaObject::invokeMethod(box(w, "DBEdit_BMBM"), "editingFinished");
    QCOMPARE(w.departmentChanges, 1);

    // 7 typed on the batch-costed line: 5 from March at 2.00, 2 from May at 3.00, amounts and
    // totals recalculated.
    setCell(w, 0, "SPBM", QStringLiteral("A001"));
    QCOMPARE(w.document().lines.text(0, u"CB"), QStringLiteral("A"));
    setCell(w, 0, "SL", QStringLiteral("7"));
    const Document &doc = w.document();
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(0, u"SCPH"), QStringLiteral("MAR"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), Decimal(5));
    QCOMPARE(doc.lines.decimal(0, u"JE"), Decimal(10));
    QCOMPARE(doc.lines.text(1, u"SCPH"), QStringLiteral("MAY"));
    QCOMPARE(doc.lines.decimal(1, u"SL"), Decimal(2));
    QCOMPARE(doc.lines.decimal(1, u"JE"), Decimal(6));
    QCOMPARE(w.lineModel()->rowCount(), 2);
    // A quantity that is no number is refused with the input message and changes nothing.
    said.clear();
    QVERIFY(!w.takeBatches(0, QStringLiteral("x")));
    QCOMPARE(said.texts.size(), 1);
    QCOMPARE(w.document().lines.decimal(0, u"SL"), Decimal(5));
}

void DocumentWindowTest::referenceImportAndAllocationOpenTheSharedDialogs()
{
    Said said;
    db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, DWBM, DWMC, BMBM, ZDR, SH) "
                                "values('DH0001', '2026-03-01 00:00:00', '10001', '我的供货商', '01', '管理员', 'T')"));
    db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SPMC, SL, YDSL, WDSL, DJ) values "
                                "('DH0001', 1, 'A001', '器械甲', 10, 4, 6, 5), ('DH0001', 2, 'B002', '器械乙', 3, 0, 3, 2)"));
    auto w = makeWindow();
    w->newDocument();
    QVERIFY(w->findChild<QToolButton *>(QStringLiteral("tbImport")));
    auto *refer = w->findChild<QToolButton *>(QStringLiteral("tbCK"));
    QVERIFY(refer && refer->menu());
    QAction *order = refer->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_DHD_ZB"));
    QVERIFY(order);

    // The department comes first.
    bool seen = false;
    order->trigger();
    QCOMPARE(said.texts.last(), QStringLiteral("请先填写[部门]！"));
    QTest::keyClicks(box(*w, "DBEdit_BMBM"), QStringLiteral("01"));

    // The picker lists the order by its number; the chosen order's open quantities fill the lines.
    WhenModal<TFormCX_CKDJ>(
        [](TFormCX_CKDJ *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(QStringLiteral("DH0001"));
            d->listByNumber();
            d->choose();
        },
        &seen);
    order->trigger();
    QVERIFY(seen);
    const Document &doc = w->document();
    QCOMPARE(doc.header.text(0, u"DWBM"), QStringLiteral("10001"));
    QCOMPARE(box(*w, "DBEdit_DWMC")->text(), QStringLiteral("我的供货商"));
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(0, u"SPBM"), QStringLiteral("A001"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), Decimal(6));
    QCOMPARE(doc.lines.decimal(0, u"JE"), Decimal(30));
    QCOMPARE(doc.lines.decimal(1, u"SL"), Decimal(3));
    QCOMPARE(doc.header.decimal(0, u"ZSL"), Decimal(9));
    // Cancelling the picker adds nothing.
    WhenModal<TFormCX_CKDJ>([](TFormCX_CKDJ *d) { d->reject(); }, &seen);
    order->trigger();
    QVERIFY(seen);
    QCOMPARE(w->document().lines.rowCount(), 2);

    // The import dialog opens on the grid; closing it unchanged keeps the lines.
    WhenModal<TFormImportData>([](TFormImportData *d) { d->reject(); }, &seen);
    w->findChild<QToolButton *>(QStringLiteral("tbImport"))->click();
    QVERIFY(seen);
    QCOMPARE(w->document().lines.rowCount(), 2);

    // The allocation: only for a combined method; its lines and amounts come back into the document.
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, KMBM, QY_FLAG) values ('01', '现金', 1, '1001', 'T'), "
                                "('02', '银行', 0, '1002', 'T'), ('09', '多帐户', 9, '', 'T')"));
    auto *assign = w->findChild<QPushButton *>(QStringLiteral("btAssignJE"));
    QVERIFY(assign);
    w->setHeaderValue(QStringLiteral("JSFSBM"), QStringLiteral("01"));
    WhenModal<TFormAssignJE1>([](TFormAssignJE1 *d) { d->reject(); }, &seen);
    QVERIFY(!w->assignAmounts());
    QCoreApplication::processEvents();
    QVERIFY(!seen);
    w->setHeaderValue(QStringLiteral("JSFSBM"), QStringLiteral("09"));
    WhenModal<TFormAssignJE1>(
        [](TFormAssignJE1 *d) {
            d->typeAmount(0, QStringLiteral("10"));
            d->typeAmount(1, QStringLiteral("20"));
            d->confirm();
        },
        &seen);
    assign->click();
    QVERIFY(seen);
    QCOMPARE(w->document().settlement.rowCount(), 2);
    QCOMPARE(w->document().settlement.decimal(0, u"JSJE") + w->document().settlement.decimal(1, u"JSJE"), Decimal(30));
    QCOMPARE(w->document().header.decimal(0, u"XJS"), Decimal(30));
    QTest::keyClicks(box(*w, "DBEdit_JBRBM"), QStringLiteral("000"));
    for (int r = 0; r < w->document().lines.rowCount(); ++r)
        w->setLineValue(r, QStringLiteral("CKBM"), QStringLiteral("01"));
    QVERIFY(w->saveDocument());
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from RKD_JS where ID = ?"), {w->document().number}).toInt(), 2);
}

void DocumentWindowTest::lineHotKeysOpenBatchSerialSearchAndDistribution()
{
    Said said;
    auto w = makeWindow();
    w->newDocument();
    bool seen = false;
    // Serial numbers and stock distribution need the line's device.
    QVERIFY(w->runHotKeyAction(405));
    QCOMPARE(said.texts.last(), QStringLiteral("请先填写[器械编码]！"));
    // The batch picker is for outgoing documents only; the sign-off belongs to the sales window.
    QVERIFY(!w->runHotKeyAction(403));
    QVERIFY(!w->runHotKeyAction(430));

    setCell(*w, 0, "SPBM", QStringLiteral("A001"));
    // 405 on an incoming line: the entry dialog; two serials give two lines of 1.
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
    QCOMPARE(w->document().lines.rowCount(), 2);
    QCOMPARE(w->document().lines.text(0, u"PSID"), QStringLiteral("SN1"));
    QCOMPARE(w->document().lines.text(1, u"PSID"), QStringLiteral("SN2"));
    QCOMPARE(w->document().lines.decimal(1, u"SL"), Decimal(1));
    QCOMPARE(w->document().lines.text(1, u"SPBM"), QStringLiteral("A001"));

    // 410: the stock distribution of the line's device.
    WhenModal<TFormKc006>([](TFormKc006 *d) { d->reject(); }, &seen);
    QVERIFY(w->runHotKeyAction(410));
    QVERIFY(seen);

    // 409: the goods search over the lines, through the registered search.
    int searched = 0;
    Pickers().searchGoods = [&searched](DataGrid *, int) { ++searched; };
    QVERIFY(w->runHotKeyAction(409));
    QCOMPARE(searched, 1);
    Pickers().searchGoods = nullptr;

    // 403 on an outgoing line: the chosen batch and its cost go into the line.
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T')"));
    TestLossWindow loss;
    loss.show();
    loss.newDocument();
    QTest::keyClicks(box(loss, "DBEdit_BMBM"), QStringLiteral("01"));
    QMetaObject::invokeMethod(box(loss, "DBEdit_BMBM"), "editingFinished");
    setCell(loss, 0, "SPBM", QStringLiteral("A001"));
    Pickers().batch = [](const QString &dept, const QString &device, const QString &, const QString &kind, TChoiceSCPH &c) {
        if (dept != u"01" || device != u"A001" || kind != u"BSD")
            return false;
        c.SCPH = QStringLiteral("P7");
        c.YXQZ = QStringLiteral("2027-07-31");
        c.CBJJ = Decimal::fromString(QStringLiteral("4.5"));
        return true;
    };
    setCell(loss, 0, "SL", QStringLiteral("2"));
    QVERIFY(loss.runHotKeyAction(403));
    Pickers().batch = nullptr;
    QCOMPARE(loss.document().lines.text(0, u"SCPH"), QStringLiteral("P7"));
    QCOMPARE(loss.document().lines.dateTime(0, u"YXQZ").date(), QDate(2027, 7, 31));
    QCOMPARE(loss.document().lines.decimal(0, u"DJ"), Decimal::fromString(QStringLiteral("4.5")));
    QCOMPARE(loss.document().lines.decimal(0, u"JE"), Decimal(9));
}


void DocumentWindowTest::declaredExtrasAndHooks()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, QY_FLAG) values('011', '张三', '01', 'T'), "
                                "('012', '李四', '01', 'T'), ('021', '王五', '02', 'T')"));
    HookedWindow w;
    w.show();
    w.newDocument();
    QVERIFY(w.document().isNew);
    // The hidden column is in the grid's columns but not shown.
    const int hw = w.lineModel()->columnOf(QStringLiteral("HWBH"));
    QVERIFY(hw >= 0);
    QVERIFY(!w.lineModel()->column(hw).visible);

    // A refused lookup stops before any choice list; then the lookup goes through.
    w.refuseLookup = true;
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    QCOMPARE(w.lookups, 1);
    QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
    w.refuseLookup = false;

    // The person list follows the department: only its employees, the chosen code and name taken.
    QTest::keyClicks(box(w, "DBEdit_DWBM"), QStringLiteral("10001"));
    QLineEdit *dept = box(w, "DBEdit_BMBM");
    QTest::keyClicks(dept, QStringLiteral("01"));
    emit dept->editingFinished();
    QLineEdit *person = box(w, "DBEdit_JBRBM");
    QCompleter *people = person->completer();
    QVERIFY(people);
    QCOMPARE(people->objectName(), QStringLiteral("JBRBM_List"));
    QCOMPARE(people->model()->rowCount(), 2);
    QCOMPARE(people->model()->index(1, 0).data().toString(), QStringLiteral("012  李四"));
    emit people->activated(people->model()->index(1, 0));
    QCOMPARE(person->text(), QStringLiteral("李四"));
    QCOMPARE(w.headerCode(QStringLiteral("JBRBM")), QStringLiteral("012"));
    QCOMPARE(w.document().header.text(0, u"JBRBM"), QStringLiteral("012"));
    QCOMPARE(w.document().header.text(0, u"JBRMC"), QStringLiteral("李四"));

    // The date-time box writes the header column.
    auto *due = w.findChild<QDateTimeEdit *>(QStringLiteral("DBDateTimeEdit_FKQZ"));
    QVERIFY(due);
    due->setDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
    QCOMPARE(w.document().header.dateTime(0, u"FKQZ"), QDateTime(QDate(2026, 4, 1), QTime(9, 30)));

    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    setCell(w, 0, "SL", QVariant::fromValue(Decimal::fromString(QStringLiteral("2"))));
    setCell(w, 0, "CKBM", QStringLiteral("01"));
    QVERIFY(w.saveDocument());
    const QString number = w.numberBox()->text();

    // Audit and cancel by hot key reach the hook as the buttons do.
    QVERIFY(w.runHotKeyAction(501));
    QVERIFY(w.document().isAudited());
    QVERIFY(w.runHotKeyAction(502));
    QVERIFY(w.runHotKeyAction(501));
    QCOMPARE(w.posted.size(), 3);
    QVERIFY(w.posted[0] == std::pair(PostAction::Audit, true));
    QVERIFY(w.posted[1] == std::pair(PostAction::Cancel, true));

    // Audited: the header boxes are locked, the memo is not, and a typed memo reaches the header.
    QVERIFY(!person->isEnabled());
    QVERIFY(!due->isEnabled());
    auto *memo = w.findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_BZ"));
    QVERIFY(memo->isEnabled());
    memo->setPlainText(QStringLiteral("到货延迟"));
    QCOMPARE(w.document().header.text(0, u"BZ"), QStringLiteral("到货延迟"));

    // Loaded again, the date-time box shows the stored value (the save may have computed it).
    const QDateTime stored = db().scalar(QStringLiteral("select FKQZ from RKD_ZB where ID = ?"), {number}).toDateTime();
    QVERIFY(stored.isValid());
    HookedWindow again;
    again.openNumber(number);
    auto *shown = again.findChild<QDateTimeEdit *>(QStringLiteral("DBDateTimeEdit_FKQZ"));
    QCOMPARE(shown->dateTime(), stored);
}

// "新增" on two computers under one login gives both the same number; the one that saves second
// is told the number is taken, keeps what was typed under the next number and saves with it.
void DocumentWindowTest::numberTakenOnAnotherComputerKeepsTheNewDocument()
{
    Said said;
    auto w = makeWindow();
    const QString number = fillNew(*w, "3");
    QVERIFY(!number.isEmpty());

    Connection other(QStringLiteral("other"));
    other.open(db().params());
    const DocumentKind kind = PurchaseStockInKind();
    DocumentService there(other, kind, CurrentLogin());
    Document theirs;
    QCOMPARE(there.loadNew(theirs), LoadResult::New);
    QCOMPARE(theirs.number, number);
    theirs.header.setValue(0, u"DWBM", QStringLiteral("10001"));
    theirs.header.setValue(0, u"BMBM", QStringLiteral("01"));
    theirs.header.setValue(0, u"JBRBM", QStringLiteral("000"));
    theirs.lines.setValue(0, u"SPBM", QStringLiteral("B002"));
    theirs.lines.setValue(0, u"SL", QVariant::fromValue(Decimal(1)));
    theirs.lines.setValue(0, u"CKBM", QStringLiteral("01"));
    QVERIFY(there.save(theirs, SaveMode::Quiet));

    auto *save = w->findChild<QToolButton *>(QStringLiteral("tbSave"));
    QTest::mouseClick(save, Qt::LeftButton);
    const QString next = w->numberBox()->text();
    QVERIFY(next != number);
    QCOMPARE(said.texts.last(), QStringLiteral("保存失败！原因：单号[%1]已经被其他单据使用，请重新取号！已重新取号[%2]，请再次保存！")
                                    .arg(number, next));
    QVERIFY(w->document().isNew);
    QCOMPARE(w->document().lines.text(0, u"SPBM"), QStringLiteral("A001"));
    QCOMPARE(box(*w, "DBEdit_DWBM")->text(), QStringLiteral("10001"));

    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select SPBM from RKD_MX where ID = ?"), {next}).toString(), QStringLiteral("A001"));
    QCOMPARE(db().scalar(QStringLiteral("select SPBM from RKD_MX where ID = ?"), {number}).toString(), QStringLiteral("B002"));
}

// A clerk limited to department 01 who types the number of a document of department 02 gets the
// scope's message and an empty window.
void DocumentWindowTest::numberOfAnotherDepartmentStaysClosed()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('02', '二部', '')"));
    db().execute(QStringLiteral("insert into RKD_ZB(ID, ZDR, SH, DWBM, BMBM) values('RK0002', '管理员', 'F', '10001', '02')"));
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SL) values('RK0002', 1, 'A001', '器械甲', 2)"));
    CurrentLogin().UserLoginName = QStringLiteral("lisi");
    CurrentLogin().UserCode = QStringLiteral("0101");
    CurrentLogin().UserDisplayName = QStringLiteral("李四");
    CurrentLogin().UserQX_DJ = QStringLiteral("'RKD1','RKD2','RKD5'");
    CurrentLogin().UserQX_QT = QStringLiteral("'SEE_ALL_DJ'");
    CurrentLogin().UserQX_BM = QStringLiteral("'01'");
    auto w = makeWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->numberBox()->setFocus();
    QTest::keyClicks(w->numberBox(), QStringLiteral("RK0002"));
    w->grid()->setFocus();
    QVERIFY(!w->document().isOpen());
    QVERIFY(w->numberBox()->text().isEmpty());
    QCOMPARE(said.texts.last(), QStringLiteral("对不起，您没有该单据所属部门[02]的权限！\n\n请在[系统维护->权限设置->部门]中设置！"));
    QCOMPARE(w->lineModel()->rowCount(), 0);
}

QTEST_MAIN(DocumentWindowTest)
#include "DocumentWindowTest.moc"
