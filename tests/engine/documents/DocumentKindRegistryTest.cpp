// The registry of document kinds: every kind of the program registered once, found by its code,
// and checked against the catalogue and against an account set's real tables, where a mismatch
// names the kind and the table or column.
#include "documents/DocumentKindRegistry.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The expected list fixes the order of the registry as well as its content, so a new kind has to
// be added here at the position where it is registered.
TEST(DocumentKindRegistry, EveryKindIsRegisteredOnceAndFitsTheCatalogue)
{
    QStringList codes;
    for (const DocumentKind *k : DocumentKinds())
        codes << k->kind;
    EXPECT_EQ(codes, (QStringList{QStringLiteral("DHD"), QStringLiteral("SHD"), QStringLiteral("YSD"),
                                  QStringLiteral("RKD"), QStringLiteral("THD"), QStringLiteral("XSD"),
                                  QStringLiteral("XDD"), QStringLiteral("BHD"), QStringLiteral("XTD"),
                                  QStringLiteral("BSD"), QStringLiteral("BYD"), QStringLiteral("LLD"),
                                  QStringLiteral("TJD"), QStringLiteral("TZD"), QStringLiteral("CLD"), QStringLiteral("ASS"),
                                  QStringLiteral("PDD"), QStringLiteral("DBD"), QStringLiteral("SKD"),
                                  QStringLiteral("FKD"), QStringLiteral("SRD"), QStringLiteral("ZCD"),
                                  QStringLiteral("FSD"), QStringLiteral("TXD"), QStringLiteral("ZZD"),
                                  QStringLiteral("HXD"), QStringLiteral("JZPZ"), QStringLiteral("QCWLD"),
                                  QStringLiteral("QCKCD"), QStringLiteral("QCKMD")}));
    // Lower case codes such as "rkd" must find their kind too, while an unknown or an empty code
    // gives a null pointer.
    const struct {
        const char *code;
        const char *title; // nullptr: no such kind
    } cases[] = {{"rkd", "采购入库单"}, {"DHD", "采购订货单"}, {"THD", "采购退货单"}, {"SHD", "采购收货单"},
                 {"YSD", "采购验收单"}, {"XSD", "销售出库单"}, {"skd", "收款单"},
                 {"FKD", "付款单"}, {"xdd", "销售订货单"}, {"BHD", "销售补货单"}, {"XTD", "销售退货单"}, {"XYZ", nullptr}, {"", nullptr}};
    for (const auto &c : cases) {
        const DocumentKind *k = FindDocumentKind(QString::fromLatin1(c.code));
        // Both sides must agree on whether the kind exists. This is an ASSERT, so a title is
        // compared only when there is one.
        ASSERT_EQ(k != nullptr, c.title != nullptr) << c.code;
        if (k) {
            EXPECT_EQ(k->title, QString::fromUtf8(c.title)) << c.code;
        }
    }
    // An empty list means that no kind disagrees with the catalogue.
    EXPECT_EQ(CheckDocumentKinds(Catalogue::builtIn()), QStringList());
}

// An empty fixture of its own, so that only the table check needs an account set and the test
// above runs without a database.
class DocumentKindTablesTest : public AccountSetTest {};

TEST_P(DocumentKindTablesTest, AccountSetTablesAreCheckedByKindAndColumn)
{
    // The untouched account set must pass first, which ties the mismatches found below to the
    // three changes made here.
    EXPECT_EQ(CheckDocumentKinds(db()), QStringList());
    db().execute(QStringLiteral("alter table RKD_MX drop column CKMC"));
    db().execute(QStringLiteral("alter table DHD_ZB drop column JBRBM"));
    db().execute(QStringLiteral("drop table YSD_MX"));
    // The reports follow the registry's order, DHD, YSD, RKD, and not the order of the changes. A
    // missing table is reported once, without a further entry for each of its columns.
    EXPECT_EQ(CheckDocumentKinds(db()),
              (QStringList{QStringLiteral("DHD: no column DHD_ZB.JBRBM"), QStringLiteral("YSD: no table YSD_MX"),
                           QStringLiteral("RKD: no column RKD_MX.CKMC")}));
}

// Runs the table check once for each entry of kBothKinds, with KindName supplying the suffix of
// the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, DocumentKindTablesTest, kBothKinds, KindName);

} // namespace
