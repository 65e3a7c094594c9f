/*
 * Checks how the kit, split and bundle definitions of a device are validated, saved and read back,
 * and how the data check reports faulty devices. Share filling is tested on plain row sets without
 * a database. The other tests insert master rows by SQL, edit a row set, save it and read the
 * result back through the open call or by direct SQL. The save calls answer with a message that is
 * empty on success, so the texts asserted here are part of their contract.
 */
#include "kits/DeviceKits.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Parts get the codes P0, P1 and so on with a quantity of 1. An empty text leaves CBBL unset,
// which is how a blank share differs from a share of 0.
RowSet SplitLines(std::initializer_list<const char *> shares)
{
    RowSet lines({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SPLIT_SPBM"), FieldType::Text},
                  {QStringLiteral("SPMC"), FieldType::Text}, {QStringLiteral("SPLIT_NUM"), FieldType::Number},
                  {QStringLiteral("CBBL"), FieldType::Number}});
    for (const char *s : shares) {
        const int r = lines.appendRow();
        lines.setValue(r, u"SPLIT_SPBM", QStringLiteral("P%1").arg(r));
        lines.setValue(r, u"SPLIT_NUM", QVariant::fromValue(Decimal(1)));
        if (*s)
            lines.setValue(r, u"CBBL", QVariant::fromValue(Decimal::fromString(QString::fromLatin1(s))));
    }
    return lines;
}

QString Shares(const RowSet &lines)
{
    QStringList out;
    for (int r = 0; r < lines.rowCount(); ++r)
        out << lines.decimal(r, u"CBBL").toString();
    return out.join(u',');
}

} // namespace

TEST(SplitShares, EmptySharesAreFilledEvenlyWithTheLastTakingTheRest)
{
    // A blank share gets 100 divided by the number of lines, not an even part of what is still
    // open. With 50 given on three lines the second gets 33.33 and the last 100 - 50 - 33.33 =
    // 16.67. With three blanks the last gets 100 - 66.66 = 33.34, so rounding never breaks the
    // total.
    struct Case { std::initializer_list<const char *> given; const char *filled; bool ok; } cases[] = {
        {{"", "", ""}, "33.33,33.33,33.34", true},
        {{"50", "", ""}, "50,33.33,16.67", true},
        {{"", ""}, "50,50", true},
        {{"60", "30"}, "60,30", false},
        {{"100", ""}, "100,0", true}, // the running total reached 100: nothing left to share
    };
    for (const auto &c : cases) {
        RowSet lines = SplitLines(c.given);
        // The blanks are filled in place, so the row set is compared after the call. In the 60,30
        // case no line is blank to take the missing 10, and the given shares stay as they were.
        const QString message = FillSplitShares(lines);
        EXPECT_EQ(Shares(lines), QString::fromLatin1(c.filled));
        EXPECT_EQ(message.isEmpty(), c.ok) << c.filled;
        if (!c.ok) {
            EXPECT_EQ(message, QStringLiteral("[分摊成本比例]的合计不等于100！"));
        }
    }
}

class DeviceKitsTest : public AccountSetTest {};

TEST_P(DeviceKitsTest, KitAndSplitSavesCheckLinesAndReplaceTheDefinition)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, JP, LB, QY_FLAG, JLDW) values('K','套包','tb','01','T','套'),"
                                "('A','纱布','sb','01','T','包'),('B','手术刀','ssd','02','T','把'),('C','停用','sb2','01','F','个')"));
    EXPECT_EQ(ComponentDeviceByCode(db(), QStringLiteral("A")).text(0, u"JLDW"), QStringLiteral("包"));

    RowSet kit = OpenComponents(db(), ComponentKind::Kit, QStringLiteral("K"));
    int r = kit.appendRow();
    kit.setValue(r, u"ASS_SPBM", QStringLiteral("A"));
    // A quantity of 0 counts as not filled in, just like a blank one.
    kit.setValue(r, u"ASS_NUM", QVariant::fromValue(Decimal(0)));
    // Receives the zero-based row that stopped the save. It starts at -1 so that a reported row 0
    // can be told from no report.
    int failed = -1;
    EXPECT_EQ(SaveComponents(db(), ComponentKind::Kit, QStringLiteral("K"), kit, Decimal(5), &failed),
              QStringLiteral("当前行的[数量]还没有填写呢！"));
    EXPECT_EQ(failed, 0);
    kit.setValue(r, u"ASS_NUM", QVariant::fromValue(Decimal(2)));
    // The first row is valid by now, so the check goes on to this one, which has a quantity but no
    // device code, and reports row 1.
    r = kit.appendRow();
    kit.setValue(r, u"ASS_NUM", QVariant::fromValue(Decimal(1)));
    EXPECT_EQ(SaveComponents(db(), ComponentKind::Kit, QStringLiteral("K"), kit, Decimal(5), &failed),
              QStringLiteral("当前行的[器械编码]还没有填写呢！"));
    EXPECT_EQ(failed, 1);
    kit.setValue(r, u"ASS_SPBM", QStringLiteral("B"));
    // The amount passed beside the lines ends up in FY of the kit's own BM_SP row, not in the
    // component lines.
    EXPECT_EQ(SaveComponents(db(), ComponentKind::Kit, QStringLiteral("K"), kit, Decimal::fromString(u"7.5")), QString());
    EXPECT_EQ(OpenComponents(db(), ComponentKind::Kit, QStringLiteral("K")).rowCount(), 2);
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select FY from BM_SP where BM = 'K'"))),
              Decimal::fromString(u"7.5"));
    // Saving again replaces, never doubles.
    kit.removeRow(0);
    EXPECT_EQ(SaveComponents(db(), ComponentKind::Kit, QStringLiteral("K"), kit, Decimal(5)), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from SP_ASS where SPBM = 'K'")).toInt(), 1);

    // A split whose shares do not add up writes nothing.
    RowSet split = SplitLines({"60", "30"});
    EXPECT_FALSE(SaveComponents(db(), ComponentKind::Split, QStringLiteral("K"), split).isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from SP_SPLIT")).toInt(), 0);
    // The save fills blank shares itself before writing, so the caller need not run the filling
    // first.
    split = SplitLines({"", "", ""});
    EXPECT_EQ(SaveComponents(db(), ComponentKind::Split, QStringLiteral("K"), split), QString());
    EXPECT_EQ(Shares(OpenComponents(db(), ComponentKind::Split, QStringLiteral("K"))), QStringLiteral("33.33,33.33,33.34"));
}

TEST_P(DeviceKitsTest, BundleLinesAreRenumberedAndSetTheFlag)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC) values('S','主件'),('A','甲'),('B','乙'),('C','丙')"));
    RowSet lines = OpenBundle(db(), QStringLiteral("S"));
    // The blank middle line is dropped on saving and the rest are numbered without a gap: C was
    // the third line but comes back with XH 2.
    for (const char *code : {"A", "", "C"}) {
        const int r = lines.appendRow();
        lines.setValue(r, u"KBBM", QString::fromLatin1(code));
        lines.setValue(r, u"KBSL", QVariant::fromValue(Decimal(1)));
    }
    ASSERT_EQ(SaveBundle(db(), QStringLiteral("S"), lines), QString());
    RowSet saved = OpenBundle(db(), QStringLiteral("S"));
    ASSERT_EQ(saved.rowCount(), 2);
    EXPECT_EQ(saved.text(1, u"KBBM"), QStringLiteral("C"));
    EXPECT_EQ(saved.integer(1, u"XH"), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select KB_FLAG from BM_SP where BM = 'S'")).toString(), QStringLiteral("T"));
    // Saving an empty bundle is valid. It removes the definition and takes the KB_FLAG mark off
    // the main device; the coalesce below lets null and empty text both count as unmarked.
    saved.clearRows();
    ASSERT_EQ(SaveBundle(db(), QStringLiteral("S"), saved), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select coalesce(KB_FLAG, '') from BM_SP where BM = 'S'")).toString(), QString());
}

TEST_P(DeviceKitsTest, DataCheckListsMissingDevicesAndSharedBarcodes)
{
    // A and B share the barcode 690 and must be listed together. C has 691 to itself and must not
    // appear.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM) values('A','甲','690'),('B','乙','690'),('C','丙','691')"));
    db().execute(QStringLiteral("insert into RKD_ZB(ID, DWBM, DWMC) values('R1','S1','供货商一'),('R2','S2','供货商二')"));
    // GONE stands in a receipt line without a BM_SP row, which makes it a missing device. A is
    // received on R1 from S1 and on R2 from S2, hence the two suppliers at the end.
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC) values('R1',1,'A','甲'),('R1',2,'GONE','已删器械'),"
                                "('R2',1,'A','甲')"));
    int calls = 0;
    const QString text = CheckDeviceData(db(), [&](int, int) { ++calls; });
    EXPECT_GT(calls, 3);
    EXPECT_TRUE(text.contains(QStringLiteral("中有，在[器械编码表]中不存在的器械：\n器械编码：GONE  器械名称：已删器械")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("=>在[器械编码表]中[条码]重复的器械：\n器械编码：A  器械名称：甲  器械条码：690\n"
                                             "器械编码：B  器械名称：乙  器械条码：690")));
    EXPECT_FALSE(text.contains(QStringLiteral("691")));
    EXPECT_EQ(SuppliersOfDevice(db(), QStringLiteral("A")).rowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceKitsTest, kBothKinds, KindName);
