/*
 * Checks the arithmetic behind a document line: prices, discount, tax, amounts, packages and shelf
 * life, and also the parsing of typed numbers and the texts made from numbers. Most tests build a
 * one-row RowSet with MakeLine, name the edited field, let a routine change the row in place and
 * compare the columns that should follow. A RecalcGuard travels with the edit routines: while it
 * is paused they do nothing, and after each call it must be enabled again. Numbers are written as
 * text and turned into Decimal, so expected values are exact and rounding at a half can be tested.
 */
#include "documents/DocumentRows.h"
#include "services/LineArithmetic.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace meddesk;
using namespace meddesk::test;

namespace {

using Values = std::vector<std::pair<const char *, const char *>>;

// A device line with every column the routines know; the numbers held as Decimal like the engine
// holds them.
RowSet MakeLine(const Values &values)
{
    RowSet rows({{QStringLiteral("SPBM"), FieldType::Text},   {QStringLiteral("SL"), FieldType::Number},
                 {QStringLiteral("JS"), FieldType::Number},   {QStringLiteral("SS"), FieldType::Number},
                 {QStringLiteral("MJSL"), FieldType::Number}, {QStringLiteral("YJ"), FieldType::Number},
                 {QStringLiteral("YJ_HS"), FieldType::Number}, {QStringLiteral("ZK"), FieldType::Number},
                 {QStringLiteral("DJ"), FieldType::Number},   {QStringLiteral("DJ_HS"), FieldType::Number},
                 {QStringLiteral("RT"), FieldType::Number},   {QStringLiteral("JE"), FieldType::Number},
                 {QStringLiteral("SE"), FieldType::Number},   {QStringLiteral("HJ"), FieldType::Number},
                 {QStringLiteral("ZP"), FieldType::Text},     {QStringLiteral("SL_DH"), FieldType::Number},
                 {QStringLiteral("YDSL"), FieldType::Number}, {QStringLiteral("WDSL"), FieldType::Number},
                 {QStringLiteral("SCRQ"), FieldType::DateTime}, {QStringLiteral("YXQX"), FieldType::Integer},
                 {QStringLiteral("YXQZ"), FieldType::DateTime}, {QStringLiteral("BZ"), FieldType::Text}});
    // Columns that a case does not give stay null, so leaving one out also tests how the routines
    // treat an empty cell.
    rows.appendRow();
    for (const auto &[column, value] : values) {
        const QString c = QString::fromLatin1(column);
        // Only these three columns take text; everything else is parsed as a Decimal. Dates
        // therefore cannot be passed in here and are set on the finished row by the shelf life
        // test.
        if (c == u"ZP" || c == u"SPBM" || c == u"BZ")
            rows.setValue(0, c, QString::fromUtf8(value));
        else
            rows.setValue(0, c, QVariant::fromValue(Dec(value)));
    }
    return rows;
}

// Looks only at the listed columns. A change in a column that is not listed goes unnoticed, so a
// case must list a column to prove that it stayed as it was.
void ExpectValues(const RowSet &rows, const Values &expected, const char *name)
{
    for (const auto &[column, value] : expected)
        EXPECT_EQ(rows.decimal(0, QString::fromLatin1(column)), Dec(value)) << name << ": " << column;
}

// The cases are filled by position, so one that expects a message must also write both decimal
// counts, even when they equal the defaults.
struct LineCase {
    const char *name;
    Values given;
    const char *edited;
    Values expected;
    int priceDecimals = 2;
    int salesAmountDecimals = 2;
    const char *message = nullptr; // the first message the case must show
};

// Runs each case on its own row, settings, guard and log, so nothing carries over from one case to
// the next.
void RunCases(const std::vector<LineCase> &cases, bool sales)
{
    for (const LineCase &c : cases) {
        MessageLog log;
        RowSet rows = MakeLine(c.given);
        LineSettings s;
        s.priceDecimals = c.priceDecimals;
        s.salesAmountDecimals = c.salesAmountDecimals;
        RecalcGuard guard;
        if (sales)
            RecalcSalesLine(QString::fromLatin1(c.edited), rows, 0, guard, s);
        else
            RecalcPurchaseLine(QString::fromLatin1(c.edited), rows, 0, guard, s);
        ExpectValues(rows, c.expected, c.name);
        // The guard must be enabled again on the message path too, or the next edit of the line
        // would calculate nothing.
        EXPECT_TRUE(guard.enabled()) << c.name;
        if (c.message) {
            // A failed ASSERT leaves RunCases, so the cases after it are not run; it keeps first()
            // from reading an empty list.
            ASSERT_FALSE(log.said.isEmpty()) << c.name;
            EXPECT_EQ(log.said.first().text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(log.said.first().caption, QStringLiteral("提示")) << c.name;
        } else {
            EXPECT_TRUE(log.said.isEmpty()) << c.name << ": " << log.texts().join(u' ').toStdString();
        }
    }
}

} // namespace

// The edited field decides which values lead. With list price 100, discount 90, tax 17 and
// quantity 3, YJ gives YJ_HS 117, DJ 90 and DJ_HS 105.3, then JE 270 and HJ 315.9, and SE is the
// difference, 45.9. Editing DJ under a list price works back to the discount instead: 90 of 120
// gives 75.
TEST(ServicesLineArithmetic, PurchaseLineFollowsTheEditedField)
{
    // A typed total is kept even when it does not divide: 100 over 3 gives DJ_HS 33.33 and DJ
    // 29.5, JE is 88.5, and SE takes the rest, 11.5, where 3 times 33.33 would make 99.99. Amounts
    // are cleared together: with DJ 99999999.99 and quantity 100 only the total with tax is out of
    // range, yet JE, SE and HJ all become 0.
    RunCases(
        {
            {"list price with discount and tax",
             {{"YJ", "100"}, {"ZK", "90"}, {"RT", "17"}, {"SL", "3"}},
             "YJ",
             {{"YJ_HS", "117"}, {"DJ", "90"}, {"DJ_HS", "105.3"}, {"JE", "270"}, {"HJ", "315.9"}, {"SE", "45.9"}}},
            {"price without list price sets the list price",
             {{"YJ", "0"}, {"ZK", "100"}, {"RT", "0"}, {"DJ", "50"}, {"SL", "2"}},
             "dj", // the server kind reports column names in lower case
             {{"YJ", "50"}, {"YJ_HS", "50"}, {"DJ_HS", "50"}, {"JE", "100"}, {"HJ", "100"}, {"SE", "0"}}},
            {"price without list price and discount 0 leaves the list price",
             {{"YJ", "0"}, {"ZK", "0"}, {"RT", "0"}, {"DJ", "50"}},
             "DJ",
             {{"YJ", "0"}, {"YJ_HS", "0"}, {"DJ_HS", "50"}}},
            {"price under a list price gives the discount",
             {{"YJ", "120"}, {"ZK", "100"}, {"RT", "13"}, {"DJ", "90"}, {"SL", "1"}},
             "DJ",
             {{"DJ_HS", "101.7"}, {"ZK", "75"}, {"YJ_HS", "135.6"}, {"JE", "90"}, {"HJ", "101.7"}, {"SE", "11.7"}}},
            {"tax rate keeps the prices before tax",
             {{"YJ", "100"}, {"DJ", "90"}, {"YJ_HS", "113"}, {"DJ_HS", "101.7"}, {"RT", "17"}, {"SL", "1"}},
             "RT",
             {{"YJ", "100"}, {"DJ", "90"}, {"YJ_HS", "117"}, {"DJ_HS", "105.3"}, {"SE", "15.3"}}},
            {"list price with tax",
             {{"YJ_HS", "117"}, {"ZK", "90"}, {"RT", "17"}},
             "YJ_HS",
             {{"YJ", "100"}, {"DJ_HS", "105.3"}, {"DJ", "90"}}},
            {"price with tax under a list price with tax",
             {{"DJ_HS", "105.3"}, {"YJ_HS", "117"}, {"ZK", "100"}, {"RT", "17"}},
             "DJ_HS",
             {{"DJ", "90"}, {"ZK", "90"}, {"YJ", "100"}}},
            {"price with tax without list price",
             {{"DJ_HS", "113"}, {"YJ_HS", "0"}, {"ZK", "100"}, {"RT", "13"}},
             "DJ_HS",
             {{"DJ", "100"}, {"YJ_HS", "113"}, {"YJ", "100"}}},
            {"discount",
             {{"YJ", "100"}, {"ZK", "85"}, {"RT", "13"}, {"SL", "2"}},
             "ZK",
             {{"DJ", "85"}, {"DJ_HS", "96.05"}, {"JE", "170"}, {"HJ", "192.1"}, {"SE", "22.1"}}},
            {"total leads the prices",
             {{"SL", "4"}, {"HJ", "452"}, {"RT", "13"}, {"ZK", "100"}},
             "HJ",
             {{"DJ_HS", "113"}, {"DJ", "100"}, {"YJ_HS", "113"}, {"YJ", "100"}, {"JE", "400"}, {"SE", "52"}, {"HJ", "452"}}},
            {"a total that does not divide stays as typed",
             {{"SL", "3"}, {"HJ", "100"}, {"RT", "13"}, {"ZK", "100"}},
             "HJ",
             {{"DJ_HS", "33.33"}, {"DJ", "29.5"}, {"YJ", "29.5"}, {"JE", "88.5"}, {"SE", "11.5"}, {"HJ", "100"}}},
            {"amount and tax give the total only",
             {{"JE", "100"}, {"SE", "13"}, {"DJ", "5"}, {"SL", "3"}},
             "JE",
             {{"HJ", "113"}, {"JE", "100"}, {"DJ", "5"}}},
            {"quantity ordered leaves the open quantity",
             {{"SL", "10"}, {"YDSL", "3"}, {"DJ", "2"}, {"DJ_HS", "2"}},
             "SL_DH",
             {{"WDSL", "7"}, {"JE", "20"}}},
            {"half a yuan at 13 % (binary floating point gives 0.56)",
             {{"DJ", "0.5"}, {"RT", "13"}, {"SL", "1"}, {"ZK", "100"}},
             "DJ",
             {{"DJ_HS", "0.57"}, {"YJ", "0.5"}, {"YJ_HS", "0.57"}, {"JE", "0.5"}, {"HJ", "0.57"}, {"SE", "0.07"}}},
            {"an amount of half a fen rounds up (binary floating point gives 1.00)",
             {{"DJ", "1.005"}, {"DJ_HS", "1.005"}, {"SL", "1"}},
             "SL",
             {{"JE", "1.01"}, {"HJ", "1.01"}, {"SE", "0"}},
             3},
            {"a price out of range becomes 0 after the message and takes the amounts with it",
             {{"YJ", "9999999999"}, {"ZK", "100"}, {"RT", "17"}, {"SL", "1"}},
             "YJ",
             {{"YJ_HS", "0"}, {"DJ", "9999999999"}, {"DJ_HS", "0"}, {"JE", "0"}, {"SE", "0"}, {"HJ", "0"}},
             2,
             2,
             "[含税原价]的值[11699999998.83]超出允许范围！"},
            {"a total out of range clears the amount too",
             {{"DJ", "99999999.99"}, {"DJ_HS", "116999999.99"}, {"SL", "100"}, {"JE", "5"}, {"HJ", "5"}},
             "SL",
             {{"JE", "0"}, {"SE", "0"}, {"HJ", "0"}},
             2,
             2,
             "[价税合计]的值[11699999999]超出允许范围！"},
            {"a product past what Decimal holds is out of range",
             {{"DJ", "10000000000000000000"}, {"DJ_HS", "10000000000000000000"}, {"SL", "10000000000000000000"}},
             "SL",
             {{"JE", "0"}, {"SE", "0"}, {"HJ", "0"}},
             2,
             2,
             "[金额]的值[1e+38]超出允许范围！"},
            {"a total of amount and tax out of range clears them all",
             {{"JE", "9999999999.99"}, {"SE", "9999999999.99"}},
             "SE",
             {{"JE", "0"}, {"SE", "0"}, {"HJ", "0"}},
             2,
             2,
             "[价税合计]的值[19999999999.98]超出允许范围！"},
        },
        /*sales*/ false);
}

// A new tax rate keeps the prices with tax on a sales line, where a purchase line keeps those
// before tax: 117 at 17 % gives 100. A gift line still gets its prices, but its amounts are 0.
TEST(ServicesLineArithmetic, SalesLineDiffersInTaxAmountsAndGifts)
{
    // The sales decimals apply to amounts and not to prices: a total of 10 with none gives DJ 8.85
    // but JE 9 and SE 1. A half rounds up, so 3 times 1.15 is 3.45 and becomes 3.5 with one
    // decimal.
    RunCases(
        {
            {"tax rate keeps the prices with tax",
             {{"YJ_HS", "117"}, {"DJ_HS", "117"}, {"RT", "17"}, {"SL", "2"}, {"ZK", "100"}},
             "RT",
             {{"YJ", "100"}, {"DJ", "100"}, {"YJ_HS", "117"}, {"DJ_HS", "117"}, {"JE", "200"}, {"HJ", "234"}, {"SE", "34"}}},
            {"gift line has no amounts whatever its prices",
             {{"ZP", "T"}, {"YJ", "10"}, {"ZK", "100"}, {"RT", "13"}, {"SL", "3"}, {"JE", "7"}, {"HJ", "8"}},
             "YJ",
             {{"DJ", "10"}, {"DJ_HS", "11.3"}, {"JE", "0"}, {"SE", "0"}, {"HJ", "0"}}},
            {"sales amounts without decimals",
             {{"SL", "3"}, {"DJ", "1.6"}, {"DJ_HS", "1.6"}},
             "SL",
             {{"JE", "5"}, {"HJ", "5"}, {"SE", "0"}},
             2,
             0},
            {"one decimal at a half (binary floating point gives 3.4)",
             {{"SL", "3"}, {"DJ", "1.15"}, {"DJ_HS", "1.15"}},
             "SL",
             {{"JE", "3.5"}, {"HJ", "3.5"}},
             2,
             1},
            {"total leads with the sales decimals",
             {{"SL", "1"}, {"HJ", "10"}, {"RT", "13"}, {"ZK", "100"}},
             "HJ",
             {{"DJ_HS", "10"}, {"DJ", "8.85"}, {"YJ_HS", "10"}, {"YJ", "8.85"}, {"JE", "9"}, {"SE", "1"}, {"HJ", "10"}},
             2,
             0},
            {"amount and tax give the total",
             {{"JE", "50"}, {"SE", "6.5"}},
             "SE",
             {{"HJ", "56.5"}}},
            {"quantity ordered is not a sales field",
             {{"SL", "10"}, {"YDSL", "3"}, {"WDSL", "0"}, {"DJ", "2"}, {"DJ_HS", "2"}},
             "SL_DH",
             {{"WDSL", "0"}, {"JE", "20"}}},
            {"a price past what Decimal holds names the edited field",
             {{"YJ", "1000000000000000000000000000000000000"}, {"RT", "17"}, {"ZK", "100"}, {"SL", "1"},
              {"JE", "3"}, {"HJ", "3"}},
             "YJ",
             {{"JE", "0"}, {"SE", "0"}, {"HJ", "0"}},
             2,
             2,
             "[原价]的值[1000000000000000000000000000000000000]超出允许范围！"},
        },
        /*sales*/ true);
}

// RecalcPrices works on a price that was put into the line by other means than typing. The kind
// says what was placed, and the track fields name the column that leads the others.
TEST(ServicesLineArithmetic, PlacedPricesFollowTheTrackingField)
{
    // jj and sj are column names for the purchase and the sales side. taxRate and discount are
    // arguments of the call, separate from RT and ZK in the line.
    struct Case {
        const char *name;
        const char *kind;
        int mode;
        const char *taxRate;
        const char *discount;
        const char *jj;
        const char *sj;
        int salesDecimals;
        Values given;
        Values expected;
    };
    // Mode 1 first writes the passed discount and tax rate into the line: 100 at 80 and 13 % gives
    // DJ 80 and DJ_HS 90.4. A passed tax rate of 0 leaves the line's 17, so discount 50 gives
    // 58.5. Mode 0 uses what the line holds, and a discount of 0 there leaves the prices alone but
    // still renews the amounts: 2 times 70 is 140.
    const std::vector<Case> cases = {
        {"purchase price led by the list price", "JJ", 0, "0", "0", "YJ", "DJ", 2,
         {{"YJ", "100"}, {"ZK", "90"}, {"RT", "17"}, {"SL", "3"}},
         {{"YJ_HS", "117"}, {"DJ", "90"}, {"DJ_HS", "105.3"}, {"JE", "270"}, {"HJ", "315.9"}, {"SE", "45.9"}}},
        {"mode 1 sets discount and tax rate first", "ZK", 1, "13", "80", "DJ", "DJ", 2,
         {{"YJ", "100"}, {"ZK", "100"}, {"RT", "17"}, {"SL", "1"}},
         {{"ZK", "80"}, {"RT", "13"}, {"DJ", "80"}, {"DJ_HS", "90.4"}, {"JE", "80"}, {"HJ", "90.4"}, {"SE", "10.4"}}},
        {"mode 1 with tax rate 0 keeps the line's rate", "ZK", 1, "0", "50", "DJ", "DJ", 2,
         {{"YJ", "100"}, {"RT", "17"}, {"SL", "1"}},
         {{"ZK", "50"}, {"RT", "17"}, {"DJ", "50"}, {"DJ_HS", "58.5"}}},
        {"discount 0 changes no price", "ZK", 0, "0", "0", "DJ", "DJ", 2,
         {{"YJ", "100"}, {"ZK", "0"}, {"DJ", "70"}, {"DJ_HS", "70"}, {"SL", "2"}},
         {{"DJ", "70"}, {"DJ_HS", "70"}, {"JE", "140"}}},
        {"sales price with tax on a gift line", "SJ", 0, "0", "0", "DJ", "DJ_HS", 2,
         {{"ZP", "T"}, {"DJ_HS", "11.3"}, {"RT", "13"}, {"ZK", "100"}, {"SL", "2"}},
         {{"DJ", "10"}, {"YJ_HS", "11.3"}, {"YJ", "10"}, {"JE", "0"}, {"HJ", "0"}}},
        {"sales discount takes the sales decimals", "ZK_XS", 0, "0", "0", "DJ", "DJ", 0,
         {{"YJ", "1.6"}, {"ZK", "100"}, {"SL", "3"}},
         {{"DJ", "1.6"}, {"DJ_HS", "1.6"}, {"JE", "5"}, {"HJ", "5"}}},
    };
    for (const Case &c : cases) {
        RowSet rows = MakeLine(c.given);
        LineSettings s;
        s.jjTrackField = QString::fromLatin1(c.jj);
        s.sjTrackField = QString::fromLatin1(c.sj);
        s.salesAmountDecimals = c.salesDecimals;
        // Takes no guard, unlike the routines that answer an edit.
        RecalcPrices(QString::fromLatin1(c.kind), rows, 0, c.mode, Dec(c.taxRate), Dec(c.discount), s);
        ExpectValues(rows, c.expected, c.name);
    }
}

// The edited field leads: SL 25 with packs of 10 gives 2 packs and 5 loose units, and editing SS
// to 4 with 2 packs gives SL 24. Editing JS clears the loose units, so 3 packs of 12 give 36
// although SS held 4.
TEST(ServicesLineArithmetic, PackagesKeepQuantityConsistent)
{
    struct Case {
        const char *name;
        Values given;
        const char *edited;
        Values expected;
        int qtyDecimals = 2;
    };
    // Loose units are whole, so 2.5 in packs of 1 leaves 0 and not 0.5. Without a pack size the
    // whole quantity is loose, and editing the packs changes nothing because no quantity can be
    // derived.
    const std::vector<Case> cases = {
        {"quantity into packs and loose units", {{"SL", "25"}, {"MJSL", "10"}}, "SL", {{"JS", "2"}, {"SS", "5"}}},
        {"a fractional rest is dropped", {{"SL", "2.5"}, {"MJSL", "1"}}, "SL", {{"JS", "2"}, {"SS", "0"}}},
        {"exact division (binary floating point gives 6 packs)", {{"SL", "0.7"}, {"MJSL", "0.1"}}, "SL",
         {{"JS", "7"}, {"SS", "0"}}},
        {"no pack size", {{"SL", "7"}, {"MJSL", "0"}, {"JS", "3"}}, "SL", {{"JS", "0"}, {"SS", "7"}}},
        {"packs set the quantity", {{"JS", "3"}, {"MJSL", "12"}, {"SS", "4"}}, "JS", {{"SS", "0"}, {"SL", "36"}}},
        {"packs without pack size change nothing", {{"JS", "3"}, {"MJSL", "0"}, {"SS", "4"}, {"SL", "5"}}, "JS",
         {{"SS", "4"}, {"SL", "5"}}},
        {"loose units add to the packs", {{"JS", "2"}, {"MJSL", "10"}, {"SS", "4"}}, "SS", {{"SL", "24"}}},
        {"quantity decimals round the product", {{"JS", "1"}, {"MJSL", "2.5"}}, "JS", {{"SL", "3"}}, 0},
    };
    for (const Case &c : cases) {
        RowSet rows = MakeLine(c.given);
        LineSettings s;
        s.qtyDecimals = c.qtyDecimals;
        RecalcGuard guard;
        UpdatePackages(QString::fromLatin1(c.edited), rows, 0, guard, s);
        ExpectValues(rows, c.expected, c.name);
    }
}

// LineFieldEdited joins the single routines in order: packages first, then amounts, which must see
// the new quantity. Three packs of 10 give SL 30, and from that JE 60, HJ 67.8 and SE 7.8.
TEST(ServicesLineArithmetic, ForwardedFieldRunsEverythingThatFollowsIt)
{
    LineSettings s;
    // Pausing guards.recalc stops only the prices and amounts; the packages still follow, as the
    // paused block below shows.
    LineGuards guards;
    // Packs on a purchase line: the quantity follows, then the amounts of the new quantity.
    RowSet rows = MakeLine({{"MJSL", "10"}, {"DJ", "2"}, {"DJ_HS", "2.26"}, {"RT", "13"}, {"JS", "3"}, {"SS", "5"}});
    LineFieldEdited(LineKind::Purchase, QStringLiteral("JS"), rows, 0, guards, s);
    ExpectValues(rows, {{"SL", "30"}, {"SS", "0"}, {"JE", "60"}, {"HJ", "67.8"}, {"SE", "7.8"}}, "packs");

    // The window fills a line with the recalculation paused: only the packages move.
    {
        // Pause enables the guard again when it goes out of scope, so the inner braces decide how
        // long the pause lasts.
        RecalcGuard::Pause pause(guards.recalc);
        // Setting the cell calculates nothing by itself; the call after it does.
        rows.setValue(0, u"SL", QVariant::fromValue(Dec("25")));
        LineFieldEdited(LineKind::Purchase, QStringLiteral("SL"), rows, 0, guards, s);
    }
    // JE still holds the 60 of the old quantity; a recalculation would have made it 25 times 2, or
    // 50.
    ExpectValues(rows, {{"JS", "2"}, {"SS", "5"}, {"JE", "60"}}, "paused");
    EXPECT_TRUE(guards.recalc.enabled());

    // A gift tick on a sales line clears its amounts; a remark changes nothing.
    rows.setValue(0, u"ZP", QStringLiteral("T"));
    LineFieldEdited(LineKind::Sales, QStringLiteral("ZP"), rows, 0, guards, s);
    ExpectValues(rows, {{"JE", "0"}, {"HJ", "0"}, {"SE", "0"}}, "gift");
    // The tick is taken back without reporting an edit, so the amounts stay 0. If the remark below
    // started a calculation by mistake, they would come back and the comparison would fail.
    rows.setValue(0, u"ZP", QStringLiteral("F"));
    // The whole row is kept, so a change in any column shows up.
    const QList<QVariant> before = rows.row(0);
    LineFieldEdited(LineKind::Sales, QStringLiteral("BZ"), rows, 0, guards, s);
    EXPECT_EQ(rows.row(0), before);
}

// Runs the same routines on a line inside DocumentRows, where each write must also be tracked as a
// change of the document.
TEST(ServicesLineArithmetic, ADocumentLineIsRecalculatedInPlaceAsPendingChanges)
{
    LineSettings s;
    LineGuards guards;
    DocumentRows lines(MakeLine({{"MJSL", "10"}, {"DJ", "2"}, {"DJ_HS", "2.26"}, {"RT", "13"}, {"JS", "3"}, {"SS", "5"}}));
    // A field that leads nothing leaves the loaded line unchanged.
    LineFieldEdited(LineKind::Purchase, QStringLiteral("BZ"), lines.line(0), guards, s);
    EXPECT_EQ(lines.status(0), DocumentRows::Status::Unchanged);
    // The packages and amounts land in the document's line and count as its changes.
    LineFieldEdited(LineKind::Purchase, QStringLiteral("JS"), lines.line(0), guards, s);
    ExpectValues(lines.rows(), {{"SL", "30"}, {"SS", "0"}, {"JE", "60"}, {"HJ", "67.8"}, {"SE", "7.8"}}, "in place");
    EXPECT_EQ(lines.status(0), DocumentRows::Status::Modified);
    // Column names are collected instead of indexes, so a failure shows which columns differ.
    QStringList changed;
    for (int c : lines.changedColumns(0))
        changed << lines.columns()[c].name;
    // The names come in the column order of MakeLine, not in the order of calculation. JS is
    // missing because it already held 3 when the line was loaded, and the prices are missing
    // because only the amounts follow a quantity.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("SL"), QStringLiteral("SS"), QStringLiteral("JE"),
                                    QStringLiteral("SE"), QStringLiteral("HJ")}));
}

// A guard left paused would silently switch off later calculations, so its release is tested both
// for a normal scope and for an exception.
TEST(ServicesLineArithmetic, GuardStopsRecursionAndIsRestoredAfterAFailure)
{
    LineSettings s;
    RecalcGuard guard;
    RowSet rows = MakeLine({{"YJ", "100"}, {"ZK", "90"}, {"RT", "17"}, {"SL", "3"}});
    {
        // DJ is not among the given values, so it is still null after the call only if the routine
        // did nothing.
        RecalcGuard::Pause pause(guard);
        RecalcPurchaseLine(QStringLiteral("YJ"), rows, 0, guard, s);
        EXPECT_TRUE(rows.value(0, u"DJ").isNull()) << "nothing runs while the guard is paused";
    }
    EXPECT_TRUE(guard.enabled());

    // A message handler that throws (a window closing under the message) must not leave the line
    // table unable to recalculate ever again.
    rows = MakeLine({{"YJ", "9999999999"}, {"ZK", "100"}, {"RT", "17"}});
    // 9999999999 plus 17 % is out of range, so the routine shows a message in the middle of its
    // work and this handler throws from there.
    const MessageHandler previous = setMessageHandler([](MessageKind, const QString &, const QString &) {
        throw std::runtime_error("closed");
    });
    EXPECT_THROW(RecalcPurchaseLine(QStringLiteral("YJ"), rows, 0, guard, s), std::runtime_error);
    // EXPECT_THROW catches the exception, so this line is reached and the next tests do not
    // inherit a handler that throws.
    setMessageHandler(previous);
    EXPECT_TRUE(guard.enabled());
}

// Adds or subtracts the days to fill the empty one of the two dates: 2026-01-10 plus 365 days is
// 2027-01-10.
TEST(ServicesLineArithmetic, ShelfLifeFillsOnlyTheMissingDate)
{
    const QDateTime made(QDate(2026, 1, 10), QTime(0, 0));
    const QDateTime expires(QDate(2027, 1, 10), QTime(0, 0));
    struct Case {
        const char *name;
        QVariant scrq, yxqz;
        long long days;
        const char *edited;
        QVariant wantScrq, wantYxqz;
    };
    // When both dates are filled the edit changes neither, even if they do not fit the shelf life;
    // 0 days fills nothing. A production date held as text is read for the calculation but stays
    // text in its cell.
    const std::vector<Case> cases = {
        {"production date gives the expiry", made, QVariant(), 365, "SCRQ", made, expires},
        {"expiry gives the production date", QVariant(), expires, 365, "YXQZ", made, expires},
        {"a filled expiry is never overwritten", made, QDateTime(QDate(2026, 6, 1), QTime(0, 0)), 365, "SCRQ", made,
         QDateTime(QDate(2026, 6, 1), QTime(0, 0))},
        {"no shelf life", made, QVariant(), 0, "SCRQ", made, QVariant()},
        {"production date as text from the file kind", QStringLiteral("2026-01-10 00:00:00"), QVariant(), 365, "SCRQ",
         QStringLiteral("2026-01-10 00:00:00"), expires},
    };
    for (const Case &c : cases) {
        RowSet rows = MakeLine({});
        rows.setValue(0, u"SCRQ", c.scrq);
        rows.setValue(0, u"YXQZ", c.yxqz);
        // The days are set straight into the cell because the column is an integer, while MakeLine
        // would store a Decimal.
        rows.setValue(0, u"YXQX", c.days);
        RecalcGuard guard;
        UpdateShelfLife(rows, 0, QString::fromLatin1(c.edited), guard);
        EXPECT_EQ(rows.value(0, u"SCRQ"), c.wantScrq) << c.name;
        EXPECT_EQ(rows.value(0, u"YXQZ"), c.wantYxqz) << c.name;
    }
}

// Each text goes through the parser, the plain check and the cell setter. The first two return
// true for a rejected text, while SetBcdText returns true when it stored the value.
TEST(ServicesLineArithmetic, DecimalCellInputChecksIntegerAndFraction)
{
    struct Case {
        int decimals;
        const char *text;
        const char *message; // nullptr: accepted
    };
    // The decimals take room from the integer part: with 2 decimals 10 integer digits pass and 11
    // fail, with 4 decimals 8 pass and 9 fail. The fraction is reported first, so 12345678901.234
    // names it although the integer part is too long as well.
    const std::vector<Case> cases = {
        {2, "1.23", nullptr},
        {2, "", nullptr},
        {2, "1234567890.12", nullptr},
        {2, "1.234", "对于[单价]的值[1.234],其小数部分超出允许范围！"},
        {2, "12345678901", "对于[单价]的值[12345678901],其整数部分超出允许范围！"},
        {2, "123456789012", "对于[单价]的值[123456789012],其整数部分超出允许范围！"},
        {2, "12345678901.234", "对于[单价]的值[12345678901.234],其小数部分超出允许范围！"},
        {2, "12a", "[单价]的值[12a]不是合法的数字！"},
        {4, "12345678.1234", nullptr},
        {4, "123456789", "对于[单价]的值[123456789],其整数部分超出允许范围！"},
        {0, "5", nullptr},
        {0, "5.5", "对于[单价]的值[5.5],其小数部分超出允许范围！"},
    };
    for (const Case &c : cases) {
        MessageLog log;
        const QString text = QString::fromUtf8(c.text);
        // Starts at 99 so that a zero after a rejected text must have been written by the parser.
        Decimal parsed = Dec("99");
        EXPECT_EQ(ParseBcdText(c.decimals, text, QStringLiteral("单价"), parsed), c.message != nullptr) << c.text;
        EXPECT_EQ(CheckBcdText(c.decimals, text, QStringLiteral("单价")), c.message != nullptr) << c.text;
        if (c.message) {
            // Two messages, one from ParseBcdText and one from CheckBcdText.
            ASSERT_EQ(log.said.size(), 2) << c.text;
            EXPECT_EQ(log.said[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(log.said[0].caption, QStringLiteral("提示"));
            EXPECT_TRUE(parsed.isZero());
        } else {
            EXPECT_TRUE(log.said.isEmpty()) << c.text;
            // The parser turns an empty text into zero; only the cell setter below tells empty
            // from zero by storing null.
            EXPECT_EQ(parsed, text.isEmpty() ? Decimal() : Dec(c.text)) << c.text;
        }

        // Stored into a cell: a rejected text keeps the old value, an empty one makes it null.
        RowSet rows = MakeLine({{"DJ", "7"}});
        // Runs after the log was checked, so a message from this call does not disturb the count
        // of two.
        const bool stored = SetBcdText(rows, 0, QStringLiteral("DJ"), c.decimals, text, QStringLiteral("单价"));
        EXPECT_EQ(stored, c.message == nullptr) << c.text;
        if (!stored) {
            EXPECT_EQ(rows.decimal(0, u"DJ"), Dec("7")) << c.text;
        } else if (text.isEmpty()) {
            EXPECT_TRUE(rows.value(0, u"DJ").isNull());
        } else {
            EXPECT_EQ(rows.decimal(0, u"DJ"), Dec(c.text));
        }
    }

    // Without a caption the message names the column.
    MessageLog log;
    // A new row is needed because the rows above live only inside the loop.
    RowSet rows = MakeLine({});
    EXPECT_FALSE(SetBcdText(rows, 0, QStringLiteral("DJ"), 2, QStringLiteral("x")));
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("[DJ]的值[x]不是合法的数字！")});
}

// An empty text clears the cell. A rejected one leaves the old 365 in place and shows one message,
// which tells a malformed text from a number that is too large.
TEST(ServicesLineArithmetic, IntegerCellInputAndIntegerText)
{
    struct Case {
        const char *text;
        const char *message;
        QVariant stored;
    };
    // 2147483648 is one more than the largest 32-bit integer, so it is out of range although it is
    // a well-formed number.
    const std::vector<Case> cases = {
        {"42", nullptr, 42LL},
        {"-7", nullptr, -7LL},
        {"", nullptr, QVariant()},
        {"4.5", "[有效期]的值[4.5]不是合法的整数！", 365LL},
        {"12a", "[有效期]的值[12a]不是合法的整数！", 365LL},
        {"12345678901", "[有效期]的值[12345678901]超出允许范围！", 365LL},
        {"2147483648", "[有效期]的值[2147483648]超出允许范围！", 365LL}, // beyond an integer column
    };
    for (const Case &c : cases) {
        MessageLog log;
        RowSet rows = MakeLine({});
        rows.setValue(0, u"YXQX", 365LL);
        EXPECT_EQ(SetIntegerText(rows, 0, QStringLiteral("YXQX"), QString::fromUtf8(c.text), QStringLiteral("有效期")),
                  c.message == nullptr)
            << c.text;
        EXPECT_EQ(rows.value(0, u"YXQX"), c.stored) << c.text;
        EXPECT_EQ(log.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.text;
    }
    // ToIntOrZero gives 0 for text that is not an integer and does not cut 1.5 down to 1, so a
    // caller cannot tell a typed 0 from a wrong text.
    EXPECT_EQ(ToIntOrZero(QStringLiteral("12")), 12);
    EXPECT_EQ(ToIntOrZero(QStringLiteral("-3")), -3);
    EXPECT_EQ(ToIntOrZero(QStringLiteral("1.5")), 0);
    EXPECT_EQ(ToIntOrZero(QStringLiteral("x")), 0);
    EXPECT_EQ(ToIntOrZero(QString()), 0);
}

// Covers the small helpers for quick entry: finding a row by a short code, telling signed and
// decimal texts apart, and writing numbers as text.
TEST(ServicesLineArithmetic, QuickEntryAndNumberTexts)
{
    RowSet list({{QStringLiteral("BM"), FieldType::Text}});
    list.appendRow({QStringLiteral("A1")});
    list.appendRow({QStringLiteral("AB")});
    list.appendRow({QStringLiteral("ABC")});
    // Starts at -1 so that the index 1 must come from the call.
    int found = -1;
    EXPECT_TRUE(LocateShortCode(QStringLiteral("ab"), list, &found));
    EXPECT_EQ(found, 1);
    // ABC is in the list, so only the length of the text can be the reason for the refusal. The
    // index argument may be left out.
    EXPECT_FALSE(LocateShortCode(QStringLiteral("abc"), list)) << "longer texts are barcodes or names";
    EXPECT_FALSE(LocateShortCode(QStringLiteral("zz"), list));

    struct Case {
        const char *text;
        bool isSigned, isDecimal, isNumber;
    };
    // A signed text needs the plus and a number after it, and 12 digits pass where 13 do not. The
    // length also limits IsDecimalText, so 1234567890.12 is a number but not a decimal text.
    // IsNumber has no such limit here and also accepts 1e3.
    const std::vector<Case> cases = {
        {"+5", true, false, true},
        {"+2.5", true, true, true},
        {"+", false, false, false},
        {"5", false, false, true},
        {"+123456789012", true, false, true},
        {"+1234567890123", false, false, true},
        {"1.5", false, true, true},
        {"1234567890.12", false, false, true},
        {"1.2.3", false, false, false},
        {"", false, false, false},
        {"abc", false, false, false},
        {"1e3", false, false, true},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(IsSignedText(t), c.isSigned) << c.text;
        EXPECT_EQ(IsDecimalText(t), c.isDecimal) << c.text;
        EXPECT_EQ(IsNumber(t), c.isNumber) << c.text;
    }
    Decimal qty;
    // The optional second argument receives the number behind the plus sign.
    ASSERT_TRUE(IsSignedText(QStringLiteral("+2.5"), &qty));
    EXPECT_EQ(qty, Dec("2.5"));

    // Zero becomes an empty text unless the third argument asks for it. Halves round away from
    // zero, so -2.5 gives -3, missing decimals are filled with zeros, and the text is not padded
    // to the first argument.
    EXPECT_EQ(FormatNumber(10, 2, false, Decimal()), QString());
    EXPECT_EQ(FormatNumber(10, 2, true, Decimal()), QStringLiteral("0.00"));
    EXPECT_EQ(FormatNumber(10, 2, false, Dec("1.005")), QStringLiteral("1.01"));
    EXPECT_EQ(FormatNumber(8, 0, false, Dec("-2.5")), QStringLiteral("-3"));
    EXPECT_EQ(FormatNumber(12, 4, false, Dec("1234.5")), QStringLiteral("1234.5000"));
}

// The amount is rounded to two decimals before it is spelled out, so 2.675 reads as 2.68.
TEST(ServicesLineArithmetic, AmountInCapitals)
{
    // Gaps decide where 零 stands: 100.05 needs it for the missing 角, and 100005000 needs it
    // between 亿 and 伍仟. An empty 万 group is dropped, so 100000000 is just 壹亿元整. -0.001 rounds to
    // zero and loses its sign.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"0", "零元整"},
        {"100", "壹佰元整"},
        {"-5.5", "负伍元伍角整"},
        {"0.01", "壹分"},
        {"100.05", "壹佰元零伍分"},
        {"1001.5", "壹仟零壹元伍角整"},
        {"10000", "壹万元整"},
        {"100000000", "壹亿元整"},
        {"100000000.5", "壹亿元伍角整"},
        {"100005000", "壹亿零伍仟元整"},
        {"1000000000000", "壹万亿元整"},
        {"1234567890123.45", "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分"},
        {"9999999999999.99", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"-0.001", "零元整"},
        {"2.675", "贰元陆角捌分"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(AmountInCapitals(Dec(value)), QString::fromUtf8(text)) << value;
    // Thirteen integer digits are the most that can be written; the first number with fourteen
    // throws for either sign.
    EXPECT_THROW(AmountInCapitals(Dec("10000000000000")), ServiceError);
    EXPECT_THROW(AmountInCapitals(Dec("-10000000000000")), ServiceError);
}

// Needs a database because SplitPackages looks up the pack size in BM_SP instead of taking it from
// the line.
class ServicesSplitPackages : public AccountSetTest {};

TEST_P(ServicesSplitPackages, ReadsThePackSizeOfTheDevice)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, MJSL) values(?, ?, ?)"),
                 {QStringLiteral("SP01"), QStringLiteral("注射器"), QVariant::fromValue(Dec("12"))});
    // The line has no MJSL, so the pack size 12 can only come from the table: 30 gives 2 packs and
    // 6 loose units.
    RowSet rows = MakeLine({{"SPBM", "SP01"}, {"SL", "30"}});
    PackageSplit split = SplitPackages(db(), rows, 0);
    EXPECT_EQ(split.packages, Dec("2"));
    EXPECT_EQ(split.loose, Dec("6"));

    // A device that is not in BM_SP has no pack size, so the whole 30 is loose and there are no
    // packs.
    rows.setValue(0, u"SPBM", QStringLiteral("NONE"));
    split = SplitPackages(db(), rows, 0);
    EXPECT_EQ(split.packages, Decimal());
    EXPECT_EQ(split.loose, Dec("30"));
}

// Only this fixture runs once per database kind; the other tests here need no database.
INSTANTIATE_TEST_SUITE_P(Kinds, ServicesSplitPackages, kBothKinds, KindName);
