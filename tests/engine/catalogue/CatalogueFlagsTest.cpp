// The catalogue's table flags drive whole features: the year-end clean-up empties every IsEnd
// table, the head-office exchange and the document finder take the tables with an UpDownFlag,
// and the rights editor derives one document kind from the first three letters of every table
// with a BillName. These tests hold the flags to those uses.

#include "sql/Catalogue.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace meddesk;

namespace {

// The business documents that the document windows open, the exchange carries and the rights
// editor lists, by kind.
const QStringList kDocumentKinds = {
    QStringLiteral("DHD"), QStringLiteral("SHD"), QStringLiteral("YSD"), QStringLiteral("RKD"), QStringLiteral("THD"),
    QStringLiteral("XDD"), QStringLiteral("BHD"), QStringLiteral("XSD"), QStringLiteral("XTD"), QStringLiteral("CLD"),
    QStringLiteral("ASS"), QStringLiteral("BSD"), QStringLiteral("BYD"), QStringLiteral("LLD"), QStringLiteral("DBD"),
    QStringLiteral("PDD"), QStringLiteral("TZD"), QStringLiteral("TJD"), QStringLiteral("SKD"), QStringLiteral("FKD"),
    QStringLiteral("HXD"), QStringLiteral("SRD"), QStringLiteral("ZCD"), QStringLiteral("ZZD"), QStringLiteral("FSD"),
    QStringLiteral("TXD"),
};

QSet<QString> tablesWhere(const std::function<bool(const TableDef &)> &pred)
{
    QSet<QString> out;
    for (const TableDef &t : Catalogue::builtIn().tables())
        if (pred(t))
            out.insert(t.name);
    return out;
}

QSet<QString> documentHeaders()
{
    QSet<QString> out;
    for (const QString &k : kDocumentKinds)
        out.insert(k + QStringLiteral("_ZB"));
    return out;
}

} // namespace

TEST(CatalogueFlags, StockRowsAreKeyedByTheirSevenColumnsWithEmptyTextDefaults)
{
    const TableDef *t = Catalogue::builtIn().table(u"KC_KCDTB");
    ASSERT_NE(t, nullptr);
    const QStringList keys = {QStringLiteral("BMBM"), QStringLiteral("CKBM"), QStringLiteral("SPBM"), QStringLiteral("SCPH"),
                              QStringLiteral("MJPH"), QStringLiteral("PSID"), QStringLiteral("JGBM")};
    EXPECT_EQ(t->keyColumns(), keys);
    for (const QString &k : keys) {
        const ColumnDef *c = t->column(k);
        ASSERT_NE(c, nullptr) << k.toStdString();
        EXPECT_FALSE(c->allowNull) << k.toStdString();
        EXPECT_EQ(c->type, QStringLiteral("varchar")) << k.toStdString();
        EXPECT_EQ(c->defaultClause, QStringLiteral("default ''")) << k.toStdString();
    }
}

TEST(CatalogueFlags, YearEndEmptiesOnlyTheYearsDocumentsAndLog)
{
    const QSet<QString> emptied = tablesWhere([](const TableDef &t) { return t.isEnd; });
    // Stock, balances, master data, the chart of accounts and the opening documents that the
    // carry-forward has just written must survive the clean-up.
    for (const char *kept : {"KC_KCDTB", "BM_WLDW", "BM_KM", "BM_SP", "BM_YG", "GG_XTBL", "GG_TB_ZB", "GG_LSH",
                             "QCKCD_ZB", "QCKCD_MX", "QCWLD_ZB", "QCWLD_MX", "QCKMD_ZB", "QCKMD_MX", "GSP_FirstMedicine"})
        EXPECT_FALSE(emptied.contains(QString::fromLatin1(kept))) << kept;
    for (const TableDef &t : Catalogue::builtIn().tables()) {
        if (t.isType == u"2") {
            EXPECT_TRUE(t.isEnd) << t.name.toStdString() << ": a business document table is emptied at year end";
        } else if (t.isEnd) {
            EXPECT_TRUE(t.name.startsWith(u"JZPZ_") || t.name == u"GG_LOG")
                << t.name.toStdString() << " (group " << t.isType.toStdString() << ") would be emptied at year end";
        }
    }
}

TEST(CatalogueFlags, DocumentNamesGiveTheRightsEditorOneKindEach)
{
    EXPECT_EQ(tablesWhere([](const TableDef &t) { return !t.billName.isEmpty(); }), documentHeaders());
    QHash<QString, QString> byKind;
    for (const TableDef &t : Catalogue::builtIn().tables()) {
        if (t.billName.isEmpty())
            continue;
        const QString kind = t.name.left(3);
        EXPECT_FALSE(byKind.contains(kind)) << kind.toStdString() << " named by " << t.name.toStdString() << " and "
                                            << byKind.value(kind).toStdString();
        byKind.insert(kind, t.name);
        EXPECT_EQ(t.isType, QStringLiteral("2")) << t.name.toStdString();
    }
}

TEST(CatalogueFlags, ExchangeMarkersMatchTheLineAndSettlementTables)
{
    const Catalogue &cat = Catalogue::builtIn();
    EXPECT_EQ(tablesWhere([](const TableDef &t) { return !t.upDownFlag.isEmpty(); }), documentHeaders());
    for (const QString &kind : kDocumentKinds) {
        const TableDef *t = cat.table(kind + QStringLiteral("_ZB"));
        ASSERT_NE(t, nullptr) << kind.toStdString();
        ASSERT_EQ(t->upDownFlag.size(), 2) << kind.toStdString();
        // First digit: the lines travel with the header; second digit: the settlement lines.
        EXPECT_EQ(t->upDownFlag[0] == u'1', cat.table(kind + QStringLiteral("_MX")) != nullptr) << kind.toStdString();
        EXPECT_EQ(t->upDownFlag[1] == u'1', cat.table(kind + QStringLiteral("_JS")) != nullptr) << kind.toStdString();
    }
}
