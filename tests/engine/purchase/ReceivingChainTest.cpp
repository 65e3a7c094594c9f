/*
 * Follows goods from a purchase order through receiving and acceptance into stock, against a test
 * account set. The copy functions fill each document from the one before it, and they take lines
 * only from an audited source, so each stage has to be saved and audited before the next is
 * filled. Only the audit of the stock-in changes stock and the order's delivered quantities, which
 * the tests confirm by reading the tables after each stage. Further tests cover refusals,
 * completing imported lines, and keeping the accepted quantity in step with the arrived one. The
 * last one parses the print formats compiled into the program.
 */
#include "documents/purchase/AcceptanceKind.h"
#include "documents/purchase/ReceivingKind.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "documents/purchase/StockInAudit.h"
#include "engine/documents/DocumentsTestSupport.h"

#include "services/PrintFormat.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Seeds two devices and one order, and offers short ways to open, save and audit a document of any
// kind. Tests may change m_login, and since it is handed over when a service is built or a
// function is called, they do so first.
class ReceivingChainTest : public AccountSetTest {
protected:
    // The order is written straight into its tables, already audited, so the tests do not depend
    // on the order document itself.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base only leaves the base function, so this one must
        // return before it uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutPartner(db());
        // A is costed by batch and has a shelf life of 365 days and its own storage condition; B
        // is costed by moving average and has no shelf life. The tests use this contrast to see
        // which rules apply to which line.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, GZJ, PFJ, LSJ, MJSL, YXQX, CCTJ, YSTJ) values "
                                    "('A', '器械A', 'A', 5, 5, 8, 9, 0, 365, '阴凉', '常温'), "
                                    "('B', '器械B', 'M', 2, 2, 3, 4, 0, 0, '常温', '常温')"));
        // An audited order, A partly received already.
        db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, SH, DWBM, DWMC) values('DH1', ?, 'T', '10001', '我的供货商')"),
                     {QDateTime(QDate(2026, 3, 1), QTime(0, 0))});
        // On each line the ordered quantity is the delivered plus the open one: 10 = 4 + 6 for A
        // and 3 = 0 + 3 for B. The stock-in must keep that sum.
        db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SPMC, CB, SL, YDSL, WDSL, DJ, DJ_HS, RT, YXQX) values "
                                    "('DH1', 1, 'A', '器械A', 'A', 10, 4, 6, 5, 5, 0, 365), "
                                    "('DH1', 2, 'B', '器械B', 'M', 3, 0, 3, 2, 2, 0, 0)"));
        m_login = AdminLogin();
    }

    // Starts a document under a number that is not stored yet and fills the header fields shared
    // by all kinds. It is dated with the login's working date. The caller fills the lines, usually
    // through one of the copy functions.
    Document Open(const DocumentKind &kind, const QString &number)
    {
        DocumentService service(db(), kind, m_login);
        Document doc;
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        doc.header.setValue(0, u"RQ", QDateTime(m_login.WorkingDate, QTime(0, 0)));
        doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
        doc.header.setValue(0, u"JBRBM", QStringLiteral("000"));
        return doc;
    }

    // Posts only if the save succeeded, because the second call is skipped otherwise. False
    // therefore can mean a refusal in either step, and m_said tells which.
    bool SaveAndAudit(const DocumentKind &kind, Document &doc)
    {
        DocumentService service(db(), kind, m_login);
        return service.save(doc, SaveMode::Quiet) && service.post(doc, PostAction::Audit);
    }

    // Reads one value as an exact decimal, for counts as well as quantities.
    Decimal Num(const QString &sql) { return Decimal::fromVariant(db().scalar(sql)); }

    LoginContext m_login;
    // Keeps every message until it is cleared, so a test clears it before a step whose own message
    // matters.
    MessageRecorder m_said;
};

// Walks the whole chain with the numbers of device A: 10 ordered, 6 open, 6 received, 4 accepted,
// 4 put into stock.
TEST_P(ReceivingChainTest, OrderThroughReceivingAndAcceptanceIntoStock)
{
    // Must be switched on before the first document is opened, since the checks read it from the
    // login they are given.
    m_login.GspCheckEnabled = true;
    // Receiving: no device before the order is referenced; then the order's open quantities.
    const DocumentKind shd = ReceivingKind();
    Document receiving = Open(shd, QStringLiteral("SH1"));
    EXPECT_FALSE(ReceivingTakesGoods(m_login, receiving));
    EXPECT_EQ(receiving.header.text(0, u"SHTX_JL"), QStringLiteral("相符"));
    // Copying the order fills the lines and also records the order in the header, after which the
    // receiving accepts goods.
    ASSERT_TRUE(CopyOrderIntoReceiving(db(), m_login, QStringLiteral("DH1"), receiving));
    EXPECT_TRUE(ReceivingTakesGoods(m_login, receiving));
    ASSERT_EQ(receiving.lines.rowCount(), 2);
    // The open 6 are taken and not the ordered 10, which gives 6 x 5 = 30. With the 3 open pieces
    // of B the header total is 9.
    EXPECT_EQ(receiving.lines.decimal(0, u"SL"), Dec("6"));
    EXPECT_EQ(receiving.lines.decimal(0, u"JE"), Dec("30"));
    EXPECT_EQ(receiving.header.decimal(0, u"ZSL"), Dec("9"));
    // Strict GSP needs the transport data and the batch of a batch-costed device.
    DocumentService shdService(db(), shd, m_login);
    // The copied lines alone are not enough: the transport fields of the header and the batch of A
    // are still empty.
    EXPECT_FALSE(shdService.save(receiving, SaveMode::Quiet));
    EXPECT_TRUE(m_said.texts.contains(QStringLiteral("请先填写[运输工具]！"))) << m_said.texts.join(u'|').toStdString();
    receiving.header.setValue(0, u"YSGJ", QStringLiteral("冷藏车"));
    receiving.header.setValue(0, u"YSDW", QStringLiteral("顺路物流"));
    receiving.header.setValue(0, u"FHDD", QStringLiteral("上海"));
    receiving.header.setValue(0, u"QYSJ", QDateTime(QDate(2026, 3, 4), QTime(8, 0)));
    receiving.header.setValue(0, u"DHSJ", QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // Only the first line gets a batch and an expiry date. The second is device B, costed by
    // moving average, and the save below succeeds without them.
    receiving.lines.setValue(0, u"SCPH", QStringLiteral("P1"));
    receiving.lines.setValue(0, u"YXQZ", QDateTime(QDate(2027, 3, 1), QTime(0, 0)));
    receiving.lines.setValue(0, u"DHWD", DecV("6.5"));
    ASSERT_TRUE(SaveAndAudit(shd, receiving)) << m_said.texts.join(u'|').toStdString();
    // The receiving's audit stamps it and touches nothing else.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB")), Dec("0"));
    // Still the 4 from the seed data: receiving goods does not count as delivery on the order.
    EXPECT_EQ(Num(QStringLiteral("select YDSL from DHD_MX where ID = 'DH1' and XH = 1")), Dec("4"));
    // The order number is stored with the receiving, so later documents can be traced back to the
    // order.
    EXPECT_EQ(db().scalar(QStringLiteral("select ID_DHD from SHD_ZB where ID = 'SH1'")).toString(), QStringLiteral("DH1"));

    // Acceptance from the receiving: batch and dates come along, the accepted quantity follows.
    const DocumentKind ysd = AcceptanceKind();
    Document acceptance = Open(ysd, QStringLiteral("YS1"));
    EXPECT_FALSE(AcceptanceTakesGoods(m_login, acceptance));
    // The code SHD selects a receiving as the source; the same function reads an order when given
    // DHD.
    ASSERT_TRUE(CopySourceIntoAcceptance(db(), m_login, QStringLiteral("SHD"), QStringLiteral("SH1"), acceptance));
    EXPECT_TRUE(AcceptanceTakesGoods(m_login, acceptance));
    ASSERT_EQ(acceptance.lines.rowCount(), 2);
    EXPECT_EQ(acceptance.lines.text(0, u"SCPH"), QStringLiteral("P1"));
    EXPECT_EQ(acceptance.lines.text(0, u"CCTJ"), QStringLiteral("阴凉"));
    EXPECT_EQ(acceptance.lines.text(0, u"YSJL"), QStringLiteral("合格"));
    // The accepted quantity starts out equal to the 6 that arrived, so only a failed inspection
    // has to be typed.
    EXPECT_EQ(acceptance.lines.decimal(0, u"HGSL"), Dec("6"));
    // The arrival date is the day of DHSJ on the receiving, without its time of 9:00.
    EXPECT_EQ(acceptance.lines.dateTime(0, u"DHRQ").date(), QDate(2026, 3, 5));
    // Two of the six fail the inspection; more accepted than arrived is refused.
    acceptance.lines.setValue(0, u"HGSL", DecV("7"));
    DocumentService ysdService(db(), ysd, m_login);
    // Removes the texts of the receiving stage, so the message found below belongs to this save.
    m_said.clear();
    EXPECT_FALSE(ysdService.save(acceptance, SaveMode::Quiet));
    EXPECT_TRUE(m_said.texts.contains(QStringLiteral("当前行的验收合格数量大于到货数量！！")))
        << m_said.texts.join(u'|').toStdString();
    // Corrects the same document after the refusal; a failed save leaves it usable.
    acceptance.lines.setValue(0, u"HGSL", DecV("4"));
    ASSERT_TRUE(SaveAndAudit(ysd, acceptance)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB")), Dec("0"));

    // Stock-in: no device before an accepted acceptance; then the accepted quantities.
    const DocumentKind rkd = PurchaseStockInKind();
    Document stockIn = Open(rkd, QStringLiteral("RK1"));
    // Without a referenced acceptance the stock-in accepts no goods while the GSP check is on.
    EXPECT_FALSE(StockInTakesGoods(m_login, stockIn));
    ASSERT_TRUE(CopyAcceptanceIntoStockIn(db(), m_login, QStringLiteral("YS1"), stockIn, QStringLiteral("01"),
                                          QStringLiteral("总仓")));
    EXPECT_TRUE(StockInTakesGoods(m_login, stockIn));
    // The order number has come along over two documents, SH1 and YS1. The audit needs to know the
    // order to advance its quantities.
    EXPECT_EQ(stockIn.header.text(0, u"ID_DHD"), QStringLiteral("DH1"));
    EXPECT_EQ(AcceptanceSourceOrder(db(), QStringLiteral("YS1")), QStringLiteral("DH1"));
    // The stock-in takes the accepted 4 and not the 6 that arrived, so the amount is 4 x 5 = 20.
    // Device B adds 3 x 2 = 6, which makes the total of 26.
    EXPECT_EQ(stockIn.lines.decimal(0, u"SL"), Dec("4"));
    EXPECT_EQ(stockIn.lines.decimal(0, u"JE"), Dec("20"));
    EXPECT_EQ(stockIn.lines.text(0, u"SCPH"), QStringLiteral("P1"));
    const Decimal total = stockIn.header.decimal(0, u"ZHJ");
    EXPECT_EQ(total, Dec("26"));
    stockIn.header.setValue(0, u"DWDZ", QStringLiteral("上海路1号"));
    stockIn.header.setValue(0, u"DWDH", QStringLiteral("021-1"));
    // The payment fields are filled by hand and must agree: 26 due, nothing paid now or before, 26
    // open.
    stockIn.header.setValue(0, u"YJS", QVariant::fromValue(total));
    stockIn.header.setValue(0, u"XJS", DecV("0"));
    stockIn.header.setValue(0, u"EJS", DecV("0"));
    stockIn.header.setValue(0, u"WJS", QVariant::fromValue(total));
    ASSERT_TRUE(SaveAndAudit(rkd, stockIn)) << m_said.texts.join(u'|').toStdString();

    // The order advanced by what went into stock; the stock holds the accepted devices.
    EXPECT_EQ(Num(QStringLiteral("select YDSL from DHD_MX where ID = 'DH1' and XH = 1")), Dec("8"));
    EXPECT_EQ(Num(QStringLiteral("select WDSL from DHD_MX where ID = 'DH1' and XH = 1")), Dec("2"));
    EXPECT_EQ(Num(QStringLiteral("select YDSL from DHD_MX where ID = 'DH1' and XH = 2")), Dec("3"));
    EXPECT_EQ(Num(QStringLiteral("select WDSL from DHD_MX where ID = 'DH1' and XH = 2")), Dec("0"));
    const auto a = ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"));
    // ReadStock gives an optional, so the test must stop here if there is no row, before the value
    // is dereferenced.
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->kcsl, Dec("4"));
    EXPECT_EQ(a->kcje, Dec("20"));
    // Device B is looked up under an empty batch, as its line had none.
    const auto b = ReadStock(db(), QStringLiteral("B"), QString());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->kcsl, Dec("3"));
}

// Takes the shorter way from the order directly to the acceptance, and checks what each copy
// refuses while its source is not audited.
TEST_P(ReceivingChainTest, AcceptanceFromTheOrderAndItsRefusals)
{
    // Only audited sources give lines.
    db().execute(QStringLiteral("update DHD_ZB set SH = 'F' where ID = 'DH1'"));
    Document receiving = Open(ReceivingKind(), QStringLiteral("SH2"));
    EXPECT_FALSE(CopyOrderIntoReceiving(db(), m_login, QStringLiteral("DH1"), receiving));
    const DocumentKind ysd = AcceptanceKind();
    Document acceptance = Open(ysd, QStringLiteral("YS2"));
    EXPECT_FALSE(CopySourceIntoAcceptance(db(), m_login, QStringLiteral("DHD"), QStringLiteral("DH1"), acceptance));
    // The refused copy leaves the single line the new document was opened with and adds none.
    EXPECT_EQ(acceptance.lines.rowCount(), 1);
    db().execute(QStringLiteral("update DHD_ZB set SH = 'T' where ID = 'DH1'"));
    ASSERT_TRUE(CopySourceIntoAcceptance(db(), m_login, QStringLiteral("DHD"), QStringLiteral("DH1"), acceptance));
    // From an order: its quantity, its date as the arrival date, no batch.
    EXPECT_EQ(acceptance.header.text(0, u"ID_DHD"), QStringLiteral("DH1"));
    // Unlike a receiving, which takes the open 6, an acceptance made from the order takes the full
    // ordered 10.
    EXPECT_EQ(acceptance.lines.decimal(0, u"SL"), Dec("10"));
    EXPECT_EQ(acceptance.lines.dateTime(0, u"DHRQ").date(), QDate(2026, 3, 1));
    EXPECT_TRUE(acceptance.lines.text(0, u"SCPH").isEmpty());

    DocumentService service(db(), ysd, m_login);
    // One way to make the line invalid and the text expected for it. A default QDate stands for no
    // expiry date.
    struct Case {
        const char *scph;
        QDate yxqz;
        const char *message;
    };
    // Each case meets the rule tested before it and breaks the next one: no batch, then a batch
    // without a date, then a date that has passed.
    const Case cases[] = {
        {"", QDate(2027, 1, 1), "当前行的[生产批号]还没有填写呢！"},
        {"P1", QDate(), "当前行的[有效期至]还没有填写呢！"},
        {"P1", QDate(2026, 3, 4), "当前行的器械已过期！！"},
    };
    for (const Case &c : cases) {
        // Without clearing, a text from an earlier case would still be in the list.
        m_said.clear();
        acceptance.lines.setValue(0, u"SCPH", QString::fromUtf8(c.scph));
        // An invalid date is written as an empty value, so the check sees a field that was not
        // filled.
        acceptance.lines.setValue(0, u"YXQZ", c.yxqz.isValid() ? QVariant(QDateTime(c.yxqz, QTime(0, 0))) : QVariant());
        EXPECT_FALSE(service.save(acceptance, SaveMode::Quiet)) << c.message;
        EXPECT_TRUE(m_said.texts.contains(QString::fromUtf8(c.message))) << m_said.texts.join(u'|').toStdString();
    }
    // An acceptance not audited gives no stock-in lines.
    acceptance.lines.setValue(0, u"YXQZ", QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    ASSERT_TRUE(service.save(acceptance, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
    const DocumentKind rkd = PurchaseStockInKind();
    Document stockIn = Open(rkd, QStringLiteral("RK2"));
    EXPECT_FALSE(CopyAcceptanceIntoStockIn(db(), m_login, QStringLiteral("YS2"), stockIn));
    // Fails only if the header has unsaved changes and also holds an order number, which would
    // mean that the refused copy had written its reference into the document.
    EXPECT_FALSE(stockIn.header.hasPendingChanges() && !stockIn.header.text(0, u"ID_DHD").isEmpty());
    // The acceptance is already saved, so only the posting is left. Afterwards the same copy into
    // the same stock-in succeeds.
    ASSERT_TRUE(service.post(acceptance, PostAction::Audit));
    EXPECT_TRUE(CopyAcceptanceIntoStockIn(db(), m_login, QStringLiteral("YS2"), stockIn));
    // Nothing of the audit touched stock or the order.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB")), Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select YDSL from DHD_MX where ID = 'DH1' and XH = 1")), Dec("4"));
}

// Lines read from a sheet may hold little more than a device code and a quantity. Missing values
// come from the device and the login, while values given in the sheet are kept.
TEST_P(ReceivingChainTest, ImportedLinesAreCompletedFromTheDevices)
{
    // The default rate is used where the device has none of its own: A has no RT in the seed data
    // and ends up with 13.
    m_login.DefaultTaxRate = Dec("13");
    db().execute(QStringLiteral("update BM_SP set MJSL = 10, RT = 0 where BM = 'B'"));
    Document acceptance = Open(AcceptanceKind(), QStringLiteral("YS3"));
    DocumentRows &lines = acceptance.lines;
    // Adds one line as an import would leave it and returns its index. An empty text for ss or je
    // leaves that column unset, which differs from writing 0.
    auto add = [&](const char *code, const char *sl, const char *ss, const char *je) {
        // A new document already has one blank line. The first call uses it, so that no line
        // without a device stays in front.
        const int r = lines.rowCount() == 1 && lines.text(0, u"SPBM").isEmpty() ? 0 : lines.appendRow();
        lines.setValue(r, u"SPBM", QString::fromLatin1(code));
        lines.setValue(r, u"SL", QVariant::fromValue(Dec(sl)));
        if (*ss)
            lines.setValue(r, u"SS", QVariant::fromValue(Dec(ss)));
        if (*je)
            lines.setValue(r, u"JE", QVariant::fromValue(Dec(je)));
        return r;
    };
    const int a = add("A", "3", "", "");     // names, price from GZJ, packages from SL
    // The 25 are single units although a package of B holds 10, so SL becomes 25 and the amount 25
    // x 2 = 50.
    const int b = add("B", "0", "25", "");   // SL from the loose units
    const int c = add("A", "2", "2", "7");   // the sheet's price and amount keep, HJ follows them
    // 2 x 3 would be 6, but the sheet says 7. The difference shows that the amount is kept and not
    // calculated again.
    lines.setValue(c, u"DJ", QVariant::fromValue(Dec("3")));
    const int z = add("Z", "1", "", "");     // no such device: texts stay, price 0
    lines.setValue(z, u"SPMC", QStringLiteral("表内名称"));
    // The last argument decides whether the storage conditions of the device are filled in too, as
    // an acceptance needs them.
    CompleteImportedLines(db(), m_login, lines, true);

    EXPECT_EQ(lines.text(a, u"SPMC"), QStringLiteral("器械A"));
    EXPECT_EQ(lines.text(a, u"CB"), QStringLiteral("A"));
    EXPECT_EQ(lines.text(a, u"CCTJ"), QStringLiteral("阴凉"));
    EXPECT_EQ(lines.integer(a, u"YXQX"), 365);
    EXPECT_EQ(lines.decimal(a, u"DJ"), Dec("5"));
    EXPECT_EQ(lines.decimal(a, u"ZK"), Dec("100"));
    EXPECT_EQ(lines.decimal(a, u"RT"), Dec("13"));
    // 3 pieces at the device's GZJ of 5 and the filled-in 100 percent give 15.
    EXPECT_EQ(lines.decimal(a, u"JE"), Dec("15"));
    EXPECT_EQ(lines.decimal(a, u"SS"), Dec("3"));
    EXPECT_EQ(lines.decimal(b, u"SL"), Dec("25"));
    EXPECT_EQ(lines.decimal(b, u"JE"), Dec("50"));
    EXPECT_EQ(lines.decimal(c, u"JE"), Dec("7"));
    EXPECT_EQ(lines.decimal(c, u"DJ"), Dec("3"));
    EXPECT_EQ(lines.decimal(c, u"HJ"), Dec("7"));
    EXPECT_EQ(lines.text(z, u"SPMC"), QStringLiteral("表内名称"));
    // An unknown device gives price 0 and so amount 0, and the line stays instead of being
    // dropped.
    EXPECT_TRUE(lines.decimal(z, u"JE").isZero());
    // The receiving takes no conditions from the devices.
    Document receiving = Open(ReceivingKind(), QStringLiteral("SH3"));
    receiving.lines.setValue(0, u"SPBM", QStringLiteral("A"));
    receiving.lines.setValue(0, u"SL", QVariant::fromValue(Dec("1")));
    // Same call with false: the name is still completed, but the storage condition stays empty.
    CompleteImportedLines(db(), m_login, receiving.lines, false);
    EXPECT_EQ(receiving.lines.text(0, u"SPMC"), QStringLiteral("器械A"));
    EXPECT_TRUE(receiving.lines.text(0, u"CCTJ").isEmpty());
}

// Checks the rule that HGSL is overwritten only on lines whose SL changed since the last look. The
// list of seen quantities carries the state between calls.
TEST_P(ReceivingChainTest, AcceptedQuantityFollowsEveryChangeOfTheArrivedOne)
{
    Document acceptance = Open(AcceptanceKind(), QStringLiteral("YS4"));
    ASSERT_TRUE(CopySourceIntoAcceptance(db(), m_login, QStringLiteral("DHD"), QStringLiteral("DH1"), acceptance));
    DocumentRows &lines = acceptance.lines;
    // The starting point for comparison. Each call brings the list up to date, so one list has to
    // be passed along for the whole life of the lines.
    QList<QVariant> seen = ArrivedQuantities(lines);
    // An accepted quantity typed apart stays while the arrived one stays.
    lines.setValue(0, u"HGSL", QVariant::fromValue(Dec("8")));
    lines.setValue(1, u"DJ", QVariant::fromValue(Dec("3")));
    EXPECT_TRUE(FollowArrivedQuantity(lines, seen).isEmpty());
    EXPECT_EQ(lines.decimal(0, u"HGSL"), Dec("8"));
    // Changed however (packages, serial split): HGSL = SL; a line added since follows too.
    lines.setValue(1, u"SL", QVariant::fromValue(Dec("1")));
    const int added = lines.appendCopy(0);
    lines.setValue(added, u"SL", QVariant::fromValue(Dec("1")));
    EXPECT_EQ(FollowArrivedQuantity(lines, seen), (QList<int>{1, added}));
    EXPECT_EQ(lines.decimal(1, u"HGSL"), Dec("1"));
    EXPECT_EQ(lines.decimal(added, u"HGSL"), Dec("1"));
    EXPECT_EQ(lines.decimal(0, u"HGSL"), Dec("8"));
    // A deleted line shifts the others: nothing follows.
    lines.removeRow(0);
    EXPECT_TRUE(FollowArrivedQuantity(lines, seen).isEmpty());
    // The list still shrinks to the remaining rows, so the next call compares matching positions
    // again.
    EXPECT_EQ(seen.size(), lines.rowCount());
}

// The paths begin with a colon, so Qt reads them from the resources in the program and no file on
// disk is involved.
TEST(ReceivingPrintFormats, DeliveredFormatsAreCompiledInAndRead)
{
    for (const char *path : {":/printformats/PrintFormatDJ/采购收货单/采购收货单.mpf",
                             ":/printformats/PrintFormatDJ/采购验收单/采购验收单.mpf",
                             ":/printformats/PrintFormatGSP/器械拒收报告单/器械拒收报告单.mpf"}) {
        QFile f(QString::fromUtf8(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        const PrintFormat format = PrintFormat::parse(f.readAll());
        // The name inside the format must equal the file name without its extension, for example
        // 采购收货单.
        EXPECT_EQ(format.name, QFileInfo(f.fileName()).completeBaseName()) << path;
        // A format needs a detail band, as that is the one repeated for the lines of a document.
        EXPECT_TRUE(format.band(BandKind::Detail)) << path;
    }
}

// Applies to the TEST_P cases only; the print format test above is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Kinds, ReceivingChainTest, kBothKinds, KindName);

} // namespace
