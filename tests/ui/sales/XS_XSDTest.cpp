// The sales outbound window offscreen: the default customer of a new document, a typed customer
// code that finds nobody, an overdue customer refused keeping the previous one, the sales kind
// re-pricing the lines, users without CanUsePFJ, the last-price box and its remembered choice, the
// line check's message, a typed text that is no number, the review mode with its signature and
// "全部合格", the page subtotal "CurrentXJ", the previous document's customer typed again, every
// settlement method in use (the combined one and the allocation), a preview closed without
// printing, and a goods code typed before the department.
#include "../kit/KitTestSupport.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "ui/kit/DataGrid.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "base/Secrets.h"
#include "ui/kit/AssignJE1Form.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/SignForm.h"
#include "ui/sales/CX_CQWFKJLForm.h"
#include "ui/sales/XS_BHDForm.h"
#include "ui/sales/XS_XSDForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// The print hooks of the window, reached by the test.
class PrintProbe : public TFormXS_XSD {
public:
    using TFormXS_XSD::preparePrint;
    using TFormXS_XSD::printVariable;
};

} // namespace

class XS_XSDTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newDocumentTakesTheDefaultCustomer();
    void typedCodeFindingNobodyEmptiesTheCustomer();
    void overdueCustomerRefusedKeepsThePreviousOne();
    void salesKindRepricesAndWithoutCanUsePFJIsRetail();
    void lastPriceBoxRepricesAtTheLastSaleAndIsRemembered();
    void lineCheckNamesTheLastFailingTest();
    void typedTextThatIsNoNumberKeepsTheCell();
    void reviewModeSignsAndPassesAll();
    void pageSubtotalRestartsEveryAllRowsLines();
    void splitAndReplenishmentButtonsAreLive();
    void sameCustomerAsThePreviousDocumentRunsTheRule();
    void everyMethodInUseIsOfferedAndSpread();
    void previewClosedWithoutPrintingSaysNothing();
    void missingDepartmentSaysOnceAndKeepsTheTypedCode();

private:
    Connection &db() { return m_set->db(); }
    QLineEdit *box(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }
    // A line of goods `goods` put in through the document model, priced by the window's rule.
    int addLine(TFormXS_XSD &w, const char *goods, const char *quantity);
    // Types a customer code into DBEdit_DWBM; `beforeEnter` runs just before Return leaves it.
    void typeCustomer(TFormXS_XSD &w, const char *code, const std::function<void()> &beforeEnter = {});
    // Types the text into a header box and leaves it with Return.
    void typeInto(TFormXS_XSD &w, QLineEdit *box, const QString &text, const std::function<void()> &beforeEnter = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void XS_XSDTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    login.DefaultJSFS = QStringLiteral("01");
    login.PriceDecimals = 2;
    login.QtyDecimals = 2;
    login.DefaultTaxRate = Decimal();
    login.GspCheckEnabled = false;
    CurrentLogin() = login;
    db().execute(QStringLiteral("delete from BM_BM where BM in ('01', '02')"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '销售部', ''), ('02', '门市部', '')"));
    db().execute(QStringLiteral("delete from BM_JSFS where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T')"));
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, MM) values('0102', '复核员', '01', '复核岗', ?)"),
                 {HashPassword(QStringLiteral("fh-pw"))});
    // C001 wholesale level, discount 90, 45 days, department 02; C002 no terms; C009 owes money.
    const char *customers[][6] = {{"C001", "甲医院", "JYY", "批发价", "90", "45"},
                                  {"C002", "乙诊所", "YZS", "", "0", "0"},
                                  {"C009", "欠款医院", "QKYY", "", "0", "30"}};
    for (const auto &c : customers)
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DH, SJ, DZ, SYJG, SYZK, XYTS, LLBM, DWLX, QY_FLAG, "
                                    "YUSYE, YINSYE, YINFYE, YUFYE, WLYE) values(?, ?, ?, '0571', '139', '杭州', ?, ?, ?, ?, "
                                    "2, 'T', 0, 0, 0, 0, 0)"),
                     {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]), QString::fromUtf8(c[3]),
                      QVariant::fromValue(D(c[4])), QString::fromUtf8(c[5]).toInt(),
                      QString::fromUtf8(c[0]) == u"C001" ? QStringLiteral("02") : QStringLiteral("01")});
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SKQZ, ZSL, YJS, EJS, WJS, SH) values "
                                "('OLD1', '2026-01-05 09:00:00', 'C009', '2026-02-05', 1, 80, 0, 80, 'T')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JP, CB_FLAG, JJ, PFJ, LSJ, P1, DZ_FLAG, ZP_FLAG, QY_FLAG, LB, "
                                "YXQX, RT) values ('G1', 'TG1', '器械一', 'QXY', 'N', 6, 12, 15, 14, 'T', 'F', 'T', '1', 0, 0), "
                                "('G2', 'TG2', '器械二', 'QXE', 'N', 3, 5, 8, 7, 'F', 'F', 'T', '1', 0, 0)"));
}

void XS_XSDTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

int XS_XSDTest::addLine(TFormXS_XSD &w, const char *goods, const char *quantity)
{
    Document &doc = w.document();
    int row = doc.lines.rowCount() - 1;
    if (row < 0 || !doc.lines.text(row, u"SPBM").isEmpty())
        row = w.appendLine();
    if (w.fillGoodsLine(row, QString::fromLatin1(goods), 2) < 0)
        return -1;
    w.setLineValue(row, QStringLiteral("SL"), QVariant::fromValue(D(quantity)));
    return row;
}

void XS_XSDTest::typeCustomer(TFormXS_XSD &w, const char *code, const std::function<void()> &beforeEnter)
{
    typeInto(w, box(w, "DBEdit_DWBM"), QString::fromLatin1(code), beforeEnter);
}

void XS_XSDTest::typeInto(TFormXS_XSD &w, QLineEdit *edit, const QString &text, const std::function<void()> &beforeEnter)
{
    // The box is left by Enter moving the focus on, which needs the active window.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (beforeEnter)
        beforeEnter();
    QTest::keyClick(edit, Qt::Key_Return);
}

void XS_XSDTest::newDocumentTakesTheDefaultCustomer()
{
    Said said;
    struct Case {
        const char *defaultCustomer, *taken, *name;
        bool removeCustomers;
    } cases[] = {
        {"C001", "C001", "甲医院", false},
        {"NOBODY", "C001", "甲医院", false}, // not in the table: the first customer by code
        {"NOBODY", "20001", "我的客户", true}, // no customer at all: the stand-in
        {"", "", "", false},                  // none given: the customer stays empty
    };
    for (const Case &c : cases) {
        if (c.removeCustomers)
            db().execute(QStringLiteral("delete from BM_WLDW"));
        CurrentLogin().DefaultCustomer = QString::fromLatin1(c.defaultCustomer);
        TFormXS_XSD w;
        w.show();
        w.newDocument();
        const DocumentRows &h = w.document().header;
        QCOMPARE(h.text(0, u"DWBM"), QString::fromLatin1(c.taken));
        QCOMPARE(h.text(0, u"DWMC"), QString::fromUtf8(c.name));
        QCOMPARE(box(w, "DBEdit_DWBM")->text(), QString::fromLatin1(c.taken));
        QCOMPARE(h.decimal(0, u"ZDZK"), D("100"));
        QCOMPARE(h.text(0, u"SH"), QStringLiteral("F"));
        QCOMPARE(h.text(0, u"LX"), QStringLiteral("零售"));
        if (QString::fromLatin1(c.taken) == u"C001") {
            // The customer's terms: contact, department, term, discount, price level.
            QCOMPARE(h.text(0, u"DWDZ"), QStringLiteral("杭州"));
            QCOMPARE(h.text(0, u"DWDH"), QStringLiteral("0571 139"));
            QCOMPARE(h.text(0, u"BMBM"), QStringLiteral("02"));
            QCOMPARE(h.integer(0, u"SKQX"), 45LL);
            QCOMPARE(w.terms().discount(), D("90"));
            QCOMPARE(w.terms().priceField(), QStringLiteral("PFJ"));
            QCOMPARE(w.stockDept(), QStringLiteral("02"));
        }
    }
    QVERIFY(said.texts.isEmpty());
}

void XS_XSDTest::typedCodeFindingNobodyEmptiesTheCustomer()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C001");
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeCustomer(w, "ZZZ");
    QCOMPARE(said.texts.value(0), QStringLiteral("无符合条件的客户！"));
    const DocumentRows &h = w.document().header;
    QVERIFY(h.text(0, u"DWBM").isEmpty());
    QVERIFY(h.text(0, u"DWMC").isEmpty());
    QVERIFY(h.text(0, u"DWDZ").isEmpty());
    QCOMPARE(h.text(0, u"BMBM"), CurrentLogin().UserDept);
    QCOMPARE(h.text(0, u"JBRBM"), CurrentLogin().UserCode);
    QCOMPARE(h.integer(0, u"SKQX"), 0LL);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box(w, "DBEdit_DWBM")));
    // The pinyin initials find the customer.
    said.clear();
    typeCustomer(w, "YZS");
    QCOMPARE(h.text(0, u"DWBM"), QStringLiteral("C002"));
    QCOMPARE(box(w, "DBEdit_DWBM")->text(), QStringLiteral("C002"));
    QVERIFY(said.texts.isEmpty());
    // A customer without a contact person gives the administrator, no employee, as the
    // person: by name in the header (and so on the slip) and in the 业务员 box, not as "000".
    QVERIFY(!CurrentLogin().UserDisplayName.isEmpty());
    QCOMPARE(h.text(0, u"JBRBM"), CurrentLogin().UserCode);
    QCOMPARE(h.text(0, u"JBRMC"), CurrentLogin().UserDisplayName);
    QCOMPARE(box(w, "DBEdit_JBRBM")->text(), CurrentLogin().UserDisplayName);
}

void XS_XSDTest::overdueCustomerRefusedKeepsThePreviousOne()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    QVERIFY(addLine(w, "G1", "2") >= 0);
    const Document &doc = w.document();
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("15"));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The overdue list answered by one of its buttons.
    auto typeAnswering = [&](const char *button) {
        bool seen = false;
        typeCustomer(w, "C009", [&seen, button] {
            WhenModal<TFormCX_CQWFKJL>(
                [button](TFormCX_CQWFKJL *d) {
                    QTest::mouseClick(d->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
                },
                &seen);
        });
        return seen;
    };
    // "停止销售(&C)": the header keeps C002 and the line its price.
    QVERIFY(typeAnswering("btCancel"));
    QCOMPARE(doc.header.text(0, u"DWBM"), QStringLiteral("C002"));
    QCOMPARE(doc.header.text(0, u"DWMC"), QStringLiteral("乙诊所"));
    QCOMPARE(box(w, "DBEdit_DWBM")->text(), QStringLiteral("C002"));
    QCOMPARE(doc.lines.decimal(0, u"DJ"), D("15"));
    // "继续销售(&O)" takes it.
    QVERIFY(typeAnswering("btOK"));
    QCOMPARE(doc.header.text(0, u"DWBM"), QStringLiteral("C009"));
    QCOMPARE(doc.header.integer(0, u"SKQX"), 30LL);
    QVERIFY(said.texts.isEmpty());
}

void XS_XSDTest::salesKindRepricesAndWithoutCanUsePFJIsRetail()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    DefaultIni().writeString(QStringLiteral("XSD"), QStringLiteral("LX"), QStringLiteral("批发"));
    {
        TFormXS_XSD w;
        w.show();
        QCOMPARE(w.salesKind(), QStringLiteral("批发"));
        w.newDocument();
        QVERIFY(addLine(w, "G1", "2") >= 0);
        QVERIFY(addLine(w, "G2", "1") >= 0);
        const Document &doc = w.document();
        QCOMPARE(doc.header.text(0, u"LX"), QStringLiteral("批发"));
        QCOMPARE(doc.lines.decimal(0, u"DJ"), D("12"));
        QCOMPARE(doc.header.decimal(0, u"ZHJ"), D("29"));
        // Retail: every line takes the retail price, the totals follow.
        auto *kind = w.findChild<QComboBox *>(QStringLiteral("DBComboBox_LX"));
        QVERIFY(kind->isEnabled());
        kind->setCurrentText(QStringLiteral("零售"));
        QCOMPARE(doc.header.text(0, u"LX"), QStringLiteral("零售"));
        QCOMPARE(doc.lines.decimal(0, u"DJ"), D("15"));
        QCOMPARE(doc.lines.decimal(1, u"DJ"), D("8"));
        QCOMPARE(doc.header.decimal(0, u"ZHJ"), D("38"));
        QCOMPARE(w.lineModel()->footerText(w.lineModel()->columnOf(QStringLiteral("JE"))), QStringLiteral("38.00"));
        ScriptedPrompts leave({IdYes});
        w.close();
    }
    // The kind in effect was remembered.
    QCOMPARE(DefaultIni().readString(QStringLiteral("XSD"), QStringLiteral("LX")), QStringLiteral("零售"));
    DefaultIni().writeString(QStringLiteral("XSD"), QStringLiteral("LX"), QStringLiteral("批发"));
    // A user without CanUsePFJ sells retail whatever the setting says.
    LoginContext &login = CurrentLogin();
    login.UserCode = QStringLiteral("0101");
    login.UserLoginName = QStringLiteral("lisi");
    login.UserQX_QT = QStringLiteral("'SEE_CB','SJTZ','JETJ'");
    for (int digit = 0; digit <= 9; ++digit)
        login.UserQX_DJ += (digit ? QStringLiteral(",'XSD") : QStringLiteral("'XSD")) + QString::number(digit) + u'\'';
    TFormXS_XSD w;
    w.show();
    QCOMPARE(w.salesKind(), QStringLiteral("零售"));
    QVERIFY(!w.findChild<QComboBox *>(QStringLiteral("DBComboBox_LX"))->isEnabled());
    w.newDocument();
    QCOMPARE(w.document().header.text(0, u"LX"), QStringLiteral("零售"));
    QVERIFY(!w.findChild<QComboBox *>(QStringLiteral("DBComboBox_LX"))->isEnabled());
}

void XS_XSDTest::lastPriceBoxRepricesAtTheLastSaleAndIsRemembered()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    // C002 bought G1 at 13 on an audited sale.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SH) values ('OLD2', '2026-01-10 09:00:00', 'C002', 'T')"));
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, YJ, YJ_HS, ZK, DJ, DJ_HS, JE, RT, SE, HJ) "
                                "values ('OLD2', 1, 'G1', 1, 13, 13, 100, 13, 13, 13, 0, 0, 13)"));
    {
        TFormXS_XSD w;
        w.show();
        w.newDocument();
        QVERIFY(addLine(w, "G1", "2") >= 0);
        const Document &doc = w.document();
        QCOMPARE(doc.lines.decimal(0, u"DJ"), D("15"));
        auto *lastPrice = w.findChild<QCheckBox *>(QStringLiteral("CheckBox_Price"));
        QVERIFY(lastPrice && !lastPrice->isChecked());
        // Ticked: the customer rule runs again and the line takes the customer's last price.
        QTest::mouseClick(lastPrice, Qt::LeftButton);
        QVERIFY(lastPrice->isChecked());
        QCOMPARE(doc.lines.decimal(0, u"DJ"), D("13"));
        QCOMPARE(doc.header.decimal(0, u"ZHJ"), D("26"));
        QTest::mouseClick(lastPrice, Qt::LeftButton);
        QCOMPARE(doc.lines.decimal(0, u"DJ"), D("15"));
        QTest::mouseClick(lastPrice, Qt::LeftButton);
        ScriptedPrompts leave({IdYes});
        w.close();
    }
    // The box is remembered and prices the next document's lines.
    QVERIFY(DefaultIni().readBool(QStringLiteral("XSD"), QStringLiteral("DJ"), false));
    TFormXS_XSD w;
    w.show();
    QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("CheckBox_Price"))->isChecked());
    w.newDocument();
    QVERIFY(addLine(w, "G1", "1") >= 0);
    QCOMPARE(w.document().lines.decimal(0, u"DJ"), D("13"));
    QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));
}

void XS_XSDTest::lineCheckNamesTheLastFailingTest()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    db().execute(QStringLiteral("update BM_SP set CB_FLAG = 'M' where BM = 'G2'"));
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    QVERIFY(addLine(w, "G2", "1") >= 0);
    Document &doc = w.document();
    // Neither warehouse nor quantity: the later test names the message.
    doc.lines.setValue(0, u"CKBM", QVariant());
    doc.lines.setValue(0, u"SL", QVariant::fromValue(Decimal()));
    QVERIFY(!w.saveDocument());
    QVERIFY2(said.texts.join(u'|').contains(QStringLiteral("[数量]")), qPrintable(said.texts.join(u'|')));
    QVERIFY(!said.texts.join(u'|').contains(QStringLiteral("[仓库]")));
}

void XS_XSDTest::typedTextThatIsNoNumberKeepsTheCell()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    QVERIFY(addLine(w, "G1", "2") >= 0);
    setCell(w, 0, "SL", QStringLiteral("abc"));
    QCOMPARE(said.texts.value(0), QStringLiteral("[数量]的值[abc]不是合法的数字！"));
    QCOMPARE(w.document().lines.decimal(0, u"SL"), D("2"));
    QCOMPARE(w.lineModel()->displayText(0, w.lineModel()->columnOf(QStringLiteral("SL"))), QStringLiteral("2.00"));
    setCell(w, 0, "SL", QStringLiteral("3"));
    QCOMPARE(w.document().lines.decimal(0, u"SL"), D("3"));
    QCOMPARE(w.document().header.decimal(0, u"ZHJ"), D("45"));
}

void XS_XSDTest::reviewModeSignsAndPassesAll()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    CurrentLogin().GspCheckEnabled = true;
    db().execute(QStringLiteral("insert into GSP_Customer(DWBM, SHR) values('C002', '王五')"));
    QString number;
    {
        TFormXS_XSD w;
        w.show();
        w.newDocument();
        number = w.document().number;
        w.document().header.setValue(0, u"DWDZ", QStringLiteral("杭州"));
        QVERIFY(addLine(w, "G1", "2") >= 0);
        QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
        // Under GSP the normal window never audits; new lines carry no review; no invoice yet.
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
        QVERIFY(w.document().lines.text(0, u"FHJL").isEmpty());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btFP"))->isEnabled());
    }
    std::unique_ptr<TFormXS_XSD> r(TFormXS_XSD::createForReview(number));
    r->show();
    QCOMPARE(r->windowTitle(), QStringLiteral("销售出库单复核 ( 单号: ") + number + QStringLiteral(" )"));
    QVERIFY(r->findChild<QWidget *>(QStringLiteral("Panel_FH"))->isVisible());
    auto *ok = r->findChild<QPushButton *>(QStringLiteral("btOK"));
    QVERIFY(ok->isEnabled());
    // Without the review columns the audit's save refuses.
    said.clear();
    ok->click();
    QVERIFY(said.texts.join(u'|').contains(QStringLiteral("还没有填写呢！")));
    QCOMPARE(db().scalar(QStringLiteral("select SH from XSD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    // The second reviewer signs for the review post.
    bool seen = false;
    WhenModal<TFormSign>(
        [](TFormSign *d) {
            auto *names = d->findChild<QComboBox *>(QStringLiteral("cbCZY"));
            names->setCurrentIndex(names->findText(QStringLiteral("复核员")));
            d->findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(QStringLiteral("fh-pw"));
            d->confirm();
        },
        &seen);
    r->findChild<QPushButton *>(QStringLiteral("btSign"))->click();
    QVERIFY(seen);
    QCOMPARE(r->document().lines.text(0, u"FHR2"), QStringLiteral("复核员"));
    QCOMPARE(r->findChild<QLineEdit *>(QStringLiteral("DBEdit_FHR2"))->text(), QStringLiteral("复核员"));
    QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("btAllPassed")), Qt::LeftButton);
    QCOMPARE(r->document().lines.text(0, u"ZLZK"), QStringLiteral("合格"));
    QCOMPARE(r->document().lines.dateTime(0, u"FHRQ").date(), CurrentLogin().WorkingDate);
    said.clear();
    ok->click();
    QCOMPARE(said.texts.value(said.texts.size() - 1), QStringLiteral("审核通过成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select SH from XSD_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    QCOMPARE(db().scalar(QStringLiteral("select FHR2 from XSD_MX where ID = ?"), {number}).toString(),
             QStringLiteral("复核员"));
    QVERIFY(r->findChild<QPushButton *>(QStringLiteral("btFP"))->isEnabled());
}

void XS_XSDTest::pageSubtotalRestartsEveryAllRowsLines()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    PrintProbe w;
    w.newDocument();
    for (int i = 0; i < 7; ++i)
        QVERIFY(addLine(w, "G2", QByteArray::number(i + 1).constData()) >= 0);
    // HJ of the lines: 8, 16, 24 | 32, 40, 48 | 56.
    ResolvedPrintFormat format;
    format.file = QStringLiteral("x.mpf");
    format.rows = 3;
    w.preparePrint(format);
    QCOMPARE(format.rows, 3);
    const char *expected[] = {"48", "48", "48", "120", "120", "120", "56"};
    for (int line = 0; line < 7; ++line)
        QCOMPARE(w.printVariable(QStringLiteral("CurrentXJ"), line), QString::fromLatin1(expected[line]));
    QCOMPARE(w.printVariable(QStringLiteral("AllRows"), 0), QStringLiteral("3"));
    // Rows per page 0: seven.
    format.rows = 0;
    w.preparePrint(format);
    QCOMPARE(format.rows, 7);
    QCOMPARE(w.printVariable(QStringLiteral("CurrentXJ"), 2), QStringLiteral("224"));
    // A settlement method's amount; other names go to the document variables.
    QCOMPARE(w.printVariable(QStringLiteral("JSFS#01"), -1), QStringLiteral("0"));
    QCOMPARE(w.printVariable(QStringLiteral("DXJE"), 0), kNoAnswer);
}

void XS_XSDTest::splitAndReplenishmentButtonsAreLive()
{
    Said said;
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    auto *split = w.findChild<QToolButton *>(QStringLiteral("tbCL"));
    auto *restock = w.findChild<QToolButton *>(QStringLiteral("tbBH"));
    QVERIFY(split && restock && split->isEnabled() && restock->isEnabled());
    bool seen = false;
    // The replenishment list opens modally.
    WhenModal<TFormXS_BHD>([](TFormXS_BHD *d) { d->close(); }, &seen);
    QTest::mouseClick(restock, Qt::LeftButton);
    QVERIFY(seen);
}

void XS_XSDTest::sameCustomerAsThePreviousDocumentRunsTheRule()
{
    Said said;
    CurrentLogin().DefaultCustomer = QString();
    TFormXS_XSD w;
    w.show();
    const DocumentRows &h = w.document().header;
    for (int document = 0; document < 2; ++document) {
        w.newDocument();
        QVERIFY(h.text(0, u"DWMC").isEmpty());
        // The counter's customer, typed on every sale: the rule fills the name and the terms each time.
        typeCustomer(w, "C001");
        QCOMPARE(h.text(0, u"DWBM"), QStringLiteral("C001"));
        QCOMPARE(h.text(0, u"DWMC"), QStringLiteral("甲医院"));
        QCOMPARE(h.text(0, u"BMBM"), QStringLiteral("02"));
        QCOMPARE(h.integer(0, u"SKQX"), 45LL);
        QCOMPARE(w.terms().priceField(), QStringLiteral("PFJ"));
        QVERIFY(addLine(w, "G2", "1") >= 0);
        QVERIFY2(w.saveDocument(), qPrintable(said.texts.join(u'|')));
        QCOMPARE(db().scalar(QStringLiteral("select DWMC from XSD_ZB where ID = ?"), {w.document().number}).toString(),
                 QStringLiteral("甲医院"));
    }
}

void XS_XSDTest::everyMethodInUseIsOfferedAndSpread()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    db().execute(QStringLiteral("delete from BM_JSFS where BM <> '01'"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('03', '储值卡', 2, 'T'), "
                                "('02', '微信支付', 6, 'T'), ('05', '旧卡', 6, 'F'), ('09', '多帐户结算', 9, 'T')"));
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    QVERIFY(addLine(w, "G2", "2") >= 0);
    const Document &doc = w.document();
    QLineEdit *method = box(w, "DBEdit_JSFSBM");
    // A method of a type beyond cash and card is taken by its code.
    typeInto(w, method, QStringLiteral("02"));
    QCOMPARE(doc.header.text(0, u"JSFSBM"), QStringLiteral("02"));
    QCOMPARE(doc.header.text(0, u"JSFSMC"), QStringLiteral("微信支付"));
    QCOMPARE(doc.settlement.rowCount(), 1);
    QCOMPARE(doc.settlement.text(0, u"BM"), QStringLiteral("02"));
    // The combined method: one line per method in use of another type, by code.
    typeInto(w, method, QStringLiteral("09"));
    QStringList codes;
    for (int r = 0; r < doc.settlement.rowCount(); ++r)
        codes << doc.settlement.text(r, u"BM");
    QCOMPARE(codes, (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    // The allocation dialog offers the same lines, and its reset takes them from the same methods.
    bool seen = false;
    int shown = -1, afterReset = -1;
    WhenModal<TFormAssignJE2>(
        [&](TFormAssignJE2 *d) {
            shown = d->model()->rowCount();
            QTest::keyClick(d->grid(), Qt::Key_F2);
            afterReset = d->model()->rowCount();
            d->reject();
        },
        &seen);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btAssignJE")), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(shown, 3);
    QCOMPARE(afterReset, 3);
    QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));
}

void XS_XSDTest::previewClosedWithoutPrintingSaysNothing()
{
    Said said;
    CurrentLogin().DefaultCustomer = QStringLiteral("C002");
    QFile mpf(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售出库单.mpf"));
    QVERIFY(mpf.open(QIODevice::ReadOnly));
    db().execute(QStringLiteral("update GG_XTBL set DWMC = '康华医疗', DZ = '杭州', DH = '0571-1'"));
    db().execute(QStringLiteral("update GG_PZ set FileName = '销售出库单.mpf', FileData = ?, Preview = 'T' where ShortName = 'XSD'"),
                 {mpf.readAll()});
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    QVERIFY(addLine(w, "G2", "1") >= 0);
    // Closed: nothing printed, nothing said; printed from the preview (the dialog accepts): "打印完成！".
    const struct {
        bool print;
        QStringList said;
    } cases[] = {{false, {}}, {true, {QStringLiteral("打印完成！")}}};
    for (const auto &c : cases) {
        said.clear();
        bool seen = false;
        WhenModal<QPrintPreviewDialog>(
            [&c](QPrintPreviewDialog *d) {
                if (c.print)
                    d->accept();
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            },
            &seen);
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbPrint")), Qt::LeftButton);
        QVERIFY2(seen, qPrintable(said.texts.join(u'|')));
        QCOMPARE(said.texts, c.said);
    }
}

namespace {

// Every message shown as a real modal box, closed by Return as a user does: the box takes the
// focus from the cell editor as it does in the program.
class RealBoxes {
public:
    RealBoxes()
    {
        m_previous = setMessageHandler([this](MessageKind, const QString &caption, const QString &text) {
            texts << text;
            QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, QApplication::activeWindow());
            QTimer::singleShot(30, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
            box.exec();
        });
    }
    ~RealBoxes() { setMessageHandler(std::move(m_previous)); }
    QStringList texts;

private:
    MessageHandler m_previous;
};

} // namespace

void XS_XSDTest::missingDepartmentSaysOnceAndKeepsTheTypedCode()
{
    CurrentLogin().DefaultCustomer = QString();
    TFormXS_XSD w;
    w.show();
    w.newDocument();
    w.document().header.setValue(0, u"BMBM", QVariant());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    DataGrid *grid = w.grid();
    GridModel *m = w.lineModel();
    const int code = m->columnOf(QStringLiteral("SPBM"));
    grid->setFocus();
    grid->setCurrentIndex(m->index(0, code));
    RealBoxes boxes;
    // The first key opens the cell's editor, the rest go into it.
    QTest::keyClick(grid, 'G');
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    QTest::keyClicks(editor, QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(200);
    // One message; the cursor back on the code cell, which still shows the typed code.
    QCOMPARE(boxes.texts.join(u'|'), QStringLiteral("请先填写[部门]！"));
    QVERIFY(w.document().lines.text(0, u"SPBM").isEmpty());
    QCOMPARE(grid->currentIndex().column(), code);
    QCOMPARE(m->index(0, code).data().toString(), QStringLiteral("G1"));
    // With the department given, Enter on the cell takes the code it kept.
    w.applyDepartment(QStringLiteral("01"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::qWait(50);
    QCOMPARE(w.document().lines.text(0, u"SPBM"), QStringLiteral("G1"));
    QCOMPARE(w.document().lines.text(0, u"SPMC"), QStringLiteral("器械一"));
    QCOMPARE(boxes.texts.size(), 1);
}

QTEST_MAIN(XS_XSDTest)
#include "XS_XSDTest.moc"
