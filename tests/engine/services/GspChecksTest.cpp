/*
 * Runs the qualification checks on suppliers, customers and goods against approval rows, and the
 * company-data, scope and document-date checks on plain values. In these checks true means
 * blocked, so a case expects true exactly when it names a message. The fixture fills the approval
 * tables before each database test, and those tests run once per database kind. A MessageLog must
 * exist before the call it watches, because it collects what the check shows.
 */
#include "services/GspChecks.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Expiry is judged against the document date, so stored dates of 2026-03-05 and 2026-03-04 fall
// just on either side of the limit.
const QDate kDocDate(2026, 3, 5);

// An empty shr stands for an approval that exists but has not been audited.
struct Approval {
    const char *code;
    const char *shr;
    // Column name and date text. The dates are kept as text because some cases need words such as
    // 长期 or a day that does not exist.
    std::vector<std::pair<const char *, const char *>> dates;
};

// Columns and values grow in step, so the n-th mark always belongs to the n-th column. P_TWO has
// three dates and gives five columns and five marks; columns that are not listed stay out of the
// insert.
void Store(Connection &db, const QString &table, const Approval &a)
{
    QStringList columns{QStringLiteral("DWBM"), QStringLiteral("SHR")};
    QVariantList values{QString::fromLatin1(a.code), QString::fromUtf8(a.shr)};
    for (const auto &[column, date] : a.dates) {
        columns << QString::fromLatin1(column);
        values << QString::fromUtf8(date);
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(u','), marks.join(u',')), values);
}

// Shared by the supplier and customer tests. P_NONE is a code for which the fixture stores no row.
struct PartnerCase {
    const char *name;
    const char *code;
    int kind;
    bool gspCheck;
    QDate date;
    const char *message; // nullptr: passes
};

} // namespace

class ServicesGspChecks : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A failed assertion or a skip in the base SetUp only leaves that function, so it must be
        // tested here before db() is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        const std::vector<Approval> approvals = {
            {"P_OPEN", "", {}},
            {"P_OK", "王五", {{"XQ1", "2026-03-05"}, {"XQ3", "长期"}, {"XQ4", ""}}},
            {"P_XQ1", "王五", {{"XQ1", "2026-03-04"}, {"XQ3", "长期"}}},
            {"P_TWO", "王五", {{"XQ1", "长期"}, {"XQ4", "2025-12-31"}, {"XQ6", "2020-01-01"}}},
            {"P_XQ7", "王五", {{"XQ7", "2026-3-4"}}},
            {"P_BAD", "王五", {{"XQ1", "明年"}, {"XQ3", "2026-02-30"}}},
        };
        // Both tables get the same rows, so a partner code means the same state in the supplier
        // and the customer test.
        for (const Approval &a : approvals) {
            Store(db(), QStringLiteral("GSP_FirstEnterprise"), a);
            Store(db(), QStringLiteral("GSP_Customer"), a);
        }
        // The customer approval has a second date that names no certificate and is never tested.
        Store(db(), QStringLiteral("GSP_Customer"), {"P_XQ2", "王五", {{"XQ2", "2000-01-01"}, {"XQ8", "2000-01-01"}}});
    }
};

// A missing approval blocks only kind 1 and only with gspCheck on. A row that exists is tested
// even with gspCheck off, first for its audit and then for its dates.
TEST_P(ServicesGspChecks, SupplierApproval)
{
    // P_TWO holds two expired dates, 2025-12-31 and 2020-01-01, yet exactly one message is
    // expected. 长期, empty and unreadable texts never count as expired.
    const std::vector<PartnerCase> cases = {
        {"no approval, strict working off", "P_NONE", 1, false, kDocDate, nullptr},
        {"no approval, strict working on", "P_NONE", 1, true, kDocDate, "该单位还没有进行首营企业审批！"},
        {"no approval, not a supplier kind", "P_NONE", 2, true, kDocDate, nullptr},
        {"not audited blocks whatever the option", "P_OPEN", 1, false, kDocDate,
         "该单位在首营企业审批表中还没有审核通过！"},
        {"expiring on the document date is valid", "P_OK", 1, true, kDocDate, nullptr},
        {"expired the day before", "P_XQ1", 1, false, kDocDate, "该单位的[医疗器械生产/经营许可证]已经过期！"},
        {"the first expired certificate is named", "P_TWO", 1, false, kDocDate, "该单位的[税务登记证]已经过期！"},
        {"a short date form", "P_XQ7", 1, false, kDocDate, "该单位的[法人授权委托书]已经过期！"},
        {"unreadable dates are ignored", "P_BAD", 1, true, kDocDate, nullptr},
        {"valid on an earlier document", "P_XQ1", 1, false, QDate(2026, 3, 4), nullptr},
    };
    for (const PartnerCase &c : cases) {
        MessageLog log;
        EXPECT_EQ(CheckSupplierQualification(db(), QString::fromLatin1(c.code), c.kind, c.date, c.gspCheck),
                  c.message != nullptr)
            << c.name;
        if (c.message) {
            // ASSERT rather than EXPECT, because said[0] must not be read from an empty list.
            ASSERT_EQ(log.said.size(), 1) << c.name;
            EXPECT_EQ(log.said[0].text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(log.said[0].caption, QStringLiteral("提示")) << c.name;
            EXPECT_EQ(log.said[0].kind, MessageKind::Warning) << c.name;
        } else {
            EXPECT_TRUE(log.said.isEmpty()) << c.name;
        }
    }
}

// The kinds work the other way round from the supplier test: without an approval row kind 1 passes
// and kind 2 is refused, both with gspCheck on.
TEST_P(ServicesGspChecks, CustomerApproval)
{
    const std::vector<PartnerCase> cases = {
        {"sales order passes kind 1", "P_NONE", 1, true, kDocDate, nullptr},
        {"sales outbound refuses with kind 2", "P_NONE", 2, true, kDocDate, "该单位还没有进行购货方资质审批！"},
        {"no approval, strict working off", "P_NONE", 2, false, kDocDate, nullptr},
        {"not audited", "P_OPEN", 1, false, kDocDate, "该单位在购货方资质审批表中还没有审核通过！"},
        {"expired", "P_TWO", 2, true, kDocDate, "该单位的[税务登记证]已经过期！"},
        {"valid", "P_OK", 2, true, kDocDate, nullptr},
        {"the second and eighth dates are no certificates", "P_XQ2", 2, true, kDocDate, nullptr},
    };
    for (const PartnerCase &c : cases) {
        MessageLog log;
        EXPECT_EQ(CheckCustomerQualification(db(), QString::fromLatin1(c.code), c.kind, c.date, c.gspCheck),
                  c.message != nullptr)
            << c.name;
        // Comparing the whole list checks the number of messages and their text at once.
        EXPECT_EQ(log.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.name;
    }
}

TEST_P(ServicesGspChecks, DeviceApproval)
{
    db().execute(QStringLiteral("insert into GSP_FirstMedicine(SPBM, SHR) values('SP_OK', '王五')"));
    db().execute(QStringLiteral("insert into GSP_FirstMedicine(SPBM, SHR) values('SP_OPEN', '')"));
    // SHR is left out to test an auditor that was never entered; it must block just like the empty
    // text of SP_OPEN.
    db().execute(QStringLiteral("insert into GSP_FirstMedicine(SPBM) values('SP_NULL')"));
    struct Case {
        const char *code;
        bool gspCheck;
        const char *message;
    };
    const Case cases[] = {
        {"SP_OK", true, nullptr},
        {"SP_NONE", false, nullptr},
        {"SP_NONE", true, "该器械还没有进行首营品种审批！"},
        {"SP_OPEN", false, "该器械在首营品种审批表中还没有审核通过！"},
        {"SP_NULL", false, "该器械在首营品种审批表中还没有审核通过！"},
    };
    // SP_NONE appears with both settings because gspCheck decides only about a missing row.
    for (const Case &c : cases) {
        MessageLog log;
        EXPECT_EQ(CheckGoodsQualification(db(), QString::fromLatin1(c.code), c.gspCheck), c.message != nullptr)
            << c.code;
        EXPECT_EQ(log.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.code;
    }
}

// Runs every TEST_P of the fixture once for each database kind.
INSTANTIATE_TEST_SUITE_P(Kinds, ServicesGspChecks, kBothKinds, KindName);

// Name, address and phone are each required; an empty short name alone does not block.
TEST(ServicesGspRules, CompanyDataBeforePrinting)
{
    const CompanyInfo full{QStringLiteral("某某医疗器械有限公司"), QStringLiteral("某某"), QStringLiteral("某路1号"),
                           QStringLiteral("0571-1234567")};
    MessageLog log;
    EXPECT_FALSE(CheckCompanyInfo(full));
    CompanyInfo noShortName = full;
    noShortName.shortName.clear();
    EXPECT_FALSE(CheckCompanyInfo(noShortName));
    EXPECT_TRUE(log.said.isEmpty());
    // Each round starts from a fresh copy of the full data, so exactly one field is missing and
    // each is shown to block by itself.
    for (QString CompanyInfo::*field : {&CompanyInfo::name, &CompanyInfo::address, &CompanyInfo::phone}) {
        CompanyInfo missing = full;
        missing.*field = QString();
        // The log outlives the round, so without clearing it the second round would count two
        // messages.
        log.clear();
        EXPECT_TRUE(CheckCompanyInfo(missing));
        ASSERT_EQ(log.said.size(), 1);
        EXPECT_EQ(log.said[0].text, QStringLiteral("请先在[系统维护->帐套选项->常规]中设置本单位的全称、简称、地址及电话！"));
        // This caption ends in a full-width colon, unlike the caption of the partner checks.
        EXPECT_EQ(log.said[0].caption, QStringLiteral("提示："));
    }
}

TEST(ServicesGspRules, BusinessScopeAndApprovalDocument)
{
    struct Case {
        const char *device, *company, *partner;
        bool purchase; // false: the sales test
        const char *message;
    };
    // An empty device code or an empty list on either side means no restriction. Device 02 passes
    // the company list 01,02 and is then refused by the partner list 01; with an empty company
    // list only the partner decides.
    const Case cases[] = {
        {"", "01,02", "03", true, nullptr},
        {"02", "01,02", "", true, nullptr},
        {"03", "01,02", "03", true, "该器械不属于本企业的经营范围！"},
        {"02", "", "01", true, "该器械不属于当前供货商的经营范围！"},
        {"02", "01,02", "01", true, "该器械不属于当前供货商的经营范围！"},
        {"02", "", "", true, nullptr},
        {"02", "", "01", false, "该器械不属于当前客户的经营范围！"},
        {"02", "", "", false, nullptr},
        {"", "", "01", false, nullptr},
    };
    for (const Case &c : cases) {
        MessageLog log;
        const QString device = QString::fromUtf8(c.device);
        // The sales check takes no company list, so only the customer's scope can refuse a sale.
        const bool blocked = c.purchase
                                 ? CheckPurchaseScope(device, QString::fromUtf8(c.company), QString::fromUtf8(c.partner))
                                 : CheckSalesScope(device, QString::fromUtf8(c.partner));
        EXPECT_EQ(blocked, c.message != nullptr) << c.device << "/" << c.company << "/" << c.partner;
        EXPECT_EQ(log.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message) {
            EXPECT_EQ(log.said[0].caption, QStringLiteral("提示："));
        }
    }

    MessageLog log;
    EXPECT_FALSE(CheckApprovalDocumentExpiry(QString(), kDocDate));
    // The document date itself is still valid; the day before is not. Empty and unreadable texts
    // pass without a message.
    EXPECT_FALSE(CheckApprovalDocumentExpiry(QStringLiteral("2026-03-05"), kDocDate));
    EXPECT_FALSE(CheckApprovalDocumentExpiry(QStringLiteral("不详"), kDocDate));
    EXPECT_TRUE(log.said.isEmpty());
    EXPECT_TRUE(CheckApprovalDocumentExpiry(QStringLiteral("2026-03-04"), kDocDate));
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("该器械批准文件的效期已过！")});
}
