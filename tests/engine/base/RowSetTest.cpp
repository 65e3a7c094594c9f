/*
 * Runs one RowSet and a plain list of rows through the same changes and compares the two after
 * each stage. The stages build on each other: rows are appended, dropped, added after a
 * reservation, reordered, copied, widened and cleared, so a fault in one stage can surface in a
 * later comparison. A change made to the RowSet must be made to the plain list as well, at the
 * same index and in the same order.
 */
#include "base/RowSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace meddesk;

namespace {

// Reads row r one cell at a time through value(), so that ExpectRows can set it against what row()
// returns for the whole row.
QList<QVariant> Cells(const RowSet &rows, int r)
{
    QList<QVariant> out;
    for (int c = 0; c < rows.columnCount(); ++c)
        out << rows.value(r, c);
    return out;
}

// The table as plain rows, each compared cell by cell and through row().
void ExpectRows(const RowSet &rows, const QList<QList<QVariant>> &expected, const char *step)
{
    // A wrong row count ends this helper at once, because the loop below would index past the end
    // of expected. The calling test still goes on.
    ASSERT_EQ(rows.rowCount(), expected.size()) << step;
    for (int r = 0; r < rows.rowCount(); ++r) {
        EXPECT_EQ(Cells(rows, r), expected[r]) << step << " row " << r;
        EXPECT_EQ(rows.row(r), expected[r]) << step << " row " << r;
    }
}

} // namespace

// Rows appended in every way, set, dropped (enough to move the cells together), reordered, widened
// by a column and copied keep their cells, whatever the rows did before.
TEST(RowSet, RowsKeepTheirCellsThroughEveryChange)
{
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("JE"), FieldType::Number},
                 {QStringLiteral("XH"), FieldType::Integer}});
    QList<QList<QVariant>> plain;
    for (int i = 0; i < 300; ++i) {
        // Dividing by four gives fractions as well as whole numbers, for example 1.25 for row 5.
        const QList<QVariant> cells = {QStringLiteral("编码%1").arg(i), QVariant::fromValue(Decimal(i) / Decimal(4)), qlonglong(i)};
        switch (i % 4) {
        case 0:
            rows.appendRow(cells);
            break;
        case 1:
            rows.appendRow(QList<QVariant>(cells));
            break;
        case 2: // fewer cells than columns: the rest null
            rows.appendRow(cells.mid(0, 1));
            plain.append({cells[0], QVariant(), QVariant()});
            // Skips the shared append after the switch, since the plain form of this row has nulls
            // where cells has values.
            continue;
        default: {
            const int r = rows.appendRow();
            for (int c = 0; c < 3; ++c)
                rows.setValue(r, c, cells[c]);
        }
        }
        plain.append(cells);
    }
    ExpectRows(rows, plain, "appended");

    // Row 5 has an odd index, so it outlives the removal below and ends up at index 2, ahead of
    // the ten rows dropped at index 3.
    rows.setValue(5, u"JE", QVariant::fromValue(Decimal(-7)));
    plain[5][1] = QVariant::fromValue(Decimal(-7));
    // Going from the end keeps the lower indexes valid. The 150 even rows go, the 150 odd ones
    // stay, and the next loop leaves 140.
    for (int r = 298; r >= 0; r -= 2) {
        rows.removeRow(r);
        plain.removeAt(r);
    }
    for (int i = 0; i < 10; ++i) {
        rows.removeRow(3);
        plain.removeAt(3);
    }
    ExpectRows(rows, plain, "removed");
    // Room taken at once, with slots of dropped rows still in the array.
    rows.reserveRows(rows.rowCount() + 20);
    for (int i = 0; i < 20; ++i) {
        const int r = rows.appendRow();
        rows.setValue(r, 0, QStringLiteral("加%1").arg(i));
        plain.append({QStringLiteral("加%1").arg(i), QVariant(), QVariant()});
    }
    ExpectRows(rows, plain, "reserved");

    QList<int> order(rows.rowCount());
    std::iota(order.begin(), order.end(), 0);
    std::reverse(order.begin(), order.end());
    // With 160 rows the reversed order 159 to 0 is turned by ten places, so it starts 149, 148 and
    // ends 151, 150.
    std::rotate(order.begin(), order.begin() + 10, order.end());
    rows.reorderRows(order);
    QList<QList<QVariant>> reordered;
    // Entry i of order names the old row that becomes row i.
    for (int from : order)
        reordered << plain[from];
    plain = reordered;
    ExpectRows(rows, plain, "reordered");

    const RowSet copy = rows;
    rows.removeRow(0);
    rows.removeRow(3);
    ExpectRows(copy, plain, "copy");
    plain.removeAt(0);
    plain.removeAt(3);
    EXPECT_EQ(rows.addColumn(QStringLiteral("BZ"), FieldType::Text), 3);
    for (auto &r : plain)
        r << QVariant();
    rows.setValue(2, 3, QStringLiteral("备注"));
    plain[2][3] = QStringLiteral("备注");
    ExpectRows(rows, plain, "widened");
    // The column was added as BZ and is found as bz, so lookup by name ignores case.
    EXPECT_EQ(rows.text(2, u"bz"), QStringLiteral("备注"));

    rows.clearRows();
    EXPECT_TRUE(rows.isEmpty());
    rows.appendRow({QStringLiteral("A")});
    ExpectRows(rows, {{QStringLiteral("A"), QVariant(), QVariant(), QVariant()}}, "cleared");
}
