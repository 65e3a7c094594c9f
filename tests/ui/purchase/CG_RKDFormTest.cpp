// The purchase stock-in window offscreen: a new document takes the default supplier (created on
// an empty account set), typed goods are priced and recalculated, the paid-now amount drives the
// payment and the settlement line, save, audit and cancel reach stock and the payable; the
// supplier, GSP and agreement-price refusals; the typed-prices mark the audit reads.
#include "ui/kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "documents/purchase/StockInAudit.h"
#include "documents/purchase/StockInEntry.h"
#include "services/GspChecks.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/InputQueryForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/purchase/CG_RKDForm.h"

#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

LoginContext Admin()
{
    LoginContext ctx = TestAdminLogin();
    ctx.DefaultJSFS = QStringLiteral("01");
    ctx.DefaultSupplier = QStringLiteral("10001");
    ctx.DefaultTaxRate = Decimal(0);
    ctx.CompanyName = QStringLiteral("测试公司");
    ctx.HideCost = false;
    return ctx;
}

void ChooseNumber(TFormCX_CKDJ *d, const QString &number)
{
    d->findChild<QLineEdit *>(QStringLiteral("edID"))->setText(number);
    d->listByNumber();
    d->choose();
}

} // namespace

class CG_RKDFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newDocumentThroughSaveAuditAndCancel();
    void supplierGspAndPriceRefusals();
    void hiddenCostLeavesThePaymentBoxesEmpty();
    void referencesAdvanceTheOrderAndOpenGoodsUnderGsp();
    void discountHotKeyAndWarehouseColumns();

private:
    Connection &db() { return m_set->db(); }
    QLineEdit *box(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    void typeHeader(TFormCG_RKD &w, const char *name, const QString &text)
    {
        QLineEdit *e = box(w, name);
        e->clear();
        QTest::keyClicks(e, text);
        emit e->editingFinished();
    }
    Decimal scalar(const QString &sql) { return Decimal::fromVariant(db().scalar(sql)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void CG_RKDFormTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = Admin();
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', '')"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '一号库', '01', 'T')"));
    db().execute(QStringLiteral("insert into BM_YG(BM, MC) values('000', '管理员')"));
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T'), ('02', '支票', 1, 'T')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, GZJ, QY_FLAG, CB_FLAG, JP, LB, PFJ, LSJ) values "
                                "('A001', 'TM001', '器械甲', 5, 0, 'T', 'M', 'QXJ', '1', 8, 9), "
                                "('N003', 'TM003', '器械丙', 2, 0, 'T', 'N', 'QXB', '1', 0, 0)"));
}

void CG_RKDFormTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void CG_RKDFormTest::newDocumentThroughSaveAuditAndCancel()
{
    Said said;
    db().execute(QStringLiteral("delete from BM_WLDW"));
    TFormCG_RKD w;
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormCG_RKD"));
    w.newDocument();
    const QString number = w.numberBox()->text();
    QVERIFY(w.document().isNew);
    // The default supplier did not exist and no supplier did: "10001" was created and applied,
    // with the user's department and person and a 30-day term.
    const DocumentRows &h = w.document().header;
    QCOMPARE(h.text(0, u"DWBM"), QStringLiteral("10001"));
    QCOMPARE(h.text(0, u"DWMC"), QStringLiteral("我的供货商"));
    QCOMPARE(h.text(0, u"BMBM"), QStringLiteral("01"));
    QCOMPARE(h.text(0, u"JBRBM"), QStringLiteral("000"));
    QCOMPARE(h.integer(0, u"FKQX"), 30LL);
    QCOMPARE(h.text(0, u"JSFSMC"), QStringLiteral("现金"));
    QCOMPARE(w.document().settlement.rowCount(), 1);
    QCOMPARE(w.document().state.value(kGenerateDHDState).toBool(), false);

    // A typed barcode fills the line with the device's price and the department's warehouse.
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    const DocumentRows &l = w.document().lines;
    QCOMPARE(l.text(0, u"SPBM"), QStringLiteral("A001"));
    QCOMPARE(l.decimal(0, u"DJ"), Decimal(5));
    QCOMPARE(l.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(l.text(0, u"CKMC"), QStringLiteral("一号库"));
    QCOMPARE(l.decimal(0, u"PFJ"), Decimal(8));
    setCell(w, 0, "SL", QVariant::fromValue(Decimal(10)));
    QCOMPARE(l.decimal(0, u"JE"), Decimal(50));
    QCOMPARE(h.decimal(0, u"ZHJ"), Decimal(50));
    QCOMPARE(h.decimal(0, u"YJS"), Decimal(50));
    QVERIFY(!w.document().state.value(kTypedPricesState).toBool());
    setCell(w, 0, "PFJ", QVariant::fromValue(Decimal(12)));
    QVERIFY(w.document().state.value(kTypedPricesState).toBool());

    // Paid now 20 of 50: due 50, open 30, settled 20, on the settlement line.
    QTest::keyClicks(box(w, "DBEdit_XJS"), QStringLiteral("20"));
    QCOMPARE(h.decimal(0, u"WJS"), Decimal(30));
    QCOMPARE(h.decimal(0, u"EJS"), Decimal(20));
    QCOMPARE(w.document().settlement.decimal(0, u"JSJE"), Decimal(20));

    // A settlement-method code in the barcode box chooses the method; its line takes the paid amount.
    w.barcodeBox()->setText(QStringLiteral("02"));
    w.barcodeEntered();
    QCOMPARE(h.text(0, u"JSFSMC"), QStringLiteral("支票"));
    QCOMPARE(w.document().settlement.rowCount(), 1);
    QCOMPARE(w.document().settlement.text(0, u"BM"), QStringLiteral("02"));
    QCOMPARE(w.document().settlement.decimal(0, u"JSJE"), Decimal(20));

    // Audit through the button: stock in, the payable raised by the open amount, prices learnt.
    said.clear();
    w.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    QVERIFY2(w.document().isAudited(), qPrintable(said.texts.join(u'|')));
    QCOMPARE(scalar(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'A001'")), Decimal(10));
    QCOMPARE(scalar(QStringLiteral("select CBJJ from KC_KCDTB where SPBM = 'A001'")), Decimal(5));
    QCOMPARE(scalar(QStringLiteral("select YINFYE from BM_WLDW where BM = '10001'")), Decimal(30));
    QCOMPARE(scalar(QStringLiteral("select PFJ from BM_SP where BM = 'A001'")), Decimal(12));
    QCOMPARE(scalar(QStringLiteral("select JSJE from RKD_JS where ID = '") + number + QStringLiteral("'")), Decimal(20));
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
    QVERIFY(!box(w, "DBEdit_DWBM")->isEnabled());

    // Cancel: everything back.
    w.findChild<QPushButton *>(QStringLiteral("btNotOK"))->click();
    QVERIFY(!w.document().isAudited());
    QCOMPARE(scalar(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'A001'")), Decimal(0));
    QCOMPARE(scalar(QStringLiteral("select YINFYE from BM_WLDW where BM = '10001'")), Decimal(0));
    QCOMPARE(db().scalar(QStringLiteral("select SH from RKD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));

    // Loaded again, the document shows its supplier and invoice type.
    w.openNumber(number);
    QCOMPARE(w.document().header.text(0, u"DWBM"), QStringLiteral("10001"));
    QCOMPARE(w.document().lines.rowCount(), 1);
}

void CG_RKDFormTest::supplierGspAndPriceRefusals()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DWLX, QY_FLAG, YINFYE, WLYE, LLBM, LLR, DZ, DH, SJ) values "
                                "('10001', '我的供货商', 'WDGHS', 1, 'T', 0, 0, '', '', '杭州', '0571', '139')"));
    db().execute(QStringLiteral("insert into SP_Price(DWBM, SPBM, Price) values('10001', 'A001', 6)"));
    CurrentLogin().DefaultSupplier.clear();
    TFormCG_RKD w;
    w.show();
    w.newDocument();
    // Without a default supplier the document starts without supplier, department and person.
    QVERIFY(w.document().header.text(0, u"DWBM").isEmpty());
    QVERIFY(w.document().header.text(0, u"BMBM").isEmpty());

    // Goods need the supplier first.
    setCell(w, 0, "SPBM", QStringLiteral("A001"));
    QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
    QVERIFY(said.texts.contains(QStringLiteral("请先填写[供货商]！")));

    // An unknown typed code is refused; the pinyin finds the supplier with its address and phones.
    said.clear();
    typeHeader(w, "DBEdit_DWBM", QStringLiteral("zzz"));
    QVERIFY(said.texts.contains(kNoSupplierText));
    QVERIFY(w.document().header.text(0, u"DWBM").isEmpty());
    typeHeader(w, "DBEdit_DWBM", QStringLiteral("WDG"));
    QCOMPARE(w.document().header.text(0, u"DWBM"), QStringLiteral("10001"));
    QCOMPARE(w.document().header.text(0, u"DWDZ"), QStringLiteral("杭州"));
    QCOMPARE(w.document().header.text(0, u"DWDH"), QStringLiteral("0571 139"));
    QCOMPARE(w.document().header.text(0, u"BMBM"), QStringLiteral("01"));

    // Under strict GSP working, goods wait for an acceptance document; a text matching several
    // devices is refused before their choice list, an unknown one before the add-goods question.
    CurrentLogin().GspCheckEnabled = true;
    for (const QString &typed : {QStringLiteral("A001"), QStringLiteral("QX"), QStringLiteral("ZZZ")}) {
        said.clear();
        bool listed = false;
        WhenModal<QDialog>([](QDialog *d) { d->reject(); }, &listed);
        setCell(w, 0, "SPBM", typed);
        QCoreApplication::processEvents();
        QVERIFY2(!listed, qPrintable(typed));
        QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
        QCOMPARE(said.texts, QStringList{kGspAcceptFirstText});
    }
    CurrentLogin().GspCheckEnabled = false;

    // Otherwise an unknown code offers to add the device; the picker's add mode brings it in.
    QStringList request;
    Pickers().goods = [&request](QStringList &codes) {
        request = codes;
        codes = QStringList{QStringLiteral("N003")};
        return true;
    };
    {
        ScriptedPrompts prompts({IdNo, IdYes});
        setCell(w, 0, "SPBM", QStringLiteral("ZZZ"));
        QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
        setCell(w, 0, "SPBM", QStringLiteral("ZZZ"));
        QCOMPARE(prompts.asked.size(), 2);
        QCOMPARE(prompts.asked[1].text, kAddGoodsQuestion);
    }
    Pickers().goods = {};
    QCOMPARE(request.value(0), QStringLiteral("@@AddNewCode@@"));
    QCOMPARE(w.document().lines.text(0, u"SPBM"), QStringLiteral("N003"));
    w.document().lines.setValue(0, u"SPBM", QVariant());

    // A device whose approval document has expired is refused, and told so once.
    db().execute(QStringLiteral("update BM_SP set PWXQ = '2020-01-01' where BM = 'A001'"));
    said.clear();
    setCell(w, 0, "SPBM", QStringLiteral("A001"));
    QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
    QCOMPARE(said.texts, QStringList{kApprovalDocumentExpiredMessage});
    db().execute(QStringLiteral("update BM_SP set PWXQ = null where BM = 'A001'"));

    // The agreement price prices the line; a typed price above it is refused, equal accepted.
    setCell(w, 0, "SPBM", QStringLiteral("A001"));
    QCOMPARE(w.document().lines.decimal(0, u"DJ"), Decimal(6));
    said.clear();
    setCell(w, 0, "DJ", QVariant::fromValue(Decimal::fromString(QStringLiteral("6.5"))));
    QVERIFY(said.texts.contains(kAboveAgreementText));
    QCOMPARE(w.document().lines.decimal(0, u"DJ"), Decimal(6));
    setCell(w, 0, "DJ", QVariant::fromValue(Decimal(6)));
    QCOMPARE(w.document().lines.decimal(0, u"DJ"), Decimal(6));
    // A batch is typed only on batch-costed lines.
    setCell(w, 0, "SCPH", QStringLiteral("B1"));
    QVERIFY(w.document().lines.text(0, u"SCPH").isEmpty());

    // A line of a device without costing needs neither warehouse nor quantity.
    const int r = w.appendLine();
    setCell(w, r, "SPBM", QStringLiteral("N003"));
    QCOMPARE(w.document().lines.text(r, u"CB"), QStringLiteral("N"));
    w.document().lines.setValue(r, u"CKBM", QVariant());
    w.document().lines.setValue(r, u"SL", QVariant::fromValue(Decimal(0)));
    said.clear();
    QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
    QVERIFY(said.texts.contains(QStringLiteral("保存成功！")));

    // Printing needs the company's name, address and phone.
    db().execute(QStringLiteral("update GG_XTBL set DWMC = '', DZ = '', DH = ''"));
    said.clear();
    QVERIFY(!w.printDocument());
    QVERIFY(said.texts.contains(kCompanyInfoMessage));
}

void CG_RKDFormTest::hiddenCostLeavesThePaymentBoxesEmpty()
{
    CurrentLogin().HideCost = true;
    TFormCG_RKD w;
    w.show();
    w.newDocument();
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    QCOMPARE(w.document().header.decimal(0, u"ZHJ"), Decimal(5));
    for (const char *name : {"DBEdit_ZHJ", "DBEdit_YJS", "DBEdit_XJS"}) {
        QVERIFY2(box(w, name)->text().isEmpty(), name);
        QVERIFY2(box(w, name)->isReadOnly(), name);
    }
    QCOMPARE(box(w, "DBEdit_WJS")->text(), QStringLiteral("5.00"));
}

void CG_RKDFormTest::referencesAdvanceTheOrderAndOpenGoodsUnderGsp()
{
    Said said;
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINFYE, WLYE, DZ, DH) "
                                "values('10001', '我的供货商', 1, 'T', 0, 0, '杭州', '0571')"));
    db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, DWBM, DWMC, BMBM, ZDR, SH) "
                                "values('DH0001', '2026-03-01 00:00:00', '10001', '我的供货商', '01', '管理员', 'T')"));
    db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SPMC, SL, YDSL, WDSL, DJ, DJ_HS, ZK, RT) "
                                "values('DH0001', 1, 'A001', '器械甲', 10, 4, 6, 5, 5, 100, 0)"));
    TFormCG_RKD w;
    w.show();
    w.newDocument();
    auto *refer = w.findChild<QToolButton *>(QStringLiteral("tbCK"));
    QVERIFY(refer && refer->menu());
    QAction *order = refer->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_DHD_ZB"));
    QAction *acceptance = refer->menu()->findChild<QAction *>(QStringLiteral("PopupMenu1_YSD_ZB"));
    QVERIFY(order && acceptance);

    // The order's open quantity, into the department's warehouse, the order noted in ID_DHD.
    bool seen = false;
    WhenModal<TFormCX_CKDJ>([](TFormCX_CKDJ *d) { ChooseNumber(d, QStringLiteral("DH0001")); }, &seen);
    order->trigger();
    QVERIFY(seen);
    const Document &doc = w.document();
    QCOMPARE(doc.header.text(0, u"ID_DHD"), QStringLiteral("DH0001"));
    QCOMPARE(doc.lines.decimal(0, u"SL"), Decimal(6));
    QCOMPARE(doc.lines.decimal(0, u"JE"), Decimal(30));
    QCOMPARE(doc.lines.text(0, u"CKBM"), QStringLiteral("01"));
    QCOMPARE(doc.lines.decimal(0, u"PFJ"), Decimal(8));
    QCOMPARE(doc.header.decimal(0, u"WJS"), Decimal(30));

    // The audit advances the order line; the cancel gives it back.
    QVERIFY2(w.auditDocument(), qPrintable(said.texts.join(u'|')));
    auto ordered = [&](const char *column) {
        return scalar(QStringLiteral("select %1 from DHD_MX where ID = 'DH0001'").arg(QString::fromLatin1(column)));
    };
    QCOMPARE(ordered("YDSL"), Decimal(10));
    QCOMPARE(ordered("WDSL"), Decimal(0));
    QVERIFY(w.cancelAudit());
    QCOMPARE(ordered("YDSL"), Decimal(4));
    QCOMPARE(ordered("WDSL"), Decimal(6));

    // A cancelled order picker clears the order number.
    WhenModal<TFormCX_CKDJ>([](TFormCX_CKDJ *d) { d->reject(); }, &seen);
    order->trigger();
    QVERIFY(seen);
    QVERIFY(w.document().header.text(0, u"ID_DHD").isEmpty());

    // Under strict GSP working a referenced acceptance opens the entry of goods.
    db().execute(QStringLiteral("insert into YSD_ZB(ID, RQ, DWBM, DWMC, BMBM, ZDR, SH) "
                                "values('YS0001', '2026-03-02 00:00:00', '10001', '我的供货商', '01', '管理员', 'T')"));
    db().execute(QStringLiteral("insert into YSD_MX(ID, XH, SPBM, SPMC, SL, HGSL, DJ, DJ_HS, ZK, RT, SCPH) "
                                "values('YS0001', 1, 'A001', '器械甲', 5, 4, 5, 5, 100, 0, 'P1')"));
    CurrentLogin().GspCheckEnabled = true;
    const int empty = w.appendLine();
    said.clear();
    setCell(w, empty, "SPBM", QStringLiteral("A001"));
    QVERIFY(said.texts.contains(kGspAcceptFirstText));
    WhenModal<TFormCX_CKDJ>([](TFormCX_CKDJ *d) { ChooseNumber(d, QStringLiteral("YS0001")); }, &seen);
    acceptance->trigger();
    QVERIFY(seen);
    QVERIFY(w.acceptanceReferenced());
    QCOMPARE(w.document().lines.decimal(empty, u"SL"), Decimal(4));
    QCOMPARE(w.document().lines.text(empty, u"SCPH"), QStringLiteral("P1"));
    const int typed = w.appendLine();
    said.clear();
    // The device still needs its audited first-time approval.
    setCell(w, typed, "SPBM", QStringLiteral("A001"));
    QVERIFY(said.texts.contains(kGoodsNotApprovedMessage));
    db().execute(QStringLiteral("insert into GSP_FirstMedicine(SPBM, SHR) values('A001', '管理员')"));
    setCell(w, typed, "SPBM", QStringLiteral("A001"));
    QCOMPARE(w.document().lines.text(typed, u"SPBM"), QStringLiteral("A001"));
    CurrentLogin().GspCheckEnabled = false;
}


void CG_RKDFormTest::discountHotKeyAndWarehouseColumns()
{
    Said said;
    db().execute(QStringLiteral("delete from BM_WLDW"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('02', '销售部', '')"));
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values "
                                "('101', '库管甲', '01', '验收岗,库管岗', 'T'), ('102', '采购乙', '01', '采购岗', 'T'), "
                                "('201', '库管丙', '02', '库管岗', 'T')"));
    CurrentLogin().LimitEmployeeByDept = true;
    CurrentLogin().LimitEmployeeByPost = true;
    TFormCG_RKD w;
    w.show();
    w.newDocument();

    // The header lists: the person list follows the department (its stock keepers only), the
    // terms and uses are offered, the settlement methods and departments listed.
    auto list = [&w](const char *name) { return HeaderList(w, name); };
    auto listed = [&w](const char *name) { return ListedCodes(w, name); };
    QCOMPARE(listed("JBRBM_List"), QStringList{QStringLiteral("101")});
    QCOMPARE(box(w, "DBLookupComboboxEh_JBR")->completer(), list("JBRBM_List"));
    w.applyDepartment(QStringLiteral("02"));
    QCOMPARE(listed("JBRBM_List"), QStringList{QStringLiteral("201")});
    w.applyDepartment(QStringLiteral("01"));
    QCOMPARE(listed("JBRBM_List"), QStringList{QStringLiteral("101")});
    QCOMPARE(listed("FKQX_List"), (QStringList{QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"),
                                               QStringLiteral("270"), QStringLiteral("360")}));
    QCOMPARE(listed("YT_List"), (QStringList{QStringLiteral("销售"), QStringLiteral("加工")}));
    QCOMPARE(listed("JSFSBM_List"), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    QCOMPARE(listed("BMBM_List"), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    QCompleter *keepers = list("JBRBM_List");
    emit keepers->activated(keepers->model()->index(0, 0));
    QCOMPARE(w.document().header.text(0, u"JBRBM"), QStringLiteral("101"));
    QCOMPARE(w.document().header.text(0, u"JBRMC"), QStringLiteral("库管甲"));
    QCompleter *terms = list("FKQX_List");
    emit terms->activated(terms->model()->index(2, 0));
    QCOMPARE(w.document().header.integer(0, u"FKQX"), 100LL);

    // A method chosen from its list builds its settlement line; leaving the box unchanged keeps
    // what the line holds.
    QCompleter *methods = list("JSFSBM_List");
    emit methods->activated(methods->model()->index(1, 0));
    QCOMPARE(w.document().header.text(0, u"JSFSMC"), QStringLiteral("支票"));
    QCOMPARE(w.document().settlement.rowCount(), 1);
    QCOMPARE(w.document().settlement.text(0, u"BM"), QStringLiteral("02"));
    w.document().settlement.setValue(0, u"PH", QStringLiteral("ZP001"));
    emit box(w, "DBLookupComboboxEh_JSFS")->editingFinished();
    QCOMPARE(w.document().settlement.text(0, u"PH"), QStringLiteral("ZP001"));
    // A combined method: one line per other method, the allocation button in the tab order.
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('09', '组合', 9, 'T')"));
    auto *assign = w.findChild<QPushButton *>(QStringLiteral("btAssignJE"));
    w.setHeaderValue(QStringLiteral("JSFSBM"), QStringLiteral("09"));
    w.applySettlementMethod(QStringLiteral("09"));
    QCOMPARE(w.document().settlement.rowCount(), 2);
    QCOMPARE(w.document().settlement.text(1, u"BM"), QStringLiteral("02"));
    QCOMPARE(assign->focusPolicy(), Qt::StrongFocus);
    w.setHeaderValue(QStringLiteral("JSFSBM"), QStringLiteral("01"));
    w.applySettlementMethod(QStringLiteral("01"));
    QCOMPARE(w.document().settlement.rowCount(), 1);
    QCOMPARE(assign->focusPolicy(), Qt::ClickFocus);

    GridModel *m = w.lineModel();
    auto warehouseShown = [m] { return m->column(m->columnOf(QStringLiteral("CKBM"))).visible; };
    // One active warehouse: the lines take it and the warehouse columns stay hidden.
    QVERIFY(!warehouseShown());
    setCell(w, 0, "SPBM", QStringLiteral("TM001"));
    setCell(w, 0, "SL", QVariant::fromValue(Decimal(10)));
    const DocumentRows &l = w.document().lines;
    QCOMPARE(l.decimal(0, u"JE"), Decimal(50));

    // Hot key 406 re-discounts the lines as typing into the box does.
    bool seen = false;
    WhenModal<TFormInputQuery>([](TFormInputQuery *d) {
        d->edit()->setText(QStringLiteral("80"));
        d->accept();
    }, &seen);
    HotKeyAction() = 406;
    QVERIFY(w.runHotKeyAction(406));
    HotKeyAction() = 0;
    QVERIFY(seen);
    QCOMPARE(w.document().header.decimal(0, u"ZDZK"), Decimal(80));
    QCOMPARE(l.decimal(0, u"ZK"), Decimal(80));
    const Decimal byHotKey = l.decimal(0, u"JE");
    QVERIFY(byHotKey < Decimal(50));
    typeHeader(w, "DBEdit_ZDZK", QStringLiteral("100"));
    QCOMPARE(l.decimal(0, u"JE"), Decimal(50));
    typeHeader(w, "DBEdit_ZDZK", QStringLiteral("80"));
    QCOMPARE(l.decimal(0, u"JE"), byHotKey);

    // A second warehouse leaves no single default: the lines choose theirs and the columns show.
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('02', '二号库', '01', 'T')"));
    w.applyDepartment(QStringLiteral("01"));
    QVERIFY(warehouseShown());
    db().execute(QStringLiteral("update BM_CK set QY_FLAG = 'F' where BM = '02'"));
    w.applyDepartment(QStringLiteral("01"));
    QVERIFY(!warehouseShown());

    // An audited document shows them whatever its department.
    typeHeader(w, "DBLookupComboboxEh_JBR", QStringLiteral("101"));
    QCOMPARE(w.document().header.text(0, u"JBRMC"), QStringLiteral("库管甲"));
    said.clear();
    w.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    QVERIFY2(w.document().isAudited(), qPrintable(said.texts.join(u'|')));
    QVERIFY(warehouseShown());
    w.findChild<QPushButton *>(QStringLiteral("btNotOK"))->click();
    QVERIFY(!w.document().isAudited());
    QVERIFY(!warehouseShown());

    // By hot key as well, and the supplier's payable shows at once.
    auto *balances = w.findChild<QLabel *>(QStringLiteral("Label_Balances"));
    QVERIFY(!balances->text().contains(QStringLiteral("应付余额")));
    said.clear();
    QVERIFY2(w.runHotKeyAction(501), qPrintable(said.texts.join(u'|')));
    QVERIFY(w.document().isAudited());
    QVERIFY(warehouseShown());
    QVERIFY2(balances->text().contains(QStringLiteral("应付余额")), qPrintable(balances->text()));
    QVERIFY(w.runHotKeyAction(502));
    QVERIFY(!w.document().isAudited());
    QVERIFY(!warehouseShown());
    QVERIFY(!balances->text().contains(QStringLiteral("应付余额")));
}

QTEST_MAIN(CG_RKDFormTest)
#include "CG_RKDFormTest.moc"
