/*
 * Checks the customer history queries against rows that the fixture writes by plain SQL, once for
 * each value of kBothKinds. The helpers insert sale, return and opening-balance rows, and the
 * tests compare the IDs that come back in row order. What ties the tests together is the opening
 * document: an audited one dated in the working year moves the start of the period forward, so
 * older sales leave the results. Two tests therefore run the same query before and after inserting
 * it.
 */
#include "documents/sales/CustomerHistory.h"
#include "engine/sales/SalesTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// A fixed day keeps the results independent of the clock. The due dates below are placed around
// it, for example on 2026-03-04, 03-05 and 03-06, so changing it changes what counts as overdue.
const QDate kWorking(2026, 3, 5);

class CustomerHistoryTest : public SalesAccountSet {
protected:
    // YJS and WJS both take the wjs argument and EJS is 0, so the document stands wholly unpaid at
    // that amount; "0" gives a settled one. ZSL is fixed at 2.
    void outbound(const char *id, const char *rq, const char *customer, const char *due, const char *wjs,
                  const char *sh = "T", const char *table = "XSD_ZB")
    {
        // The sale table keeps its date in SKQZ and the other table in FKQZ. The due argument is
        // read for sales only, which is why a return may pass nullptr.
        const bool sale = QByteArray(table) == "XSD_ZB";
        db().execute(QStringLiteral("insert into %1(ID, RQ, DWBM, %2, ZSL, YJS, EJS, WJS, BMMC, JBRMC, SH) "
                                    "values(?, ?, ?, ?, 2, ?, 0, ?, '销售部', '李四', ?)")
                         .arg(QString::fromLatin1(table), sale ? QStringLiteral("SKQZ") : QStringLiteral("FKQZ")),
                     {QString::fromLatin1(id), QString::fromLatin1(rq), QString::fromLatin1(customer),
                      sale ? QVariant(QString::fromLatin1(due)) : QVariant(QStringLiteral("2026-04-01 00:00:00")),
                      DecV(wjs), DecV(wjs), QString::fromLatin1(sh)});
    }
    // Writes the header alone. It can move the start of the period, but brings no receivable until
    // openingLine adds one under the same ID.
    void opening(const char *id, const char *rq, const char *sh)
    {
        db().execute(QStringLiteral("insert into QCWLD_ZB(ID, RQ, SH) values(?, ?, ?)"),
                     {QString::fromLatin1(id), QString::fromLatin1(rq), QString::fromLatin1(sh)});
    }
    void openingLine(const char *id, int xh, const char *kind, const char *due, const char *wjs)
    {
        // The customer is fixed at C001. The kind is Chinese text and so needs fromUtf8, while the
        // other arguments are plain ASCII.
        db().execute(QStringLiteral("insert into QCWLD_MX(ID, XH, DWBM, KXLX, JSQZ, YJS, EJS, WJS, ZY) "
                                    "values(?, ?, 'C001', ?, ?, ?, 0, ?, '期初')"),
                     {QString::fromLatin1(id), xh, QString::fromUtf8(kind), QString::fromLatin1(due), DecV(wjs),
                      DecV(wjs)});
    }
    static QStringList ids(const RowSet &rows)
    {
        // Keeps the row order, so a comparison checks the sorting as well as the selection.
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"ID");
        return out;
    }
};

TEST_P(CustomerHistoryTest, StartDateFollowsTheYearsAuditedOpeningDocument)
{
    struct Case {
        const char *name;
        const char *rq;
        const char *sh;
        QDate start;
    };
    // The document must be both audited and dated in the working year; failing either, the start
    // falls back to 1899-01-01, as it does with no document.
    const std::vector<Case> cases = {
        {"None", nullptr, nullptr, QDate(1899, 1, 1)},
        {"UnauditedThisYear", "2026-01-01 00:00:00", "F", QDate(1899, 1, 1)},
        {"AuditedLastYear", "2025-01-01 00:00:00", "T", QDate(1899, 1, 1)},
        {"AuditedThisYear", "2026-01-01 00:00:00", "T", QDate(2026, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and reuse the ID Q1, so the row of the case before has to
        // go first.
        db().execute(QStringLiteral("delete from QCWLD_ZB"));
        if (c.rq)
            opening("Q1", c.rq, c.sh);
        EXPECT_EQ(CustomerHistoryStart(db(), kWorking), QDateTime(c.start, QTime(0, 0)));
    }
}

TEST_P(CustomerHistoryTest, OverdueListsWhatFellDueByTheEndOfTheWorkingDay)
{
    outbound("XS1", "2026-02-01 10:00:00", "C001", "2026-03-05", "100"); // due today: overdue
    outbound("XS2", "2026-02-02 10:00:00", "C001", "2026-03-06", "100"); // not yet due
    outbound("XS3", "2026-02-03 10:00:00", "C001", "2026-03-04", "0");   // settled
    outbound("XS4", "2026-02-04 10:00:00", "C001", "2026-03-04", "80", "F");
    outbound("XS5", "2026-02-05 10:00:00", "C002", "2026-03-04", "80");
    outbound("XS6", "2025-06-01 10:00:00", "C001", "2025-07-01", "50");  // an earlier year
    outbound("XS7", "2026-01-01 00:00:00", "C001", "2026-01-31", "20");  // at the start itself
    outbound("XS0", "2026-02-01 10:00:00", "C001", "2026-02-20", "40");  // same date as XS1, by ID

    // Without an opening document every year counts.
    RowSet rows = OverdueUnpaid(db(), QStringLiteral("C001"), kWorking);
    // XS2 falls due a day too late, XS3 has nothing open, XS4 is unaudited and XS5 is another
    // customer's. XS0 was inserted last, so its place before XS1 comes from sorting, not from
    // insertion.
    EXPECT_EQ(ids(rows), QStringList({"XS6", "XS7", "XS0", "XS1"}));
    EXPECT_EQ(rows.text(3, u"LX"), QStringLiteral("销售出库单"));
    EXPECT_EQ(rows.integer(3, u"SORT"), 1);
    EXPECT_EQ(rows.dateTime(3, u"JSQZ").date(), kWorking);
    EXPECT_EQ(rows.decimal(3, u"WJS"), Dec("100"));
    EXPECT_EQ(rows.text(3, u"BMMC"), QStringLiteral("销售部"));

    // With one this year: its open receivables first; sales only after the start.
    opening("Q1", "2026-01-01 00:00:00", "T");
    openingLine("Q1", 1, "应收账款", "2026-03-05 00:00:00", "30");
    openingLine("Q1", 2, "应付账款", "2026-03-01 00:00:00", "30");
    openingLine("Q1", 3, "应收账款", "2026-03-06 00:00:00", "30");
    openingLine("Q1", 4, "应收账款", "2026-03-01 00:00:00", "0");
    rows = OverdueUnpaid(db(), QStringLiteral("C001"), kWorking);
    // Of the four opening lines only the first counts: the second is a payable, the third is due
    // on 03-06 and the fourth has WJS 0. XS7 drops out because its RQ equals the start exactly.
    EXPECT_EQ(ids(rows), QStringList({"Q1", "XS0", "XS1"}));
    EXPECT_EQ(rows.text(0, u"LX"), QStringLiteral("期初往来余额单"));
    EXPECT_EQ(rows.integer(0, u"SORT"), 0);
    EXPECT_EQ(rows.decimal(0, u"WJS"), Dec("30"));
    EXPECT_EQ(rows.text(0, u"ZY"), QStringLiteral("期初"));

    // A customer whose only open sale is not yet due has none.
    db().execute(QStringLiteral("update XSD_ZB set DWBM = 'C003' where ID = 'XS2'"));
    // XS2 is due on 03-06 and the opening lines belong to C001. The result has no rows at all,
    // unlike PurchaseHistory, which still gives a totals row.
    EXPECT_TRUE(OverdueUnpaid(db(), QStringLiteral("C003"), kWorking).isEmpty());
}

TEST_P(CustomerHistoryTest, HistoryNegatesReturnsAndPutsTheTotalsFirst)
{
    outbound("XS1", "2026-02-01 10:00:00", "C001", "2026-03-05", "300");
    outbound("XT1", "2026-02-01 10:00:00", "C001", nullptr, "100", "T", "XTD_ZB");
    outbound("XS2", "2026-02-02 10:00:00", "C001", "2026-03-05", "0");
    outbound("XS3", "2026-02-03 10:00:00", "C001", "2026-03-05", "50", "F");
    outbound("XS9", "2025-05-01 10:00:00", "C001", "2025-06-01", "10");
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL) values('XS1', 2, 'G2', 1), ('XS1', 1, 'G1', 1)"));
    db().execute(QStringLiteral("insert into XTD_MX(ID, XH, SPBM, SL) values('XT1', 1, 'G2', 1)"));

    RowSet rows = PurchaseHistory(db(), QStringLiteral("C001"), kWorking);
    // The settled XS2 is listed here, though the overdue list would leave it out; the unaudited
    // XS3 is not. The totals row has an empty ID.
    EXPECT_EQ(ids(rows), QStringList({"", "XS9", "XS1", "XT1", "XS2"}));
    EXPECT_EQ(rows.text(0, u"LX"), QStringLiteral("合  计"));
    EXPECT_FALSE(rows.dateTime(0, u"RQ").isValid());
    // 10 for XS9, 300 for XS1, less 100 for the return XT1, plus 0 for XS2.
    EXPECT_EQ(rows.decimal(0, u"WJS"), Dec("210"));
    EXPECT_EQ(rows.text(3, u"LX"), QStringLiteral("销售退货单"));
    EXPECT_EQ(rows.decimal(3, u"WJS"), Dec("-100"));
    EXPECT_EQ(rows.decimal(3, u"ZSL"), Dec("-2"));

    opening("Q1", "2026-01-01 00:00:00", "T");
    rows = PurchaseHistory(db(), QStringLiteral("C001"), kWorking);
    EXPECT_EQ(ids(rows), QStringList({"", "XS1", "XT1", "XS2"}));
    // XS9 from 2025 now lies before the start, which leaves 300 - 100.
    EXPECT_EQ(rows.decimal(0, u"YJS"), Dec("200"));
    EXPECT_EQ(rows.decimal(0, u"WJS"), Dec("200"));

    // The lines of the selected row.
    const auto lineCodes = [&](const QString &kind, const QString &id) {
        // The kind is the LX text of a history row, and it decides whether sale or return lines
        // are read. The totals row's text belongs to no document, so it yields no lines.
        QStringList out;
        const RowSet l = PurchaseHistoryLines(db(), kind, id);
        for (int r = 0; r < l.rowCount(); ++r)
            out << l.text(r, u"SPBM");
        return out;
    };
    EXPECT_EQ(lineCodes(QStringLiteral("销售出库单"), QStringLiteral("XS1")), QStringList({"G1", "G2"}));
    EXPECT_EQ(lineCodes(QStringLiteral("销售退货单"), QStringLiteral("XT1")), QStringList({"G2"}));
    EXPECT_TRUE(lineCodes(QStringLiteral("合  计"), QString()).isEmpty());

    // A customer without documents: the totals row alone, at zero.
    rows = PurchaseHistory(db(), QStringLiteral("C002"), kWorking);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_TRUE(rows.decimal(0, u"WJS").isZero());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CustomerHistoryTest, kBothKinds, KindName);

} // namespace
