// What the purchasing windows read besides their documents, on both kinds: the stock a return can
// take (quantity and the batch rows in their order), whether an acceptance is audited, and the
// stored header and lines a reference copies.
#include "documents/purchase/AcceptanceKind.h"
#include "documents/purchase/ReturnStock.h"
#include "engine/documents/DocumentsTestSupport.h"
#include "services/SourceDocuments.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Adds no set-up of its own: each test inserts the rows it needs into the account set.
class PurchaseLookupsTest : public AccountSetTest {};

// Each batch belongs to device A in warehouse 01 at cost price 2. A null expiry is stored as SQL
// null, not as a date, which the order test needs for its batch without expiry.
void PutBatch(Connection &db, const char *dept, const char *batch, const char *serial, const char *kcsl,
              const char *expiry)
{
    db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, PSID, KCSL, KCJE, CBJJ, YXQZ) "
                              "values(?, '01', '主仓', 'A', ?, ?, ?, 0, 2, ?)"),
               {QString::fromLatin1(dept), QString::fromLatin1(batch), QString::fromLatin1(serial), DecV(kcsl),
                expiry ? QVariant(QDateTime(QDate::fromString(QString::fromLatin1(expiry), Qt::ISODate), QTime(0, 0)))
                       : QVariant()});
}

// Batches are inserted out of the expected order, so that the result cannot come from the order of
// insertion. P1 and both rows of P2 share one expiry date, which makes the order within a date
// visible.
TEST_P(PurchaseLookupsTest, ReturnTakesStockAboveZeroNearestExpiryFirst)
{
    PutBatch(db(), "01", "P3", "", "2", "2027-06-01");
    PutBatch(db(), "01", "P1", "", "5", "2026-12-01");
    PutBatch(db(), "01", "P2", "S1", "1", "2026-12-01");
    PutBatch(db(), "01", "P2", "S2", "3", "2026-12-01");
    PutBatch(db(), "01", "P0", "", "0", "2026-01-01"); // empty: never offered
    PutBatch(db(), "01", "P9", "", "-4", nullptr);     // below zero: neither counted nor offered
    PutBatch(db(), "01", "PN", "", "1", nullptr);      // no expiry: first
    PutBatch(db(), "02", "P1", "", "7", "2026-01-01"); // another department

    // 2 + 5 + 1 + 3 + 1 = 12. Counting the batch at -4 would give 8, and counting department 02
    // would give 19.
    EXPECT_EQ(ReturnableQuantity(db(), QStringLiteral("01"), QStringLiteral("A")).toFixed(2), QStringLiteral("12.00"));
    EXPECT_TRUE(ReturnableQuantity(db(), QStringLiteral("01"), QStringLiteral("B")).isZero());

    // An empty batch or serial does not filter, and the two filters work separately or together.
    // S2 with 3 units is expected before S1 with 1, although S1 was inserted first. P0 gives no
    // row even when asked for by name, because its stock is 0.
    const struct {
        const char *batch;
        const char *serial;
        QStringList order; // SCPH/PSID
    } cases[] = {
        {"", "", {"PN/", "P1/", "P2/S2", "P2/S1", "P3/"}},
        {"P2", "", {"P2/S2", "P2/S1"}},
        {"P2", "S1", {"P2/S1"}},
        {"", "S2", {"P2/S2"}},
        {"P0", "", {}},
    };
    for (const auto &c : cases) {
        const RowSet rows = ReturnStockRows(db(), QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(c.batch),
                                            QString::fromLatin1(c.serial));
        // Batch and serial are joined into one text, so a single comparison checks both the rows
        // and their order.
        QStringList order;
        for (int r = 0; r < rows.rowCount(); ++r)
            order << rows.text(r, u"SCPH") + u'/' + rows.text(r, u"PSID");
        EXPECT_EQ(order, c.order) << c.batch << "/" << c.serial;
    }
    // The serial can be left out. The row also brings the warehouse name and the cost price.
    const RowSet first = ReturnStockRows(db(), QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("P1"));
    ASSERT_EQ(first.rowCount(), 1);
    EXPECT_EQ(first.text(0, u"CKMC"), QStringLiteral("主仓"));
    EXPECT_EQ(first.decimal(0, u"CBJJ").toFixed(2), QStringLiteral("2.00"));
}

TEST_P(PurchaseLookupsTest, AcceptanceAuditAndStoredSourceDocument)
{
    db().execute(QStringLiteral("insert into YSD_ZB(ID, SH, RQ, DWBM) values('YS1', 'T', ?, 'S1'), ('YS2', 'F', ?, 'S1')"),
                 {QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QDateTime(QDate(2026, 3, 5), QTime(0, 0))});
    // YS9 is not stored: an unknown number counts as not audited and is no error.
    const struct {
        const char *number;
        bool audited;
    } acceptances[] = {{"YS1", true}, {"YS2", false}, {"YS9", false}};
    for (const auto &a : acceptances)
        EXPECT_EQ(IsAcceptanceAudited(db(), QString::fromLatin1(a.number)), a.audited) << a.number;

    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SL) values('R1', 2, 'B', 1), ('R1', 1, 'A', 3), "
                                "('R2', 1, 'C', 1)"));
    const RowSet lines = SourceDocumentLines(db(), QStringLiteral("RKD_MX"), QStringLiteral("R1"));
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.text(0, u"SPBM"), QStringLiteral("A"));
    EXPECT_EQ(lines.decimal(0, u"SL").toFixed(2), QStringLiteral("3.00"));
    EXPECT_EQ(lines.text(1, u"SPBM"), QStringLiteral("B"));
    // The header is read by table name and number alone. An unknown number gives an empty RowSet,
    // as the check for YS9 shows, so callers have to test for it before reading row 0.
    const RowSet header = SourceDocumentHeader(db(), QStringLiteral("YSD_ZB"), QStringLiteral("YS1"));
    ASSERT_EQ(header.rowCount(), 1);
    EXPECT_EQ(header.text(0, u"DWBM"), QStringLiteral("S1"));
    EXPECT_TRUE(SourceDocumentHeader(db(), QStringLiteral("YSD_ZB"), QStringLiteral("YS9")).isEmpty());
    // Only tables of the catalogue are read.
    EXPECT_THROW(SourceDocumentLines(db(), QStringLiteral("RKD_MX where 1=1 --"), QStringLiteral("R1")),
                 std::invalid_argument);
}

// Each test runs once for each kind, with KindName supplying the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Kinds, PurchaseLookupsTest, kBothKinds, KindName);

} // namespace
