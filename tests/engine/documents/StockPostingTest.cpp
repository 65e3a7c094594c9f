/*
 * Posts document lines with PostStockLines and compares the rows of the stock table KC_KCDTB with
 * figures worked out by hand, on each database kind. The table-driven test and most others follow
 * one path: put stock rows, build lines with MakeLines, post, then read back with ReadStock or a
 * plain select. Refusals arrive as StockError, and the refusal tests also check that the stock
 * stands as it did before the call. Some tests post the same lines again with PostAction::Cancel,
 * since Audit followed by Cancel must restore quantity and value. The remaining tests cover the
 * read statement, writes of several rows at once, dates, supplier, the stop-sale flag and a row
 * inserted by someone else during the posting.
 */
#include "documents/StockPosting.h"
#include "sql/RowBatches.h"
#include "sql/Transaction.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// One document line as text, turned into exact decimals only in MakeLines. The quantity is sl and
// the line's value is je; the posting moves je as given and does not compute it from an average. A
// line whose cb is "N" is skipped unless the settings ask for every line.
struct Line {
    const char *spbm;
    const char *scph;
    const char *sl;
    const char *je;
    const char *cb = "A";
};

// The stock row a case expects for one device and batch. Only kcsl may be nullptr; the other
// figures are then not looked at.
struct Expect {
    const char *spbm;
    const char *scph;
    const char *kcsl; // nullptr: no row at all
    const char *kcje = "0";
    const char *cbjj = "0";
};

// One posting over the fixture. Direction and action together give the sign: Incoming with Audit
// and Outgoing with Cancel add to stock, the other two pairs take from it and can be refused.
struct PostingCase {
    const char *name;
    StockDirection direction;
    PostAction action;
    std::vector<Line> lines;
    // Lets a posting take a row below zero instead of refusing it.
    bool allowNegative = false;
    const char *refusal = nullptr; // the whole posting fails with this text and changes nothing
    // Only the rows listed here are checked after the posting, so a case must list each row whose
    // figures matter to it.
    std::vector<Expect> after;
};

// The stock every case starts from: A/P1 10 worth 40.00, A/P2 4 worth 26.68 at 6.67, B/P9 empty
// with its last average 3.00.
void PutFixture(Connection &db)
{
    PutStock(db, QStringLiteral("A"), QStringLiteral("P1"), "10", "40", "4");
    // The value is quantity times average, 4 * 6.67 = 26.68, so taking 1 at 6.67 leaves 20.01 and
    // the same average.
    PutStock(db, QStringLiteral("A"), QStringLiteral("P2"), "4", "26.68", "6.67");
    // The leftover average 3 on an empty row must not enter a new one: after 1 worth 1 and 2 worth
    // 3 come in, the average is 4 / 3 = 1.33.
    PutStock(db, QStringLiteral("B"), QStringLiteral("P9"), "0", "0", "3");
}

// The fixture as PutFixture writes it; the two must be changed together. It serves as the expected
// result of refused cases and as the state that a reversed posting must return to.
const std::vector<Expect> kUnchanged = {
    {"A", "P1", "10", "40", "4"}, {"A", "P2", "4", "26.68", "6.67"}, {"B", "P9", "0", "0", "3"}};

// The average is value over quantity, rounded half up to two places: 90 / 20 = 4.5 and 6.67 / 2 =
// 3.335, stored as 3.34. A row emptied to 0 cannot be divided, so it keeps its average 4 even with
// 0.5 of value left. Below zero the figures simply go on: 10 - 12 = -2 and 40 - 48 = -8. A refusal
// quotes the quantity the row held when the refused line was reached, not the negative result, and
// a missing row counts as 0.
const std::vector<PostingCase> kCases = {
    {"IncomingOntoRow", StockDirection::Incoming, PostAction::Audit, {{"A", "P1", "10", "50"}}, false, nullptr,
     {{"A", "P1", "20", "90", "4.5"}}},
    {"IncomingMissingRowAverageRoundsHalfUp", StockDirection::Incoming, PostAction::Audit, {{"C", "N1", "2", "6.67"}},
     false, nullptr, {{"C", "N1", "2", "6.67", "3.34"}}},
    {"OutgoingTakesLineValue", StockDirection::Outgoing, PostAction::Audit, {{"A", "P2", "1", "6.67"}}, false, nullptr,
     {{"A", "P2", "3", "20.01", "6.67"}}},
    {"OutgoingEmptiesRowKeepsAverage", StockDirection::Outgoing, PostAction::Audit, {{"A", "P1", "10", "39.5"}},
     false, nullptr, {{"A", "P1", "0", "0.5", "4"}}},
    {"OutgoingBelowZeroRefused", StockDirection::Outgoing, PostAction::Audit, {{"A", "P1", "12", "48"}}, false,
     "审核通过后，当前行器械的库存数量(10)将为负数！", kUnchanged},
    {"OutgoingOnMissingRowRefused", StockDirection::Outgoing, PostAction::Audit, {{"Z", "Q", "1", "1"}}, false,
     "审核通过后，当前行器械的库存数量(0)将为负数！", {{"Z", "Q", nullptr}}},
    {"OutgoingBelowZeroAllowed", StockDirection::Outgoing, PostAction::Audit, {{"A", "P1", "12", "48"}}, true,
     nullptr, {{"A", "P1", "-2", "-8", "4"}}},
    {"CancelledStockInWhoseGoodsLeftRefused", StockDirection::Incoming, PostAction::Cancel, {{"A", "P2", "5", "30"}},
     false, "取消审核后，当前行器械的库存数量(4)将为负数！", kUnchanged},
    {"UncostedLineTouchesNothing", StockDirection::Incoming, PostAction::Audit, {{"N", "", "5", "5", "N"}}, false,
     nullptr, {{"N", "", nullptr}}},
    // Walked last to first: the bottom line takes 5 first, so the top line's 8 finds 5 left.
    {"LinesWalkedLastToFirst", StockDirection::Outgoing, PostAction::Audit,
     {{"A", "P1", "8", "32"}, {"A", "P1", "5", "20"}}, false, "审核通过后，当前行器械的库存数量(5)将为负数！",
     kUnchanged},
    {"SameRowTwiceInOneDocument", StockDirection::Incoming, PostAction::Audit,
     {{"B", "P9", "1", "1"}, {"B", "P9", "2", "3"}}, false, nullptr, {{"B", "P9", "3", "4", "1.33"}}},
};

// Builds the lines a posting reads, all in warehouse 01 and with the same expiry date. Columns
// such as SCRQ, MJPH or BZ are left out on purpose; a test that needs them adds them to the
// returned set. An empty list gives a set with columns and no rows, to be filled by the test.
RowSet MakeLines(const std::vector<Line> &lines)
{
    RowSet rs({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SCPH"), FieldType::Text},
               {QStringLiteral("SL"), FieldType::Number}, {QStringLiteral("JE"), FieldType::Number},
               {QStringLiteral("CB"), FieldType::Text}, {QStringLiteral("CKBM"), FieldType::Text},
               {QStringLiteral("CKMC"), FieldType::Text}, {QStringLiteral("YXQZ"), FieldType::DateTime}});
    for (const Line &l : lines) {
        const int r = rs.appendRow();
        rs.setValue(r, u"SPBM", QString::fromUtf8(l.spbm));
        rs.setValue(r, u"SCPH", QString::fromUtf8(l.scph));
        rs.setValue(r, u"SL", DecV(l.sl));
        rs.setValue(r, u"JE", DecV(l.je));
        rs.setValue(r, u"CB", QString::fromUtf8(l.cb));
        // The warehouse comes from each line while the department comes from the settings, so one
        // posting can touch several warehouses.
        rs.setValue(r, u"CKBM", QStringLiteral("01"));
        rs.setValue(r, u"CKMC", QStringLiteral("主仓"));
        // Later tests expect this date in created rows, so a change here must be carried into
        // them.
        rs.setValue(r, u"YXQZ", QDateTime(QDate(2028, 1, 31), QTime(0, 0)));
    }
    return rs;
}

// A stock-in's posting into department 01 from supplier 10001 on 2026-03-05.
StockPostingSettings StockInSettings()
{
    StockPostingSettings s;
    s.direction = StockDirection::Incoming;
    s.stockDept = QStringLiteral("01");
    // With these settings the rows take the supplier's code and name and the stock-in date. The
    // outgoing settings of the dates test leave this off and expect the old supplier to stay.
    s.writeSupplier = true;
    s.supplierCode = QStringLiteral("10001");
    s.supplierName = QStringLiteral("我的供货商");
    s.stockInDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    return s;
}

class StockPostingTest : public AccountSetTest {};

// Each case posts, compares the listed rows and, unless it was refused, posts the opposite action
// and compares again with the fixture.
TEST_P(StockPostingTest, PostingRuleOverTheFixture)
{
    for (const PostingCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so rows left by the case before would change the starting
        // figures.
        db().execute(QStringLiteral("delete from KC_KCDTB"));
        PutFixture(db());
        StockPostingSettings s;
        s.direction = c.direction;
        s.stockDept = QStringLiteral("01");
        s.allowNegative = c.allowNegative;
        // The same lines serve the posting and its reversal, which is why they are built once and
        // stay const.
        const RowSet lines = MakeLines(c.lines);

        QString refusal;
        try {
            PostStockLines(db(), s, c.action, lines);
        } catch (const StockError &e) {
            refusal = e.message();
        }
        // Without an exception refusal stays empty and equals QString(), so this line catches an
        // unexpected refusal as well as a wrong or absent one.
        EXPECT_EQ(refusal, c.refusal ? QString::fromUtf8(c.refusal) : QString());
        for (const Expect &e : c.after) {
            const auto row = ReadStock(db(), QString::fromUtf8(e.spbm), QString::fromUtf8(e.scph));
            // A row that must not exist has no figures to compare. This also proves that a refused
            // posting on a missing row leaves no empty row behind.
            if (!e.kcsl) {
                EXPECT_FALSE(row.has_value()) << e.spbm;
                continue;
            }
            ASSERT_TRUE(row.has_value()) << e.spbm;
            EXPECT_EQ(row->kcsl, Dec(e.kcsl)) << e.spbm << e.scph;
            EXPECT_EQ(row->kcje, Dec(e.kcje)) << e.spbm << e.scph;
            EXPECT_EQ(row->cbjj, Dec(e.cbjj)) << e.spbm << e.scph;
        }
        // A refused posting wrote nothing, so reversing it would add or take figures that were
        // never posted.
        if (c.refusal)
            continue;
        // Reversing the posting brings quantity and value back to where they were.
        PostStockLines(db(), s, c.action == PostAction::Audit ? PostAction::Cancel : PostAction::Audit, lines);
        // The average is left out because it need not come back. B/P9 starts with 3, is averaged
        // anew by the incoming lines, and when emptied again keeps the last average instead of
        // returning to 3.
        for (const Expect &e : kUnchanged) {
            const auto row = ReadStock(db(), QString::fromUtf8(e.spbm), QString::fromUtf8(e.scph));
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->kcsl, Dec(e.kcsl)) << "reversed " << e.spbm << e.scph;
            EXPECT_EQ(row->kcje, Dec(e.kcje)) << "reversed " << e.spbm << e.scph;
        }
        for (const Line &l : c.lines) {
            const auto row = ReadStock(db(), QString::fromUtf8(l.spbm), QString::fromUtf8(l.scph));
            // Only the case that creates C/N1 passes this test. QByteArray makes the comparison
            // one of text; comparing the bare const char pointers would compare addresses.
            if (row && QByteArray(l.cb) != "N" && QByteArray(l.spbm) == "C") {
                EXPECT_TRUE(row->kcsl.isZero() && row->kcje.isZero()) << "a created row returns to 0";
            }
        }
    }
}

// The line has an empty batch and no MJPH, PSID or JGBM column at all, and the created row must
// still hold empty text in all four. In SQL a null equals nothing, so a null key part would keep
// an equality lookup from finding the row again.
TEST_P(StockPostingTest, StockInWritesDatesSupplierAndKeyAsEmptyText)
{
    const StockPostingSettings s = StockInSettings();
    RowSet lines = MakeLines({{"D", "", "3", "9"}});
    lines.addColumn(QStringLiteral("BZ"), FieldType::Text);
    lines.setValue(0, u"BZ", QStringLiteral("到货完好"));
    PostStockLines(db(), s, PostAction::Audit, lines);

    const RowSet rs = db().select(QStringLiteral("select SCPH, MJPH, PSID, JGBM, CKMC, DWBM, DWMC, BZ, YXQZ, RKRQ "
                                                 "from KC_KCDTB where SPBM = 'D'"));
    ASSERT_EQ(rs.rowCount(), 1);
    for (const char *key : {"SCPH", "MJPH", "PSID", "JGBM"}) {
        // The null check has to stand beside the text check, since a null QString and an empty one
        // compare equal.
        EXPECT_FALSE(rs.value(0, QString::fromLatin1(key)).isNull()) << key;
        EXPECT_EQ(rs.text(0, QString::fromLatin1(key)), QString()) << key;
    }
    EXPECT_EQ(rs.text(0, u"CKMC"), QStringLiteral("主仓"));
    EXPECT_EQ(rs.text(0, u"DWBM"), QStringLiteral("10001"));
    EXPECT_EQ(rs.text(0, u"BZ"), QStringLiteral("到货完好"));
    EXPECT_EQ(rs.dateTime(0, u"YXQZ").date(), QDate(2028, 1, 31));
    EXPECT_EQ(rs.dateTime(0, u"RKRQ").date(), QDate(2026, 3, 5));
}

// 99999999 / 0.0001 = 999999990000 is more than the average may hold. The posting still goes
// through, with average 0 and a notice that quotes the value.
TEST_P(StockPostingTest, AverageOutOfRangeStoresZeroWithNotice)
{
    StockPostingSettings s;
    s.direction = StockDirection::Incoming;
    s.stockDept = QStringLiteral("01");
    const RowSet lines = MakeLines({{"E", "", "0.0001", "99999999"}});
    QStringList notices;
    PostStockLines(db(), s, PostAction::Audit, lines, &notices);
    // The empty batch given here finds the row because the posting stored that key part as empty
    // text.
    const auto row = ReadStock(db(), QStringLiteral("E"), QString());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->cbjj, Decimal());
    EXPECT_EQ(notices, QStringList{QStringLiteral("[成本均价]的值[999999990000]超出允许范围！")});
}

// The posting's read of a warehouse's rows of some devices gives the rows, in the order, of the
// plain statement with the devices listed: other departments, warehouses and codes differing in
// case or by a space left out, every batch, serial and code of a device taken, a device without
// rows giving none.
TEST_P(StockPostingTest, TheWarehouseReadGivesThePlainStatementsRows)
{
    // The quantities 1 to 9 number the rows, so a difference in the output shows at once which row
    // is wrong. The rows stand out of key order, as with P2 before P1 and S2 before S1, so that a
    // read without its own ordering has a chance to show.
    const char *rows =
        "('01', '01', 'A', 'P2', '', '', '', 3, 1), ('01', '01', 'A', 'P1', '', 'S2', '', 2, 0), "
        "('01', '01', 'A', 'P1', '', 'S1', 'J1', 1, 0), ('01', '01', 'a', 'P1', '', '', '', 4, 0), "
        "('01', '01', 'A ', 'P1', '', '', '', 5, 0), ('01', '01', 'B', 'P1', 'M1', '', '', 6, 1), "
        "('01', '02', 'A', 'P1', '', '', '', 7, 0), ('02', '01', 'B', 'P1', '', '', '', 8, 0), "
        "('01', '01', 'C', 'P1', '', '', '', 9, 0)";
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, ZT) values %1")
                     .arg(QString::fromLatin1(rows)));
    const bool server = db().kind() == DBKind::Server;
    // D has no row and must simply give none. The lower-case a is listed for itself, while 'A '
    // with its trailing space and C are in the table but not asked for.
    const QVariantList devices{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("a")};
    // Turns each row into one text of nine cells, so that a failed comparison prints readable
    // rows. Columns 5 to 7 are the quantity, value and average; they go through Decimal so that
    // the type a driver returns for a number does not matter.
    auto cells = [](const RowSet &rs) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < 9; ++c)
                row << (c == 5 || c == 6 || c == 7 ? Decimal::fromVariant(rs.value(r, c)).toString() : rs.value(r, c).toString());
            out << row.join(u'|');
        }
        return out;
    };
    // Department 03 has no rows, so there both statements must give an empty result. Only the
    // first element names std::pair, which fixes the element type for the others.
    for (const auto &[dept, warehouse] : {std::pair{"01", "01"}, {"01", "02"}, {"02", "01"}, {"03", "01"}}) {
        QVariantList values{QString::fromLatin1(dept), QString::fromLatin1(warehouse)};
        // The server kind takes all devices as one array parameter, so it binds three values. The
        // file kind takes one parameter per device, here six values in all. The statement below is
        // built for the same kind and count, and must match.
        if (server)
            values << ServerArrayText(devices);
        else
            values << devices;
        Transaction tx(db());
        const RowSet read = db().select(StockRowsReadSql(server, static_cast<int>(devices.size())), values);
        const RowSet plain = db().select(
            QStringLiteral("select SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, ZT from KC_KCDTB where BMBM = ? and CKBM = ? "
                           "and SPBM in ('A', 'B', 'D', 'a') order by BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM"),
            {QString::fromLatin1(dept), QString::fromLatin1(warehouse)});
        EXPECT_EQ(cells(read), cells(plain)) << dept << '/' << warehouse;
        // Two empty results would compare equal, so one pair known to have rows must prove that
        // the read finds them.
        if (QLatin1String(dept) == u"01" && QLatin1String(warehouse) == u"01") {
            EXPECT_FALSE(read.isEmpty());
        }
    }
}

// Devices beyond one read's width (the server kind's array of 1,024 included), in two
// warehouses, some rows missing: every row gets its own line's figures, and the same posting run
// twice through the kept statements adds up.
TEST_P(StockPostingTest, ManyDevicesAcrossReadsAndWarehouses)
{
    constexpr int kDevices = 1100;
    // Codes run from M0000 to M1099, padded to four digits.
    auto code = [](int i) { return QStringLiteral("M%1").arg(i, 4, 10, QChar(u'0')); };
    RowSet lines = MakeLines({});
    for (int i = 0; i < kDevices; ++i) {
        // Every fiftieth device lies in warehouse 02, and every seventh has no stock row, so its
        // row must be created. Devices 0, 350, 700 and 1050 are both, which covers creation in the
        // second warehouse.
        const QString warehouse = i % 50 == 0 ? QStringLiteral("02") : QStringLiteral("01");
        if (i % 7 != 0)
            PutStock(db(), code(i), QStringLiteral("P"), "1", "2", "2", warehouse);
        const int r = lines.appendRow();
        lines.setValue(r, u"SPBM", code(i));
        lines.setValue(r, u"SCPH", QStringLiteral("P"));
        // Each device has its own quantity and value, so figures written to a neighbour's row
        // cannot go unnoticed.
        lines.setValue(r, u"SL", QVariant::fromValue(Decimal(i + 1)));
        lines.setValue(r, u"JE", QVariant::fromValue(Decimal(2 * (i + 1))));
        lines.setValue(r, u"CB", QStringLiteral("A"));
        lines.setValue(r, u"CKBM", warehouse);
    }
    StockPostingSettings s;
    s.direction = StockDirection::Incoming;
    s.stockDept = QStringLiteral("01");
    // The first round creates the missing rows and the second must find and update them. Device 7
    // starts without a row and ends at 2 * 8 = 16 worth 32; device 8 starts at 1 worth 2 and ends
    // at 1 + 2 * 9 = 19 worth 38.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(PostStockLines(db(), s, PostAction::Audit, lines), kDevices);
        for (int i = 0; i < kDevices; ++i) {
            const auto row = ReadStock(db(), code(i), QStringLiteral("P"), i % 50 == 0 ? QStringLiteral("02") : QStringLiteral("01"));
            ASSERT_TRUE(row.has_value()) << i;
            const Decimal before = i % 7 != 0 ? Decimal(1) : Decimal();
            EXPECT_EQ(row->kcsl, before + Decimal(round * (i + 1))) << i;
            EXPECT_EQ(row->kcje, before * Decimal(2) + Decimal(2 * round * (i + 1))) << i;
        }
    }
    // One row per device after both rounds: the second round made no duplicate of a row that the
    // first had created.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), kDevices);
}

// The stock rows are written several to a statement, a single row by its row id on the file
// kind: at every count of rows each row takes its own line's figures, dates and remark and the
// header's supplier, as a write of one row at a time would.
TEST_P(StockPostingTest, EveryRowTakesItsOwnLineAtEveryStatementWidth)
{
    const StockPostingSettings s = StockInSettings();
    // The day depends on the row and the year on the column, so a date that lands in the wrong row
    // or the wrong column differs from the expected one.
    auto day = [](int i, int year) { return QDateTime(QDate(year, 1, 1).addDays(i), QTime(0, 0)); };
    for (const int count : {1, 2, 3, 65}) {
        // The table is not cleared between the counts; the prefix keeps their rows apart.
        const QString prefix = QStringLiteral("W%1_").arg(count);
        auto code = [&](int i) { return prefix + QString::number(i); };
        RowSet lines = MakeLines({});
        for (const char *column : {"SCRQ", "MJRQ", "MJXQ"})
            lines.addColumn(QString::fromLatin1(column), FieldType::DateTime);
        lines.addColumn(QStringLiteral("BZ"), FieldType::Text);
        for (int i = 0; i < count; ++i) {
            PutStock(db(), code(i), QStringLiteral("P"), "1", "2", "2");
            const int r = lines.appendRow();
            lines.setValue(r, u"SPBM", code(i));
            lines.setValue(r, u"SCPH", QStringLiteral("P"));
            lines.setValue(r, u"SL", QVariant::fromValue(Decimal(i + 1)));
            lines.setValue(r, u"JE", QVariant::fromValue(Decimal(3 * (i + 1))));
            lines.setValue(r, u"CB", QStringLiteral("A"));
            lines.setValue(r, u"CKBM", QStringLiteral("01"));
            lines.setValue(r, u"SCRQ", day(i, 2025));
            lines.setValue(r, u"YXQZ", day(i, 2028));
            lines.setValue(r, u"MJRQ", day(i, 2026));
            lines.setValue(r, u"MJXQ", day(i, 2029));
            // Even rows have a null remark and must end with null, so rows with and without a
            // remark go through the same posting.
            lines.setValue(r, u"BZ", i % 2 ? QVariant(QStringLiteral("备注%1").arg(i)) : QVariant());
        }
        ASSERT_EQ(PostStockLines(db(), s, PostAction::Audit, lines), count);
        // In a like pattern the underscore matches any one character. The counts used here do not
        // collide, but a count of 10 beside 1 would, because W1_ followed by anything also matches
        // W10_0.
        const RowSet rs = db().select(QStringLiteral("select SPBM, KCSL, KCJE, CBJJ, SCRQ, YXQZ, MJRQ, MJXQ, DWBM, DWMC, "
                                                     "RKRQ, BZ from KC_KCDTB where SPBM like ? order by SPBM"),
                                      {prefix + u'%'});
        ASSERT_EQ(rs.rowCount(), count);
        for (int r = 0; r < rs.rowCount(); ++r) {
            // The rows come back in text order, where W65_10 precedes W65_2, so the line's number
            // is taken from the code and not from the position.
            const int i = rs.text(r, u"SPBM").mid(prefix.size()).toInt();
            const std::string at = rs.text(r, u"SPBM").toStdString();
            EXPECT_EQ(rs.decimal(r, u"KCSL"), Decimal(1 + i + 1)) << at;
            EXPECT_EQ(rs.decimal(r, u"KCJE"), Decimal(2 + 3 * (i + 1))) << at;
            // For i = 1 the row holds 1 + 2 = 3 worth 2 + 6 = 8, and 8 / 3 is stored as 2.67.
            EXPECT_EQ(rs.decimal(r, u"CBJJ"), (Decimal(2 + 3 * (i + 1)) / Decimal(2 + i)).rounded(2)) << at;
            EXPECT_EQ(rs.dateTime(r, u"SCRQ"), day(i, 2025)) << at;
            EXPECT_EQ(rs.dateTime(r, u"YXQZ"), day(i, 2028)) << at;
            EXPECT_EQ(rs.dateTime(r, u"MJRQ"), day(i, 2026)) << at;
            EXPECT_EQ(rs.dateTime(r, u"MJXQ"), day(i, 2029)) << at;
            EXPECT_EQ(rs.text(r, u"DWBM"), QStringLiteral("10001")) << at;
            EXPECT_EQ(rs.text(r, u"DWMC"), QStringLiteral("我的供货商")) << at;
            EXPECT_EQ(rs.dateTime(r, u"RKRQ"), s.stockInDate.toDateTime()) << at;
            EXPECT_EQ(rs.value(r, u"BZ").isNull(), i % 2 == 0) << at;
            if (i % 2) {
                EXPECT_EQ(rs.text(r, u"BZ"), QStringLiteral("备注%1").arg(i)) << at;
            }
        }
    }
}

// A row whose stored dates are the line's takes the write of its figures alone on the file kind
// (a stock-in's: its figures and supplier): every row ends with the line's dates either way,
// whether they came as dates or as the stored text, null included, and a stock-in's rows with
// its supplier and remark; the rows posted together and one by one.
TEST_P(StockPostingTest, DatesHeldOrChangedEndAsTheLineGivesThem)
{
    const QDateTime made(QDate(2025, 5, 1), QTime(0, 0)), expiry(QDate(2028, 4, 30), QTime(0, 0)),
        sterile(QDate(2025, 6, 1), QTime(0, 0)), sterileEnd(QDate(2027, 6, 1), QTime(0, 0));
    const QVariant none;
    // The dates a row holds before the posting and those its line brings. Both arrays follow the
    // order of the columns array below, and the loops over d rely on that.
    struct Case {
        const char *spbm;
        QVariant stored[4]; // SCRQ, YXQZ, MJRQ, MJXQ before
        QVariant line[4];   // the line's
        bool asText;        // the line's dates as the stored text
    };
    // The cases cover equal dates, the same given as text, nulls on both sides, one date moved by
    // a day, stored nulls that the line fills, and line nulls over stored dates.
    const std::vector<Case> cases = {
        {"H_SAME", {made, expiry, sterile, sterileEnd}, {made, expiry, sterile, sterileEnd}, false},
        {"H_TEXT", {made, expiry, sterile, sterileEnd}, {made, expiry, sterile, sterileEnd}, true},
        {"H_NULLS", {none, expiry, none, none}, {none, expiry, none, none}, false},
        {"H_EXPIRY", {made, expiry, sterile, sterileEnd}, {made, expiry.addDays(1), sterile, sterileEnd}, false},
        {"H_SET", {none, expiry, none, sterileEnd}, {made, expiry, sterile, sterileEnd}, true},
        {"H_EMPTY", {made, expiry, sterile, sterileEnd}, {none, expiry, none, sterileEnd}, false},
    };
    const char *columns[4] = {"SCRQ", "YXQZ", "MJRQ", "MJXQ"};
    StockPostingSettings outgoing;
    outgoing.direction = StockDirection::Outgoing;
    outgoing.stockDept = QStringLiteral("01");
    // Both settings run with the rows posted together and one by one, because the number of rows
    // in a posting may decide how they are written while the result must be the same.
    for (const bool stockIn : {false, true})
        for (const bool oneByOne : {false, true}) {
            const std::string at = std::string(stockIn ? "stock-in" : "outgoing") + (oneByOne ? ", one by one" : "");
            const StockPostingSettings s = stockIn ? StockInSettings() : outgoing;
            // The escape makes the underscore literal, so exactly the H_ devices go. Each of the
            // four runs needs the stored dates set anew, since the run before has overwritten
            // them.
            db().execute(QStringLiteral("delete from KC_KCDTB where SPBM like 'H!_%' escape '!'"));
            RowSet lines = MakeLines({});
            for (const char *column : {"SCRQ", "MJRQ", "MJXQ"})
                lines.addColumn(QString::fromLatin1(column), FieldType::DateTime);
            lines.addColumn(QStringLiteral("BZ"), FieldType::Text);
            for (const Case &c : cases) {
                // A line takes or brings 1 worth 4 and the row holds 10 worth 40, so the average
                // stays 4 in both directions and the value is always quantity times 4.
                PutStock(db(), QString::fromLatin1(c.spbm), QStringLiteral("P"), "10", "40", "4");
                QVariantList params;
                for (const QVariant &v : c.stored)
                    params << v;
                params << QString::fromLatin1(c.spbm);
                // The old supplier and remark are there to be overwritten by a stock-in and kept
                // by an outgoing posting. RKRQ is not set, so a later value in it can only come
                // from the posting.
                db().execute(QStringLiteral("update KC_KCDTB set SCRQ = ?, YXQZ = ?, MJRQ = ?, MJXQ = ?, DWBM = 'OLD', "
                                            "DWMC = '旧供货商', BZ = '旧备注' where SPBM = ?"),
                             params);
                const int r = lines.appendRow();
                lines.setValue(r, u"SPBM", QString::fromLatin1(c.spbm));
                lines.setValue(r, u"SCPH", QStringLiteral("P"));
                lines.setValue(r, u"SL", DecV("1"));
                lines.setValue(r, u"JE", DecV("4"));
                lines.setValue(r, u"CB", QStringLiteral("A"));
                lines.setValue(r, u"CKBM", QStringLiteral("01"));
                lines.setValue(r, u"CKMC", QStringLiteral("主仓"));
                lines.setValue(r, u"BZ", QStringLiteral("备注") + QString::fromLatin1(c.spbm));
                // Nulls stay null even in the text cases; formatting one would give an empty text
                // instead of a missing date.
                for (int d = 0; d < 4; ++d)
                    lines.setValue(r, QString::fromLatin1(columns[d]),
                                   c.asText && !c.line[d].isNull() ? QVariant(c.line[d].toDateTime().toString(
                                                                         QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                                                   : c.line[d]);
            }
            // By the Cancel, the Audit has already stored the line's dates. A case that began with
            // differing dates, such as H_EXPIRY, therefore runs its second posting with dates that
            // are equal.
            for (const PostAction action : {PostAction::Audit, PostAction::Cancel}) {
                if (oneByOne) {
                    for (int r = 0; r < lines.rowCount(); ++r) {
                        RowSet one = lines;
                        // Walking down from the last row keeps the indexes still to be visited
                        // valid, as a removal only shifts the rows after it.
                        for (int other = one.rowCount() - 1; other >= 0; --other)
                            if (other != r)
                                one.removeRow(other);
                        ASSERT_EQ(PostStockLines(db(), s, action, one), 1) << at;
                    }
                } else {
                    ASSERT_EQ(PostStockLines(db(), s, action, lines), static_cast<int>(cases.size())) << at;
                }
                const RowSet rs = db().select(QStringLiteral("select SPBM, KCSL, KCJE, SCRQ, YXQZ, MJRQ, MJXQ, DWBM, "
                                                             "DWMC, RKRQ, BZ from KC_KCDTB "
                                                             "where SPBM like 'H!_%' escape '!' order by SPBM"));
                ASSERT_EQ(rs.rowCount(), static_cast<int>(cases.size())) << at;
                // In and out again, or out and back.
                const bool moved = action == PostAction::Audit;
                // A stock-in goes from 10 to 11 and back, an outgoing posting from 10 to 9 and
                // back.
                const int quantity = stockIn ? (moved ? 11 : 10) : (moved ? 9 : 10);
                for (const Case &c : cases) {
                    // The row is looked up by its code, so the check does not depend on how the
                    // database sorts the underscore and letters. The assertion after the loop
                    // stops the test before a row past the end is read.
                    int r = 0;
                    while (r < rs.rowCount() && rs.text(r, u"SPBM") != QString::fromLatin1(c.spbm))
                        ++r;
                    ASSERT_LT(r, rs.rowCount()) << c.spbm << ' ' << at;
                    EXPECT_EQ(rs.decimal(r, u"KCSL"), Decimal(quantity)) << c.spbm << ' ' << at;
                    EXPECT_EQ(rs.decimal(r, u"KCJE"), Decimal(quantity * 4)) << c.spbm << ' ' << at;
                    // A date the line leaves empty keeps the stored one.
                    for (int d = 0; d < 4; ++d) {
                        const QString column = QString::fromLatin1(columns[d]);
                        // For H_EMPTY the line has no SCRQ, so the stored 2025-05-01 is expected;
                        // for H_EXPIRY the line's own 2028-05-01 is. The same holds after the
                        // Cancel, which does not bring old dates back.
                        const QVariant &expected = c.line[d].isNull() ? c.stored[d] : c.line[d];
                        EXPECT_EQ(rs.value(r, column).isNull(), expected.isNull()) << c.spbm << ' ' << columns[d] << ' ' << at;
                        if (!expected.isNull()) {
                            EXPECT_EQ(rs.dateTime(r, column), expected.toDateTime()) << c.spbm << ' ' << columns[d] << ' ' << at;
                        }
                    }
                    // The expectation is the same after both actions: cancelling a stock-in
                    // restores the figures but not the supplier that the row had before.
                    EXPECT_EQ(rs.text(r, u"DWBM"), stockIn ? s.supplierCode : QStringLiteral("OLD")) << c.spbm << ' ' << at;
                    EXPECT_EQ(rs.text(r, u"DWMC"), stockIn ? s.supplierName : QStringLiteral("旧供货商")) << c.spbm << ' ' << at;
                    EXPECT_EQ(rs.value(r, u"RKRQ").isNull(), !stockIn) << c.spbm << ' ' << at;
                    if (stockIn) {
                        EXPECT_EQ(rs.dateTime(r, u"RKRQ"), s.stockInDate.toDateTime()) << c.spbm << ' ' << at;
                    }
                    EXPECT_EQ(rs.text(r, u"BZ"), stockIn ? QStringLiteral("备注") + QString::fromLatin1(c.spbm)
                                                         : QStringLiteral("旧备注"))
                        << c.spbm << ' ' << at;
                }
            }
        }
}

// The parameters of the header-row legs: the first row of a batch whatever its sterilisation
// batch, serial and code; dates only into created rows; lines not costed by batch posted too; the
// action word of the negative text.
TEST_P(StockPostingTest, FirstRowOfBatchDatesIntoNewRowsEveryLineAndActionWord)
{
    // M2 is inserted before M1, so taking the row inserted first would give the wrong one; the
    // posting must choose M1 by key order.
    for (const char *mjph : {"M2", "M1"})
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                    "values('01', '01', '主仓', 'A', 'G1', ?, '', '', 1, 4, 4)"),
                     {QString::fromLatin1(mjph)});
    StockPostingSettings s;
    s.direction = StockDirection::Incoming;
    s.stockDept = QStringLiteral("01");
    // With this set, the batch alone decides the row: the first line carries MJPH X, which neither
    // row has, and still goes to M1 instead of creating a third G1 row.
    s.firstRowOfBatch = true;
    s.datesOnlyIntoNewRows = true;
    // Both lines have cb "N" and would otherwise touch nothing.
    s.everyLine = true;
    RowSet lines = MakeLines({{"A", "G1", "2", "10", "N"}, {"A", "G9", "1", "3", "N"}});
    lines.addColumn(QStringLiteral("MJPH"), FieldType::Text);
    lines.setValue(0, u"MJPH", QStringLiteral("X"));
    ASSERT_EQ(PostStockLines(db(), s, PostAction::Audit, lines), 2);
    const RowSet rows = db().select(QStringLiteral("select SCPH, MJPH, KCSL, YXQZ from KC_KCDTB where SPBM = 'A' "
                                                   "order by SCPH, MJPH"));
    // The two G1 rows and the created G9. Only M1 gained the line's quantity, 1 + 2 = 3, while M2
    // stays at 1.
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.text(0, u"MJPH"), QStringLiteral("M1"));
    EXPECT_EQ(rows.decimal(0, u"KCSL"), Dec("3"));
    EXPECT_FALSE(rows.dateTime(0, u"YXQZ").isValid()) << "an existing row keeps its dates";
    EXPECT_EQ(rows.decimal(1, u"KCSL"), Dec("1"));
    EXPECT_EQ(rows.text(2, u"SCPH"), QStringLiteral("G9"));
    EXPECT_EQ(rows.text(2, u"MJPH"), QString());
    EXPECT_EQ(rows.dateTime(2, u"YXQZ").date(), QDate(2028, 1, 31));

    // The action word replaces the opening of the negative text and the subject replaces its
    // middle; the quantity is still the one the row holds.
    s.actionWord = QStringLiteral("取消验收");
    s.negativeSubject = QStringLiteral("调入仓库当前行药品");
    try {
        // M1 holds 3 after the posting above, so taking back 5 must be refused with that 3 in the
        // text.
        PostStockLines(db(), s, PostAction::Cancel, MakeLines({{"A", "G1", "5", "10"}}));
        ADD_FAILURE() << "no refusal";
    } catch (const StockError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("取消验收后，调入仓库当前行药品的库存数量(3)将为负数！"));
    }
}

// A line without dates (a return of a device kept without them on the line) keeps the batch's
// dates; a line with dates writes them. One row alone and several to a statement.
TEST_P(StockPostingTest, ALineWithoutDatesKeepsTheBatchsDates)
{
    for (const int width : {1, 3}) {
        SCOPED_TRACE(width);
        // The later select reads the whole table and counts its rows, so those of the previous
        // width must go.
        db().execute(QStringLiteral("delete from KC_KCDTB"));
        std::vector<Line> lines;
        for (int i = 0; i < width; ++i) {
            db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, "
                                        "CBJJ, SCRQ, YXQZ) values('01', '01', '主仓', ?, 'P1', '', '', '', 1, 4, 4, ?, ?)"),
                         {QStringLiteral("K%1").arg(i), QDateTime(QDate(2026, 1, 2), QTime(0, 0)),
                          QDateTime(QDate(2029, 6, 30), QTime(0, 0))});
            // Line keeps bare pointers, so the codes must be literals. The text of a temporary
            // QString would be gone before MakeLines reads it.
            lines.push_back({i == 0 ? "K0" : i == 1 ? "K1" : "K2", "P1", "1", "4"});
        }
        RowSet rs = MakeLines(lines);
        rs.addColumn(QStringLiteral("SCRQ"), FieldType::DateTime);
        rs.setValue(0, u"YXQZ", QVariant());
        if (width > 1)
            rs.setValue(1, u"SCRQ", QDateTime(QDate(2026, 2, 3), QTime(0, 0)));
        StockPostingSettings s;
        s.direction = StockDirection::Incoming;
        s.stockDept = QStringLiteral("01");
        PostStockLines(db(), s, PostAction::Audit, rs);
        const RowSet rows = db().select(QStringLiteral("select SPBM, KCSL, SCRQ, YXQZ from KC_KCDTB order by SPBM"));
        ASSERT_EQ(rows.rowCount(), width);
        EXPECT_EQ(rows.decimal(0, u"KCSL"), Dec("2"));
        EXPECT_EQ(rows.dateTime(0, u"SCRQ").date(), QDate(2026, 1, 2));
        EXPECT_EQ(rows.dateTime(0, u"YXQZ").date(), QDate(2029, 6, 30));
        if (width > 1) {
            EXPECT_EQ(rows.dateTime(1, u"SCRQ").date(), QDate(2026, 2, 3));
            EXPECT_EQ(rows.dateTime(1, u"YXQZ").date(), QDate(2028, 1, 31));
        }
        // The Cancel goes through with the same dateless line and must not clear the stored expiry
        // either.
        PostStockLines(db(), s, PostAction::Cancel, rs);
        EXPECT_EQ(db().scalar(QStringLiteral("select YXQZ from KC_KCDTB where SPBM = 'K0'")).toDateTime().date(),
                  QDate(2029, 6, 30));
    }
}

// A row the database leaves as it was refuses the posting, named among the rows written with it,
// and nothing of the lines stays written.
TEST_P(StockPostingTest, ARowTheDatabaseDidNotWriteIsNamedAndNothingStays)
{
    PutFixture(db());
    // Makes the database pass over updates of the P2 row, so that the posting meets a row it
    // believed written but which did not change.
    SkipStockWrites(db(), QStringLiteral("update"), QStringLiteral("old.SCPH = 'P2'"));
    StockPostingSettings s;
    s.direction = StockDirection::Incoming;
    s.stockDept = QStringLiteral("01");
    // Walked last line first: P1's row is written before P2's, in the same statement.
    const RowSet lines = MakeLines({{"A", "P2", "1", "6"}, {"A", "P1", "2", "8"}, {"C", "N1", "1", "3"}});
    try {
        PostStockLines(db(), s, PostAction::Audit, lines);
        ADD_FAILURE() << "no refusal";
    } catch (const StockError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("器械[A]批号[P2]在仓库[01]的库存记录没有写入，库存未变动！"));
    }
    // P1 is the telling row: its own write was not held back and would have left 12, so finding 10
    // shows that the posting undid what had already been written.
    for (const Expect &e : kUnchanged) {
        const auto row = ReadStock(db(), QString::fromUtf8(e.spbm), QString::fromUtf8(e.scph));
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->kcsl, Dec(e.kcsl)) << e.spbm << e.scph;
    }
    EXPECT_FALSE(ReadStock(db(), QStringLiteral("C"), QStringLiteral("N1")).has_value()) << "the created row is gone";
}

// A created row takes the stop-sale flag of its batch's rows in the department, another
// warehouse's included and another department's not, whether a test of the walk reads it first
// (then it sees that flag) or the creation finds it.
TEST_P(StockPostingTest, ACreatedRowTakesItsBatchsStopSaleFlag)
{
    // The flag must come out the same whether the row test needs it during the walk or it is
    // looked up only when the row is created.
    for (const bool withRowTest : {true, false}) {
        SCOPED_TRACE(withRowTest);
        db().execute(QStringLiteral("delete from KC_KCDTB"));
        // E/N3 is flagged in another warehouse of department 01 and E/N4 is there unflagged. F/N5
        // is flagged in department 02 only, so its new row in department 01 must get 0. None of
        // them lies in warehouse 01, so all three lines create a row.
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ, ZT) values "
                                    "('01', '02', '后仓', 'E', 'N3', 0, 0, 0, 1), ('01', '02', '后仓', 'E', 'N4', 0, 0, 0, 0), "
                                    "('02', '01', '店仓', 'F', 'N5', 0, 0, 0, 1)"));
        StockPostingSettings s;
        s.direction = StockDirection::Incoming;
        s.stockDept = QStringLiteral("01");
        QHash<QString, int> flagSeen;
        // The test only records what it is shown; an empty text raises no objection and the
        // posting goes on.
        if (withRowTest)
            s.rowTest = [&flagSeen](int, const StockRowFigures &row) {
                flagSeen[row.key.spbm + row.key.scph] = row.zt;
                return QString();
            };
        ASSERT_EQ(PostStockLines(db(), s, PostAction::Audit,
                                 MakeLines({{"E", "N3", "1", "2"}, {"E", "N4", "1", "2"}, {"F", "N5", "1", "2"}})),
                  3);
        // The keys join device and batch as the row test does, and are taken apart again below:
        // EN3 is device E, batch N3.
        for (const auto &[batch, flag] : {std::pair{"EN3", 1}, {"EN4", 0}, {"FN5", 0}}) {
            const QString device = QString::fromLatin1(batch).left(1), scph = QString::fromLatin1(batch).mid(1);
            EXPECT_EQ(db().scalar(QStringLiteral("select ZT from KC_KCDTB where BMBM = '01' and CKBM = '01' and SPBM = ? "
                                                 "and SCPH = ?"),
                                  {device, scph})
                          .toInt(),
                      flag)
                << batch;
            if (withRowTest) {
                // The default -1 tells a row that was never tested from one seen with flag 0.
                EXPECT_EQ(flagSeen.value(QString::fromLatin1(batch), -1), flag) << batch;
            }
        }
    }
}

// A row another computer inserts between the read and the creation (here a trigger inserting it
// just before the posting's own insert) is left as that computer wrote it: the posting reads it,
// walks its lines again on its figures and stop-sale flag, and writes it once; the other rows go
// on as created.
TEST_P(StockPostingTest, ARowInsertedMeanwhileTakesItsLinesOnItsOwnFigures)
{
    PutFixture(db());
    // The other computer's row: 5 worth 20 at 4, flagged 1, with a warehouse name that marks it as
    // not written by the posting.
    const QString values = QStringLiteral("(new.BMBM, new.CKBM, '他人', new.SPBM, new.SCPH, new.MJPH, new.PSID, new.JGBM, "
                                          "5, 20, 4, 1)");
    const QString insert = QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, "
                                          "CBJJ, ZT) values ") + values;
    // The two kinds need different trigger syntax for the same effect. In both, the test on CKMC
    // keeps the trigger from firing on its own insert, which would otherwise repeat without end.
    if (db().kind() == DBKind::Server) {
        db().execute(QStringLiteral("create function md_insert_first() returns trigger language plpgsql as $$ begin "
                                    "if new.SPBM = 'C' and new.CKMC is distinct from '他人' then %1; end if; "
                                    "return new; end $$").arg(insert));
        db().execute(QStringLiteral("create trigger MD_INSERT_FIRST before insert on KC_KCDTB for each row "
                                    "execute function md_insert_first()"));
    } else {
        db().execute(QStringLiteral("create trigger MD_INSERT_FIRST before insert on KC_KCDTB "
                                    "when new.SPBM = 'C' and new.CKMC <> '他人' begin %1; end").arg(insert));
    }
    StockPostingSettings s;
    s.direction = StockDirection::Incoming;
    s.stockDept = QStringLiteral("01");
    QHash<QString, int> flagSeen;
    // Each call overwrites the flag seen for the device, so what remains for C is the flag of the
    // last walk, the one over the inserted row.
    s.rowTest = [&flagSeen](int, const StockRowFigures &row) {
        flagSeen[row.key.spbm] = row.zt;
        return QString();
    };
    // Two lines go to C, so the second walk has to apply both of them to the inserted row.
    const RowSet lines = MakeLines({{"C", "N1", "1", "6"}, {"A", "P1", "1", "4"}, {"D", "N2", "1", "3"}, {"C", "N1", "1", "4"}});
    // The result counts lines, not rows: four lines on three stock rows give 4, and walking C
    // again does not raise it.
    ASSERT_EQ(PostStockLines(db(), s, PostAction::Audit, lines), 4);
    EXPECT_EQ(flagSeen.value(QStringLiteral("C")), 1) << "the inserted row's own flag";
    // C ends at 5 + 1 + 1 = 7 worth 20 + 6 + 4 = 30, and 30 / 7 is stored as 4.29. Applying its
    // lines twice would give 9 worth 40, and overwriting the other row would give 2 worth 10.
    const std::vector<Expect> after = {{"C", "N1", "7", "30", "4.29"}, {"A", "P1", "11", "44", "4"}, {"D", "N2", "1", "3", "3"}};
    for (const Expect &e : after) {
        const auto row = ReadStock(db(), QString::fromUtf8(e.spbm), QString::fromUtf8(e.scph));
        ASSERT_TRUE(row.has_value()) << e.spbm;
        EXPECT_EQ(row->kcsl, Dec(e.kcsl)) << e.spbm;
        EXPECT_EQ(row->kcje, Dec(e.kcje)) << e.spbm;
        EXPECT_EQ(row->cbjj, Dec(e.cbjj)) << e.spbm;
    }
    // The foreign warehouse name still stands, so the row was updated and not replaced by the
    // posting's own.
    EXPECT_EQ(db().scalar(QStringLiteral("select CKMC from KC_KCDTB where SPBM = 'C'")).toString(), QStringLiteral("他人"));
}

// The parameterised tests above run only through this line, once for each entry of kBothKinds,
// with KindName supplying the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Kinds, StockPostingTest, kBothKinds, KindName);

} // namespace
