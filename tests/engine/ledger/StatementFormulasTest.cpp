// The balance sheet's line formulas: parsed into line numbers and signs, checked when a
// definition is saved, and evaluated over the line tables without reading or writing outside them.
#include "ledger/StatementFormulas.h"

#include "accounts/Upgrade.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

TEST(StatementFormulas, ParsesTermsAndRefusesEverythingElse)
{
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
        ASSERT_EQ(terms.has_value(), c.terms != nullptr) << c.text;
        if (!terms)
            continue;
        QString text;
        for (const FormulaTerm &t : *terms)
            text += (t.sign < 0 ? u'-' : u'+') + QString::number(t.line);
        EXPECT_EQ(text, QString::fromLatin1(c.terms)) << c.text;
    }
}

TEST(StatementFormulas, EvaluatesOverTheTablesAndGuardsTheirRange)
{
    StatementLineTables tables(5);
    tables.store(4, Decimal(100), Decimal(30), Decimal(10), Decimal(120));
    tables.store(5, Decimal(8), Decimal(2), Decimal(0), Decimal(10));
    tables.store(0, Decimal(1), Decimal(1), Decimal(1), Decimal(1));   // outside: nothing written
    tables.store(6, Decimal(1), Decimal(1), Decimal(1), Decimal(1));
    const StatementFigures net = EvaluateStatementFormula(*ParseStatementFormula(QStringLiteral("H4-H5")), tables);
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
    definition.appendRow({7, QStringLiteral("    应收账款净额"), QStringLiteral("H4-H5"), QStringLiteral("    应付工资"), QVariant()});
    EXPECT_EQ(CheckStatementFormulas(definition), QString());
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
    QStringList lines;
    for (const UpgradeScript &script : BuiltInUpgradeScripts())
        lines << script.lines;
    db().execute(QStringLiteral("update GG_ZCFZB set GS1 = 'H24+H25' where ID = 22"));
    db().execute(QStringLiteral("update GG_ZCFZB set GS1 = 'H24+H25+H1' where ID = 16"));
    RunUpgradeScript(lines, db(), nullptr, target);
    EXPECT_EQ(formula(), QStringLiteral("H24-H25"));
    EXPECT_EQ(db().scalar(QStringLiteral("select GS1 from GG_ZCFZB where ID = 16")).toString(), QStringLiteral("H24+H25+H1"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatementSeedTest, kBothKinds, KindName);

} // namespace
