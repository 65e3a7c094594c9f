// A new account set, formal or demonstration, on either database kind, holds exactly the rows of
// its seed files: every table with a file has those rows, value for value, and no others; every
// table without one starts empty.

#include "engine/catalogue/SeedSupport.h"

#include "accounts/AccountSets.h"
#include "base/DateText.h"
#include "base/Decimal.h"
#include "base/RowFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>

#include <tuple>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// One comparable text per value, as the column's catalogue type defines it.
QString canonical(const ColumnDef &c, const QVariant &v)
{
    // Null and invalid values share the text \N, so a null never compares equal to an empty
    // string, which stays empty.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\\N");
    switch (c.fieldType()) {
    // Stored and seed values are both rounded to the column's scale before they become text, so
    // digits beyond that scale never count as a mismatch.
    case FieldType::Number: return Decimal::fromVariant(v).rounded(c.scale).toString();
    case FieldType::Integer: return QString::number(v.toLongLong());
    case FieldType::DateTime: return DateTimeText(DateTimeFromVariant(v));
    case FieldType::Binary: return QString::fromLatin1(v.toByteArray().toBase64());
    case FieldType::Text: break;
    }
    // A text column can still carry a Decimal. QVariant::toString() knows no custom type without a
    // registered converter, so the Decimal is unwrapped first.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

// Joins the canonical texts of the key columns, so keys 12 and A give "12|A". Stored and seed rows
// go through the same conversion and can be matched by text. Each key column must exist in the
// table definition, since the lookup is dereferenced unchecked.
QString rowKey(const TableDef &t, const RowSet &rows, int r)
{
    QStringList parts;
    for (const QString &k : t.keyColumns())
        parts << canonical(*t.column(k), rows.value(r, k));
    return parts.join(u'|');
}

// Builds the account set of one database kind, formal or demonstration, before each test.
template <typename Param>
class SeededSet : public ::testing::TestWithParam<Param> {
protected:
    // SetUp reads both hooks. That works because the derived fixture is complete by then; a
    // constructor of this class could not reach the overrides.
    virtual DBKind kind() const = 0;
    virtual bool demo() const = 0;

    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(kind());
        fresh = std::make_unique<FreshDatabase>(kind());
        QStringList failures;
        ASSERT_TRUE(BuildAccountSet(fresh->db(), Catalogue::builtIn(), demo(), 0, [&](const QString &m) {
            failures << m;
            return true;
        })) << failures.join(u'\n').toStdString();
        // A build that returns true may still have reported messages through the callback, and
        // those count as failures too. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    }

    Connection &db() { return fresh->db(); }

    // Declared before the database so that it is destroyed after it: members go in reverse order.
    TempProgramFolder folder;
    std::unique_ptr<FreshDatabase> fresh;
};

class SeededAccountSet : public SeededSet<std::tuple<DBKind, bool>> {
protected:
    DBKind kind() const override { return std::get<0>(GetParam()); }
    bool demo() const override { return std::get<1>(GetParam()); }
};

class SeededDemoSet : public SeededSet<DBKind> {
protected:
    DBKind kind() const override { return GetParam(); }
    bool demo() const override { return true; }
};

} // namespace

TEST_P(SeededAccountSet, HoldsExactlyTheSeedRows)
{
    // Counts only the tables that had a seed file, for the check at the end.
    int seeded = 0;
    for (const TableDef &t : Catalogue::builtIn().tables()) {
        if (!t.isUse || t.name == u"GG_TB_ZB" || t.name == u"GG_TB_MX")
            continue;
        // The demonstration set's opening account balances are worked out from its opening
        // documents when it is built (DemoBooksTest).
        if (demo() && (t.name == u"QCKMD_ZB" || t.name == u"QCKMD_MX"))
            continue;
        SCOPED_TRACE(t.name.toStdString());
        const RowSet stored = db().select(QStringLiteral("select * from ") + t.name);
        const QString path = SeedFileFor(t.name, demo());
        if (path.isEmpty()) {
            EXPECT_EQ(stored.rowCount(), 0) << "a table without seed rows starts empty";
            continue;
        }
        ++seeded;
        const RowFileData seed = ReadRowFile(path);
        // Equal counts are half of the proof. Together with every seed row being found under its
        // own key below, they leave no room for extra stored rows. A difference ends the whole
        // test, so later tables are not compared.
        ASSERT_EQ(stored.rowCount(), seed.rows.rowCount()) << path.toStdString();

        // The select has no order, so stored rows are found by key and not by position.
        QHash<QString, int> byKey;
        for (int r = 0; r < stored.rowCount(); ++r)
            byKey.insert(rowKey(t, stored, r), r);
        QStringList mismatches;
        // The limit of ten is tested between rows only. With nine mismatches noted, a row
        // differing in three columns still brings the list to twelve.
        for (int r = 0; r < seed.rows.rowCount() && mismatches.size() < 10; ++r) {
            const QString key = rowKey(t, seed.rows, r);
            const auto it = byKey.constFind(key);
            if (it == byKey.constEnd()) {
                mismatches << QStringLiteral("row %1 missing").arg(key);
                continue;
            }
            // Only the columns present in the seed file are compared, and each must be in the
            // catalogue.
            for (const RowSetColumn &rc : seed.rows.columns()) {
                const ColumnDef &c = *t.column(rc.name);
                const QString want = canonical(c, seed.rows.value(r, rc.name));
                const QString got = canonical(c, stored.value(*it, rc.name));
                if (want != got)
                    mismatches << QStringLiteral("row %1 %2: stored \"%3\", seed \"%4\"").arg(key, c.name, got, want);
            }
        }
        EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(u'\n').toStdString();
    }
    // Without this, seed files that could not be found would go unnoticed wherever the tables are
    // empty as well.
    EXPECT_GT(seeded, 10);
}

TEST_P(SeededAccountSet, OptionsRowIsReadyForTheFirstLogin)
{
    const RowSet o = db().select(QStringLiteral("select * from GG_XTBL"));
    ASSERT_EQ(o.rowCount(), 1);
    EXPECT_EQ(o.text(0, u"SoftVersion"), QStringLiteral("Ver18.0312"));
    EXPECT_EQ(o.text(0, u"JJ_GZFS"), QStringLiteral("DJ"));
    EXPECT_EQ(o.text(0, u"SJ_GZFS"), QStringLiteral("DJ"));
    EXPECT_EQ(o.integer(0, u"IDLX"), 0);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(o.integer(0, QStringLiteral("PageSize%1").arg(n)), 30) << n;
    for (const char *flag : {"QYBJ", "GspCheck", "ALLOW_FKC", "QR_DBD", "ForcePage", "LIMIT_YG", "LIMIT_GW"})
        EXPECT_EQ(o.text(0, QString::fromLatin1(flag)), QStringLiteral("F")) << flag;
    // The demonstration company prints and passes the company-data test; a formal set starts blank.
    EXPECT_EQ(o.text(0, u"DWMC").isEmpty(), !demo());
    // One comparison serves both kinds: a demonstration set must have text here, a formal set must
    // have none.
    EXPECT_EQ(o.text(0, u"DZ").isEmpty(), !demo());
    EXPECT_EQ(o.text(0, u"DH").isEmpty(), !demo());
    // The loader takes the quantity and price decimals from the rows listing SL and DJ.
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from GG_TB_XS where FW like '%,SL,%'")));
    // The pattern needs a comma on both sides: ",SL,DJ," matches, "SL,DJ" does not.
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from GG_TB_XS where FW like '%,DJ,%'")));
}

TEST_P(SeededDemoSet, StockAgreesWithItsOpeningDocuments)
{
    // Every stock row stands for one line of an audited opening-stock document of its department,
    // with the same batch, quantity and value, and its cost is value over quantity.
    const RowSet rows = db().select(QStringLiteral(
        "select K.BMBM, K.KCSL, K.KCJE, K.CBJJ, M.SL, M.JE, M.DJ, Z.SH from KC_KCDTB K "
        "left join QCKCD_MX M on M.SPBM = K.SPBM and M.SCPH = K.SCPH and M.MJPH = K.MJPH and M.PSID = K.PSID "
        "and M.CKBM = K.CKBM left join QCKCD_ZB Z on Z.ID = M.ID and Z.BMBM = K.BMBM"));
    // With no stock rows the loop below would pass without checking anything.
    ASSERT_GT(rows.rowCount(), 0);
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The left joins keep a stock row that has no matching document line or department. Its SH
        // is then null, so it fails here instead of dropping out of the result.
        EXPECT_EQ(rows.text(r, u"SH"), QStringLiteral("T")) << r;
        EXPECT_EQ(rows.decimal(r, u"SL"), rows.decimal(r, u"KCSL")) << r;
        EXPECT_EQ(rows.decimal(r, u"JE").rounded(2), rows.decimal(r, u"KCJE").rounded(2)) << r;
        // Cost is compared to four decimals: a value of 100 over a quantity of 3 must give
        // 33.3333.
        EXPECT_EQ((rows.decimal(r, u"KCJE") / rows.decimal(r, u"KCSL")).rounded(4), rows.decimal(r, u"CBJJ").rounded(4))
            << r;
    }
    // Looks from the document side: a line without a stock row never enters the join above, so the
    // loop cannot see it.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from QCKCD_MX")).toInt(), rows.rowCount());
    const RowSet totals = db().select(QStringLiteral(
        "select Z.ID, Z.ZSL, Z.ZJE, sum(M.SL) as SL, sum(M.JE) as JE from QCKCD_ZB Z join QCKCD_MX M on M.ID = Z.ID "
        "group by Z.ID, Z.ZSL, Z.ZJE"));
    for (int r = 0; r < totals.rowCount(); ++r) {
        EXPECT_EQ(totals.decimal(r, u"ZSL"), totals.decimal(r, u"SL")) << totals.text(r, u"ID").toStdString();
        EXPECT_EQ(totals.decimal(r, u"ZJE").rounded(2), totals.decimal(r, u"JE").rounded(2));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SeededAccountSet,
                         ::testing::Combine(::testing::Values(DBKind::File, DBKind::Server), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<DBKind, bool>> &info) {
                             // The file kind with false becomes "File_Formal". The four
                             // combinations need distinct names, as GoogleTest rejects duplicates.
                             return std::string(std::get<0>(info.param) == DBKind::File ? "File" : "Server")
                                    + (std::get<1>(info.param) ? "_Demo" : "_Formal");
                         });
INSTANTIATE_TEST_SUITE_P(Kinds, SeededDemoSet, kBothKinds, KindName);
