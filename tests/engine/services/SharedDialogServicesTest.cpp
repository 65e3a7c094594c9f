// Price lookups, defaults, the combined condition of the condition dialog, the document opener,
// source documents and the allocation of a paid amount over settlement methods.
#include "ServicesTestSupport.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/Allocation.h"
#include "services/Conditions.h"
#include "services/Defaults.h"
#include "services/DocumentOpenerRegistry.h"
#include "services/ListRoutines.h"
#include "services/PriceLookups.h"
#include "services/SourceDocuments.h"
#include "sql/Connection.h"

using namespace meddesk;
using namespace meddesk::test;

namespace {

class SharedServicesTest : public AccountSetTest {};

// Writes one header and one line under the same ID. The single price text fills YJ, DJ and DJ_HS
// alike, so a test expects the same figure whichever of these columns a lookup reads.
void addStockIn(Connection &db, const QString &id, const QString &date, const QString &partner, const QString &sh,
                const QString &device, const char *dj)
{
    db.execute(QStringLiteral("insert into RKD_ZB (ID, RQ, DWBM, SH) values (?, ?, ?, ?)"), {id, date, partner, sh});
    db.execute(QStringLiteral("insert into RKD_MX (ID, XH, SPBM, YJ, DJ, DJ_HS, RT) values (?, 1, ?, ?, ?, ?, 13)"),
               {id, device, QString::fromLatin1(dj), QString::fromLatin1(dj), QString::fromLatin1(dj)});
}

RowSet headerOf(const QString &partner)
{
    RowSet h({{QStringLiteral("DWBM"), FieldType::Text}});
    h.appendRow({partner});
    return h;
}

// The number fields start as null, not zero, so a test can tell a line that a lookup left alone
// from one it filled.
RowSet lineOf(const QString &device)
{
    RowSet l({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("YJ"), FieldType::Number},
              {QStringLiteral("DJ"), FieldType::Number}, {QStringLiteral("DJ_HS"), FieldType::Number},
              {QStringLiteral("RT"), FieldType::Number}});
    l.appendRow({device, QVariant(), QVariant(), QVariant(), QVariant()});
    return l;
}

} // namespace

TEST_P(SharedServicesTest, LastPurchasePriceTakesNewestAuditedLineOfPartnerAndDevice)
{
    addStockIn(db(), "R1", "2024-01-05 10:00:00", "G1", "T", "S1", "10");
    addStockIn(db(), "R2", "2024-03-01 09:00:00", "G1", "T", "S1", "12.5");
    addStockIn(db(), "R3", "2024-04-01 09:00:00", "G1", "F", "S1", "99");  // not audited
    addStockIn(db(), "R4", "2024-05-01 09:00:00", "G2", "T", "S1", "77");  // another supplier
    LoginContext ctx;
    ctx.JJTrackField = QStringLiteral("DJ_HS");
    RowSet header = headerOf("G1");
    RowSet line = lineOf("S1");
    // R3 drops out for its SH of F and R4 for its partner, and R2 is newer than R1, so the price
    // is 12.5. The call also fills the line passed in: DJ takes the price and RT the 13 stored
    // with it.
    EXPECT_EQ(LastPurchasePrice(db(), header, 0, line, 0, ctx), Dec("12.5"));
    EXPECT_EQ(line.decimal(0, u"DJ"), Dec("12.5"));
    EXPECT_EQ(line.decimal(0, u"RT"), Dec("13"));

    // No stock-in line has device S9. The result is then a default Decimal, and DJ stays null
    // instead of being set to zero.
    RowSet none = lineOf("S9");
    EXPECT_EQ(LastPurchasePrice(db(), header, 0, none, 0, ctx), Decimal());
    EXPECT_TRUE(none.value(0, u"DJ").isNull());

    // A column name cannot be bound as a parameter, so the configured field has to be checked
    // before it becomes part of the statement. Anything else in it ends in an exception, not in a
    // zero price.
    ctx.JJTrackField = QStringLiteral("DJ; drop table RKD_MX");
    EXPECT_THROW(LastPurchasePrice(db(), header, 0, line, 0, ctx), std::invalid_argument);
}

TEST_P(SharedServicesTest, AdjustedPriceHonoursPeriodAuditDepartmentAndAllDepartments)
{
    Connection &d = db();
    const auto doc = [&](const char *id, const char *rq, const char *dept, const char *sh, const char *from,
                         const char *to, const char *lsj) {
        d.execute(QStringLiteral("insert into TJD_ZB (ID, RQ, BMBM, SH, SSSJ1, SSSJ2) values (?, ?, ?, ?, ?, ?)"),
                  {id, rq, dept, sh, from, to});
        d.execute(QStringLiteral("insert into TJD_MX (ID, XH, SPBM, LSJ) values (?, 1, 'S1', ?)"), {id, lsj});
    };
    // All three periods cover 15 January. T3 is the newest document and would give 1, but its SH
    // is F, so T2 with 18 comes before the older T1 with 20.
    doc("T1", "2024-01-01 08:00:00", "01", "T", "2024-01-01 00:00:00", "2024-01-31 00:00:00", "20");
    doc("T2", "2024-01-10 08:00:00", "%", "T", "2024-01-10 00:00:00", "2024-01-20 00:00:00", "18");
    doc("T3", "2024-01-15 08:00:00", "01", "F", "2024-01-01 00:00:00", "2024-01-31 00:00:00", "1");

    // An expected "0" means that no document applies. The stored department has to begin with the
    // one asked for, or be "%". On 31 January T2 has ended, so "0" still finds T1's "01" and gets
    // 20, while "0101" finds nothing. If "_" worked as a wildcard, "0_" would match "01" and give
    // 20 on 5 January.
    struct Case {
        const char *dept;
        QDate date;
        const char *expected;
    } cases[] = {
        {"01", QDate(2024, 1, 5), "20"},   // only T1's period
        {"01", QDate(2024, 1, 15), "18"},  // T2 is newer and for every department
        {"0101", QDate(2024, 1, 31), "0"}, // T1 is for "01", which "0101" does not begin with
        {"02", QDate(2024, 1, 20), "18"},  // last day of T2's period counts
        {"02", QDate(2024, 1, 21), "0"},
        {"0", QDate(2024, 1, 31), "20"},   // "0" prefixes "01"
        {"0_", QDate(2024, 1, 5), "0"},    // a typed "_" is no wildcard
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdjustedPrice(d, QString::fromLatin1(c.dept), QStringLiteral("S1"), QStringLiteral("LSJ"), c.date),
                  Dec(c.expected))
            << c.dept << " " << c.date.toString().toStdString();
    // A field that is not an accepted price column raises an exception, so a wrong name cannot be
    // mistaken for "no adjusted price", which is zero.
    EXPECT_THROW(AdjustedPrice(d, "01", "S1", "CBJJ", QDate(2024, 1, 5)), std::invalid_argument);
}

TEST_P(SharedServicesTest, AgreementPriceAndDefaultWarehouse)
{
    db().execute(QStringLiteral("insert into SP_Price (DWBM, SPBM, Price) values ('K1', 'S1', 8.8)"));
    EXPECT_EQ(AgreementPrice(db(), "K1", "S1"), Dec("8.8"));
    EXPECT_EQ(AgreementPrice(db(), "K2", "S1"), Decimal());

    // With no warehouse for department 07, the answer is made up from the department code plus
    // "01", giving 0701. When a storage condition is asked for there is no such fallback and the
    // result is empty.
    EXPECT_EQ(DefaultWarehouse(db(), "07"), (Warehouse{"0701", "默认仓库"}));
    EXPECT_EQ(DefaultWarehouse(db(), "07", "冷藏"), Warehouse{});
    db().execute(QStringLiteral("insert into BM_CK (BM, MC, BMBM, QY_FLAG, CCTJ) values ('0701', '常温库', '07', 'T', '常温')"));
    EXPECT_EQ(DefaultWarehouse(db(), "07"), (Warehouse{"0701", "常温库"}));
    db().execute(QStringLiteral("insert into BM_CK (BM, MC, BMBM, QY_FLAG, CCTJ) values ('0702', '冷库', '07', 'T', '冷藏')"));
    // Two warehouses now fit the department, so neither is a clear default and the result is
    // empty. The storage condition 冷藏 narrows them to 0702 again.
    EXPECT_EQ(DefaultWarehouse(db(), "07"), Warehouse{});
    EXPECT_EQ(DefaultWarehouse(db(), "07", "冷藏"), (Warehouse{"0702", "冷库"}));

    db().execute(QStringLiteral("insert into BM_SP (BM, MC, CCTJ) values ('S1', '甲', '冷藏'), ('S2', '乙', '阴凉')"));
    RowSet lines({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("CKBM"), FieldType::Text},
                  {QStringLiteral("CKMC"), FieldType::Text}});
    lines.appendRow({"S1", "X", "X"});
    lines.appendRow({"S2", "X", "X"});
    lines.appendRow({QVariant(), "keep", "keep"});
    // The starting "X" shows that a line with a device is overwritten even when nothing fits: S2
    // needs 阴凉, which neither warehouse offers, so its code is cleared. A line without a device
    // code keeps what it had.
    AssignLineWarehouses(db(), lines, "07");
    EXPECT_EQ(lines.text(0, u"CKBM"), "0702");
    EXPECT_EQ(lines.text(1, u"CKBM"), "");  // no warehouse of that condition
    EXPECT_EQ(lines.text(2, u"CKBM"), "keep");
}

TEST_P(SharedServicesTest, CombinedConditionBindsValuesAndRefusesForeignRows)
{
    const QList<ConditionItem> items = {
        {"R", 1, "器械编码", "choice2", {}, {}, "SPBM"},
        {"R", 2, "器械名称", "string", {}, {}, "M.SPMC"},
        {"R", 3, "数量", "numeric", {}, {}, "SL"},
        {"R", 4, "单据日期", "date", {}, {}, "Z.RQ"},
        {"R", 5, "类别", "Lookup4", "BM_SPLB", {}, "S.LB"},
    };
    // One item can give several rows. The date range gives two, one for each bound, so five items
    // make six rows and the category row sits at index 5.
    QList<SavedCondition> rows;
    rows << MakeConditions(items[0], {"S'1", "甲", {}, {}, {}, {}});
    rows << MakeConditions(items[1], {{}, {}, {}, "50%_O'K", {}, {}});
    rows << MakeConditions(items[2], {{}, {}, ">", "3.5", {}, {}});
    rows << MakeConditions(items[3], {{}, {}, {}, {}, QDate(2024, 2, 1), QDate(2024, 2, 29)});
    rows << MakeConditions(items[4], {"01", "    器械", {}, {}, {}, {}});
    ASSERT_EQ(rows.size(), 6);
    // The saved text carries the value as an SQL literal, so the quote in S'1 is doubled.
    EXPECT_EQ(rows[0].z2, "SPBM = 'S''1'");
    EXPECT_EQ(rows[3].z1, "2024-02-01 00:00:00");
    // The upper bound is moved to the last second of the day, so documents written during 29
    // February are still included.
    EXPECT_EQ(rows[4].z1, "2024-02-29 23:59:59");
    EXPECT_EQ(rows[5].fh, "属于");

    // Rows the dialog did not make: an unknown caption, a column other than the item's, SQL
    // after the literal, a bare literal that is no number.
    rows << SavedCondition{"别的项目", "=", "x", "SPBM = 'x'"};
    rows << SavedCondition{"器械编码", "=", "x", "DWBM = 'x'"};
    rows << SavedCondition{"器械编码", "=", "x", "SPBM = 'x' or 1=1 --'"};
    rows << SavedCondition{"数量", "=", "x", "SL=1 or 1=1"};
    int refused = 0;
    const SqlCondition c = CombineConditions(items, rows, &refused);
    // A refused row is counted and left out, and the other rows are still combined. The four rows
    // added by hand go, and the six from the dialog remain.
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(c.text, "SPBM = ? and M.SPMC like ? escape '!' and SL > ? and Z.RQ >= ? and Z.RQ <= ? and "
                      "S.LB like ? escape '!'");
    ASSERT_EQ(c.params.size(), 6);
    // The literal is turned back into the plain value before binding, so the doubled quote becomes
    // a single one again.
    EXPECT_EQ(c.params[0].toString(), "S'1");
    // The typed "%" and "_" each get the escape sign "!" in front, and then the whole text is
    // wrapped in "%" for a contains match: 50%_O'K becomes %50!%!_O'K%.
    EXPECT_EQ(c.params[1].toString(), "%50!%!_O'K%");
    EXPECT_EQ(c.params[2].value<Decimal>(), Dec("3.5"));
    EXPECT_EQ(c.params[4].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    // A lookup value matches as a prefix, so "01" also takes in the categories whose codes begin
    // with it.
    EXPECT_EQ(c.params[5].toString(), "01%");

    // The condition runs against the database with its values bound: the typed "50%_" matches
    // only itself.
    db().execute(QStringLiteral("insert into XSD_MX (ID, XH, SPBM, SPMC, SL) values "
                                "('A', 1, 'S1', '50%_O''K 套', 5), ('A', 2, 'S2', '50XYO''K', 5)"));
    const QList<ConditionItem> nameOnly = {items[1]};
    // The second stored name, 50XYO'K, would match if "%" stood for X and "_" for Y, so finding
    // one row proves the escaping. The query needs the alias M because the item's column is
    // M.SPMC.
    const SqlCondition byName = CombineConditions(nameOnly, {rows[1]});
    const RowSet found = db().select(
        QStringLiteral("select SPBM from XSD_MX M where ") + byName.text, byName.params);
    ASSERT_EQ(found.rowCount(), 1);
    EXPECT_EQ(found.text(0, u"SPBM"), "S1");
}

TEST_P(SharedServicesTest, ConditionsPersistOnlyWithAutoSave)
{
    const QList<SavedCondition> rows = {{"器械编码", "=", "甲", "SPBM = 'S1'"}, {"数量", ">", "3", "SL>3"}};
    ASSERT_TRUE(StoreConditions(db(), "0001", "XS_MX", rows, true));
    EXPECT_EQ(LoadSavedConditions(db(), "0001", "XS_MX"), rows);
    EXPECT_TRUE(LoadSavedConditions(db(), "0002", "XS_MX").isEmpty());
    // With the flag off, the rows passed in are not stored and the set saved earlier for this user
    // and list is removed as well.
    ASSERT_TRUE(StoreConditions(db(), "0001", "XS_MX", rows, false));
    EXPECT_TRUE(LoadSavedConditions(db(), "0001", "XS_MX").isEmpty());
}

TEST_P(SharedServicesTest, DocumentOpenerFindsFirstKindTestsRightAndNeedsAWindow)
{
    MessageLog log;
    // A kind can be found by its caption or by its header table. An unknown name gives a null
    // pointer, so test the result before using it.
    EXPECT_EQ(FindOpenerKind("退货单")->windowClass, "TFormCG_THD");
    EXPECT_EQ(FindOpenerKind("记帐凭证")->windowClass, "TFormZW_Jzpz");
    EXPECT_EQ(FindOpenerKind("RKD_ZB")->menuRight, "CG_RKD");
    EXPECT_EQ(FindOpenerKind("无此单据"), nullptr);

    // The rights are stored as one text of quoted codes separated by commas. This user holds
    // CG_RKD and XS_XSD but not the right for vouchers.
    db().execute(QStringLiteral("insert into BM_YG (BM, MC, QX_CD) values ('0001', '张三', ?)"), {"'CG_RKD','XS_XSD'"});
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("zs");
    ctx.UserCode = QStringLiteral("0001");
    QStringList opened;
    RegisterDocumentWindow("TFormCG_RKD", [&](const QString &n) { opened << n; });
    OpenDJ(&db(), ctx, "采购入库单", "RK001");
    // An empty document number opens nothing and also shows no message, so only RK001 reaches the
    // callback.
    OpenDJ(&db(), ctx, "RKD_ZB", "");
    EXPECT_EQ(opened, QStringList{"RK001"});
    EXPECT_TRUE(log.said.isEmpty());

    OpenDJ(&db(), ctx, "记帐凭证", "PZ1");
    ASSERT_EQ(log.said.size(), 1);
    EXPECT_EQ(log.said[0].text, "对不起，您没有[登记记帐凭证]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！");
    EXPECT_EQ(log.said[0].caption, "提示：");

    log.clear();
    OpenDJ(&db(), ctx, "XSD_ZB", "XS1");  // right held, window not installed
    ASSERT_EQ(log.said.size(), 1);
    EXPECT_EQ(log.said[0].text, "[销售出库单]窗口尚未安装，无法打开单据！");

    // The right is read when asked, not from the login's copy.
    db().execute(QStringLiteral("update BM_YG set QX_CD = '' where BM = '0001'"));
    log.clear();
    OpenDJ(&db(), ctx, "RKD_ZB", "RK002");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(log.said.size(), 1);
    // The callback refers to the local list, so it has to leave the registry before that list goes
    // out of scope.
    UnregisterDocumentWindow("TFormCG_RKD");
}

TEST_P(SharedServicesTest, SourceDocumentsAreMarkedOnlyWhenTheCallerMarksThem)
{
    db().execute(QStringLiteral("insert into DHD_ZB (ID, RQ, SH, BMBM, DWBM) values "
                                "('D1', '2024-03-01 10:00:00', 'T', '0101', 'G1'), "
                                "('D2', '2024-03-02 10:00:00', 'F', '0101', 'G1'), "
                                "('D3', '2024-03-03 10:00:00', 'T', '02', 'G2')"));
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    // Department "01" also covers "0101". D2 drops out for its SH of F, and D3 for its department
    // and partner, which leaves D1.
    SourceQuery q{"DHD_ZB", QDate(2024, 3, 1), QDate(2024, 3, 31), "01", "G1", true, true};
    RowSet rows = ListSourceDocuments(db(), ctx, q);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, u"ID"), "D1");
    MarkSourceUsed(db(), "DHD_ZB", "D1");
    EXPECT_EQ(ListSourceDocuments(db(), ctx, q).rowCount(), 0);
    // With the used mark ignored and both limits lifted, D1 comes back and D3 joins it. D2 stays
    // out because its SH is still F.
    q.unreferencedOnly = false;
    q.dept.clear();
    q.limitPartner = false;
    EXPECT_EQ(ListSourceDocuments(db(), ctx, q).rowCount(), 2);
    // The search by number takes part of a number and ignores both the used mark and SH, so all
    // three documents appear.
    EXPECT_EQ(ListSourceByNumber(db(), ctx, "DHD_ZB", "D").rowCount(), 3);
    EXPECT_THROW(MarkSourceUsed(db(), "BM_YG", "x"), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SharedServicesTest, kBothKinds, KindName);

namespace {

RowSet methods()
{
    RowSet m({{QStringLiteral("LX"), FieldType::Integer}, {QStringLiteral("BM"), FieldType::Text},
              {QStringLiteral("MC"), FieldType::Text}, {QStringLiteral("KMBM"), FieldType::Text}});
    m.appendRow({0, "01", "现金", "1001"});
    m.appendRow({9, "09", "多帐户", ""});
    m.appendRow({1, "02", "转帐", "1002"});
    return m;
}

RowSet settlementLines()
{
    return RowSet({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("XH"), FieldType::Integer},
                   {QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text},
                   {QStringLiteral("KMBM"), FieldType::Text}, {QStringLiteral("LX"), FieldType::Integer},
                   {QStringLiteral("JSJE"), FieldType::Number}, {QStringLiteral("PH"), FieldType::Text}});
}

// YJS holds the amount due. The other three amounts start as null, which lets a test see whether
// opening an allocation wrote to the header.
RowSet documentHeader(const char *due, const QString &method, bool audited = false)
{
    RowSet h({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("YJS"), FieldType::Number},
              {QStringLiteral("XJS"), FieldType::Number}, {QStringLiteral("EJS"), FieldType::Number},
              {QStringLiteral("WJS"), FieldType::Number}, {QStringLiteral("JSFSBM"), FieldType::Text},
              {QStringLiteral("SH"), FieldType::Text}});
    h.appendRow({"RK1", QVariant::fromValue(Dec(due)), QVariant(), QVariant(), QVariant(), method, audited ? "T" : "F"});
    return h;
}

} // namespace

TEST(SettlementAllocationTest, SpreadsThePaidAmountAndKeepsTheHeaderInStep)
{
    MessageLog log;
    const RowSet m = methods();
    RowSet lines = settlementLines();
    RowSet header = documentHeader("1000", "09");
    // The allocation works directly on these row sets, so the test reads its effects from lines
    // and header after each call. The last argument is the default method's code.
    SettlementAllocation a("RKD", m, lines, header, "02");
    a.open();
    ASSERT_EQ(lines.rowCount(), 2);  // the kind-9 method gets no line
    EXPECT_EQ(lines.text(1, u"BM"), "02");
    EXPECT_EQ(a.currentLine(), 1);   // header's method is kind 9: the default method's line
    EXPECT_EQ(header.decimal(0, u"WJS"), Dec("1000"));

    // Paying more than is due is accepted and leaves a negative remainder: 1000 - 1200 = -200.
    // Text that is not a number is refused.
    EXPECT_TRUE(a.setAmount(0, "1200"));
    EXPECT_EQ(header.decimal(0, u"WJS"), Dec("-200"));
    EXPECT_FALSE(a.setAmount(1, "4x"));
    a.setAmount(0, "600");
    a.setAmount(1, "400");
    EXPECT_EQ(header.decimal(0, u"XJS"), Dec("1000"));
    EXPECT_EQ(header.decimal(0, u"EJS"), Dec("1000"));
    EXPECT_EQ(header.decimal(0, u"WJS"), Dec("0"));
    // Confirming drops lines with a zero amount and numbers the rest from 1. The 400 on method 02
    // remains, so WJS is 1000 - 400 = 600.
    a.setAmount(0, "0");
    a.confirm();
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.text(0, u"BM"), "02");
    EXPECT_EQ(lines.integer(0, u"XH"), 1);
    EXPECT_EQ(header.decimal(0, u"WJS"), Dec("600"));
}

TEST(SettlementAllocationTest, CancelRestoresTheLinesAsTheyWereWhenOpened)
{
    MessageLog log;
    const RowSet m = methods();
    RowSet lines = settlementLines();
    RowSet header = documentHeader("1000", "01");
    {
        SettlementAllocation first("RKD", m, lines, header, "01");
        first.open();
        first.setAmount(0, "300");
        first.confirm();
    }
    ASSERT_EQ(lines.rowCount(), 1);
    SettlementAllocation again("RKD", m, lines, header, "01");
    // Opening offers a line for each ordinary method again, although the first confirm kept only
    // one. Cancelling therefore has to remove the added line as well as bring back the 300, and
    // the header follows with 1000 - 300 = 700.
    again.open();
    again.setAmount(0, "900");
    again.reset();
    EXPECT_EQ(lines.rowCount(), 2);
    again.cancel();
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.decimal(0, u"JSJE"), Dec("300"));
    EXPECT_EQ(header.decimal(0, u"XJS"), Dec("300"));
    EXPECT_EQ(header.decimal(0, u"WJS"), Dec("700"));

    RowSet audited = documentHeader("500", "01", true);
    RowSet none = settlementLines();
    SettlementAllocation ro("THD", m, none, audited, "01");
    // With SH set to T, opening adds no lines and leaves the header untouched, so WJS is still
    // null.
    ro.open();
    EXPECT_TRUE(ro.isReadOnly());
    EXPECT_FALSE(ro.setAmount(0, "1"));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(audited.value(0, u"WJS").isNull());
}

TEST(ListRoutinesTest, PeriodShortcuts)
{
    // Weeks run from Monday to Sunday, so Sunday 10 March belongs to the week that began on the
    // 4th. 近七天 goes back seven days and includes the working day: 3 to 10 March. 上月 taken in
    // January falls in the year before.
    struct Case {
        const char *period;
        QDate working, from, to;
    } cases[] = {
        {"本周", QDate(2024, 3, 10), QDate(2024, 3, 4), QDate(2024, 3, 10)},    // a Sunday
        {"上周", QDate(2024, 3, 13), QDate(2024, 3, 4), QDate(2024, 3, 10)},
        {"下旬", QDate(2024, 12, 5), QDate(2024, 12, 21), QDate(2024, 12, 31)},
        {"上月", QDate(2024, 1, 15), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {"中旬", QDate(2024, 2, 1), QDate(2024, 2, 11), QDate(2024, 2, 20)},
        {"近七天", QDate(2024, 3, 10), QDate(2024, 3, 3), QDate(2024, 3, 10)},
        {"去年", QDate(2024, 3, 10), QDate(2023, 1, 1), QDate(2023, 12, 31)},
    };
    for (const Case &c : cases) {
        Period p;
        ASSERT_TRUE(ApplyPeriod(QString::fromUtf8(c.period), c.working, p)) << c.period;
        EXPECT_EQ(p.from, c.from) << c.period;
        EXPECT_EQ(p.to, c.to) << c.period;
    }
    Period p;
    // This choice names no fixed period, so the routine returns false.
    EXPECT_FALSE(ApplyPeriod("时段选择", QDate(2024, 3, 10), p));
    EXPECT_EQ(PriceFieldOf("售价三", "批发"), "P3");
    // A caption that is not a known price falls back on the sales kind, here PFJ for 批发, unless
    // the third argument names a field to use instead.
    EXPECT_EQ(PriceFieldOf("其他", "批发"), "PFJ");
    EXPECT_EQ(PriceFieldOf("其他", "零售", "P1"), "P1");
    // Day 00 stands for the last day of the month, so 240200 becomes 29 February in the leap year
    // 2024. Month 13 gives an empty text.
    EXPECT_EQ(YYMMDDToDateText("240200"), "2024-02-29");
    EXPECT_EQ(YYMMDDToDateText("231200"), "2023-12-31");
    EXPECT_EQ(YYMMDDToDateText("231300"), "");
    EXPECT_EQ(PaymentKindName("3"), "");
    EXPECT_EQ(PaymentKindName("9"), "多帐户");
}
