// The document print variables: header fields, related rows, totals in capitals, balances,
// stock and packages; never a stored secret, and no cost without the right to see it.

#include "PrintTestSupport.h"

#include "services/LineArithmetic.h"
#include "services/PrintVariables.h"

#include <QDate>
#include <QDateTime>

using namespace meddesk;
using namespace meddesk::test;

namespace {

Decimal D(const char *s)
{
    return Decimal::fromString(QString::fromLatin1(s));
}

// Sets up one sales document with three lines whose amounts are picked so that each expected total
// can be traced to its columns. The tests may change header or ctx, since every call of var()
// reads them again.
class PrintVariablesTest : public PrintAccountSet {
protected:
    void SetUp() override
    {
        PrintAccountSet::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function only. Without
        // this check the inserts would run on a database that may not have been created.
        if (IsSkipped() || HasFatalFailure())
            return;
        Connection &c = db();
        // DWJC is the prefix expected in the "title" variable. AdminPassword gets a real value so
        // that an empty answer in the secrets test proves withholding and not a blank column.
        c.execute(QStringLiteral("update GG_XTBL set DWJC = ?, AdminPassword = ?"),
                  {QStringLiteral("康泰"), QStringLiteral("$argon2id$v=19$secret")});
        c.execute(QStringLiteral("insert into BM_DWLB (BM, MC) values (?, ?)"), {QStringLiteral("01"), QStringLiteral("医院")});
        // The partner's balances feed two pairs of variables: WLYE 300 for QZ_ALL and QZ_PRIOR,
        // CARD_YE 50 for CZ_ALL and CZ_PRIOR. LB 01 leads to the BM_DWLB row that answers DWLB.
        c.execute(QStringLiteral("insert into BM_WLDW (BM, MC, WLYE, CARD_YE, LB) values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("K01"), QStringLiteral("第一医院"), D("300").toSqlValue(), D("50").toSqlValue(), QStringLiteral("01")});
        c.execute(QStringLiteral("insert into HY_CARD (CARD, KHBM) values (?, ?)"), {QStringLiteral("VIP-9"), QStringLiteral("K01")});
        c.execute(QStringLiteral("insert into BM_BM (BM, MC) values (?, ?)"), {QStringLiteral("01"), QStringLiteral("销售一部")});
        // MJSL 10 is the number of pieces in a full case, used to split quantities. JJ and CBJJ
        // differ, so mixing up the two cost columns would show.
        c.execute(QStringLiteral("insert into BM_SP (BM, MC, MJSL, JJ, CBJJ) values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("S01"), QStringLiteral("器械一"), D("10").toSqlValue(), D("5").toSqlValue(), D("6").toSqlValue()});
        // S02 has no MJSL, which is the case of a device that cannot be split: its 25 pieces count
        // as 0 cases and 25 loose.
        c.execute(QStringLiteral("insert into BM_SP (BM, MC) values (?, ?)"), {QStringLiteral("S02"), QStringLiteral("器械二")});
        // The second character of the batch name picks the quantity: B1 holds 7.5 and B2 holds 8,
        // so KCSL must add the batches up to 15.5.
        for (const char *batch : {"B1", "B2"})
            c.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, KCSL) values (?, ?, ?, ?, ?)"),
                      {QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("S01"), QString::fromLatin1(batch),
                       D(batch[1] == '1' ? "7.5" : "8").toSqlValue()});
        // Same warehouse code, device and batch, but department 02. Stock summed without regard to
        // BMBM would come to 115.5 instead of 15.5.
        c.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, KCSL) values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("02"), QStringLiteral("0101"), QStringLiteral("S01"), QStringLiteral("B1"), D("100").toSqlValue()});

        header = RowSet({{QStringLiteral("ID"), FieldType::Text},   {QStringLiteral("DWBM"), FieldType::Text},
                         {QStringLiteral("DWMC"), FieldType::Text}, {QStringLiteral("BMBM"), FieldType::Text},
                         {QStringLiteral("WJS"), FieldType::Number}, {QStringLiteral("ZHJ"), FieldType::Number},
                         {QStringLiteral("ZZK"), FieldType::Number}, {QStringLiteral("ZSE"), FieldType::Number},
                         {QStringLiteral("YHE"), FieldType::Number}, {QStringLiteral("TJE"), FieldType::Number},
                         {QStringLiteral("HJ"), FieldType::Number},  {QStringLiteral("PJLX"), FieldType::Integer},
                         {QStringLiteral("ZCB"), FieldType::Number}, {QStringLiteral("RQ"), FieldType::DateTime}});
        header.appendRow({QStringLiteral("XS2024-0001"), QStringLiteral("K01"), QStringLiteral("第一医院"), QStringLiteral("01"),
                          QVariant::fromValue(D("100")), QVariant::fromValue(D("1234.5")), QVariant::fromValue(D("10")),
                          QVariant::fromValue(D("5")), QVariant::fromValue(D("2")), QVariant::fromValue(D("3")),
                          QVariant::fromValue(D("20")), 1, QVariant::fromValue(D("900")),
                          QDateTime(QDate(2024, 5, 6), QTime(0, 0))});
        // YXQX and YXQZ together decide the printed expiry: 0 on the first line gives 长期 although
        // a date is present, 365 on the second gives its date, and nulls on the third give
        // "empty".
        lines = RowSet({{QStringLiteral("SPBM"), FieldType::Text},  {QStringLiteral("SPMC"), FieldType::Text},
                        {QStringLiteral("XHGG"), FieldType::Text},  {QStringLiteral("CKBM"), FieldType::Text},
                        {QStringLiteral("SL"), FieldType::Number},   {QStringLiteral("JLDW"), FieldType::Text},
                        {QStringLiteral("YXQX"), FieldType::Integer}, {QStringLiteral("YXQZ"), FieldType::DateTime},
                        {QStringLiteral("CBJJ"), FieldType::Number}, {QStringLiteral("HJ"), FieldType::Number}});
        lines.appendRow({QStringLiteral("S01"), QStringLiteral("器械一"), QStringLiteral("10ml"), QStringLiteral("0101"),
                         QVariant::fromValue(D("25")), QStringLiteral("支"), 0, QDateTime(QDate(2030, 1, 1), QTime(0, 0)),
                         QVariant::fromValue(D("6")), QVariant::fromValue(D("1000"))});
        lines.appendRow({QStringLiteral("S02"), QStringLiteral("器械二"), QString(), QStringLiteral("0101"),
                         QVariant::fromValue(D("25")), QStringLiteral("盒"), 365, QDateTime(QDate(2027, 5, 1), QTime(0, 0)),
                         QVariant::fromValue(D("3")), QVariant::fromValue(D("234.5"))});
        // S03 has no row in BM_SP and no cost or amount, so this line shows what a missing device
        // and null numbers do.
        lines.appendRow({QStringLiteral("S03"), QStringLiteral("器械三"), QString(), QStringLiteral("0101"),
                         QVariant::fromValue(D("1")), QStringLiteral("个"), QVariant(), QVariant(), QVariant(), QVariant()});
        ctx.userCode = QStringLiteral("001");
        ctx.userDisplayName = QStringLiteral("张三");
        ctx.computerName = QStringLiteral("COUNTER-1");
    }

    // The total passed along is the header's ZHJ at the time of the call, so DX and DXJE follow
    // the header. A test that needs another total has to call ReportVariable itself.
    QString var(const QString &name, int line = 0)
    {
        return ReportVariable(db(), header, lines, line, name, header.decimal(0, u"ZHJ"), QStringLiteral("销售出库单"), ctx);
    }

    RowSet header;
    RowSet lines;
    PrintContext ctx;
};

} // namespace

// Two kinds of nothing are told apart here. An unknown table or column gives the word "empty",
// while a known table whose row is missing gives an empty string. Names match in either case, with
// or without quotes and with spaces around the dot.
TEST_P(PrintVariablesTest, FieldReferencesReadTheHeaderAndTheRelatedRows)
{
    const struct {
        const char *name;
        int line;
        const char *value;
    } cases[] = {
        {"SQL_ZB.\"dwmc\"", 0, "第一医院"},
        {"sql_zb . \"ZHJ\" ", 0, "1234.5"},
        {"SQL_ZB.RQ", 0, "2024-05-06"},
        {"SQL_ZB.\"NOSUCH\"", 0, "empty"},
        {"BM_WLDW.\"MC\"", 0, "第一医院"},
        {"BM_WLDW.\"WLYE\"", 0, "300"},
        {"BM_WLDW.\"NOSUCH\"", 0, "empty"},
        {"BM_BM.\"MC\"", 0, "销售一部"},
        {"BM_DCBM.\"MC\"", 0, ""},          // no sending department on this document
        {"BM_SP.\"MC\"", 1, "器械二"},
        {"BM_SP.\"MJSL\"", 0, "10"},
        {"BM_SP.\"MC\"", 2, ""},            // no such device row
        {"GG_XTBL.\"DWJC\"", 0, "康泰"},
        {"GG_XTBL.\"NOSUCH\"", 0, "empty"},
        {"OTHER.\"MC\"", 0, "empty"},
        {"SQL_ZB.", 0, "empty"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(var(QString::fromUtf8(c.name), c.line), QString::fromUtf8(c.value)) << c.name;
}

// A withheld value comes back as an empty string, not as the word "empty". The password stays
// withheld even when costs may be seen, and the lower-case unquoted spelling must not get round
// that.
TEST_P(PrintVariablesTest, SecretsNeverAndCostOnlyWithTheRight)
{
    for (bool seeCost : {false, true}) {
        ctx.maySeeCost = seeCost;
        SCOPED_TRACE(seeCost ? "may see cost" : "no cost right");
        EXPECT_EQ(var(QStringLiteral("GG_XTBL.\"AdminPassword\"")), QString());
        EXPECT_EQ(var(QStringLiteral("gg_xtbl.adminpassword")), QString());
        EXPECT_EQ(var(QStringLiteral("BM_SP.\"CBJJ\"")), seeCost ? QStringLiteral("6") : QString());
        EXPECT_EQ(var(QStringLiteral("BM_SP.\"JJ\"")), seeCost ? QStringLiteral("5") : QString());
        EXPECT_EQ(var(QStringLiteral("SQL_ZB.\"ZCB\"")), seeCost ? QStringLiteral("900") : QString());
    }
    // The column check ignores case, and DJ, the price, is not treated as a cost.
    EXPECT_TRUE(IsPrintCostColumn(QStringLiteral("xscb")));
    EXPECT_TRUE(IsPrintCostColumn(QStringLiteral("ZML")));
    EXPECT_FALSE(IsPrintCostColumn(QStringLiteral("DJ")));
}

TEST_P(PrintVariablesTest, NamedVariables)
{
    // QZ_PRIOR is 300 - 100 (WJS) = 200 and CZ_PRIOR is 50 - 20 (HJ) = 30. ZK_ADD_TJ is ZZK 10 +
    // TJE 3 = 13. With 10 to a case, 25 pieces split into 2 cases and 5 loose. BZSLHJ covers all
    // lines whichever one is asked for: 2 + 0 + 0 cases and 5 + 25 + 1 = 31 loose.
    const struct {
        const char *name;
        int line;
        const char *value;
    } cases[] = {
        {"title", 0, "康泰销售出库单"},
        {"DX", 0, "壹仟贰佰叁拾肆元伍角整"},
        {"DXJE", 0, "合计：壹仟贰佰叁拾肆元伍角整 ￥1234.50"},
        {"JQH", 0, "COUNTER-1"},
        {"CZYBM", 0, "001"},
        {"RECORDCOUNT", 0, "3"},
        {"PJLX", 0, "普通发票"},
        {"PMGG", 0, "器械一10ml"},
        {"YXQZ", 0, "长期"},
        {"YXQZ", 1, "2027-05-01"},
        {"YXQZ", 2, "empty"},
        {"ZQHJ", 0, "1244.5"},
        {"YJHJ", 0, "1244.5"},
        {"LSJHJ", 0, "1231.5"},
        {"ZK_ADD_TJ", 0, "13"},
        {"QZ_ALL", 0, "300"},
        {"QZ_PRIOR", 0, "200"},
        {"CZ_ALL", 0, "50"},
        {"CZ_PRIOR", 0, "30"},
        {"HYKH", 0, "VIP-9"},
        {"DWLB", 0, "医院"},
        {"KCSL", 0, "15.5"},
        {"KCSL", 1, "0"},
        {"BZSL_JS", 0, "2"},
        {"BZSL_SS", 0, "5"},
        {"BZSL_DW", 0, "2件5支"},
        {"BZSL_DW", 1, "0件25盒"},
        {"BZSLHJ", 2, "整件数合计:2  散装数合计:31"},
        {"CurrentXJ", 0, "empty"},
        {"NOSUCH", 0, "empty"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(var(QString::fromUtf8(c.name), c.line), QString::fromUtf8(c.value)) << c.name << " line " << c.line;

    // The current date and time in the program's date-time form.
    EXPECT_TRUE(var(QStringLiteral("NOW")).startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));

    // Receipt and invoice kinds outside the list are not answered.
    header.setValue(0, u"PJLX", 7);
    EXPECT_EQ(var(QStringLiteral("PJLX")), QStringLiteral("empty"));
    header.setValue(0, u"PJLX", 2);
    EXPECT_EQ(var(QStringLiteral("PJLX")), QStringLiteral("增值税发票"));

    // A zero total prints no amount after the currency sign.
    EXPECT_EQ(ReportVariable(db(), header, lines, 0, QStringLiteral("DXJE"), Decimal(), QString(), ctx),
              QStringLiteral("合计：零元整 ￥"));
}

// Here a known variable whose partner row is missing answers with an empty string, so a print
// shows a blank and not the word "empty" or a zero balance.
TEST_P(PrintVariablesTest, APartnerThatIsGoneGivesEmptyBalances)
{
    // K99 has no row in BM_WLDW and no card in HY_CARD, so the lookups that start from DWBM find
    // nothing.
    header.setValue(0, u"DWBM", QStringLiteral("K99"));
    for (const char *name : {"QZ_ALL", "QZ_PRIOR", "CZ_ALL", "DWLB", "HYKH", "BM_WLDW.MC"})
        EXPECT_EQ(var(QString::fromLatin1(name)), QString()) << name;
}

TEST_P(PrintVariablesTest, OneSourceServesAWholePrint)
{
    DocumentVariables vars(db(), header, lines, header.decimal(0, u"ZHJ"), QStringLiteral("销售出库单"), ctx);
    const auto source = vars.source();
    EXPECT_EQ(source(QStringLiteral("BM_SP.MC"), 0), QStringLiteral("器械一"));
    EXPECT_EQ(source(QStringLiteral("BM_SP.MC"), 1), QStringLiteral("器械二"));
    // Rows read once are kept for the print: a change afterwards is not seen.
    db().execute(QStringLiteral("update BM_SP set MC = ? where BM = ?"), {QStringLiteral("改名"), QStringLiteral("S01")});
    // The update must come after the first read of S01. The old name shows that the row came from
    // what vars had kept and not from the table.
    EXPECT_EQ(source(QStringLiteral("BM_SP.MC"), 0), QStringLiteral("器械一"));
}

// Runs each TEST_P above once for every kind in kBothKinds; the kind reaches SetUp through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Kinds, PrintVariablesTest, kBothKinds, KindName);

TEST(PrintVariablesPages, PageSubtotalSumsThePageOfTheLine)
{
    RowSet lines({{QStringLiteral("HJ"), FieldType::Number}});
    for (int i = 1; i <= 5; ++i)
        lines.appendRow({QVariant::fromValue(Decimal(i))});
    EXPECT_EQ(PageSubtotal(lines, QStringLiteral("HJ"), 2, 0), Decimal(3));
    EXPECT_EQ(PageSubtotal(lines, QStringLiteral("HJ"), 2, 3), Decimal(7));
    EXPECT_EQ(PageSubtotal(lines, QStringLiteral("HJ"), 2, 4), Decimal(5));
    // A page size of 0 means no paging: all the lines add up to 15.
    EXPECT_EQ(PageSubtotal(lines, QStringLiteral("HJ"), 0, 4), Decimal(15));
    // A column the lines do not have gives zero and no error.
    EXPECT_EQ(PageSubtotal(lines, QStringLiteral("NOSUCH"), 2, 0), Decimal());
}
