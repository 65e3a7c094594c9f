/*
 * Runs three partner reports over a small set of documents whose results were worked out by hand:
 * the running account through RunReport, the open items through LoadOpenItems and the paged
 * balance list through LoadPartnerBalancePage. SetUp writes the documents with plain inserts
 * before each test, so changing one amount there shifts expected texts in the first two tests; the
 * balance list reads partner rows of its own. Results become text, cells joined by slashes and
 * rows by line breaks, and are compared whole. The first two tests withdraw the opening document's
 * audit mark partway through, so checks that need it must stay ahead of that step.
 */
#include "context/LoginContext.h"
#include "reports/PartnerAccountReports.h"
#include "reports/ReportQuery.h"
#include "services/ServiceError.h"
#include "support/TestSupport.h"
#include "ReportRowsText.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Compares a report as one string, so an extra, absent or misplaced row fails just as a wrong cell
// does. A null and an empty text both give an empty cell, while a zero that the report keeps
// prints as 0.
QString Text(const RowSet &rows, const QStringList &columns)
{
    return Lines(rows, columns).join(u'\n');
}

// Builds the amount as a Decimal from its text, so it never passes through binary floating point
// before it is bound.
QVariant Money(const char *text)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

QDateTime Day(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

} // namespace

// One partner's year worked out by hand (partner C1 unless named; the working date 2026-03-05):
//   opening document Q1 of 2026-01-01: 应收账款 80, 预收账款 15 (both open);
//   2025-12-20 销售出库单 S8 10 (before the opening year); 2026-02-10 销售出库单 S0 100, settled 40;
//   03-02 销售出库单 S1 200, open, 25 of it paid by stored value; 03-03 收款单 K1 150 against the
//   receivable, 收款单 K2 an advance of 50 (its YSE ignored); 03-04 采购入库单 R1 70 paid at once,
//   write-offs H1 (预收冲应收 30) and H2 (kind 3), 销售退货单 T1 giving 5 back to the stored value;
//   03-05 收入单 I1 of C2 and a 销售订货单 O1 without partner; 03-06 销售出库单 S9 5, open.
class PartnerAccountReportTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so without this check
        // the inserts would still run on an account set that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into QCWLD_ZB(ID, RQ, SH) values ('Q1', ?, 'T')"), {Day(2026, 1, 1)});
        db().execute(QStringLiteral("insert into QCWLD_MX(ID, XH, KXLX, DWBM, YJS, EJS, WJS, JBRMC) values "
                                    "('Q1', 1, '应收账款', 'C1', 80, 0, 80, '甲'), ('Q1', 2, '预收账款', 'C1', 15, 0, 15, '甲')"));
        // Writes one audited header into the table named. The settled amount goes into both XJS
        // and EJS, and nothing checks that due equals settled plus open; the calls keep to it, as
        // S0 does with 100 = 40 + 60.
        auto sale = [&](const char *table, const char *id, const QDateTime &date, const char *partner, const char *due,
                        const char *settled, const char *open) {
            db().execute(QStringLiteral("insert into %1(ID, RQ, SH, DWBM, YJS, XJS, EJS, WJS, ZY) values (?, ?, 'T', ?, ?, ?, ?, ?, ?)")
                             .arg(QString::fromLatin1(table)),
                         {QString::fromLatin1(id), date, QString::fromLatin1(partner), Money(due), Money(settled), Money(settled),
                          Money(open), QStringLiteral("摘要") + QString::fromLatin1(id)});
        };
        sale("XSD_ZB", "S8", Day(2025, 12, 20), "C1", "10", "0", "10");
        sale("XSD_ZB", "S0", Day(2026, 2, 10), "C1", "100", "40", "60");
        sale("XSD_ZB", "S1", QDateTime(QDate(2026, 3, 2), QTime(15, 20)), "C1", "200", "0", "200");
        sale("RKD_ZB", "R1", Day(2026, 3, 4), "C1", "70", "70", "0");
        sale("XTD_ZB", "T1", Day(2026, 3, 4), "C1", "5", "5", "0");
        sale("XSD_ZB", "S9", Day(2026, 3, 6), "C1", "5", "0", "5");
        // The cash line of 30 beside the stored-value line of 25 shows that other payment methods
        // are not taken as consumption: the open items expect 25 for S1, not 55.
        db().execute(QStringLiteral("insert into XSD_JS(ID, XH, BM, MC, LX, JSJE) values ('S1', 1, '09', '储值卡', 2, 25), "
                                    "('S1', 2, '01', '现金', 0, 30)"));
        db().execute(QStringLiteral("insert into XTD_JS(ID, XH, BM, MC, LX, JSJE) values ('T1', 1, '09', '储值卡', 2, 5)"));
        // K2 must count with its ZJE of 50, which moves the advance from 15 to 65; taking the YSE
        // of 99 would give 114.
        db().execute(QStringLiteral("insert into SKD_ZB(ID, RQ, SH, DWBM, ZJE, WJS, BJ, YSE, YFE) values "
                                    "('K1', ?, 'T', 'C1', 150, 0, 'F', 150, 0), ('K2', ?, 'T', 'C1', 50, 50, 'T', 99, 0)"),
                     {Day(2026, 3, 3), Day(2026, 3, 3)});
        db().execute(QStringLiteral("insert into HXD_ZB(ID, RQ, SH, DWBM, LX, ZJE) values ('H1', ?, 'T', 'C1', 0, 30), "
                                    "('H2', ?, 'T', 'C1', 3, 9)"),
                     {Day(2026, 3, 4), Day(2026, 3, 4)});
        db().execute(QStringLiteral("insert into SRD_ZB(ID, RQ, SH, DWBM, ZJE, XJS, WJS) values ('I1', ?, 'T', 'C2', 30, 10, 20)"),
                     {Day(2026, 3, 5)});
        db().execute(QStringLiteral("insert into XDD_ZB(ID, RQ, SH, DWBM, YJS, WJS) values ('O1', ?, 'T', '', 20, 20)"), {Day(2026, 3, 5)});
    }

    // Runs the report as an administrator with a fixed working date. An empty partner asks for
    // every partner, and a refusal by RunReport reaches the caller as a ServiceError.
    ResultTable analysis(const QDate &from, const QDate &to, const char *partner)
    {
        LoginContext login;
        login.UserLoginName = kAdminLoginName;
        login.UserCode = kAdminUserCode;
        login.WorkingDate = QDate(2026, 3, 5);
        const ReportDefinition &def = *FindReport(u"TFormJS106");
        ResultTable t = MakeResultTable(def);
        ReportRequest r;
        r.from = from;
        r.to = to;
        r.partner = QString::fromLatin1(partner);
        RunReport(def, ReportEnvFromLogin(&db(), login), r, t);
        return t;
    }
};

TEST_P(PartnerAccountReportTest, RunningAccountSplitsOpeningAndPeriodWithABalancePerAccount)
{
    // The two closing rows carry the machine's current date, not the login's working date, so
    // their expected text has to be made at run time.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList columns = {"RQ",    "LX",    "ID",    "YS_ZJ", "YS_JS", "YS_YE", "YF_ZJ", "YF_JS", "YF_YE",
                                 "US_ZJ", "US_JS", "US_YE", "UF_ZJ", "UF_JS", "UF_YE", "BDWJS"};
    // The opening line adds Q1's 80 and S0's 100 to 180, less the settled 40, which leaves 140; S8
    // stays out because it lies before the audited opening document. The receivable then runs 140
    // + 200 = 340, less K1's 150 = 190, less H1's 30 = 160. H1 lowers the advance by the same 30,
    // from 65 to 35.
    const ResultTable t = analysis(QDate(2026, 3, 2), QDate(2026, 3, 5), "C1");
    const QStringList expected = {
        QStringLiteral("/期初发生额及余额//180/40/140////15//15////"),
        QStringLiteral("2026-03-02/销售出库单/S1/200//340//////////200"),
        QStringLiteral("2026-03-03/收款单/K1//150/190//////////"),
        QStringLiteral("2026-03-03/收款单/K2///////50//65////50"),
        QStringLiteral("2026-03-04/采购入库单/R1////70/70////////"),
        QStringLiteral("2026-03-04/销售退货单/T1////5/5////////"),
        QStringLiteral("2026-03-04/核销单/H1//30/160/////30/35////"),
        QStringLiteral("2026-03-04/核销单/H2/////////////"),
        today + QStringLiteral("/本期发生额//200/180//75/75//50/30/////"),
        today + QStringLiteral("/累计发生额及余额//380/220/160/75/75//65/30/35////"),
    };
    EXPECT_EQ(Text(t.rows(), columns).toStdString(), expected.join(u'\n').toStdString());
    // The closing balances net to one figure: 160 receivable less 35 received in advance is 125.
    EXPECT_EQ(PartnerAnalysisBalance(t.rows()).toString(), QStringLiteral("125"));

    // Every partner: income without a partner named stays out, so does the order without one.
    const ResultTable all = analysis(QDate(2026, 3, 5), QDate(2026, 3, 5), "");
    // The opening line repeats C1's closing figures 380/220/160, as no other partner has earlier
    // documents. I1 then adds 30 less 10, which raises the balance from 160 to 180.
    EXPECT_EQ(Text(all.rows(), {"LX", "ID", "YS_ZJ", "YS_JS", "YS_YE", "BDWJS"}).toStdString(),
              QStringLiteral("期初发生额及余额//380/220/160/\n收入单/I1/30/10/180/20\n本期发生额//30/10//\n累计发生额及余额//410/230/180/")
                  .toStdString());

    // A range across years is refused while the end year has an audited opening document ...
    try {
        analysis(QDate(2025, 12, 1), QDate(2026, 3, 5), "C1");
        ADD_FAILURE() << "a range across years ran";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("日期范围不能跨年度！"));
    }
    // ... and without one everything before the from date is opening, the earlier year included.
    db().execute(QStringLiteral("update QCWLD_ZB set SH = 'F'"));
    // Without its audit mark Q1 also loses its 80, so the balance starts empty and comes from
    // documents alone: S8's 10 plus S0's 100 less 40 gives 70.
    const ResultTable open = analysis(QDate(2025, 12, 1), QDate(2026, 2, 28), "C1");
    EXPECT_EQ(Text(open.rows(), {"RQ", "LX", "ID", "YS_ZJ", "YS_JS", "YS_YE"}).toStdString(),
              (QStringLiteral("/期初发生额及余额////\n2025-12-20/销售出库单/S8/10//10\n2026-02-10/销售出库单/S0/100/40/70\n") + today +
               QStringLiteral("/本期发生额//110/40/\n") + today + QStringLiteral("/累计发生额及余额//110/40/70"))
                  .toStdString());
}

// Totals add the open amounts, not the due ones: 80 + 60 + 200 + 5 = 345, with S0 counting 60 of
// its 100. For advances the consumption is 25 spent less 5 given back, so 65 - 20 leaves 45; a
// return carries negative consumption and so raises the balance.
TEST_P(PartnerAccountReportTest, OpenItemsPerAccountWithTheStoredValueConsumption)
{
    struct Case {
        const char *name;
        OpenItemsAccount account;
        QString lines;   // RQ/SORT/LX/ID/YJS/WJS/XFE/JYE
    } cases[] = {
        {"receivables: the total first, the opening line, a document after the working date, none of last year",
         OpenItemsAccount::Receivables,
         QStringLiteral("//合  计///345//\n2026-01-01/0/期初往来余额单/Q1/80/80//\n2026-02-10/1/销售出库单/S0/100/60//\n"
                        "2026-03-02/1/销售出库单/S1/200/200//\n2026-03-06/1/销售出库单/S9/5/5//")},
        {"advance receipts: the flagged receipt, stored value spent on a sale and given back on a return",
         OpenItemsAccount::AdvanceReceipts,
         QStringLiteral("//合  计///65/20/45\n2026-01-01/0/期初往来余额单/Q1/15/15//15\n2026-03-02/2/销售出库单/S1///25/-25\n"
                        "2026-03-03/1/收款单/K2/50/50//50\n2026-03-04/3/销售退货单/T1///-5/5")},
        {"prepayments: nothing open, the total alone with 0", OpenItemsAccount::Prepayments, QStringLiteral("//合  计///0//")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(LoadOpenItems(db(), c.account, QStringLiteral("C1"), QDate(2026, 3, 5)),
                        {"RQ", "SORT", "LX", "ID", "YJS", "WJS", "XFE", "JYE"})
                      .toStdString(),
                  c.lines.toStdString());
    }
    // Without an opening document in the working year, last year's documents count too.
    db().execute(QStringLiteral("update QCWLD_ZB set SH = 'F'"));
    // Q1's 80 drops out and S8's 10 comes in, so the total moves from 345 to 275.
    EXPECT_EQ(Text(LoadOpenItems(db(), OpenItemsAccount::Receivables, QStringLiteral("C1"), QDate(2026, 3, 5)), {"ID", "WJS"})
                  .toStdString(),
              QStringLiteral("/275\nS8/10\nS0/60\nS1/200\nS9/5").toStdString());
}

// The stored balance WLYE appears as HJYE: positive when the partner owes us, negative and in
// brackets when we owe the partner, blank for 0 or null. A page size of 0 turns paging off, and
// the record and page counts are then 0.
TEST_P(PartnerAccountReportTest, BalanceListPagesWithItsDirectionTextsAndBothFooterModes)
{
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YUSYE, YUFYE, YINSYE, YINFYE, WLYE) values "
                                "('PB1', '甲供', 1, 'T', 0, 0, 0, 50, -50), ('PB2', '乙客', 2, 'T', 0, 0, 120, 0, 120), "
                                "('PB3', '丙客', 2, 'T', 0, 0, 0, 0, 0), ('PB4', '丁供', 1, 'T', null, null, null, null, null), "
                                "('PB5', '戊客', 2, 'T', 7.5, 0, 0, 0, -7.5)"));
    struct Case {
        const char *name;
        int kind, direction, pageSize, page;
        bool overAll;
        QString rows;      // BM/HJYE
        QString footers;   // YUSYE, YUFYE, YINSYE, YINFYE, HJYE
        int records, pages;
    } cases[] = {
        {"the first page: a negative balance in brackets, footers over the page", 0, 0, 2, 1, false,
         QStringLiteral("PB1/(50.00)\nPB2/120.00"), QStringLiteral("//120.00/50.00/70.00"), 5, 3},
        {"the last page after a page move: footers over every match", 0, 0, 2, 3, true, QStringLiteral("PB5/(7.50)"),
         QStringLiteral("7.50//120.00/50.00/62.50"), 5, 3},
        {"我欠对方 without paging: the balances and their total positive", 0, 1, 0, 1, false,
         QStringLiteral("PB1/50.00\nPB5/7.50"), QStringLiteral("7.50///50.00/57.50"), 0, 0},
        {"互不欠款 takes an empty balance too and shows none", 0, 3, 0, 1, true, QStringLiteral("PB3/\nPB4/"),
         QStringLiteral("////"), 0, 0},
        {"对方欠我 among customers", 2, 2, 10, 1, false, QStringLiteral("PB2/120.00"), QStringLiteral("//120.00//120.00"), 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PartnerBalanceRequest r;
        r.kind = c.kind;
        r.direction = c.direction;
        r.filterItem = QStringLiteral("编码");
        r.filterText = QStringLiteral("PB");
        r.pageSize = c.pageSize;
        r.page = c.page;
        r.totalsOverAll = c.overAll;
        PartnerBalancePage page = LoadPartnerBalancePage(db(), r);
        // Moving to another page hands back the counts from loading the first one, and this result
        // replaces the direct load above. The 5 records and 3 pages must come through that path
        // unchanged.
        if (c.page > 1) {
            r.page = 1;
            const PartnerBalancePage first = LoadPartnerBalancePage(db(), r);
            r.page = c.page;
            page = LoadPartnerBalancePage(db(), r, first.recordCount, first.pageCount);
        }
        EXPECT_EQ(Text(page.rows, {"BM", "HJYE"}).toStdString(), c.rows.toStdString());
        // Over the first page the total is 120 - 50 = 70. Over every match PB5's 7.50 comes off
        // too, giving 62.50, although the last page shows PB5 alone.
        EXPECT_EQ(page.footers.join(u'/').toStdString(), c.footers.toStdString());
        EXPECT_EQ(page.recordCount, c.records);
        EXPECT_EQ(page.pageCount, c.pages);
    }
}

// The TEST_P bodies run only through this instantiation, once for each database kind.
INSTANTIATE_TEST_SUITE_P(Kinds, PartnerAccountReportTest, kBothKinds, KindName);
