/*
 * Exercises stock reports over device movements: a running ledger of quantity, value and average
 * cost, a one-pass stock analysis, a split by movement kind and transfer summaries. Two plain
 * tests feed hand-built moves to the ledger code, and one checks the list of movement sources
 * against the catalogue. The remaining tests run against a database that the fixture's SetUp fills
 * with one small set of documents, and they add or alter rows before running a report. Results are
 * flattened to slash-joined strings, so a single comparison covers figures, row order and empty
 * cells alike. Because the expected figures all derive from that shared seed, a changed or added
 * seed document shifts numbers in many tests at once.
 */
#include "accounts/Upgrade.h"
#include "context/LoginContext.h"
#include "reports/ReportQuery.h"
#include "reports/StockAdjustment.h"
#include "reports/StockAnalysis.h"
#include "reports/StockLedger.h"
#include "reports/StockMoves.h"
#include "reports/TransferSummary.h"
#include "sql/Catalogue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;


namespace {

// Builds an exact decimal from a literal. The expected figures go through text rather than a
// double, so 0.0001 or 2.15 compare without binary rounding.
Decimal D(const char *text) { return Decimal::fromString(QString::fromLatin1(text)); }
// An empty literal stands for a figure that is absent, which is different from "0". The ledger
// tells the two apart, and so do the expected strings.
std::optional<Decimal> O(const char *text)
{
    return *text ? std::optional<Decimal>(D(text)) : std::nullopt;
}
// The reverse of O: an absent figure prints as nothing, so it shows up as two neighbouring slashes
// in the row strings.
QString T(const std::optional<Decimal> &v) { return v ? v->toString() : QString(); }

// "SORT/ID/增加数量/增加金额/减少数量/减少金额/结存数量/均价/结存金额", hidden rows marked "~".
QStringList Shown(const LedgerResult &r)
{
    // Nine fields give eight slashes, so a totals row without a single figure reads "99////////".
    // The field order is fixed here, and each expected row string relies on it.
    QStringList out;
    for (const LedgerRow &row : r.rows)
        out << (row.hidden ? QStringLiteral("~") : QString()) +
                   QStringList{QString::number(row.sort), row.id, T(row.rksl), T(row.rkje), T(row.cksl), T(row.ckje),
                               T(row.jcsl), T(row.cbjj), T(row.jcje)}
                       .join(u'/');
    return out;
}

// Fills only what the computation tests look at. Quantities and values are passed as text so that
// a case can leave either side empty; the caption and the summary keep their defaults.
LedgerMove Move(int sort, const QDateTime &rq, const char *id, const char *rksl, const char *rkje, const char *cksl,
                const char *ckje)
{
    LedgerMove m;
    m.sort = sort;
    m.rq = rq;
    m.id = QString::fromLatin1(id);
    m.rksl = O(rksl);
    m.rkje = O(rkje);
    m.cksl = O(cksl);
    m.ckje = O(ckje);
    return m;
}

// The range of nearly all the reports here. March leaves room for documents earlier in the same
// year, which must count as opening figures.
const QDate kFrom(2026, 3, 1), kTo(2026, 3, 31);
// kFeb lies before the range. kDay and kTimed are the same date, at midnight and at ten o'clock,
// which lets a test see whether a row was ordered by its date alone or by its time.
const QDateTime kFeb(QDate(2026, 2, 10), QTime(9, 0)), kDay(QDate(2026, 3, 2), QTime(0, 0)),
    kTimed(QDate(2026, 3, 2), QTime(10, 0));

} // namespace

// The ledger over movements of our own: order, balances, hidden rows, totals, empty cells.
TEST(StockLedgerComputation, BalancesTotalsAndOrder)
{
    struct Case {
        const char *name;
        QList<LedgerMove> moves;
        QStringList rows;
        const char *closingQuantity;
        const char *closingValue;
    };
    // Each case pairs moves with the rows they must give, the last being the totals row with sort
    // 99. In the same-day case S1 stands at midnight and comes first, driving the balance to -2/-4
    // with no average. R1 then gives 3/6 at 2, R2 4/7 at 1.75 and B1 3/5 at 1.67, which is 5 / 3
    // to two places. R1 precedes R2 although it was added after it.
    const QList<Case> cases = {
        {"no movements: the totals row alone, every figure empty", {}, {"99////////"}, "0", "0"},
        {"movements before the from date are hidden but counted",
         {Move(2, kFeb, "R1", "3", "10", "", "")},
         {"~2/R1/3/10///3/3.33/10", "99//3/10///3/3.33/10"},
         "3",
         "10"},
        {"same day: a dated sale sorts before timed rows, then by source and number",
         {Move(2, kTimed, "R2", "1", "1", "", ""), Move(8, kDay, "S1", "", "", "2", "4"),
          Move(2, kTimed, "R1", "5", "10", "", ""), Move(11, kTimed, "B1", "", "", "1", "2")},
         {"8/S1///2/4/-2//-4", "2/R1/5/10///3/2/6", "2/R2/1/1///4/1.75/7", "11/B1///1/2/3/1.67/5",
          "99//6/11/3/6/3/1.67/5"},
         "3",
         "5"},
        {"a zero balance stays empty; a value-only row keeps the quantity",
         {Move(2, kTimed, "R1", "2", "4", "", ""), Move(8, kTimed, "S1", "", "", "2", "3"),
          Move(16, kTimed, "Z1", "", "", "", "1")},
         {"2/R1/2/4///2/2/4", "8/S1///2/3///1", "16/Z1////1///", "99//2/4/2/4///"},
         "0",
         "0"},
        {"a running quantity at or under 0.0001 shows no average",
         {Move(2, kTimed, "R1", "0.0001", "5", "", "")},
         {"2/R1/0.0001/5///0.0001//5", "99//0.0001/5///0.0001//5"},
         "0.0001",
         "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The final 2 matches the two decimals seen in the averages: 10 / 3 appears as 3.33, while
        // quantities such as 0.0001 keep their four places.
        const LedgerResult r = ComputeLedger(c.moves, kFrom, kTo, 2);
        EXPECT_EQ(Shown(r), c.rows);
        // The closing figures are compared as numbers, so a balance that prints as an empty cell
        // must still close at 0. UpdateStockFromLedger later works from such closing figures.
        EXPECT_EQ(r.closingQuantity, D(c.closingQuantity));
        EXPECT_EQ(r.closingValue, D(c.closingValue));
    }
}

TEST(StockLedgerComputation, SummaryCutAtNinetyEightBytes)
{
    // Takes the source at index 1, the purchase stock-in, as the caption checked below shows. The
    // position in the list matters here, so inserting a source before it would break this test.
    StockMoveSource s = StockMoveSources().at(1);
    const LedgerMove m = StockMoveOf(s, {2, "R1", kTimed, "B1", "甲", QString(60, QChar(0x6458)), "单位", "1", "2", "2", {}, {}, {}});
    // The summary goes in with 60 Chinese characters. At two bytes each, 98 bytes hold 49 of them,
    // and nothing of the unit name is left at the end.
    EXPECT_EQ(m.zy, QString(49, QChar(0x6458)));
    EXPECT_EQ(m.lx, QStringLiteral("采购入库单"));
}

TEST(StockLedgerSources, EveryColumnIsCatalogued)
{
    const Catalogue &cat = Catalogue::builtIn();
    // A table that the catalogue lacks gives false instead of a null dereference, so a misspelt
    // table name shows as a failed expectation that names the column.
    auto has = [&](const QString &table, const QString &column) {
        const TableDef *t = cat.table(table);
        return t && t->column(column);
    };
    for (const StockMoveSource &s : StockMoveSources()) {
        SCOPED_TRACE(s.caption.toStdString());
        // Some sources carry device, batch and figures on the document header itself, as A1 and C2
        // do in the fixture. For those the figure columns have to be looked up in the header
        // table.
        const QString row = s.headerOnly ? s.headerTable() : s.lineTable();
        // An empty name means that the source has no such figure, so it is skipped. The batch and
        // device columns have no such way out and must exist for every source.
        for (const QString &c : {s.quantity, s.price, s.amount, QStringLiteral("SCPH"), QStringLiteral("SPBM")})
            if (!c.isEmpty()) {
                EXPECT_TRUE(has(row, c)) << c.toStdString();
            }
        // These names carry a two-character alias. "M." points at the line table and anything else
        // at the header, and mid(2) strips the alias before the lookup.
        for (const QString &c : {s.deptColumn(), s.warehouseColumn()})
            EXPECT_TRUE(has(c.startsWith(u"M.") ? s.lineTable() : s.headerTable(), c.mid(2))) << c.toStdString();
        EXPECT_TRUE(has(s.headerTable(), s.nameColumn));
        // The stock analysis sums these as whole ten-thousandths on the server.
        for (const QString &c : {s.quantity, s.amount})
            if (!c.isEmpty()) {
                // The null test has to come first, since the checks after it read through the
                // pointer. A scale above 4 could hold digits that a sum in whole ten-thousandths
                // would lose.
                const ColumnDef *column = cat.table(row)->column(c);
                EXPECT_TRUE(column && column->type == u"numeric" && column->scale <= 4 && column->width <= 18) << c.toStdString();
            }
    }
}

// A small account set with a line of every source for device SP1 in 一部 (W1) and 二部 (W2).
class StockLedgerTest : public AccountSetTest {
protected:
    // Seeds the documents behind the expected figures. Most movements share 2026-03-02 10:00, so
    // the ledger's order among them rests on the source number and then on the document number.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A return or skip inside the base SetUp only leaves that function. Without this check the
        // inserts would go on after a skipped or failed set-up.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC) values ('01', '一部'), ('02', '二部')"));
        // CB_FLAG steers the reports: 'A' devices are kept by batch and 'M' by moving average
        // without batches. The 365 days on SP1 are what GoodsShelfLife must return in the
        // adjustment test.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, YXQX) values ('SP1', '器械一', 'A', 365), "
                                    "('SP9', '器械九', 'A', 0), ('SPM', '均价器械', 'M', 0)"));
        const QDateTime jan(QDate(2026, 1, 1), QTime(0, 0));
        // Later in the day than all the other March documents, yet T1 must come first in the
        // ledger's visible rows, because that source is placed by its date alone.
        const QDateTime late(QDate(2026, 3, 2), QTime(15, 0));
        // The only document before March in the seed: 10 pieces worth 20. It is the hidden first
        // row of the ledger and the opening figure of the analysis, and its year decides whether a
        // range may cross years.
        line("QCKCD", "Q1", jan, {{"BMBM", "01"}, {"BMMC", "一部"}}, {{"SL", "10"}, {"DJ", "2"}, {"JE", "20"}, {"CKBM", "W1"}});
        // The one line on batch B2. Batch filters and the batch list need it to have something to
        // tell apart from B1.
        line("RKD", "R1", kTimed, {{"BMBM", "01"}, {"DWMC", "供货商"}}, {{"SL", "5"}, {"DJ", "3"}, {"JE", "15"}, {"CKBM", "W1"}, {"SCPH", "B2"}});
        // SH 'F' must keep this document out of every report. Its 100 pieces are large enough to
        // make any leak obvious.
        line("RKD", "R9", kTimed, {{"BMBM", "01"}, {"SH", "F"}}, {{"SL", "100"}, {"JE", "100"}, {"CKBM", "W1"}});
        // The line brings in 4 of SP1 while the header names SP9. Together with A2, whose header
        // also names SP9, it gives the analysis one SP9 out and one in, although neither header
        // sets SL.
        line("CLD", "C1", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}, {"BMMC", "一部"}, {"SPBM", "SP9"}}, {{"SL", "4"}, {"DJ", "1"}, {"JE", "4"}});
        header("ASS", "A1", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}, {"SPBM", "SP1"}, {"SCPH", "B1"}, {"SL", "2"}, {"DJ", "5"}, {"JE", "10"}});
        // The sales value 9 differs from the cost 2 on purpose: the ledger must show 2. S1 does
        // the same with 100 against 4.
        line("XTD", "T1", late, {{"BMBM", "01"}, {"DWMC", "客户"}}, {{"SL", "1"}, {"CBJJ", "2"}, {"XSCB", "2"}, {"JE", "9"}, {"CKBM", "W1"}});
        // Accepted (YS 'T'), so it moves stock on both sides. The receiver takes it in at JE, 6,
        // and the sender gives it up at DBCB, 7.5; these differ so that a mix-up of the two values
        // shows.
        line("DBD", "D1", kTimed, {{"DCBMBM", "02"}, {"DCCKBM", "W2"}, {"DRBMBM", "01"}, {"DRCKBM", "W1"}, {"DCBMMC", "二部"}, {"DRBMMC", "一部"}, {"YS", "T"}},
             {{"SL", "3"}, {"DJ", "2"}, {"JE", "6"}, {"CBJJ", "2.5"}, {"DBCB", "7.5"}});
        // Not accepted (YS 'F'), so only the sending side counts in the ledger. Department 02 must
        // show no receipt for it.
        line("DBD", "D2", kTimed, {{"DCBMBM", "01"}, {"DCCKBM", "W1"}, {"DRBMBM", "02"}, {"DRCKBM", "W2"}, {"DRBMMC", "二部"}, {"YS", "F"}},
             {{"SL", "1"}, {"DJ", "2"}, {"JE", "2"}, {"CBJJ", "2"}, {"DBCB", "2"}});
        line("BYD", "Y1", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}}, {{"SL", "1"}, {"DJ", "2"}, {"JE", "2"}});
        line("XSD", "S1", kTimed, {{"BMBM", "01"}, {"DWMC", "客户"}}, {{"SL", "2"}, {"CBJJ", "2"}, {"XSCB", "4"}, {"JE", "100"}, {"CKBM", "W1"}});
        line("THD", "H1", kTimed, {{"BMBM", "01"}}, {{"SL", "1"}, {"DJ", "3"}, {"JE", "3"}, {"CKBM", "W1"}});
        // One source, two directions: the positive count P1 is a gain on the in side, and the
        // negative P2 below must come out as a loss of 1 worth 2, with the sign turned.
        line("PDD", "P1", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}}, {{"SL", "2"}, {"DJ", "2"}, {"JE", "4"}});
        line("PDD", "P2", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}}, {{"SL", "-1"}, {"DJ", "2"}, {"JE", "-2"}});
        // This document number has the same text as batch B1. In the recost test the two appear
        // side by side as separate arguments.
        line("BSD", "B1", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}}, {{"SL", "1"}, {"DJ", "2"}, {"JE", "2"}});
        line("LLD", "L1", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}}, {{"SL", "1"}, {"DJ", "2"}, {"JE", "2"}});
        header("CLD", "C2", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}, {"SPBM", "SP1"}, {"SCPH", "B1"}, {"SL", "1"}, {"DJ", "4"}, {"JE", "4"}});
        line("ASS", "A2", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}, {"SPBM", "SP9"}}, {{"SL", "1"}, {"DJ", "2"}, {"JE", "2"}});
        // Has a value and no quantity. The ledger books 1.5 on the out side and leaves the
        // quantity at 16, so only the average falls, from 2.16 to 2.06.
        line("TZD", "Z1", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}}, {{"JE", "1.5"}});
    }

    using Values = QList<std::pair<const char *, const char *>>;

    // Builds the insert from the map's own keys. QVariantMap yields keys() and values() in the
    // same key order, which is what lines up each placeholder with its column.
    void insert(const QString &table, const QVariantMap &values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        db().execute(QStringLiteral("insert into %1(%2) values (%3)").arg(table, values.keys().join(u','), marks.join(u',')),
                     values.values());
    }
    // Turns text pairs into typed values: whatever parses as a number becomes a Decimal, and the
    // rest stays text. A repeated column keeps the last value given.
    static QVariantMap map(const Values &values)
    {
        QVariantMap m;
        for (const auto &[k, v] : values) {
            const QString value = QString::fromUtf8(v);
            bool number = false;
            value.toDouble(&number);
            // Department codes look like numbers, and "01" would become 1 and no longer match
            // BM_BM. Columns containing BMBM therefore stay text, which covers the sending and
            // receiving ones too. A numeric-looking code in another column would still be
            // converted.
            m.insert(QString::fromLatin1(k), number && QString::fromLatin1(k) != u"BMBM" && !QString::fromLatin1(k).contains(u"BMBM")
                                                  ? QVariant::fromValue(Decimal::fromString(value))
                                                  : QVariant(value));
        }
        return m;
    }
    // Writes a document header. It stands alone for sources whose figures sit on the header, and
    // line() calls it for the others.
    void header(const char *prefix, const char *id, const QDateTime &rq, const Values &values)
    {
        QVariantMap m = map(values);
        m.insert(QStringLiteral("ID"), QString::fromLatin1(id));
        m.insert(QStringLiteral("RQ"), rq);
        // Documents count in the reports unless the caller says otherwise; R9 is the seed's
        // exception.
        if (!m.contains(QStringLiteral("SH")))
            m.insert(QStringLiteral("SH"), QStringLiteral("T"));
        // A fixed summary, so the ledger's additions to it, such as the partner's name after a
        // dash, can be checked exactly.
        m.insert(QStringLiteral("ZY"), QStringLiteral("摘要"));
        insert(QString::fromLatin1(prefix) + QStringLiteral("_ZB"), m);
    }
    // Writes a header and one line under the same number. Device and batch fall back to SP1 and
    // B1, so a call names them only where it departs from that; a null device needs an update
    // afterwards, as for X2.
    void line(const char *prefix, const char *id, const QDateTime &rq, const Values &head, const Values &values)
    {
        header(prefix, id, rq, head);
        QVariantMap m = map(values);
        m.insert(QStringLiteral("ID"), QString::fromLatin1(id));
        m.insert(QStringLiteral("XH"), 1);
        if (!m.contains(QStringLiteral("SPBM")))
            m.insert(QStringLiteral("SPBM"), QStringLiteral("SP1"));
        if (!m.contains(QStringLiteral("SCPH")))
            m.insert(QStringLiteral("SCPH"), QStringLiteral("B1"));
        insert(QString::fromLatin1(prefix) + QStringLiteral("_MX"), m);
    }
    // Sees every department and all costs. Tests of restricted users start from this and switch
    // single rights off.
    ReportEnv admin()
    {
        ReportEnv env;
        env.db = &db();
        env.administrator = true;
        env.hideCost = false;
        return env;
    }
    // Runs the March ledger of SP1. "%" stands for every department or warehouse and an empty
    // batch for all batches; without an environment the administrator's is used.
    LedgerResult run(const char *dept, const char *warehouse, const char *batch = "", const ReportEnv *env = nullptr)
    {
        LedgerRequest r;
        r.goods = QStringLiteral("SP1");
        r.dept = QString::fromLatin1(dept);
        r.warehouse = QString::fromLatin1(warehouse);
        r.batch = QString::fromLatin1(batch);
        r.from = kFrom;
        r.to = kTo;
        const ReportEnv a = admin();
        return RunStockLedger(db(), env ? *env : a, r, 2);
    }
    // Joins source number and document number, so "15D1" is the sending side of D1 and "6D1" its
    // receipt. Hidden rows are listed without a mark, and the totals row is a bare "99".
    QStringList ids(const LedgerResult &r)
    {
        QStringList out;
        for (const LedgerRow &row : r.rows)
            out << QStringLiteral("%1%2").arg(row.sort).arg(row.id);
        return out;
    }
    // Sums over all rows of the place, so a recost that put its difference on a second row would
    // be seen here as well.
    Decimal stockValue(const char *dept, const char *warehouse)
    {
        return Decimal::fromVariant(db().scalar(QStringLiteral("select sum(KCJE) from KC_KCDTB where BMBM = ? and CKBM = ?"),
                                                {QString::fromLatin1(dept), QString::fromLatin1(warehouse)}));
    }
};

TEST_P(StockLedgerTest, EverySourceLandsWithItsSignFiguresAndPlace)
{
    const LedgerResult all = run("%", "%");
    // The balance runs on from the hidden opening: 10/20, then T1 gives 11/22, S1 9/18 and R1
    // 14/33, an average of 2.36. The totals include the hidden row, 28 in and 12 out, which closes
    // on 16 with 63 - 30 = 33. D1 appears twice because every place is selected.
    EXPECT_EQ(Shown(all), QStringList({
                              "~1/Q1/10/20///10/2/20", "5/T1/1/2///11/2/22", "8/S1///2/4/9/2/18", "2/R1/5/15///14/2.36/33",
                              "3/C1/4/4///18/2.06/37", "4/A1/2/10///20/2.35/47", "6/D1/3/6///23/2.3/53",
                              "7/Y1/1/2///24/2.29/55", "9/H1///1/3/23/2.26/52", "10/P1/2/4///25/2.24/56",
                              "10/P2///1/2/24/2.25/54", "11/B1///1/2/23/2.26/52", "12/L1///1/2/22/2.27/50",
                              "13/C2///1/4/21/2.19/46", "14/A2///1/2/20/2.2/44", "15/D1///3/7.5/17/2.15/36.5",
                              "15/D2///1/2/16/2.16/34.5", "16/Z1////1.5/16/2.06/33", "99//28/63/12/30/16/2.06/33",
                          }));
    EXPECT_EQ(all.rows.at(1).lx, QStringLiteral("销售退货单"));
    EXPECT_EQ(all.rows.at(1).rq, kDay);   // the date alone
    // Each side of a transfer names the other one: the receipt tells where it came from, and the
    // sending row, further down, where it went.
    EXPECT_EQ(all.rows.at(6).zy, QStringLiteral("摘要-从[二部]调入"));
    EXPECT_EQ(all.rows.at(15).zy, QStringLiteral("摘要-调出至[一部]"));
    EXPECT_EQ(all.rows.at(3).zy, QStringLiteral("摘要-供货商"));

    struct Case {
        const char *name;
        const char *dept, *warehouse, *batch;
        QStringList rows;
    };
    // Place filters look at the side that moves. D1 is a receipt for 01 and a sending for 02, and
    // 02 has nothing for D2 because that was not accepted. Naming batch B1 drops R1, which is on
    // B2.
    const QList<Case> places = {
        {"the receiving side of an accepted transfer, the sending side of the other", "01", "W1", "B2", {"2R1", "99"}},
        {"the sending department alone", "02", "%", "", {"15D1", "99"}},
        {"a warehouse of the department", "01", "W1", "B1",
         {"1Q1", "5T1", "8S1", "3C1", "4A1", "6D1", "7Y1", "9H1", "10P1", "10P2", "11B1", "12L1", "13C2", "14A2", "15D2", "16Z1", "99"}},
    };
    for (const Case &c : places) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(run(c.dept, c.warehouse, c.batch)), c.rows);
    }
    // A user limited to department 02 who asks for everything must get the same rows as the query
    // for 02 itself.
    ReportEnv scoped = admin();
    scoped.administrator = false;
    scoped.deptScope = {QStringLiteral("02")};
    EXPECT_EQ(ids(run("%", "%", "", &scoped)), QStringList({"15D1", "99"}));
}

TEST_P(StockLedgerTest, OpeningDocumentKeepsTheRangeInOneYear)
{
    LedgerRequest r;
    r.goods = QStringLiteral("SP1");
    r.from = QDate(2025, 12, 1);
    r.to = kTo;
    // The message is compared as well as the type, since a ServiceError for some other reason
    // would otherwise pass.
    try {
        RunStockLedger(db(), admin(), r, 2);
        FAIL() << "a range across years was accepted";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kCrossYearMessage);
    }
    // With SH 'F' the opening document no longer counts, and the same range from December to March
    // is accepted. T1 is then the first row, and since nothing lies before the range it is
    // visible.
    db().execute(QStringLiteral("update QCKCD_ZB set SH = 'F'"));
    const LedgerResult r2 = RunStockLedger(db(), admin(), r, 2);
    EXPECT_EQ(r2.rows.first().id, QStringLiteral("T1"));
    EXPECT_FALSE(r2.rows.first().hidden);
}

TEST_P(StockLedgerTest, BatchListOfLinesAndNoneForMovingAverage)
{
    EXPECT_EQ(LedgerBatches(db(), QStringLiteral("SP1")), QStringList({"B1", "B2"}));
    // The documents stay as they are and only the costing flag changes, so the empty list comes
    // from the flag and not from missing batches.
    db().execute(QStringLiteral("update BM_SP set CB_FLAG = 'M' where BM = 'SP1'"));
    EXPECT_TRUE(LedgerBatches(db(), QStringLiteral("SP1")).isEmpty());
}

TEST_P(StockLedgerTest, UpdateStockRefusesAndWritesTheClosingBalance)
{
    // Stands for a finished ledger run: the place it was run for and the closing figures to be
    // written. The loop below changes only the place, so the figures never cause a refusal.
    LedgerRunState s;
    s.goods = QStringLiteral("SP1");
    s.closingQuantity = D("12");
    s.closingValue = D("30");
    struct Case {
        const char *name, *dept, *warehouse, *batch, *refusal;
    };
    // Two rows differ only in MJPH, so department, warehouse, device and batch do not single one
    // out. The third belongs to 0101, a department under 01, and must not take figures computed
    // for 01.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) values "
                                "('01', 'W1', 'SP1', 'B1', '', '', '', 1, 1, 1), ('01', 'W1', 'SP1', 'B1', 'M2', '', '', 1, 1, 1), "
                                "('0101', 'W3', 'SP1', 'B1', '', '', '', 1, 1, 1)"));
    const QList<Case> refusals = {
        {"every department", "%", "W1", "B1", "请先选择具体的[部门]作为条件汇总！"},
        {"every warehouse", "01", "%", "B1", "请先选择具体的[仓库]作为条件汇总！"},
        {"a device by batch without one", "01", "W1", "", "请先选择具体的[生产批号]作为条件汇总！"},
        {"two rows take the figures", "01", "W1", "B1", "台帐的结存不只属于一条库存记录，不能更新库存！"},
        {"a row of a department below", "01", "W3", "B1", "台帐的结存不只属于一条库存记录，不能更新库存！"},
    };
    // Sorted by a fixed order because the later comparison goes by row position.
    const RowSet before = db().select(QStringLiteral("select * from KC_KCDTB order by BMBM, CKBM, MJPH"));
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        s.dept = QString::fromLatin1(c.dept);
        s.warehouse = QString::fromLatin1(c.warehouse);
        s.batch = QString::fromLatin1(c.batch);
        // The question and the act have to agree: the text is what a caller can show beforehand,
        // and the update itself must refuse too, even if nobody asked first.
        EXPECT_EQ(UpdateStockRefusal(db(), s), QString::fromUtf8(c.refusal));
        EXPECT_THROW(UpdateStockFromLedger(db(), s, 2), ServiceError);
    }
    EXPECT_EQ(db().select(QStringLiteral("select * from KC_KCDTB order by BMBM, CKBM, MJPH")).row(0), before.row(0));
    EXPECT_EQ(db().select(QStringLiteral("select * from KC_KCDTB order by BMBM, CKBM, MJPH")).row(1), before.row(1));

    // Leaves a single row for 01, W1 and B1, which lifts the last refusal for that place.
    db().execute(QStringLiteral("delete from KC_KCDTB where MJPH = 'M2'"));
    s.dept = QStringLiteral("01");
    s.warehouse = QStringLiteral("W1");
    s.batch = QStringLiteral("B1");
    EXPECT_EQ(UpdateStockRefusal(db(), s), QString());
    UpdateStockFromLedger(db(), s, 2);
    RowSet row = db().select(QStringLiteral("select KCSL, KCJE, CBJJ from KC_KCDTB where BMBM = '01' and CKBM = 'W1'"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.decimal(0, u"KCSL"), D("12"));
    EXPECT_EQ(row.decimal(0, u"KCJE"), D("30"));
    // The average is worked out anew from the closing figures, 30 / 12 = 2.5, replacing the old 1.
    EXPECT_EQ(row.decimal(0, u"CBJJ"), D("2.5"));

    // No row yet: one is created with the batch.
    s.warehouse = QStringLiteral("W9");
    s.warehouseName = QStringLiteral("九库");
    // The batch is still B1 from above; only the warehouse changed. With no row to update, the new
    // one takes its warehouse name from the run state.
    UpdateStockFromLedger(db(), s, 2);
    row = db().select(QStringLiteral("select SCPH, CKMC, KCSL, KCJE from KC_KCDTB where CKBM = 'W9'"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, u"SCPH"), QStringLiteral("B1"));
    EXPECT_EQ(row.text(0, u"CKMC"), QStringLiteral("九库"));
    EXPECT_EQ(row.decimal(0, u"KCJE"), D("30"));
}

TEST_P(StockLedgerTest, RecostChangesLinesHeaderAndTheSendingRowOnly)
{
    // Only certain document kinds can be recosted. The totals row is no document, so its caption
    // gets the same refusal as a kind outside the list.
    EXPECT_EQ(RecostKindRefusal(QStringLiteral("采购入库单")), QStringLiteral("[重摊成本]仅适用于") + kRecostKinds + QStringLiteral("！"));
    EXPECT_EQ(RecostKindRefusal(kLedgerTotalsCaption), RecostKindRefusal(QStringLiteral("采购入库单")));
    EXPECT_TRUE(RecostKindRefusal(QStringLiteral("调拨单")).isEmpty());
    // A voucher number on the header marks the document as booked, and its cost may then no longer
    // change. The throw must leave the line's value at 2.
    db().execute(QStringLiteral("update BSD_ZB set PZH = '记-1'"));
    EXPECT_EQ(RecostBookedRefusal(db(), QStringLiteral("报损单"), QStringLiteral("B1")), QStringLiteral("该单据已记帐,不能再重新分摊成本！"));
    EXPECT_THROW(RecostLedgerRow(db(), QStringLiteral("报损单"), QStringLiteral("B1"), QStringLiteral("SP1"), QStringLiteral("B1"), D("3"), 2),
                 ServiceError);
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select JE from BSD_MX"))), D("2"));

    // The seed left the header cost unset. It is put in step with the line here, so the later 6
    // can be read as 7.5 less the difference of 1.5.
    db().execute(QStringLiteral("update DBD_ZB set ZCB = 7.5, ZCE = 0 where ID = 'D1'"));
    db().execute(QStringLiteral("update DBD_MX set DBCE = 0 where ID = 'D1'"));
    // Both ends of the transfer get a stock row, so the test can show that only the sending one
    // moves.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) values "
                                "('02', 'W2', 'SP1', 'B1', '', '', '', 4, 10, 2.5), ('01', 'W1', 'SP1', 'B1', '', '', '', 3, 6, 2)"));
    // 3 × 2 = 6 instead of 7.5: D = 1.5 goes back onto the sending row.
    EXPECT_EQ(RecostLedgerRow(db(), QStringLiteral("调拨单"), QStringLiteral("D1"), QStringLiteral("SP1"), QStringLiteral("B1"), D("2"), 2),
              D("1.5"));
    const RowSet line = db().select(QStringLiteral("select CBJJ, DBCB, DBCE from DBD_MX where ID = 'D1'"));
    EXPECT_EQ(line.decimal(0, u"CBJJ"), D("2"));
    EXPECT_EQ(line.decimal(0, u"DBCB"), D("6"));
    // The transfer difference takes up what the cost gave away: 7.5 - 6 = 1.5.
    EXPECT_EQ(line.decimal(0, u"DBCE"), D("1.5"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select ZCB from DBD_ZB where ID = 'D1'"))), D("6"));
    // The sending row held 4 pieces worth 10 and gains 1.5. Its average follows as 11.5 / 4 =
    // 2.875, stored as 2.88.
    EXPECT_EQ(stockValue("02", "W2"), D("11.5"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select CBJJ from KC_KCDTB where BMBM = '02'"))), D("2.88"));
    EXPECT_EQ(stockValue("01", "W1"), D("6"));   // the receiving row stays

    // A stock row past its column's range fails the posting: lines and header stay.
    db().execute(QStringLiteral("update KC_KCDTB set KCJE = 99999999999999 where BMBM = '01'"));
    // Costing S1 at 1 would free 4 - 2 × 1 = 2 for the stock row, which is already near its limit.
    // Any exception will do, as the refusal comes from the stock column's range; what matters is
    // that the line below still reads 4 and 2.
    EXPECT_ANY_THROW(RecostLedgerRow(db(), QStringLiteral("销售出库单"), QStringLiteral("S1"), QStringLiteral("SP1"),
                                     QStringLiteral("B1"), D("1"), 2));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select XSCB from XSD_MX where ID = 'S1'"))), D("4"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select CBJJ from XSD_MX where ID = 'S1'"))), D("2"));
}

TEST_P(StockLedgerTest, AdjustmentSavesByTheOriginalKeyAndRefusesACollision)
{
    // B2 is there for the collision: moving B1 onto it must fail. Quantity and value of B1 differ
    // from the values saved later, so an early write would be noticed.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) values "
                                "('01', 'W1', 'SP1', 'B1', '', '', '', 10, 25, 2.5), ('01', 'W1', 'SP1', 'B2', '', '', '', 1, 1, 1)"));
    LoginContext admin;
    admin.UserLoginName = kAdminLoginName;
    admin.UserCode = kAdminUserCode;
    admin.HideCost = false;
    // The key of the row as it stands in the table. Saving finds the row by this key, while the
    // key inside the new values may differ and then renames it.
    const StockKey key{QStringLiteral("01"), QStringLiteral("W1"), QStringLiteral("SP1"), QStringLiteral("B1"), "", "", ""};
    ASSERT_EQ(AdjustmentRows(db(), key).rowCount(), 1);
    EXPECT_EQ(GoodsShelfLife(db(), QStringLiteral("SP1")), 365);
    EXPECT_EQ(AdjustmentValue(D("5"), D("2.5")), D("12.5"));

    // The value 13 is deliberately not 5 × 2.5 = 12.5. AdjustmentValue only proposes the product,
    // and the save must keep the value it was given.
    StockRowValues v{key, D("5"), D("2.5"), D("13"), QDate(2027, 1, 31)};
    v.key.scph = QStringLiteral("B2");
    try {
        SaveStockAdjustment(db(), admin, key, v);
        FAIL() << "a key change onto another row was saved";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kStockRowExists);
    }
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select KCSL from KC_KCDTB where SCPH = 'B1'"))), D("10"));

    // Same rights to see costs, but another login and user code, so the refusal can only come from
    // not being the administrator. The target batch B3 is free, which rules out the collision.
    LoginContext clerk = admin;
    clerk.UserLoginName = QStringLiteral("clerk");
    clerk.UserCode = QStringLiteral("007");
    v.key.scph = QStringLiteral("B3");
    EXPECT_THROW(SaveStockAdjustment(db(), clerk, key, v), ServiceError);

    // Counted after the refused attempts, so the increase by one belongs to the successful save
    // alone.
    const int logged = db().scalar(QStringLiteral("select count(*) from GG_LOG")).toInt();
    SaveStockAdjustment(db(), admin, key, v);
    const RowSet row = db().select(QStringLiteral("select KCSL, KCJE, YXQZ from KC_KCDTB where SCPH = 'B3'"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.decimal(0, u"KCSL"), D("5"));
    EXPECT_EQ(row.decimal(0, u"KCJE"), D("13"));
    EXPECT_EQ(row.dateTime(0, u"YXQZ").date(), QDate(2027, 1, 31));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_LOG")).toInt(), logged + 1);
    EXPECT_TRUE(db().scalar(QStringLiteral("select CONTENT from GG_LOG order by ID desc")).toString().startsWith(u"库存调整"));

    // Batch details follow the department scope: both stock rows are in 01, so a user of 02 gets
    // none. Setting administrator then overrides the same scope, and B1 shows under its new batch
    // B3.
    ReportEnv scoped;
    scoped.deptScope = {QStringLiteral("02")};
    EXPECT_EQ(BatchDetailRows(db(), scoped, QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("SP1")).rowCount(), 0);
    scoped.administrator = true;
    EXPECT_EQ(ColumnTexts(BatchDetailRows(db(), scoped, QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("SP1")), u"SCPH"),
              QStringList({"B2", "B3"}));
}

TEST_P(StockLedgerTest, MovementViewStandsAfterCreationAndAfterAnUpgrade)
{
    const QString count = QStringLiteral("select count(*) from V_STOCK_MOVES where SPBM = 'SP1'");
    // As many rows as the ledger shows for SP1 before its totals row, D1 counting once for each
    // side. R9 is left out here as well.
    EXPECT_EQ(db().scalar(count).toInt(), 18);
    // Stands for a database that lost the view; aligning with the catalogue must create it again
    // with the same contents.
    db().execute(QStringLiteral("drop view V_STOCK_MOVES"));
    AlignWithCatalogue(db(), Catalogue::builtIn());
    EXPECT_EQ(db().scalar(count).toInt(), 18);
    // The view's signs: a stocktake loss goes out with positive figures, a value adjustment has no quantity.
    const RowSet loss = db().select(QStringLiteral("select RKSL, CKSL, CKJE from V_STOCK_MOVES where ID = 'P2'"));
    EXPECT_TRUE(loss.value(0, u"RKSL").isNull());
    EXPECT_EQ(loss.decimal(0, u"CKSL"), D("1"));
    EXPECT_EQ(loss.decimal(0, u"CKJE"), D("2"));
    EXPECT_TRUE(db().select(QStringLiteral("select CKSL from V_STOCK_MOVES where ID = 'Z1'")).value(0, u"CKSL").isNull());

    // The analysis's indexes stand again after an upgrade, and a source's range read takes them.
    const bool file = db().kind() == DBKind::File;
    auto exists = [&](const QString &name) {
        return file ? db().exists(QStringLiteral("select 1 from sqlite_master where type = 'index' and name = ?"), {name})
                    : db().exists(QStringLiteral("select 1 from pg_indexes where indexname = ?"), {name.toLower()});
    };
    db().execute(QStringLiteral("drop index IX_XSD_MX_MOVES"));
    AlignWithCatalogue(db(), Catalogue::builtIn());
    for (const StockMoveIndex &i : StockMoveIndexes())
        EXPECT_TRUE(exists(QStringLiteral("IX_%1_MOVES").arg(i.table))) << i.table.toStdString();
    EXPECT_TRUE(exists(QStringLiteral("IX_BM_SP_UPPER_BM")));
    // "explain query plan" is SQLite's own statement, so the plan is checked on the file kind
    // only. A covering index means the header table itself is not read for the date range.
    if (file) {
        const RowSet plan = db().select(QStringLiteral("explain query plan select M.SPBM,sum(M.SL),sum(M.XSCB) from XSD_ZB Z,XSD_MX M "
                                                       "where Z.ID=M.ID and Z.SH='T' and Z.RQ >= '2026-03-01' group by M.SPBM"));
        const QString text = ColumnTexts(plan, u"detail").join(u'\n');
        // Either narrow header index serves the range read: the movement index by date, or the
        // review register's by document number, audit and date.
        EXPECT_TRUE(text.contains(u"COVERING INDEX IX_XSD_ZB_MOVES") || text.contains(u"COVERING INDEX IX_XSD_ZB_ID_SH_RQ"))
            << text.toStdString();
    }
}

namespace {

// "SPBM/QCSL/QCJE/RKSL/RKJE/CKSL/CKJE/JCSL/CBJJ/JCJE/KCSL/KCCY/BZ" of every row.
QStringList AnalysisRows(const RowSet &rows)
{
    // An empty figure stays empty and a zero prints as 0, which the analysis uses to tell "nothing
    // moved" from "moved and came back to nothing". The totals row has no code and is shown by its
    // name.
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells{rows.text(r, u"SPBM").isEmpty() ? rows.text(r, u"SPMC") : rows.text(r, u"SPBM")};
        for (const char *c : {"QCSL", "QCJE", "RKSL", "RKJE", "CKSL", "CKJE", "JCSL", "CBJJ", "JCJE", "KCSL", "KCCY"}) {
            const QVariant v = rows.value(r, QString::fromLatin1(c));
            cells << (v.isNull() ? QString() : Decimal::fromVariant(v).toString());
        }
        cells << rows.text(r, u"BZ");
        out << cells.join(u'/');
    }
    return out;
}

// The same rows with an empty figure read as 0.
QStringList AnalysisFigures(const RowSet &rows)
{
    // Used to compare the one-pass analysis with the per-source one, where it is the amounts that
    // have to agree and not whether a cell is null or 0.
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells{rows.text(r, u"SPBM"), rows.text(r, u"BZ")};
        for (const char *c : {"QCSL", "QCJE", "RKSL", "RKJE", "CKSL", "CKJE", "JCSL", "CBJJ", "JCJE", "KCSL", "KCCY"})
            cells << rows.decimal(r, QString::fromLatin1(c)).toString();
        out << cells.join(u'/');
    }
    return out;
}

} // namespace

TEST_P(StockLedgerTest, StockAnalysisInOnePassAgreesWithTheLedgerAndThePerSourceReads)
{
    // A second letter case of the device's code, a device costed "N" and one with stock rows alone.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG) values ('SPN', '不核算', 'N')"));
    line("RKD", "R5", kFeb, {{"BMBM", "01"}}, {{"SL", "2"}, {"DJ", "1"}, {"JE", "2"}, {"CKBM", "W1"}, {"SPBM", "sp1"}});
    // SPN moves and also has stock, yet with CB_FLAG 'N' it must not appear in the analysis or add
    // to its totals.
    line("RKD", "R6", kTimed, {{"BMBM", "01"}}, {{"SL", "9"}, {"JE", "9"}, {"CKBM", "W1"}, {"SPBM", "SPN"}});
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) values "
                                "('01', 'W1', 'SP1', 'B1', '', '', '', 15, 30, 2), ('01', 'W1', 'sp1', 'B9', '', '', '', 2, 4, 2), "
                                "('01', 'W1', 'SPM', '', '', '', '', 4, 8, 2), ('01', 'W1', 'SPN', '', '', '', '', 9, 9, 1)"));
    StockAnalysisRequest r;
    r.from = kFrom;
    r.to = kTo;
    ReportEnv env = admin();
    env.workingDate = kTo;
    int sent = 0;
    QList<std::pair<int, int>> steps;
    // Captures steps by reference, so the list collects the calls of every later run until it is
    // cleared.
    r.progress = [&](int done, int total) { steps.append({done, total}); };
    // SP1 opens with 10 + 2 = 12 worth 22 and closes at 12 + 18 - 12 = 18 worth 35, an average of
    // 1.94. The stock of 15 + 2 = 17 is one short, hence -1. SPM has 4 in stock against nothing
    // computed, so the totals row shows a difference of -1 + 4 = 3.
    const RowSet one = RunStockAnalysis(db(), env, r, &sent);
    // The test, the opening, one read per source but the opening stock, the current stock.
    const int sources = int(StockMoveSources().size()) - 1;
    EXPECT_EQ(sent, 3 + sources);
    QList<std::pair<int, int>> told;
    // Progress must be told once per statement, in order and with the final count from the first
    // call on, so a progress bar neither jumps nor overruns.
    for (int step = 1; step <= sent; ++step)
        told.append({step, sent});
    EXPECT_EQ(steps, told);
    // SP1: the opening document, the February stock-in of "sp1" folded into the opening, March's
    // movements; 17 in stock (of both letter cases) against 18 computed. SP9 went in and out again.
    EXPECT_EQ(AnalysisRows(one), QStringList({
                                     "合  计/12/22/19/43/13/30/18//35/21/3/",
                                     "SP1/12/22/18/43/12/30/18/1.94/35/17/-1/",
                                     "SP9///1//1//0//0///",
                                     "SPM///////0//0/4/4/该编码在业务单据中不存在！",
                                 }));
    EXPECT_EQ(ColumnTexts(one, u"SPBM").mid(1), QStringList({"SP1", "SP9", "SPM"}));
    // The second argument picks which rows are shown, and the result holds row numbers with the
    // totals row 0 first. SP9, back at zero, is left out both times; SPM, known from its stock
    // alone, appears only with 2.
    EXPECT_EQ(StockAnalysisShownRows(one, 1), QList<int>({0, 1}));
    EXPECT_EQ(StockAnalysisShownRows(one, 2), QList<int>({0, 1, 3}));

    int baseline = 0;
    // The callback is still attached to the request, so the earlier steps must go before the next
    // run is counted.
    steps.clear();
    EXPECT_EQ(AnalysisFigures(RunStockAnalysisPerSource(db(), env, r, &baseline)), AnalysisFigures(one));
    // Reading each source twice, before and within the range, takes 35 statements. The one pass
    // reads each source once and gets the opening from the same read.
    EXPECT_EQ(baseline, 2 + 16 + 16 + 1);
    EXPECT_EQ(steps.size(), baseline);
    EXPECT_EQ(steps.last(), std::make_pair(baseline, baseline));

    // Not the working date: no current stock; the ledger's closing is the analysis's.
    env.workingDate = QDate(2026, 4, 2);
    const RowSet later = RunStockAnalysis(db(), env, r, &sent);
    // One statement fewer than before, since the current stock is not read; its two columns are
    // empty in the row below.
    EXPECT_EQ(sent, 2 + sources);
    EXPECT_EQ(AnalysisRows(later).value(1), QStringLiteral("SP1/12/22/18/43/12/30/18/1.94/35///"));
    // The two closings differ by the 2 pieces booked under "sp1": 18 in the analysis, which folds
    // letter case, and 16 in the ledger.
    const LedgerResult ledger = run("%", "%");
    EXPECT_EQ(ledger.closingQuantity, D("16"));   // the ledger reads the code as written: no "sp1"
    r.from = QDate(2025, 12, 1);
    EXPECT_THROW(RunStockAnalysis(db(), env, r), ServiceError);
}

namespace {

// "SPBM|QC/RK/XT/DR/BY/PY/CR/ZR/XS/TH/DC/BS/LL/PK/CC/ZC/QM" of every row, an empty figure empty
// or, with `zeros`, 0.
QStringList MovementRows(const RowSet &rows, bool zeros = false)
{
    // The columns come from StockMovementFigures, so the order of the cells follows the report's
    // own list. With zeros set, a null prints as 0, needed where two ways of reading differ only
    // in leaving a cell empty.
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (const QString &c : StockMovementFigures()) {
            const QVariant v = rows.value(r, c);
            cells << (v.isNull() && !zeros ? QString() : Decimal::fromVariant(v).toString());
        }
        out << (rows.text(r, u"SPBM").isEmpty() ? rows.text(r, u"SPMC") : rows.text(r, u"SPBM")) + u'|' + cells.join(u'/');
    }
    return out;
}

} // namespace

TEST_P(StockLedgerTest, OnePassKeepsEveryFourthPlace)
{
    // Figures down to the fourth place, before and within the range, a stocktake loss among them.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG) values ('SPD', '小数器械', 'A')"));
    // A tiny quantity beside a large value with four decimals. The result needs 12 significant
    // digits, so any rounding to two places on the way would show.
    line("RKD", "R7", kFeb, {{"BMBM", "01"}}, {{"SL", "0.0003"}, {"JE", "12345678.5678"}, {"CKBM", "W1"}, {"SPBM", "SPD"}});
    line("XSD", "S7", kTimed, {{"BMBM", "01"}}, {{"SL", "0.0001"}, {"XSCB", "0.1235"}, {"CKBM", "W1"}, {"SPBM", "SPD"}});
    line("PDD", "P7", kTimed, {{"BMBM", "01"}, {"CKBM", "W1"}}, {{"SL", "-0.0001"}, {"JE", "-0.0002"}, {"SPBM", "SPD"}});
    ReportEnv env = admin();
    env.workingDate = kTo;
    StockAnalysisRequest r;
    r.from = kFrom;
    r.to = kTo;
    const RowSet one = RunStockAnalysis(db(), env, r);
    const QStringList rows = AnalysisRows(one);
    // 12345678.5678 - 0.1235 - 0.0002 = 12345678.4441, left on 0.0003 - 0.0002 = 0.0001 pieces.
    // The analysis divides even by so small a quantity and gets 123456784441, while the ledger
    // leaves the average empty at 0.0001.
    EXPECT_TRUE(rows.contains(QStringLiteral("SPD/0.0003/12345678.5678///0.0002/0.1237/0.0001/123456784441/12345678.4441///")))
        << rows.join(u'\n').toStdString();
    EXPECT_EQ(AnalysisFigures(RunStockAnalysisPerSource(db(), env, r)), AnalysisFigures(one));
    // Quantities and amounts are separate runs of the same report. The loss P7 was entered with
    // negative figures and must appear as a positive one in its own column.
    for (const bool amounts : {false, true}) {
        const QStringList movement = MovementRows(RunStockMovement(db(), env, r, amounts));
        EXPECT_TRUE(movement.contains(amounts ? QStringLiteral("SPD|12345678.5678////////0.1235/////0.0002///12345678.4441")
                                              : QStringLiteral("SPD|0.0003////////0.0001/////0.0001///0.0001")))
            << movement.join(u'\n').toStdString();
        EXPECT_EQ(MovementRows(RunStockMovementPerSource(db(), env, r, amounts), true),
                  MovementRows(RunStockMovement(db(), env, r, amounts), true));
    }
}


TEST_P(StockLedgerTest, OnePassSumsEachCodeAsWrittenExactly)
{
    // Ten March stock-ins of 0.1 (a double sum gives 0.9999999999999999) and one of February
    // under the code in small letters; a code BM_SP lacks, a line without a code, a device whose
    // code differs from SP9 only in its letters.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG) values ('SPF', '分器械', 'A'), ('sp9', '器械九小写', 'A')"));
    for (int i = 0; i < 10; ++i) {
        // Held in a named variable because line() takes a plain pointer, which must stay valid for
        // the whole call.
        const QByteArray id = "F" + QByteArray::number(i);
        line("RKD", id.constData(), kTimed, {{"BMBM", "01"}}, {{"SL", "0.1"}, {"JE", "0.1"}, {"CKBM", "W1"}, {"SPBM", "SPF"}});
    }
    line("RKD", "F10", kFeb, {{"BMBM", "01"}}, {{"SL", "0.2"}, {"JE", "0.2"}, {"CKBM", "W1"}, {"SPBM", "spf"}});
    line("XSD", "F11", kTimed, {{"BMBM", "01"}}, {{"SL", "0.3"}, {"XSCB", "0.3"}, {"CKBM", "W1"}, {"SPBM", "Spf"}});
    line("RKD", "X1", kTimed, {{"BMBM", "01"}}, {{"SL", "7"}, {"JE", "7"}, {"CKBM", "W1"}, {"SPBM", "SPX"}});
    // line() would put SP1 on a line without a device, so the code is set to null afterwards. The
    // 5 pieces must then count for no device.
    line("RKD", "X2", kTimed, {{"BMBM", "01"}}, {{"SL", "5"}, {"JE", "5"}, {"CKBM", "W1"}});
    db().execute(QStringLiteral("update RKD_MX set SPBM = null where ID = 'X2'"));
    ReportEnv env = admin();
    // A date other than the end of the range, so no current stock is read and the last figures of
    // each row stay empty.
    env.workingDate = QDate(2026, 4, 2);
    StockAnalysisRequest r;
    r.from = kFrom;
    r.to = kTo;
    const RowSet one = RunStockAnalysis(db(), env, r);
    const QStringList rows = AnalysisRows(one);
    // Ten times 0.1 must be exactly 1: 0.2 + 1 - 0.3 = 0.9, with the three spellings of the code
    // in one row. A sum in doubles would print a longer figure here.
    EXPECT_TRUE(rows.contains(QStringLiteral("SPF/0.2/0.2/1/1/0.3/0.3/0.9/1/0.9///"))) << rows.join(u'\n').toStdString();
    // SP9 and sp9 are one row that takes SP9's movements once for each of them.
    EXPECT_TRUE(rows.contains(QStringLiteral("SP9///2//2//0//0///"))) << rows.join(u'\n').toStdString();
    // SPX is not in BM_SP, so its 7 pieces give no row.
    EXPECT_FALSE(ColumnTexts(one, u"SPBM").contains(QStringLiteral("SPX")));
    // The window's reads sum the stored doubles on the file kind: the same to the fourth place.
    auto onGrid = [](const RowSet &rows) {
        QStringList out;
        for (int row = 0; row < rows.rowCount(); ++row) {
            QStringList cells{rows.text(row, u"SPBM"), rows.text(row, u"BZ")};
            for (const char *c : {"QCSL", "QCJE", "RKSL", "RKJE", "CKSL", "CKJE", "JCSL", "CBJJ", "JCJE"})
                cells << rows.decimal(row, QString::fromLatin1(c)).rounded(4).toString();
            out << cells.join(u'/');
        }
        return out;
    };
    EXPECT_EQ(onGrid(RunStockAnalysisPerSource(db(), env, r)), onGrid(one));
    for (const bool amounts : {false, true}) {
        SCOPED_TRACE(amounts ? "amounts" : "quantities");
        const QStringList movement = MovementRows(RunStockMovement(db(), env, r, amounts));
        // Quantity and amount are equal on every SPF document, so one expected row serves both
        // runs.
        EXPECT_TRUE(movement.contains(QStringLiteral("SPF|0.2/1///////0.3////////0.9")))
            << movement.join(u'\n').toStdString();
    }
}

TEST_P(StockLedgerTest, MovementByKindSplitsTheAnalysisAndClosesOnItsStock)
{
    line("RKD", "R5", kFeb, {{"BMBM", "01"}}, {{"SL", "2"}, {"DJ", "1"}, {"JE", "2"}, {"CKBM", "W1"}, {"SPBM", "sp1"}});
    ReportEnv env = admin();
    env.workingDate = kTo;
    StockAnalysisRequest r;
    r.from = kFrom;
    r.to = kTo;
    int sent = 0;
    // February's "sp1" folded into the opening; the stocktake loss positive; the value adjustment
    // left out of the amounts.
    EXPECT_EQ(MovementRows(RunStockMovement(db(), env, r, false, &sent)).value(1),
              QStringLiteral("SP1|12/5/1/3/1/2/4/2/2/1/4/1/1/1/1/1/18"));
    // The test, the opening, one read per source but the opening stock and the value adjustment.
    const int sources = int(StockMoveSources().size()) - 2;
    EXPECT_EQ(sent, 2 + sources);
    const RowSet values = RunStockMovement(db(), env, r, true);
    // 22 + 43 of receipts - 28.5 of issues = 36.5. The analysis closes on 35 for the same data,
    // and the gap of 1.5 is the value adjustment Z1, which has no column in this report.
    EXPECT_EQ(MovementRows(values).value(1), QStringLiteral("SP1|22/15/2/6/2/4/4/10/4/3/9.5/2/2/2/4/2/36.5"));
    EXPECT_EQ(values.text(0, u"SPMC"), kLedgerTotalsCaption);

    // Compares the closing quantity of every device in both reports, row order included. Row 0 is
    // the totals row; analysis rows with a remark, known from stock alone, have no counterpart
    // among the movements and are skipped.
    auto closings = [&](const RowSet &movement, const RowSet &analysis) {
        QStringList a, m;
        for (int row = 1; row < analysis.rowCount(); ++row)
            if (analysis.text(row, u"BZ").isEmpty())
                a << analysis.text(row, u"SPBM") + u'=' + analysis.decimal(row, u"JCSL").toString();
        for (int row = 1; row < movement.rowCount(); ++row)
            m << movement.text(row, u"SPBM") + u'=' + movement.decimal(row, u"QM").toString();
        EXPECT_EQ(m, a);
    };
    struct Case {
        const char *name;
        QDate from;
        const char *dept, *warehouse;
    };
    // The second case has no opening document in 2026 and the one of December 2025 inside the range.
    const QList<Case> cases = {
        {"March, every place", kFrom, "%", "%"},
        {"March, one warehouse", kFrom, "01", "W1"},
        {"from December, the opening document inside the range", QDate(2025, 12, 1), "%", "%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the opening document into December 2025, which makes a range from December lawful.
        // The change stays in the database, so this case has to come last.
        if (c.from.year() < kTo.year())
            db().execute(QStringLiteral("update QCKCD_ZB set RQ = ?"), {QDateTime(QDate(2025, 12, 15), QTime(0, 0))});
        r.from = c.from;
        r.dept = QString::fromLatin1(c.dept);
        r.warehouse = QString::fromLatin1(c.warehouse);
        const RowSet movement = RunStockMovement(db(), env, r, false);
        closings(movement, RunStockAnalysis(db(), env, r));
        for (const bool amounts : {false, true}) {
            int baseline = 0;
            // Run for quantities and amounts at every place, with zeros filled in, since only the
            // one pass is held to leaving unmoved cells empty.
            EXPECT_EQ(MovementRows(RunStockMovementPerSource(db(), env, r, amounts, &baseline), true),
                      MovementRows(RunStockMovement(db(), env, r, amounts, &sent), true));
            EXPECT_EQ(sent, 2 + sources);
            // 15 sources read before and within the range, and two reads besides; the value
            // adjustment is not among them.
            EXPECT_EQ(baseline, 2 + 15 + 15);
        }
        if (c.from.year() < kTo.year()) {
            // The opening document counts as opening even when it lies inside the range, so QC is
            // 10. February's "sp1" is now inside the range as well and joins R1: 5 + 2 = 7.
            EXPECT_EQ(movement.decimal(1, u"QC"), D("10"));
            EXPECT_EQ(movement.decimal(1, u"RK"), D("7"));
        }
    }
    // Across years with an opening document in the to date's year; amounts without the cost right.
    db().execute(QStringLiteral("update QCKCD_ZB set RQ = ?"), {QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    r.from = QDate(2025, 12, 1);
    try {
        RunStockMovement(db(), env, r, false);
        ADD_FAILURE() << "a range across years was accepted";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kCrossYearMessage);
    }
    // Without the cost right only the amounts are refused. The quantities, read again at the end,
    // must be the same as for a user with that right.
    env.hideCost = true;
    r.from = kFrom;
    try {
        RunStockMovement(db(), env, r, true, &sent);
        ADD_FAILURE() << "amounts shown without the cost right";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kNoCostForAmountsMessage);
    }
    EXPECT_EQ(MovementRows(RunStockMovement(db(), env, r, false)).value(1), QStringLiteral("SP1|12/5/1/3/1/2/4/2/2/1/4/1/1/1/1/1/18"));
}

TEST_P(StockLedgerTest, TransferSummariesTakeTheScopeOnTheirOwnSide)
{
    // A device costed "N" counts; a transfer timed later on the to date stays out.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG) values ('SPN', '不核算', 'N')"));
    // Dated midnight of the last day, so it still falls in the range; D4, on the same date at ten,
    // does not. D3 also has a cost of 4 against a value of 5, giving the only transfer difference
    // in the test.
    line("DBD", "D3", QDateTime(kTo, QTime(0, 0)), {{"DCBMBM", "01"}, {"DCCKBM", "W1"}, {"DRBMBM", "02"}, {"DRCKBM", "W2"}},
         {{"SL", "5"}, {"JE", "5"}, {"DBCB", "4"}, {"DBCE", "1"}, {"SPBM", "SPN"}});
    line("DBD", "D4", QDateTime(kTo, QTime(10, 0)), {{"DCBMBM", "01"}, {"DCCKBM", "W1"}, {"DRBMBM", "02"}, {"DRCKBM", "W2"}},
         {{"SL", "7"}, {"JE", "7"}, {"DBCB", "7"}});
    // Same flattening as for the analysis, with an empty cell for a null. Here the totals row
    // comes last and not first.
    auto rows = [](const RowSet &r) {
        QStringList out;
        for (int row = 0; row < r.rowCount(); ++row) {
            QStringList cells{r.text(row, u"SPBM").isEmpty() ? r.text(row, u"SPMC") : r.text(row, u"SPBM")};
            for (const char *c : {"DBSL", "DBJE", "DBCB", "DBCE"}) {
                const QVariant v = r.value(row, QString::fromLatin1(c));
                cells << (v.isNull() ? QString() : Decimal::fromVariant(v).toString());
            }
            out << cells.join(u'/');
        }
        return out;
    };
    ReportEnv scoped = admin();
    scoped.administrator = false;
    scoped.deptScope = {QStringLiteral("02")};
    // An empty scope for a user who is no administrator means no department at all, not every
    // department.
    ReportEnv none = scoped;
    none.deptScope.clear();
    struct Case {
        const char *name;
        const ReportEnv *env;
        const char *sendDept, *receiveDept, *receiveWarehouse;
        QStringList out, in;
    };
    // Kept in a variable because the cases store pointers to their environment, which must outlive
    // the loop.
    const ReportEnv a = admin();
    // SP1 is D1 plus D2: 3 + 1 pieces, 6 + 2 in value, 7.5 + 2 in cost. D2 counts although it was
    // not accepted, and with SPN the totals are 9, 13, 13.5 and 1.
    const QStringList everything = {"SP1/4/8/9.5/", "SPN/5/5/4/1", "合  计/9/13/13.5/1"};
    // Every case runs both summaries. For the user of 02 the out summary holds what 02 sent, D1,
    // and the in summary what is addressed to 02, D2 and D3. With no department in scope the
    // totals row still comes, its figures empty.
    const QList<Case> cases = {
        {"the administrator", &a, "%", "%", "%", everything, everything},
        {"a scoped user: sent by 02, received by 02", &scoped, "%", "%", "%", {"SP1/3/6/7.5/", "合  计/3/6/7.5/"},
         {"SP1/1/2/2/", "SPN/5/5/4/1", "合  计/6/7/6/1"}},
        {"a department on the scoped side adds no scope", &scoped, "01", "02", "%", {"SP1/1/2/2/", "SPN/5/5/4/1", "合  计/6/7/6/1"},
         {"SP1/1/2/2/", "SPN/5/5/4/1", "合  计/6/7/6/1"}},
        {"a receiving warehouse", &a, "%", "01", "W1", {"SP1/3/6/7.5/", "合  计/3/6/7.5/"}, {"SP1/3/6/7.5/", "合  计/3/6/7.5/"}},
        {"no department in the scope", &none, "%", "%", "%", {"合  计////"}, {"合  计////"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferSummaryRequest r;
        r.from = kFrom;
        r.to = kTo;
        r.sendDept = QString::fromLatin1(c.sendDept);
        r.receiveDept = QString::fromLatin1(c.receiveDept);
        r.receiveWarehouse = QString::fromLatin1(c.receiveWarehouse);
        // For the case with a chosen department, the request must name only the side that the
        // summary scopes. Asking for sender 01 gives 01's transfers though the user's scope is 02:
        // the choice takes the place of the scope.
        if (r.sendDept != u"%" && c.env == &scoped)
            r.receiveDept = QStringLiteral("%");
        EXPECT_EQ(rows(RunTransferSummary(db(), *c.env, TransferOutSummary(), r)), c.out);
        // The same turned round for the in summary: the sender is opened to all and the receiver
        // is named.
        if (r.sendDept != u"%" && c.env == &scoped) {
            r.sendDept = QStringLiteral("%");
            r.receiveDept = QStringLiteral("02");
        }
        EXPECT_EQ(rows(RunTransferSummary(db(), *c.env, TransferInSummary(), r)), c.in);
    }
}

// Runs every fixture test once per database kind, which is why the expected strings may not depend
// on how one database stores or sums its numbers.
INSTANTIATE_TEST_SUITE_P(Kinds, StockLedgerTest, kBothKinds, KindName);
