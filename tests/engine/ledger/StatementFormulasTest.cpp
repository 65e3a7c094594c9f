// The balance sheet's line formulas: parsed into line numbers and signs, checked when a
// definition is saved, and evaluated over the line tables without reading or writing outside them.
#include "ledger/StatementFormulas.h"

#include "accounts/Upgrade.h"
#include "engine/ledger/LedgerTestSupport.h"
#include "ledger/BalanceBasis.h"
#include "services/ServiceError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

TEST(StatementFormulas, ParsesTermsAndRefusesEverythingElse)
{
    // Accepted are terms of H and a line number, in either case and with blanks around the sign; a
    // first term without a sign counts as plus. A sign with nothing after it, a number without its
    // own H, a decimal point or any other character refuses the whole text.
    const struct {
        const char *text;
        const char *terms; // "+4-5"; nullptr: refused
    } cases[] = {
        {"H4-H5", "+4-5"},       {"H24-H25", "+24-25"},   {"h1 + H2+H6", "+1+2+6"},
        {"-H3+H1", "-3+1"},      {"+H7", "+7"},           {"H4H5", nullptr},
        {"H4-", nullptr},        {"H4-5", nullptr},       {"H4.5", nullptr},
        {"H", nullptr},          {"", nullptr},           {"H1;drop table GG_ZCFZB", nullptr},
        {"H4*H5", nullptr},      {"1+2", nullptr},
    };
    for (const auto &c : cases) {
        const auto terms = ParseStatementFormula(QString::fromLatin1(c.text));
        // Fatal on a mismatch, since the terms are dereferenced below.
        ASSERT_EQ(terms.has_value(), c.terms != nullptr) << c.text;
        if (!terms)
            continue;
        QString text;
        // The sign is written out for the first term too, so "H4-H5" comes back as "+4-5" and
        // order and signs are compared in one string.
        for (const FormulaTerm &t : *terms)
            text += (t.sign < 0 ? u'-' : u'+') + QString::number(t.line);
        EXPECT_EQ(text, QString::fromLatin1(c.terms)) << c.text;
    }
}

TEST(StatementFormulas, EvaluatesOverTheTablesAndGuardsTheirRange)
{
    // Lines run from 1 to 5, so 0 and 6 are the nearest numbers outside on either side.
    StatementLineTables tables(5);
    // The figures are nc, jf, df and ye, in that order: 100 + 30 − 10 = 120.
    tables.store(4, Decimal(100), Decimal(30), Decimal(10), Decimal(120));
    tables.store(5, Decimal(8), Decimal(2), Decimal(0), Decimal(10));
    tables.store(0, Decimal(1), Decimal(1), Decimal(1), Decimal(1));   // outside: nothing written
    tables.store(6, Decimal(1), Decimal(1), Decimal(1), Decimal(1));
    const StatementFigures net = EvaluateStatementFormula(*ParseStatementFormula(QStringLiteral("H4-H5")), tables);
    // Each figure is worked out on its own: 100 − 8, 30 − 2, 10 − 0 and 120 − 10. The result still
    // fits together, as 92 + 28 − 10 = 110.
    EXPECT_EQ(net.nc, Decimal(92));
    EXPECT_EQ(net.jf, Decimal(28));
    EXPECT_EQ(net.df, Decimal(10));
    EXPECT_EQ(net.ye, Decimal(110));
    // A line not yet computed and one outside the tables count as 0.
    const StatementFigures partial = EvaluateStatementFormula(*ParseStatementFormula(QStringLiteral("H4+H3+H99")), tables);
    EXPECT_EQ(partial.ye, Decimal(120));
}

TEST(StatementFormulas, TheDefinitionCheckNamesTheLineAndItsFormula)
{
    RowSet definition({{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("KMMC1"), FieldType::Text},
                       {QStringLiteral("GS1"), FieldType::Text},   {QStringLiteral("KMMC2"), FieldType::Text},
                       {QStringLiteral("GS2"), FieldType::Text}});
    // One row holds a left and a right line, each with its own formula. An empty formula is valid.
    definition.appendRow({7, QStringLiteral("    应收账款净额"), QStringLiteral("H4-H5"), QStringLiteral("    应付工资"), QVariant()});
    EXPECT_EQ(CheckStatementFormulas(definition), QString());
    // The second term lacks its H. The fault is in the right half, so the message must take the
    // name from KMMC2, without its leading blanks, and the row from ID.
    definition.appendRow({8, QStringLiteral("    预付账款"), QVariant(), QStringLiteral("    流动负债合计"), QStringLiteral("H51+52")});
    EXPECT_EQ(CheckStatementFormulas(definition),
              QStringLiteral("第[8]行[流动负债合计]的计算公式[H51+52]不正确！\n\n公式只能由\"H\"加行次，用\"+\"或\"-\"连接而成，例如：H4-H5"));
}

// A new set is seeded with the net fixed assets as cost less depreciation; the upgrade mends an
// old set's formula only where it still adds them.
class StatementSeedTest : public AccountSetTest {};

TEST_P(StatementSeedTest, NetFixedAssetsSubtractDepreciationAndTheUpgradeMendsOnlyTheOldFormula)
{
    auto formula = [&] { return db().scalar(QStringLiteral("select GS1 from GG_ZCFZB where ID = 22")).toString(); };
    EXPECT_EQ(formula(), QStringLiteral("H24-H25"));
    EXPECT_EQ(CheckStatementFormulas(db().select(QStringLiteral("select ID, KMMC1, GS1, KMMC2, GS2 from GG_ZCFZB"))), QString());
    ScriptTarget target = ScriptTarget::AccountSet;
    // The lines of all built-in scripts are joined and run as one, so the check covers what they
    // do together.
    QStringList lines;
    for (const UpgradeScript &script : BuiltInUpgradeScripts())
        lines << script.lines;
    db().execute(QStringLiteral("update GG_ZCFZB set GS1 = 'H24+H25' where ID = 22"));
    db().execute(QStringLiteral("update GG_ZCFZB set GS1 = 'H24+H25+H1' where ID = 16"));
    RunUpgradeScript(lines, db(), nullptr, target);
    EXPECT_EQ(formula(), QStringLiteral("H24-H25"));
    EXPECT_EQ(db().scalar(QStringLiteral("select GS1 from GG_ZCFZB where ID = 16")).toString(), QStringLiteral("H24+H25+H1"));
}

// Both totals agree once the month's profit is transferred; before, they differ by it. A code
// matches a whole entry of a line's list only.
TEST_P(StatementSeedTest, TotalsBalanceAfterTheTransferAndCodesMatchWholeEntries)
{
    // 1001 is also the tail of 11001, so a plain substring search would find it there.
    EXPECT_TRUE(AccountListHolds(QStringLiteral("1001,1002"), QStringLiteral("1002")));
    EXPECT_FALSE(AccountListHolds(QStringLiteral("11001,1002"), QStringLiteral("1001")));
    // 1 is the left side and 2 the right; 6001 belongs to neither and gives 0.
    EXPECT_EQ(BalanceSheetSide(QStringLiteral("4101")), 1);
    EXPECT_EQ(BalanceSheetSide(QStringLiteral("3103")), 2);
    EXPECT_EQ(BalanceSheetSide(QStringLiteral("6001")), 0);

    db().execute(QStringLiteral("delete from GG_ZCFZB"));
    // Formulas refer to HC, not to ID: H1 is the cash line in row 2 and H4 the 11001 line in row
    // 1. The 11001 line stands first, so loose matching would let it take 1001 before the cash
    // line does.
    db().execute(QStringLiteral("insert into GG_ZCFZB(ID, KMBM1, KMMC1, HC1, GS1, KMBM2, KMMC2, HC2, GS2) values"
                                "(1, '11001', '其他', 4, null, '2202', '应付账款', 51, null),"
                                "(2, '1001,1002', '货币资金', 1, null, '3103', '本年利润', 52, null),"
                                "(3, '1122', '应收账款', 2, null, null, null, 0, null),"
                                "(4, null, '资产总计', 3, 'H1+H2+H4', null, '负债及所有者权益总计', 53, 'H51+H52')"));
    db().execute(QStringLiteral("delete from BM_KM"));
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, QY_FLAG) values"
                                "('1001', '1001', '现金', '1', '借', 0, 'T'), ('11001', '11001', '其他', '1', '借', 0, 'T'),"
                                "('1122', '1122', '应收账款', '1', '借', 0, 'T'), ('2202', '2202', '应付账款', '2', '贷', 0, 'T'),"
                                "('3103', '3103', '本年利润', '3', '贷', 0, 'T'), ('6001', '6001', '收入', '5', '贷', 0, 'T')"));
    db().execute(QStringLiteral("insert into QCKMD_ZB(ID, RQ, SH) values('Q1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime())});
    // The opening is balanced, 100 debit on 1001 against 100 credit on 2202, so any later
    // difference comes from the vouchers.
    db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FL, FX, NC_JF, YE_JF) values('Q1', '1001', '1001', '1', '借', 100, 100)"));
    db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FL, FX, NC_DF, YE_DF) values('Q1', '2202', '2202', '2', '贷', 100, 100)"));
    const QDate march(2026, 3, 10);
    PostTestVoucher(db(), "B1", march, {{"1001", 50, 0}, {"6001", 0, 50}});
    PostTestVoucher(db(), "B2", march, {{"1122", 30, 0}, {"2202", 0, 30}});
    PostTestVoucher(db(), "B3", march, {{"11001", 7, 0}, {"1001", 0, 7}});
    // Index 3 is the row with both totals. The sheet is computed again on each call, so a voucher
    // posted in between is seen.
    auto totals = [&] {
        const RowSet rows = BalanceSheetRows(db(), QDate(2026, 3, 31));
        return std::pair{rows.decimal(3, u"YE1"), rows.decimal(3, u"YE2")};
    };
    const RowSet before = BalanceSheetRows(db(), QDate(2026, 3, 31));
    EXPECT_EQ(before.decimal(1, u"YE1"), Decimal(143)); // 1001: 100 + 50 − 7, not taken by the 11001 line
    EXPECT_EQ(before.decimal(0, u"YE1"), Decimal(7));
    EXPECT_EQ(before.decimal(0, u"YE2"), Decimal(130));
    // 3103 has no movement yet, and a zero shows as empty.
    EXPECT_TRUE(before.value(1, u"YE2").isNull());
    // Left side: 143 + 30 + 7 = 180. The right side has only the 130 of 2202 until the profit is
    // moved.
    EXPECT_EQ(totals().first, Decimal(180));
    EXPECT_EQ(totals().first - totals().second, Decimal(50)); // the unclosed profit
    // Moves the 50 from 6001, which is on neither side, to 3103 on the right: 130 + 50 = 180.
    PostTestVoucher(db(), "J1", march, {{"6001", 50, 0}, {"3103", 0, 50}}, "JZ");
    EXPECT_EQ(totals().first, totals().second);
}

TEST_P(StatementSeedTest, TheDefinitionSavesWholeOrNotAtAllAndZeroTextsShowEmpty)
{
    RowSet sheet = LoadStatementDefinition(db(), StatementKind::BalanceSheet);
    ASSERT_EQ(sheet.rowCount(), 36);
    // A bad formula on one line refuses the whole save, the good edit of another line included.
    sheet.setValue(1, u"KMBM1", QStringLiteral("1001"));
    // Row index 6 is ID 7, after the edited ID 2, so a save that wrote row by row while checking
    // would already have stored the good edit.
    sheet.setValue(6, u"GS1", QStringLiteral("H4-X5"));
    try {
        SaveStatementDefinition(db(), StatementKind::BalanceSheet, sheet);
        // Reached only if the save did not throw.
        ADD_FAILURE() << "saved a bad formula";
    } catch (const ServiceError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("H4-X5"))) << e.what();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select KMBM1 from GG_ZCFZB where ID = 2")).toString(), QStringLiteral("1001,1002"));
    // The sheet in memory still carries the edit of ID 2, so mending the formula lets both go
    // through in the second save.
    sheet.setValue(6, u"GS1", QStringLiteral("H4-H5"));
    sheet.setValue(0, u"HC1", QVariant());
    SaveStatementDefinition(db(), StatementKind::BalanceSheet, sheet);
    EXPECT_EQ(db().scalar(QStringLiteral("select KMBM1 from GG_ZCFZB where ID = 2")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(db().scalar(QStringLiteral("select HC1 from GG_ZCFZB where ID = 1")).toInt(), 0);

    RowSet profit = LoadStatementDefinition(db(), StatementKind::Profit);
    ASSERT_EQ(profit.rowCount(), 16);
    profit.setValue(4, u"XM", QStringLiteral("二、销售利润"));
    // The stored 0 must come out empty in the statement, while the next row keeps its 6.
    profit.setValue(4, u"HC", 0);
    SaveStatementDefinition(db(), StatementKind::Profit, profit);
    const RowSet rows = ProfitStatementRows(db(), {QDate(2026, 3, 1), QDate(2026, 3, 31)});
    EXPECT_EQ(rows.text(4, u"XM"), QStringLiteral("二、销售利润"));
    EXPECT_TRUE(rows.value(4, u"HC").isNull());
    EXPECT_EQ(rows.text(5, u"HC"), QStringLiteral("6"));
    const RowSet lines = BalanceSheetRows(db(), QDate(2026, 3, 31));
    EXPECT_TRUE(lines.value(0, u"HC1").isNull());
    EXPECT_TRUE(lines.value(0, u"HC2").isNull());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatementSeedTest, kBothKinds, KindName);

} // namespace
