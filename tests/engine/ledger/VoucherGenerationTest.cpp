/*
 * Checks voucher generation end to end: source documents are inserted with plain SQL,
 * VoucherGeneration turns those that qualify into JZPZ_ZB headers and JZPZ_MX lines, and the tests
 * read these tables back. The fixture first gives the standard accounts known codes, because the
 * expected lines quote them. PZH ties both sides together: generation writes the voucher number
 * into the document's header, undo sets it back to null, and null marks a document as open for
 * booking. Two hooks, beforeWrite and afterUndoRead, let a second connection act in the middle of
 * a run.
 */
#include "ledger/VoucherGeneration.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "base/DateText.h"
#include "sql/Catalogue.h"
#include "sql/Schema.h"
#include "sql/Transaction.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QThread>

#include <map>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The order counts: the rule table test compares this list with VoucherRules() position by
// position, so a new rule has to be entered here at the same place.
const char *const kAllCodes[] = {"DHD", "RKD", "THD", "XDD", "XSD", "XTD", "WXD", "DBD", "BSD",
                                 "BYD", "LLD", "PDD", "TZD", "ASS", "SKD", "FKD", "HXD", "CZD",
                                 "SRD", "ZCD", "ZZD", "FSD", "TXD", "GBD", "GFD", "KBD", "KFD"};

TEST(VoucherRuleTable, EveryRuleMatchesTheCatalogueAndHasItsIndex)
{
    EXPECT_EQ(CheckVoucherRules(Catalogue::builtIn()), QStringList());
    QStringList codes;
    for (const VoucherRule &r : VoucherRules())
        codes << QString::fromLatin1(r.code);
    QStringList expected;
    for (const char *c : kAllCodes)
        expected << QString::fromLatin1(c);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(FindVoucherRule(QStringLiteral("rkd")), nullptr);
    EXPECT_EQ(FindVoucherRule(QStringLiteral("RKD ")), nullptr);
    // Generation looks for documents with a null PZH up to a date in RQ, so each header table
    // needs an index on RQ limited to such rows. The statement text is matched letter for letter.
    const QString indexes = FixedIndexStatements().join(u'\n');
    for (const VoucherRule &r : VoucherRules())
        EXPECT_TRUE(indexes.contains(QStringLiteral("on %1(RQ) where PZH is null").arg(r.headerTable()))) << r.code;
}

// The standard accounts as the fixtures map them.
const std::map<QString, QString> kMapped{
    {u"应收账款"_s, u"1122"_s},   {u"应付账款"_s, u"2202"_s},     {u"预收账款"_s, u"2203"_s},
    {u"预付账款"_s, u"1123"_s},   {u"其它应付款"_s, u"2241"_s},   {u"组装费用"_s, u"224101"_s},
    {u"主营业务收入"_s, u"6001"_s}, {u"商品销售收入"_s, u"600101"_s}, {u"商品调拨收入"_s, u"600102"_s},
    {u"主营业务成本"_s, u"6401"_s}, {u"库存商品"_s, u"1405"_s},     {u"待处理财产损溢"_s, u"1901"_s},
    {u"待处理流动资产损溢"_s, u"190101"_s}, {u"应交税金"_s, u"2221"_s}, {u"增值税"_s, u"222101"_s},
    {u"进项税额"_s, u"22210101"_s}, {u"销项税额"_s, u"22210102"_s}, {u"财务费用"_s, u"6603"_s},
    {u"现金折扣"_s, u"660301"_s},  {u"原材料"_s, u"1403"_s},       {u"生产成本"_s, u"5001"_s},
};

using Values = std::map<QString, QVariant>;

// document(), settlementLine() and accountLine() fill the source tables, run() generates, and
// lines() turns the stored vouchers into text that can be compared at once. The helpers are public
// because the case fixtures reach them through a VoucherGenerationTest reference, which the
// derived class that gtest makes could not do with protected members.
class VoucherGenerationTest : public AccountSetTest {
public:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or a fatal assertion leaves only the function it stands in, so the base SetUp can
        // return here with the set-up given up. The updates below must not run then.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = AdminLogin();
        for (const auto &[name, code] : kMapped)
            db().execute(QStringLiteral("update GG_KM set KMBM = ? where KMMC = ?"), {code, name});
    }

    void exec(const QString &sql) { db().execute(sql); }

    // One walk over the map fills all three lists, so column, mark and parameter stay in step.
    // Names are pasted into the statement and only values are bound.
    void put(const QString &table, const Values &values)
    {
        QStringList columns, marks;
        QVariantList params;
        for (const auto &[c, v] : values) {
            columns << c;
            marks << QStringLiteral("?");
            params << v;
        }
        db().execute(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(u','), marks.join(u',')),
                     params);
    }

    // An audited document of the kind: the given header columns over a default one.
    void document(const char *kind, const char *id, Values values, const QDateTime &rq = QDateTime(QDate(2026, 3, 1), QTime(0, 0)))
    {
        // The defaults make the document ready for booking: SH is T, no PZH is given, and RQ is 1
        // March 2026, before the 5 March that run() takes by default. The caller's values are laid
        // over them afterwards and win.
        Values header{{u"ID"_s, QString::fromLatin1(id)}, {u"RQ"_s, rq}, {u"SH"_s, u"T"_s},
                      {u"ZY"_s, u"摘要"_s + QString::fromLatin1(id)}, {u"BMBM"_s, u"01"_s}};
        // The pointer is used without a test for null, so kind must have a _ZB table in the
        // catalogue. Not every header has these three columns, and an insert naming an absent one
        // would fail, so each is added only where the catalogue lists it.
        const TableDef *t = Catalogue::builtIn().table(QString::fromLatin1(kind) + u"_ZB"_s);
        for (const char *c : {"DWBM", "DWMC", "BMMC"})
            if (t->column(QString::fromLatin1(c)))
                header[QString::fromLatin1(c)] = QString::fromLatin1(c) == u"DWBM" ? u"C01"_s
                                                 : QString::fromLatin1(c) == u"DWMC" ? u"华康医疗"_s
                                                                                     : u"业务部"_s;
        for (auto &[c, v] : values)
            header[c] = v;
        put(QString::fromLatin1(kind) + u"_ZB"_s, header);
    }

    void settlementLine(const char *kind, const char *id, int xh, const char *kmbm, const char *jsje)
    {
        put(QString::fromLatin1(kind) + u"_JS"_s,
            {{u"ID"_s, QString::fromLatin1(id)}, {u"XH"_s, xh}, {u"KM1BM"_s, QString::fromLatin1(kmbm).left(4)},
             {u"KMBM"_s, QString::fromLatin1(kmbm)}, {u"KMQC"_s, u"现金"_s + QString::fromLatin1(kmbm)},
             {u"JSJE"_s, DecV(jsje)}});
    }

    // The amount column is a parameter because the line tables differ: the tests pass XTX for TXD,
    // DTX for FSD and JE for SRD and ZCD.
    void accountLine(const char *kind, const char *id, int xh, const char *kmbm, const char *column, const char *amount)
    {
        put(QString::fromLatin1(kind) + u"_MX"_s,
            {{u"ID"_s, QString::fromLatin1(id)}, {u"XH"_s, xh}, {u"KM1BM"_s, QString::fromLatin1(kmbm).left(4)},
             {u"KMBM"_s, QString::fromLatin1(kmbm)}, {u"KMQC"_s, u"科目"_s + QString::fromLatin1(kmbm)},
             {QString::fromLatin1(column), DecV(amount)}});
    }

    VoucherGeneration generation() { return VoucherGeneration(db(), m_login); }

    // The order of codes decides which kind gets the lower numbers. The display name is 单据 plus
    // the code, so RKD is stored as 单据RKD in DJMC.
    GenerationResult run(const QStringList &codes, const QDate &date = QDate(2026, 3, 5))
    {
        VoucherGeneration g = generation();
        QList<GenerationKind> kinds;
        for (const QString &c : codes)
            kinds << GenerationKind{c, u"单据"_s + c, true};
        return g.run(date, kinds);
    }

    // The lines of every voucher: "ID XH Dr|Cr KMBM KMQC DWBM BMBM amount".
    QStringList lines()
    {
        const RowSet rs = db().select(QStringLiteral("select ID, XH, KM1BM, KM2BM, KM3BM, KMBM, KMQC, DWBM, BMBM, "
                                                     "JFJE, DFJE from JZPZ_MX order by ID, XH"));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            // A line is a debit when JFJE is set, and DFJE must then be null. A line with both or
            // neither fails the check but is still listed.
            const bool dr = !rs.value(r, u"JFJE").isNull();
            EXPECT_NE(dr, !rs.value(r, u"DFJE").isNull()) << rs.text(r, u"ID").toStdString();
            // Cuts date, user and marker, ten characters, from the ID: 260305000900001 becomes
            // 00001 and 260305000900003-2 becomes 00003-2. This fits only a user part of three
            // characters.
            out << QStringList{rs.text(r, u"ID").mid(10), rs.text(r, u"XH"),
                               dr ? u"Dr"_s : u"Cr"_s,
                               rs.text(r, u"KM1BM") + u'/' + rs.text(r, u"KM2BM") + u'/' + rs.text(r, u"KM3BM") + u'/'
                                   + rs.text(r, u"KMBM"),
                               rs.text(r, u"KMQC"), rs.text(r, u"DWBM"), rs.text(r, u"BMBM"),
                               rs.decimal(r, dr ? u"JFJE" : u"DFJE").rounded(2).toString()}
                       .join(u' ');
        }
        return out;
    }

    QVariant scalar(const QString &sql, const QVariantList &p = {}) { return db().scalar(sql, p); }

    LoginContext m_login;
};

// ---- The lines of each leg form ----

TEST_P(VoucherGenerationTest, GoldenLinesOfEachLegForm)
{
    struct Case {
        const char *name;
        std::function<void(VoucherGenerationTest &)> fixture;
        QStringList codes;
        QStringList expected;
    };
    const QString rec = u"应收账款 - 华康医疗(C01)"_s;
    const Case cases[] = {
        {"stock-in: stock, tax, payable, settlement, cash discount",
         [](VoucherGenerationTest &t) {
             // Debits are 1000 stock and 170 tax, 1170 together. The payable is YJS less XJS, 1120
             // - 300 = 820, and with 300 paid in cash and 50 discount the credits reach 1170 too.
             // The settlement line of 0 on 1002 gives no voucher line.
             t.document("RKD", "R1", {{u"ZJE"_s, DecV("1000")}, {u"ZSE"_s, DecV("170")}, {u"YJS"_s, DecV("1120")},
                                      {u"XJS"_s, DecV("300")}, {u"TJE"_s, DecV("50")}});
             t.settlementLine("RKD", "R1", 1, "1001", "300");
             t.settlementLine("RKD", "R1", 2, "1002", "0");
         },
         {u"RKD"_s},
         {u"00001 1 Dr 1405/140501//140501 库存商品 - 业务部(01)  01 1000"_s,
          u"00001 2 Dr 2221/222101/22210101/22210101 应交税金 - 增值税 - 进项税额  01 170"_s,
          u"00001 3 Cr 2202/2202C01//2202C01 应付账款 - 华康医疗(C01) C01 01 820"_s,
          u"00001 4 Cr 1001///1001 现金1001  01 300"_s,
          u"00001 5 Cr 6603/660301//660301 财务费用 - 现金折扣  01 50"_s}},
        {"sales outbound pair; a cash sale without its receivable",
         [](VoucherGenerationTest &t) {
             // Paid in full: YJS less XJS is 117 - 117 = 0, so the receivable is left out. Revenue
             // and tax go into voucher 00001-1 and the cost of 60 into 00001-2, two vouchers under
             // one number.
             t.document("XSD", "S1", {{u"ZJE"_s, DecV("100")}, {u"ZSE"_s, DecV("17")}, {u"YJS"_s, DecV("117")},
                                      {u"XJS"_s, DecV("117")}, {u"ZCB"_s, DecV("60")}});
             t.settlementLine("XSD", "S1", 1, "1001", "117");
             // With a cost of 0 there is no 00002-2, yet the remaining voucher keeps its -1. The
             // unpaid 10 becomes a receivable. For XSD, 15:30 on the day of the run still belongs
             // to that day.
             t.document("XSD", "S2", {{u"ZJE"_s, DecV("10")}, {u"YJS"_s, DecV("10")}, {u"ZCB"_s, DecV("0")}},
                        QDateTime(QDate(2026, 3, 5), QTime(15, 30)));
         },
         {u"XSD"_s},
         {u"00001-1 1 Dr 1001///1001 现金1001  01 117"_s,
          u"00001-1 2 Cr 6001/600101//600101 主营业务收入 - 商品销售收入  01 100"_s,
          u"00001-1 3 Cr 2221/222101/22210102/22210102 应交税金 - 增值税 - 销项税额  01 17"_s,
          u"00001-2 1 Dr 6401///6401 主营业务成本  01 60"_s,
          u"00001-2 2 Cr 1405/140501//140501 库存商品 - 业务部(01)  01 60"_s,
          u"00002-1 1 Dr 1122/1122C01//1122C01 "_s + rec + u" C01 01 10"_s,
          u"00002-1 2 Cr 6001/600101//600101 主营业务收入 - 商品销售收入  01 10"_s}},
        {"transfer: receiving and sending departments, revenue; loss report; stocktake shortage; assembly",
         [](VoucherGenerationTest &t) {
             // The receiving department 02 is debited with the transfer value of 110. The sending
             // department 03 is credited with the cost of 100 and with the difference of 10 as
             // transfer revenue.
             t.document("DBD", "D1", {{u"QR"_s, u"T"_s}, {u"DRBMBM"_s, u"02"_s}, {u"DRBMMC"_s, u"二部"_s},
                                      {u"DCBMBM"_s, u"03"_s}, {u"DCBMMC"_s, u"三部"_s}, {u"ZJE"_s, DecV("110")},
                                      {u"ZCB"_s, DecV("100")}, {u"ZCE"_s, DecV("10")}});
             // QR is F here, so no voucher is made and no number is used up: 00002 goes to the
             // loss report, which gets its two lines even with a total of 0.
             t.document("DBD", "D2", {{u"QR"_s, u"F"_s}, {u"ZJE"_s, DecV("5")}});
             t.document("BSD", "B1", {{u"ZJE"_s, DecV("0")}});
             // A negative total is not stored as a negative amount: stock is credited with 120 and
             // the loss account debited with 120.
             t.document("PDD", "P1", {{u"ZJE"_s, DecV("-120")}});
             t.document("ASS", "A1", {{u"FY"_s, DecV("30")}});
         },
         {u"DBD"_s, u"BSD"_s, u"PDD"_s, u"ASS"_s},
         {u"00001 1 Dr 1405/140502//140502 库存商品 - 二部(02)  02 110"_s,
          u"00001 2 Cr 1405/140503//140503 库存商品 - 三部(03)  03 100"_s,
          u"00001 3 Cr 6001/600102//600102 主营业务收入 - 商品调拨收入  03 10"_s,
          u"00002 1 Dr 1901/190101//190101 待处理财产损溢 - 待处理流动资产损溢  01 0"_s,
          u"00002 2 Cr 1405/140501//140501 库存商品 - 业务部(01)  01 0"_s,
          u"00003 1 Cr 1405/140501//140501 库存商品 - 业务部(01)  01 120"_s,
          u"00003 2 Dr 1901/190101//190101 待处理财产损溢 - 待处理流动资产损溢  01 120"_s,
          u"00004 1 Cr 2241/224101//224101 其它应付款－组装费用  01 30"_s,
          u"00004 2 Dr 1405/140501//140501 库存商品 - 业务部(01)  01 30"_s}},
        {"receipts: advance, not advance; write-off type 1 and 3; amortisation with three rows",
         [](VoucherGenerationTest &t) {
             // BJ set to T books the whole 500 as an advance on 2203. The 9 in YSE and in YFE must
             // not reach the voucher then.
             t.document("SKD", "K1", {{u"BJ"_s, u"T"_s}, {u"ZJE"_s, DecV("500")}, {u"YSE"_s, DecV("9")},
                                      {u"YFE"_s, DecV("9")}});
             t.settlementLine("SKD", "K1", 1, "1002", "500");
             // BJ set to F books by YSE and YFE instead: YSE of 0 gives no line, and the 300 in
             // YFE is credited to 1123.
             t.document("SKD", "K2", {{u"BJ"_s, u"F"_s}, {u"ZJE"_s, DecV("300")}, {u"YSE"_s, DecV("0")},
                                      {u"YFE"_s, DecV("300")}, {u"TJE"_s, DecV("0")}});
             t.settlementLine("SKD", "K2", 1, "1001", "300");
             t.document("HXD", "H1", {{u"LX"_s, u"1"_s}, {u"ZJE"_s, DecV("500")}});
             // Type 3 gives no voucher and uses no number, so 00004 belongs to T1.
             t.document("HXD", "H3", {{u"LX"_s, u"3"_s}, {u"ZJE"_s, DecV("1")}});
             t.document("TXD", "T1", {{u"KM1BM"_s, u"6602"_s}, {u"KMBM"_s, u"6602"_s}, {u"KMQC"_s, u"管理费用"_s},
                                      {u"ZJE"_s, DecV("6")}});
             // Three rows on one account stay three credit lines of 2 against a single debit of 6;
             // they are not added up by account.
             for (int i = 1; i <= 3; ++i)
                 t.accountLine("TXD", "T1", i, "1801", "XTX", "2");
         },
         {u"SKD"_s, u"HXD"_s, u"TXD"_s},
         {u"00001 1 Dr 1002///1002 现金1002  01 500"_s,
          u"00001 2 Cr 2203/2203C01//2203C01 预收账款 - 华康医疗(C01) C01 01 500"_s,
          u"00002 1 Dr 1001///1001 现金1001  01 300"_s,
          u"00002 2 Cr 1123/1123C01//1123C01 预付账款 - 华康医疗(C01) C01 01 300"_s,
          u"00003 1 Cr 1123/1123C01//1123C01 预付账款 - 华康医疗(C01) C01 01 500"_s,
          u"00003 2 Dr 2202/2202C01//2202C01 应付账款 - 华康医疗(C01) C01 01 500"_s,
          u"00004 1 Dr 6602///6602 管理费用  01 6"_s, u"00004 2 Cr 1801///1801 科目1801  01 2"_s,
          u"00004 3 Cr 1801///1801 科目1801  01 2"_s, u"00004 4 Cr 1801///1801 科目1801  01 2"_s}},
        {"two departments of GBD lines; input tax unmapped posts to two levels",
         [](VoucherGenerationTest &t) {
             // With no code for the deepest account the tax posts one level higher, on 222101. The
             // loop does not set the code back, and the first case needs it, so a case that books
             // input tax at three levels has to stand before this one.
             t.exec(QStringLiteral("update GG_KM set KMBM = '' where KMMC = '进项税额'"));
             t.document("GBD", "G1", {{u"ZJE"_s, DecV("30")}, {u"XJS"_s, DecV("0")}});
             t.put(u"GBD_MX"_s, {{u"ID"_s, u"G1"_s}, {u"XH"_s, 1}, {u"BMBM"_s, u"02"_s}, {u"BMMC"_s, u"二部"_s},
                                 {u"JE"_s, DecV("10")}});
             t.put(u"GBD_MX"_s, {{u"ID"_s, u"G1"_s}, {u"XH"_s, 2}, {u"BMBM"_s, u"03"_s}, {u"BMMC"_s, u"三部"_s},
                                 {u"JE"_s, DecV("15")}});
             t.put(u"GBD_MX"_s, {{u"ID"_s, u"G1"_s}, {u"XH"_s, 3}, {u"BMBM"_s, u"02"_s}, {u"BMMC"_s, u"二部"_s},
                                 {u"JE"_s, DecV("5")}});
             t.document("RKD", "R2", {{u"ZJE"_s, DecV("0")}, {u"ZSE"_s, DecV("17")}, {u"YJS"_s, DecV("17")}});
         },
         {u"GBD"_s, u"RKD"_s},
         {u"00001 1 Dr 1122/1122C01//1122C01 "_s + rec + u" C01 01 30"_s,
          u"00001 2 Cr 1405/140502//140502 库存商品 - 二部(02)  02 15"_s,
          u"00001 3 Cr 1405/140503//140503 库存商品 - 三部(03)  03 15"_s,
          u"00002 1 Dr 2221/222101//222101 应交税金 - 增值税  01 17"_s,
          u"00002 2 Cr 2202/2202C01//2202C01 应付账款 - 华康医疗(C01) C01 01 17"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the vouchers are cleared, so numbers start at 00001 again. Documents of earlier
        // cases stay, and their stamped PZH keeps the booked ones out: R1 of the first case is not
        // taken up again when the last case runs RKD.
        db().execute(QStringLiteral("delete from JZPZ_MX"));
        db().execute(QStringLiteral("delete from JZPZ_ZB"));
        c.fixture(*this);
        const GenerationResult result = run(c.codes);
        EXPECT_TRUE(result.failedKinds.isEmpty());
        EXPECT_EQ(lines().join(u'\n').toStdString(), c.expected.join(u'\n').toStdString());
    }
}

// ---- Every rule balances ----

TEST_P(VoucherGenerationTest, EveryRuleBalancesOnDocumentsThatKeepTheirIdentities)
{
    QRandomGenerator random(48);
    // The fixed seed repeats the same amounts on each run, so a failing document can be looked at
    // again. The upper bounds are exclusive, which gives 0.0 to 99999.9.
    auto money = [&] { return Decimal::fromString(QString::number(random.bounded(0, 100000)) + u".0"_s
                                                  + QString::number(random.bounded(0, 10))); };
    auto v = [](const Decimal &d) { return QVariant::fromValue(d); };
    int n = 0;
    for (const char *kind : kAllCodes) {
        // The rounds cover edge cases by index: 0 has a first settlement line of zero, 1 no
        // discount, 2 no cost, 3 an advance. Odd rounds make the PDD total negative, and HXD takes
        // LX 0, 1, 2 and 0. Its type 3 is kept out because it makes no voucher, and the count
        // below expects one number for each document.
        for (int i = 0; i < 4; ++i) {
            const QByteArray id = QByteArray(kind) + QByteArray::number(++n);
            const char *doc = id.constData();
            const QString k = QString::fromLatin1(kind);
            // Settlement lines whose total is paid.
            const Decimal js1 = i == 0 ? Decimal() : money(), js2 = money();
            const Decimal paid = js1 + js2;
            if (Catalogue::builtIn().table(k + u"_JS"_s)) {
                settlementLine(kind, doc, 1, "1001", js1.toString().toLatin1().constData());
                settlementLine(kind, doc, 2, "1002", js2.toString().toLatin1().constData());
            }
            const Decimal zje = money(), zse = money(), tje = i == 1 ? Decimal() : money(), zcb = i == 2 ? Decimal() : money();
            Values h{{u"ZJE"_s, v(zje)}, {u"ZSE"_s, v(zse)}, {u"TJE"_s, v(tje)}, {u"XJS"_s, v(paid)},
                     {u"ZCB"_s, v(zcb)}};
            // The identity to keep is ZJE + ZSE = YJS + TJE, for example 1000 + 170 = 1120 + 50.
            // The payment is drawn separately and can exceed YJS, so the part left on account may
            // be negative and the voucher still has to balance.
            if (k == u"RKD" || k == u"THD" || k == u"XSD" || k == u"XTD")
                h[u"YJS"_s] = v(zje + zse - tje);
            else if (k == u"WXD")
                h = {{u"ZJE"_s, v(zje)}, {u"TJE"_s, v(tje)}, {u"XJS"_s, v(paid)}, {u"ZCB"_s, v(zcb)},
                     {u"YJS"_s, v(zje - tje)}};
            else if (k == u"DHD" || k == u"XDD")
                h = {{u"YJS"_s, v(paid)}};
            else if (k == u"GBD" || k == u"GFD" || k == u"KBD" || k == u"KFD")
                h = {{u"ZJE"_s, v(k == u"GBD" ? js1 + js2 + zje : zje)}, {u"XJS"_s, v(paid)}};
            else if (k == u"SKD" || k == u"FKD") {
                // An advance is booked from ZJE alone, so its YSE may hold an unrelated amount.
                // Otherwise YSE and YFE must add up to ZJE: with 500 in total and 120 in YFE, YSE
                // is 380.
                const bool advance = i == 3;
                h = {{u"BJ"_s, advance ? u"T"_s : u"F"_s}, {u"TJE"_s, v(tje)}, {u"ZJE"_s, v(paid + tje)},
                     {u"YSE"_s, v(advance ? zje : paid + tje - zse)}, {u"YFE"_s, v(zse)}};
            } else if (k == u"CZD")
                h = {{u"ZS"_s, v(tje)}, {u"HJ"_s, v(paid + tje)}};
            else if (k == u"DBD")
                h = {{u"QR"_s, u"T"_s}, {u"ZJE"_s, v(zcb + zse)}, {u"ZCB"_s, v(zcb)}, {u"ZCE"_s, v(zse)},
                     {u"DRBMBM"_s, u"02"_s}, {u"DCBMBM"_s, u"03"_s}};
            else if (k == u"HXD")
                h = {{u"LX"_s, QString::number(i % 3)}, {u"ZJE"_s, v(zje)}};
            else if (k == u"ZZD")
                h = {{u"JE"_s, v(zje)}, {u"ZR_KMBM"_s, u"1002"_s}, {u"ZR_KM1BM"_s, u"1002"_s},
                     {u"ZC_KMBM"_s, u"1001"_s}, {u"ZC_KM1BM"_s, u"1001"_s}};
            else if (k == u"ASS")
                h = {{u"FY"_s, v(zje)}};
            else if (k == u"SRD" || k == u"ZCD" || k == u"FSD" || k == u"TXD") {
                const char *column = k == u"FSD" ? "DTX" : k == u"TXD" ? "XTX" : "JE";
                // FSD gets no header total, so its two lines must add up to the payment: with 500
                // paid and a of 120, b is 380, and b goes negative when a is larger. The other
                // kinds draw b freely and set ZJE to a + b.
                const Decimal a = money(), b = k == u"FSD" ? paid - a : money();
                accountLine(kind, doc, 1, "6602", column, a.toString().toLatin1().constData());
                accountLine(kind, doc, 2, "6601", column, b.toString().toLatin1().constData());
                h = k == u"TXD" ? Values{{u"ZJE"_s, v(a + b)}, {u"KMBM"_s, u"1801"_s}, {u"KM1BM"_s, u"1801"_s}}
                    : k == u"FSD" ? Values{}
                                  : Values{{u"ZJE"_s, v(a + b)}, {u"XJS"_s, v(paid)}};
            } else if (k == u"PDD")
                h = {{u"ZJE"_s, v(i % 2 ? -zje : zje)}};
            else
                h = {{u"ZJE"_s, v(zje)}};
            // The credits of this kind come from its detail lines, so their sum has to equal the
            // ZJE set above, js1 + js2 + zje.
            if (k == u"GBD") {
                put(u"GBD_MX"_s, {{u"ID"_s, QString::fromLatin1(doc)}, {u"XH"_s, 1}, {u"BMBM"_s, u"02"_s}, {u"JE"_s, v(js1 + js2)}});
                put(u"GBD_MX"_s, {{u"ID"_s, QString::fromLatin1(doc)}, {u"XH"_s, 2}, {u"BMBM"_s, u"03"_s}, {u"JE"_s, v(zje)}});
            }
            const TableDef *table = Catalogue::builtIn().table(k + u"_ZB"_s);
            // Drops values whose column the header table lacks, since the sets above are shared by
            // kinds with different columns. erase() returns the next element, so the loop needs no
            // increment of its own and does not touch an erased iterator.
            for (auto it = h.begin(); it != h.end();)
                it = table->column(it->first) ? std::next(it) : h.erase(it);
            document(kind, doc, h);
        }
    }
    QStringList codes;
    for (const char *c : kAllCodes)
        codes << QString::fromLatin1(c);
    const GenerationResult result = run(codes);
    EXPECT_TRUE(result.failedKinds.isEmpty()) << result.failedKinds.join(u' ').toStdString();
    for (const VoucherWarning &w : result.warnings)
        ADD_FAILURE() << w.kindName.toStdString() << " " << w.document.toStdString() << " " << w.text.toStdString();
    // Vouchers of one document share their PZH, so there are as many distinct numbers as
    // documents, 27 kinds times 4 or 108. The rows grouped by ID can be more, as XSD can give two
    // IDs for one number.
    EXPECT_EQ(scalar(u"select count(distinct PZH) from JZPZ_ZB"_s).toInt(), n);
    // count(column) passes over nulls, so AMOUNTS equals N when each line has just one of its two
    // amounts filled.
    const RowSet sums = db().select(u"select ID, sum(JFJE) as JF, sum(DFJE) as DF, count(*) as N, count(JFJE) + "
                                    "count(DFJE) as AMOUNTS from JZPZ_MX group by ID"_s);
    EXPECT_GE(sums.rowCount(), n);
    for (int r = 0; r < sums.rowCount(); ++r) {
        EXPECT_TRUE((sums.decimal(r, u"JF") - sums.decimal(r, u"DF")).rounded(4).isZero()) << sums.text(r, u"ID").toStdString();
        EXPECT_EQ(sums.integer(r, u"N"), sums.integer(r, u"AMOUNTS")) << sums.text(r, u"ID").toStdString();
    }
    // An unmapped stock account and a document breaking its identity are listed, not refused.
    db().execute(u"update GG_KM set KMBM = '' where KMMC = '库存商品'"_s);
    document("RKD", "BROKEN", {{u"ZJE"_s, DecV("10")}, {u"YJS"_s, DecV("9")}});
    const GenerationResult broken = run({u"RKD"_s});
    QStringList texts;
    for (const VoucherWarning &w : broken.warnings)
        texts << w.document + u' ' + w.text;
    EXPECT_EQ(texts, (QStringList{u"BROKEN 第1行的科目编码为空"_s, u"BROKEN 借方合计10与贷方合计9不相等"_s}));
    EXPECT_FALSE(scalar(u"select PZH from RKD_ZB where ID = 'BROKEN'"_s).toString().isEmpty());
}

// ---- The frame: bounds, audit state, numbering, undo, period, a raced stamp ----

TEST_P(VoucherGenerationTest, BoundsAuditStateAndNumbersAcrossKindsAndRuns)
{
    const QDate day(2026, 3, 5);
    auto at = [](int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); };
    // There is no lower bound: an open document from 2020 is booked in the run of 2026, and its
    // voucher takes the date of the run.
    document("RKD", "R-OLD", {{u"ZJE"_s, DecV("1")}}, at(2020, 1, 1));
    document("RKD", "R-DAY", {{u"ZJE"_s, DecV("2")}}, at(2026, 3, 5));
    // For RKD the limit is the start of the run's day, so 15:30 on that day is left out. S-LATE
    // has the same time and is taken, because XSD counts the whole day: the limit depends on the
    // kind.
    document("RKD", "R-LATE", {{u"ZJE"_s, DecV("3")}}, at(2026, 3, 5, 15, 30));
    document("RKD", "R-NEXT", {{u"ZJE"_s, DecV("4")}}, at(2026, 3, 6));
    document("RKD", "R-OPEN", {{u"ZJE"_s, DecV("5")}, {u"SH"_s, u"F"_s}});
    document("RKD", "R-BOOKED", {{u"ZJE"_s, DecV("6")}, {u"PZH"_s, u"X"_s}});
    document("XSD", "S-LATE", {{u"ZJE"_s, DecV("7")}, {u"ZCB"_s, DecV("1")}}, at(2026, 3, 5, 15, 30));
    const GenerationResult first = run({u"RKD"_s, u"NONE"_s, u"XSD"_s}, day);
    // R-OLD, R-DAY and S-LATE are booked, and S-LATE gives a revenue and a cost voucher, hence
    // four. NONE has no rule and adds nothing, but does not stop the XSD kind after it.
    EXPECT_EQ(first.documents, 3);
    EXPECT_EQ(first.vouchers, 4);
    const RowSet headers = db().select(u"select ID, PZH, RQ, PZZ, FJS, ZDR, SHR, DJLX, DJMC, DJID, SH from JZPZ_ZB order by ID"_s);
    QStringList got;
    for (int r = 0; r < headers.rowCount(); ++r)
        got << QStringList{headers.text(r, u"ID"), headers.text(r, u"PZH"), DateText(headers.dateTime(r, u"RQ").date()),
                           headers.text(r, u"PZZ"), headers.text(r, u"FJS"), headers.text(r, u"ZDR"),
                           headers.text(r, u"SHR"), headers.text(r, u"DJLX"), headers.text(r, u"DJMC"),
                           headers.text(r, u"DJID"), headers.text(r, u"SH")}
                   .join(u' ');
    // A kind with one voucher uses the number itself as ID, while XSD adds -1 and -2 and keeps one
    // PZH. Numbers run on across the kinds, so S-LATE follows R-DAY.
    EXPECT_EQ(got, (QStringList{u"260305000900001 260305000900001 2026-03-05 记帐 1 管理员 管理员 RKD 单据RKD R-OLD T"_s,
                                u"260305000900002 260305000900002 2026-03-05 记帐 1 管理员 管理员 RKD 单据RKD R-DAY T"_s,
                                u"260305000900003-1 260305000900003 2026-03-05 记帐 1 管理员 管理员 XSD 单据XSD S-LATE T"_s,
                                u"260305000900003-2 260305000900003 2026-03-05 记帐 1 管理员 管理员 XSD 单据XSD S-LATE T"_s}));
    EXPECT_EQ(scalar(u"select PZH from XSD_ZB where ID = 'S-LATE'"_s).toString(), u"260305000900003"_s);
    EXPECT_EQ(scalar(u"select count(*) from RKD_ZB where PZH is null"_s).toInt(), 3);
    // A second run of the same day continues after the highest stored number.
    document("RKD", "R-MORE", {{u"ZJE"_s, DecV("8")}});
    run({u"RKD"_s}, day);
    EXPECT_EQ(scalar(u"select PZH from RKD_ZB where ID = 'R-MORE'"_s).toString(), u"260305000900004"_s);
}

// Books 4 March and then 5 March and takes them back one date per call. undo() is given no date:
// it finds the latest one itself, so a second call goes one run further back.
TEST_P(VoucherGenerationTest, UndoRemovesTheLastDateAndThenTheOneBefore)
{
    document("XSD", "S1", {{u"ZJE"_s, DecV("7")}, {u"ZCB"_s, DecV("1")}});
    document("RKD", "R1", {{u"ZJE"_s, DecV("1")}});
    run({u"XSD"_s, u"RKD"_s}, QDate(2026, 3, 4));
    document("RKD", "R2", {{u"ZJE"_s, DecV("2")}});
    run({u"RKD"_s}, QDate(2026, 3, 5));
    // A hand-made voucher of a later day does not count.
    put(u"JZPZ_ZB"_s, {{u"ID"_s, u"SG1"_s}, {u"RQ"_s, QDateTime(QDate(2026, 3, 9), QTime())}, {u"DJLX"_s, u"SG"_s}});
    VoucherGeneration g = generation();
    EXPECT_EQ(g.lastGenerationDate(), QDate(2026, 3, 5));
    // The third code matches no rule. It still gets its progress label, but its text must not run
    // as a statement: JZPZ_MX is read again further down.
    const QList<GenerationKind> kinds{{u"XSD"_s, u"销售出库单"_s, true}, {u"RKD"_s, u"采购入库单"_s, true},
                                      {u"GG_PZ; drop table JZPZ_MX"_s, u"别的"_s, true}};
    QStringList labels;
    EXPECT_TRUE(g.undo(kinds, [&](const QString &t) { labels << t; }));
    EXPECT_EQ(labels, (QStringList{u"正在反编制销售出库单..."_s, u"正在反编制采购入库单..."_s, u"正在反编制别的..."_s,
                                   u"完成！！"_s}));
    EXPECT_TRUE(scalar(u"select PZH from RKD_ZB where ID = 'R2'"_s).isNull());
    EXPECT_FALSE(scalar(u"select PZH from RKD_ZB where ID = 'R1'"_s).isNull());
    EXPECT_EQ(g.lastGenerationDate(), QDate(2026, 3, 4));
    EXPECT_TRUE(g.undo(kinds));
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_ZB"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_MX"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"select count(*) from XSD_ZB where PZH is null"_s).toInt(), 1);
    EXPECT_EQ(g.lastGenerationDate(), ZeroDate());
    // After the undo the freed numbers are given again.
    run({u"RKD"_s}, QDate(2026, 3, 5));
    EXPECT_EQ(scalar(u"select PZH from RKD_ZB where ID = 'R1'"_s).toString(), u"260305000900001"_s);

    // A kind whose undo fails keeps its vouchers whole; the next kind is undone.
    document("BSD", "B1", {{u"ZJE"_s, DecV("1")}});
    run({u"BSD"_s}, QDate(2026, 3, 5));
    exec(u"drop view if exists V_STOCK_MOVES"_s);   // the movement view reads the table
    exec(u"drop table BSD_ZB"_s);
    MessageRecorder said;
    // undo() returns true although one kind failed, since the other kinds go on; the failure shows
    // in the message.
    EXPECT_TRUE(g.undo({{u"BSD"_s, u"报损单"_s, true}, {u"RKD"_s, u"采购入库单"_s, true}}));
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_TRUE(said.texts[0].startsWith(u"报损单反制作记帐凭证失败！原因："_s)) << said.texts[0].toStdString();
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_ZB where DJLX = 'BSD'"_s).toInt(), 1);
    // The pattern covers the vouchers generated on 5 March. The two lines left belong to B1, as
    // those of RKD were removed.
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_MX where ID like '2603050009%'"_s).toInt(), 2);
    EXPECT_EQ(scalar(u"select count(*) from RKD_ZB where PZH is not null"_s).toInt(), 0);
}

TEST_P(VoucherGenerationTest, PeriodOfAnEnabledAccountSet)
{
    db().execute(u"update GG_XTBL set QYBJ = 'T', QYND = 2026, QYYF = 1, DQYF = 2"_s);
    m_login.ZTEnabled = true;
    m_login.PeriodYear = 2026;
    m_login.StartMonth = 1;
    m_login.PeriodMonth = 2;
    struct Case {
        QDate working, expected;
    };
    // The working date moves to the nearest day of the current period, February 2026: 5 March
    // becomes 28 February, 9 January becomes 1 February, and 9 February stays.
    for (const Case &c : {Case{{2026, 3, 5}, {2026, 2, 28}}, Case{{2026, 1, 9}, {2026, 2, 1}}, Case{{2026, 2, 9}, {2026, 2, 9}}}) {
        m_login.WorkingDate = c.working;
        EXPECT_EQ(generation().initialDate(), c.expected);
    }
    document("RKD", "R1", {{u"ZJE"_s, DecV("1")}});
    MessageRecorder said;
    const GenerationResult refused = run({u"RKD"_s}, QDate(2026, 3, 1));
    EXPECT_TRUE(refused.refused);
    // Nothing has been generated yet, so there is no last date inside February and the undo is
    // refused with its own text. It returns false here, unlike an undo in which a single kind
    // fails.
    EXPECT_FALSE(generation().undo({{u"RKD"_s, u"采购入库单"_s, true}}));
    EXPECT_EQ(said.texts, (QStringList{u"当前会计期间是2026年2月。\n\n[编制日期]应该介于2026-02-01至2026-02-28之间。"_s,
                                       u"当前会计期间是2026年2月。\n\n[上次编制日期]应该介于2026-02-01至2026-02-28之间。"_s}));
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_ZB"_s).toInt(), 0);
    m_login.PeriodMonth = 12;
    // The end of the period comes from PeriodYear and PeriodMonth, not from the year of the
    // working date, so 2 January 2027 goes back to 31 December 2026.
    m_login.WorkingDate = QDate(2027, 1, 2);
    EXPECT_EQ(generation().initialDate(), QDate(2026, 12, 31));
}

TEST_P(VoucherGenerationTest, AStampRacedByAnotherUserFailsThatKindAlone)
{
    document("RKD", "R1", {{u"ZJE"_s, DecV("1")}});
    document("RKD", "R2", {{u"ZJE"_s, DecV("2")}});
    document("SKD", "K1", {{u"ZJE"_s, DecV("3")}, {u"BJ"_s, u"T"_s}});
    std::unique_ptr<Connection> other = fresh().connectAgain();
    VoucherGeneration g = generation();
    // The hook runs when the documents of a kind have been read but not yet written. The other
    // connection stamps R2 in that gap, so the generator's own stamp no longer finds R2 open.
    g.beforeWrite = [&](const QString &code) {
        if (code == u"RKD")
            other->execute(u"update RKD_ZB set PZH = 'OTHER' where ID = 'R2'"_s);
    };
    MessageRecorder said;
    const GenerationResult result =
        g.run(QDate(2026, 3, 5), {{u"RKD"_s, u"采购入库单"_s, true}, {u"SKD"_s, u"收款单"_s, true}});
    EXPECT_EQ(result.failedKinds, QStringList{u"RKD"_s});
    EXPECT_EQ(said.texts, QStringList{u"根据[采购入库单]编制记帐凭证失败！原因：单据[R2]已记帐，不能再次编制记帐凭证！"_s});
    // R1 was not raced but goes back together with R2: a kind is booked entirely or not at all.
    EXPECT_TRUE(scalar(u"select PZH from RKD_ZB where ID = 'R1'"_s).isNull());
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_ZB where DJLX = 'RKD'"_s).toInt(), 0);
    // The failed kind's numbers are not given again in the run.
    EXPECT_EQ(scalar(u"select PZH from SKD_ZB where ID = 'K1'"_s).toString(), u"260305000900003"_s);
}

TEST_P(VoucherGenerationTest, UndoWhileAnotherComputerGeneratesLeavesEveryDocumentBookedOrFree)
{
    const QDate day(2026, 3, 5);
    const QList<GenerationKind> kinds{{u"XSD"_s, u"销售出库单"_s, true}};
    for (const char *id : {"S1", "S2"})
        document("XSD", id, {{u"ZJE"_s, DecV("7")}, {u"ZCB"_s, DecV("1")}});
    // S1 and S2 are booked now and S3 to S5 inserted afterwards, so the undo has vouchers to
    // remove while the other run has open documents to book.
    ASSERT_EQ(run({u"XSD"_s}, day).documents, 2);
    for (const char *id : {"S3", "S4", "S5"})
        document("XSD", id, {{u"ZJE"_s, DecV("7")}, {u"ZCB"_s, DecV("1")}});

    // The undo has read the vouchers of the day when the other computer's generation of the same
    // kind and day runs; that one waits for the undo (or, without the wait, commits in between).
    VoucherGeneration g = generation();
    // Declared outside the hook so that the thread outlives the callback. It writes otherResult,
    // which may be read only after the join.
    std::thread other;
    GenerationResult otherResult;
    g.afterUndoRead = [&](const QString &) {
        other = std::thread([&] {
            Connection conn(u"other"_s);
            conn.open(fresh().params());
            LoginContext login = m_login;
            otherResult = VoucherGeneration(conn, login).run(day, kinds);
        });
        // Gives the other run time to get as far as it can while the undo is still unfinished.
        // Without the pause the undo could be over before the two ever met.
        QThread::msleep(400);
    };
    MessageRecorder said;
    EXPECT_TRUE(g.undo(kinds));
    ASSERT_TRUE(other.joinable());
    other.join();
    // The second undo below would otherwise start another generation through the hook.
    g.afterUndoRead = nullptr;
    EXPECT_TRUE(said.texts.isEmpty()) << said.texts.join(u'|').toStdString();
    EXPECT_TRUE(otherResult.failedKinds.isEmpty());

    // Every document is free or booked with vouchers that exist whole; no voucher or line is left
    // without its document.
    EXPECT_EQ(scalar(u"select count(*) from XSD_ZB Z where Z.PZH is not null and "
                     "(select count(*) from JZPZ_ZB V where V.PZH = Z.PZH and V.DJID = Z.ID) <> 2"_s)
                  .toInt(),
              0);
    // The check before this one expects two vouchers per booked document, because a cost of 1 adds
    // a cost voucher to the revenue. This one looks the other way, and matching on PZH and DJID
    // together also catches a number given to a different document.
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_ZB V where not exists "
                     "(select 1 from XSD_ZB Z where Z.PZH = V.PZH and Z.ID = V.DJID)"_s)
                  .toInt(),
              0);
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_MX M where not exists (select 1 from JZPZ_ZB V where V.ID = M.ID)"_s)
                  .toInt(),
              0);
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_ZB V where not exists (select 1 from JZPZ_MX M where M.ID = V.ID)"_s)
                  .toInt(),
              0);
    // The run that waited books the three new documents; the undone two are free again and a
    // second undo frees everything.
    EXPECT_EQ(otherResult.documents, 3);
    EXPECT_EQ(scalar(u"select count(*) from XSD_ZB where PZH is null"_s).toInt(), 2);
    EXPECT_TRUE(g.undo(kinds));
    EXPECT_EQ(scalar(u"select count(*) from XSD_ZB where PZH is not null"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"select count(*) from JZPZ_ZB"_s).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VoucherGenerationTest, kBothKinds, KindName);

} // namespace
