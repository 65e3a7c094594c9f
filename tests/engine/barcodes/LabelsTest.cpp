/*
 * Checks how label and price tag lists are drawn from stock or from a stock-in document, kept per
 * operator, and expanded into print rows. Each test starts from the same seeded devices and stock;
 * extraction yields a RowSet whose SL is the number of labels, which can be edited, saved under a
 * list kind and operator, and opened again. Marks on stock-in lines take a separate path: they are
 * saved first, and the extraction then reads them from the database.
 */
#include "barcodes/Labels.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

class LabelsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below already use db().
        AccountSetTest::SetUp();
        // B carries an ordinary barcode and C an internal one starting with 20, while A and D have
        // none; the filter on barcodes tells these cases apart.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM, LB, QY_FLAG, PFJ, LSJ) values"
                                    "('A','甲','','01','T',8,10),('B','乙','6901234567892','01','T',15,20),"
                                    "('C','丙','2000000000011','02','T',5,6),('D','丁','','01','T',1,2)"));
        // A lies in two batches, 2.6 and 3, to show that stock is summed per device; D has only a
        // zero row in department 01 but 9 in 02.
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL) values"
                                    "('01','0101','A','P1',2.6),('01','0101','A','P2',3),('01','0101','B','P1',4),"
                                    "('01','0101','C','P1',1),('02','0201','D','P1',9),('01','0101','D','P0',0)"));
    }
    // Joins code and count in row order, so a comparison checks the sorting as well as the
    // contents.
    static QString codes(const RowSet &rows)
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"SPBM") + u':' + QString::number(rows.integer(r, u"SL"));
        return out.join(u',');
    }
};

TEST_P(LabelsTest, ExtractionsFromStock)
{
    // A's 5.6 is cut to 5 labels, not rounded to 6. D is listed with 0, and C comes last because
    // its class 02 sorts after 01.
    EXPECT_EQ(codes(LabelsFromStock(db(), QStringLiteral("01"), QStringLiteral("%"), false)), QStringLiteral("A:5,B:4,D:0,C:1"));
    // Only devices without a barcode or with an internal one.
    EXPECT_EQ(codes(LabelsFromStock(db(), QStringLiteral("01"), QStringLiteral("%"), true)), QStringLiteral("A:5,D:0,C:1"));
    EXPECT_EQ(codes(LabelsFromStock(db(), QStringLiteral("01"), QStringLiteral("02"), false)), QStringLiteral("C:1"));
    // Price tags count one per device whatever the stock; the last argument, when true, leaves out
    // D, which has none in this department.
    EXPECT_EQ(codes(PriceTagsFromStock(db(), QStringLiteral("01"), QStringLiteral("01"), true)), QStringLiteral("A:1,B:1"));
    EXPECT_EQ(codes(PriceTagsFromStock(db(), QStringLiteral("01"), QStringLiteral("01"), false)), QStringLiteral("A:1,B:1,D:1"));
    EXPECT_EQ(DeviceStockInDept(db(), QStringLiteral("D"), QStringLiteral("02")), 9);
    EXPECT_EQ(DeviceStockInDept(db(), QStringLiteral("B"), QStringLiteral("02")), 0);
}

TEST_P(LabelsTest, ListsAreKeptPerOperatorAndPrintOneRowPerLabel)
{
    RowSet lines = LabelsFromStock(db(), QStringLiteral("01"), QStringLiteral("%"), false);
    // B goes from 4 to 3, so the counts read back must come from the edited list and not from
    // stock.
    lines.setValue(1, u"SL", 3);
    SaveLabelList(db(), LabelList::Barcodes, QStringLiteral("001"), lines);
    RowSet others = lines;
    SaveLabelList(db(), LabelList::Barcodes, QStringLiteral("002"), others);
    RowSet tags = PriceTagsFromStock(db(), QStringLiteral("01"), QStringLiteral("%"), false);
    SaveLabelList(db(), LabelList::PriceTags, QStringLiteral("001"), tags);

    RowSet mine = OpenLabelList(db(), LabelList::Barcodes, QStringLiteral("001"));
    ASSERT_EQ(mine.rowCount(), 4);
    // XH is the line number counted from 1, so the row at index 3 holds 4.
    EXPECT_EQ(mine.integer(3, u"XH"), 4);
    EXPECT_EQ(mine.text(1, u"SPTM"), QStringLiteral("6901234567892"));
    // A:5, B:3, D:0, C:1 → nine labels, none for D.
    const RowSet print = LabelPrintRows(mine);
    EXPECT_EQ(print.rowCount(), 9);
    // A's five labels fill rows 0 to 4, so row 5 is the first of B's.
    EXPECT_EQ(print.text(5, u"SPBM"), QStringLiteral("B"));
    // Saving a shorter list replaces the operator's rows only.
    mine.removeRow(0);
    SaveLabelList(db(), LabelList::Barcodes, QStringLiteral("001"), mine);
    // The remaining lines are numbered afresh on saving: the former second line now has XH 1.
    EXPECT_EQ(OpenLabelList(db(), LabelList::Barcodes, QStringLiteral("001")).integer(0, u"XH"), 1);
    EXPECT_EQ(OpenLabelList(db(), LabelList::Barcodes, QStringLiteral("001")).rowCount(), 3);
    EXPECT_EQ(OpenLabelList(db(), LabelList::Barcodes, QStringLiteral("002")).rowCount(), 4);
    DeleteLabelList(db(), LabelList::Barcodes, QStringLiteral("001"));
    EXPECT_EQ(OpenLabelList(db(), LabelList::Barcodes, QStringLiteral("001")).rowCount(), 0);
    // Deleting is bound to the list kind too, so the same operator's price tags survive.
    EXPECT_EQ(OpenLabelList(db(), LabelList::PriceTags, QStringLiteral("001")).rowCount(), 4);
}

TEST_P(LabelsTest, StockInLinesMarkedForLabels)
{
    db().execute(QStringLiteral("insert into RKD_ZB(ID) values('R1')"));
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SL, FLAG) values('R1',1,'A','甲',2.5,null),"
                                "('R1',2,'B','乙',4,'F'),('R1',3,'C','丙',1,'')"));
    RowSet lines = OpenStockInForLabels(db(), QStringLiteral("R1"));
    ASSERT_EQ(lines.rowCount(), 3);
    // The null flag of the first line is delivered as F, the unmarked state.
    EXPECT_EQ(lines.text(0, u"FLAG"), QStringLiteral("F"));
    EXPECT_EQ(lines.text(1, u"TM"), QStringLiteral("6901234567892"));
    lines.setValue(0, u"FLAG", QStringLiteral("T"));
    lines.setValue(2, u"FLAG", QStringLiteral("T"));
    SaveStockInLabelFlags(db(), QStringLiteral("R1"), lines);
    // Only lines marked T are extracted, which drops B, and A's quantity 2.5 is cut to 2.
    EXPECT_EQ(codes(LabelsFromStockIn(db(), QStringLiteral("R1"))), QStringLiteral("A:2,C:1"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LabelsTest, kBothKinds, KindName);
