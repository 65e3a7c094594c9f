// Opening account balances applied in memory, typed-text lookups with literal wildcards, the
// command time-out of both kinds and writing a program resource to a file.
#include "ServicesTestSupport.h"

#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/SmallRoutines.h"
#include "sql/Connection.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class SmallRoutinesTest : public AccountSetTest {};

const QString kAccountSql = QStringLiteral(
    "select ID, BM, MC, CC, FX, FL, FZ_DW, FZ_BM, FZ_YG, NC_JF, NC_DF, LJ_JF, LJ_DF, NC, YE from BM_KM "
    "where BM like 'Z%' order by BM");

void addOpening(Connection &db, const QString &id, const QString &date, const QString &sh)
{
    db.execute(QStringLiteral("insert into QCKMD_ZB (ID, RQ, SH) values (?, ?, ?)"), {id, date, sh});
}

void addLine(Connection &db, const QString &id, int xh, const QString &kmid, const QString &fl, const QString &fx,
             const char *ncJf, const char *ncDf, const char *yeJf, const char *yeDf, const QString &dwbm = {})
{
    db.execute(QStringLiteral("insert into QCKMD_MX (ID, XH, KMID, KMBM, KMMC, FL, FX, DWBM, NC_JF, NC_DF, LJ_JF, "
                              "LJ_DF, YE_JF, YE_DF) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 2, ?, ?)"),
               {id, xh, kmid, QStringLiteral("Z") + kmid, QStringLiteral("科目") + kmid, fl, fx,
                dwbm.isEmpty() ? QVariant() : QVariant(dwbm), QString::fromLatin1(ncJf), QString::fromLatin1(ncDf),
                QString::fromLatin1(yeJf), QString::fromLatin1(yeDf)});
}

int rowOfId(const RowSet &rows, const QString &id)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, u"ID") == id)
            return r;
    return -1;
}

} // namespace

// The audited opening lines of the year reach the account rows in memory: sums added, the
// balance on the line's side set when not zero (the last such line wins), category lines
// skipped, an account missing from the list appended with its auxiliary flags; other years and
// unaudited documents do not count and nothing is written back.
TEST_P(SmallRoutinesTest, OpeningBalancesApplyTheAuditedLinesOfTheYear)
{
    db().execute(QStringLiteral("insert into BM_KM (ID, BM, MC, CC, FX, FL, NC_JF, NC_DF, LJ_JF, LJ_DF) values "
                                "('K1', 'ZK1', '现金', 1, '借', '1', 0, 0, 0, 0), "
                                "('K2', 'ZK2', '应付', 2, '贷', 'K1', 0, 0, 0, 0)"));
    addOpening(db(), QStringLiteral("QC1"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("T"));
    addLine(db(), QStringLiteral("QC1"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "100", "30", "90", "10");
    addLine(db(), QStringLiteral("QC1"), 3, QStringLiteral("K2"), QStringLiteral("K1"), QStringLiteral("贷"), "10", "50", "0", "25");
    addLine(db(), QStringLiteral("QC1"), 4, QStringLiteral("K2,W01"), QStringLiteral("K2"), QStringLiteral("贷"), "0", "8", "0", "8",
            QStringLiteral("W01"));
    addLine(db(), QStringLiteral("QC1"), 5, QStringLiteral("K9"), QStringLiteral("*"), QStringLiteral("借"), "1000", "0", "1000", "0");
    addOpening(db(), QStringLiteral("QC4"), QStringLiteral("2024-06-30 00:00:00"), QStringLiteral("T"));
    addLine(db(), QStringLiteral("QC4"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "5", "5", "0", "0");
    addOpening(db(), QStringLiteral("QC2"), QStringLiteral("2024-12-31 23:59:59"), QStringLiteral("F"));
    addLine(db(), QStringLiteral("QC2"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "7", "0", "7", "0");
    addOpening(db(), QStringLiteral("QC3"), QStringLiteral("2023-12-31 23:59:59"), QStringLiteral("T"));
    addLine(db(), QStringLiteral("QC3"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "9", "0", "9", "0");

    const RowSet rows = OpenOpeningBalances(db(), kAccountSql, {}, QStringLiteral("fc"), 2024);
    ASSERT_EQ(rows.rowCount(), 3);
    const int k1 = rowOfId(rows, QStringLiteral("K1"));
    const int k2 = rowOfId(rows, QStringLiteral("K2"));
    const int aux = rowOfId(rows, QStringLiteral("K2,W01"));
    ASSERT_GE(k1, 0);
    ASSERT_GE(k2, 0);
    ASSERT_GE(aux, 0);
    EXPECT_EQ(rows.text(k1, u"MC"), QStringLiteral("  现金"));
    EXPECT_EQ(rows.text(k2, u"MC"), QStringLiteral("    应付"));
    EXPECT_EQ(rows.decimal(k1, u"NC_JF"), Dec("105"));
    EXPECT_EQ(rows.decimal(k1, u"NC_DF"), Dec("35"));
    EXPECT_EQ(rows.decimal(k1, u"LJ_JF"), Dec("2"));
    EXPECT_EQ(rows.decimal(k1, u"LJ_DF"), Dec("4"));
    EXPECT_EQ(rows.decimal(k1, u"NC"), Dec("70"));   // the second line's zero balance leaves it
    EXPECT_EQ(rows.decimal(k1, u"YE"), Dec("80"));
    EXPECT_EQ(rows.decimal(k2, u"NC"), Dec("40"));   // credit side: credit minus debit
    EXPECT_EQ(rows.decimal(k2, u"YE"), Dec("25"));
    EXPECT_EQ(rows.text(aux, u"BM"), QStringLiteral("ZK2,W01"));
    EXPECT_EQ(rows.text(aux, u"FZ_DW"), QStringLiteral("T"));
    EXPECT_EQ(rows.text(aux, u"FZ_BM"), QStringLiteral("F"));
    EXPECT_EQ(rows.decimal(aux, u"NC"), Dec("8"));

    const RowSet plain = OpenOpeningBalances(db(), kAccountSql, {}, QString(), 0);
    ASSERT_EQ(plain.rowCount(), 2);
    EXPECT_EQ(plain.text(0, u"MC"), QStringLiteral("现金"));
    EXPECT_EQ(plain.decimal(0, u"NC_JF"), Dec("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("select NC_JF from BM_KM where ID = 'K1'")).value<Decimal>(), Dec("0"));
}

// Typed texts are bound and their wildcards match literally; devices out of use and the name
// match follow the options; the order is LB, BM.
TEST_P(SmallRoutinesTest, TextLookupsMatchWildcardsLiterally)
{
    db().execute(QStringLiteral("insert into BM_SP (BM, TM, MC, JP, LB, QY_FLAG) values "
                                "('S1', '690001', '血压计', 'XYJ%', '2', 'T'), "
                                "('S2', '690002', '血糖仪', 'XTY', '1', 'T'), "
                                "('S3', '690003', '体温计', 'TWJ', '1', 'F'), "
                                "('XYJ', '690004', '雾化器', 'WHQ', '3', 'T')"));
    auto codes = [](const RowSet &rows) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out.join(u',');
    };
    struct Case {
        const char *text;
        GoodsTextMatch match;
        const char *found;
    } cases[] = {
        {"X", {}, "S2,S1"},                  // JP contains, by LB then BM
        {"%", {}, "S1"},                     // a typed % is a percent sign
        {"_", {}, ""},
        {"XYJ", {}, "S1,XYJ"},               // code equal or JP containing
        {"690003", {}, ""},                  // out of use
        {"690003", {false, true, false}, "S3"},
        {"690002", {true, false, false}, ""}, // no barcode match asked
        {"温", {false, true, true}, "S3"},   // the name
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(FindGoodsByText(db(), QString::fromUtf8(c.text), c.match)), QString::fromUtf8(c.found)) << c.text;

    db().execute(QStringLiteral("insert into BM_WLDW (BM, MC, JP, DH, SJ, QY_FLAG) values "
                                "('W1', '甲', 'JIA_1', '0571-1', '139', 'T'), ('W2', '乙', 'JIAX1', '0571-2', '138', 'F')"));
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("JIA_"))), QStringLiteral("W1"));
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("JIA"))), QStringLiteral("W1,W2"));
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("JIA"), true)), QStringLiteral("W1"));
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("0571"))), QString());
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("0571"), false, true)), QStringLiteral("W1,W2"));
    EXPECT_EQ(PartnerRow(db(), QStringLiteral("W2")).text(0, u"MC"), QStringLiteral("乙"));
}

// The command time-out reaches the session on either kind; 0 means none on the server and the
// connection's own wait on the file kind; a negative figure is refused.
TEST_P(SmallRoutinesTest, CommandTimeoutReachesTheSession)
{
    ApplyCommandTimeout(db(), 30);
    EXPECT_EQ(CommandTimeoutMs(db()), 30000);
    ApplyCommandTimeout(db());
    EXPECT_EQ(CommandTimeoutMs(db()),
              db().kind() == DBKind::Server ? 0 : std::max(1, db().params().timeoutSeconds) * 1000);
    EXPECT_THROW(ApplyCommandTimeout(db(), -1), std::invalid_argument);
    // Statements still run after the change.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt() >= 0, true);
}

// The person and warehouse lists: limits by department and post, "%"/"全部" first with ALL even
// before codes of digits, the unsaved default warehouse of a department without one; a new code
// passes CodeExists silently.
TEST_P(SmallRoutinesTest, PersonAndWarehouseListsFollowTheLimits)
{
    db().execute(QStringLiteral("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values "
                                "('0003', '张三', '0102', '采购岗,验收岗', 'T'), ('0001', '李四', '02', '销售岗', 'T'), "
                                "('0002', '王五', '01', '验收岗', 'F'), ('0004', '赵六', '01', '库管岗', 'T'), "
                                "('0005', '钱七', '9_', '采购岗', 'T'), ('0006', '孙八', '9X', '采购岗', 'T')"));
    LoginContext ctx;
    auto codes = [](const RowSet &rows) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out.join(u',');
    };
    // No limits: every employee in use, by BMBM.
    EXPECT_EQ(codes(OpenEmployeeList(db(), ctx, QStringLiteral("01"), QStringLiteral("采购岗"), false)).left(14),
              QStringLiteral("0004,0003,0001"));
    EXPECT_EQ(OpenEmployeeList(db(), ctx, QStringLiteral("01"), QStringLiteral("采购岗"), false).rowCount(), 5);
    ctx.LimitEmployeeByDept = true;
    EXPECT_EQ(codes(OpenEmployeeList(db(), ctx, QStringLiteral("01"), QString(), false)), QStringLiteral("0004,0003"));
    EXPECT_EQ(codes(OpenEmployeeList(db(), ctx, QStringLiteral("9_"), QString(), false)), QStringLiteral("0005"));
    ctx.LimitEmployeeByPost = true;
    EXPECT_EQ(codes(OpenEmployeeList(db(), ctx, QStringLiteral("%"), QStringLiteral("验收岗,库管岗"), true)),
              QStringLiteral("%,0004,0003"));
    const RowSet all = OpenEmployeeList(db(), ctx, QString(), QStringLiteral("销售岗"), true);
    EXPECT_EQ(all.text(0, u"MC"), QStringLiteral("全部"));

    db().execute(QStringLiteral("insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('0201', '二库', '02', 'T'), "
                                "('0202', '停用库', '02', 'F')"));
    EXPECT_EQ(codes(OpenWarehouseList(db(), QStringLiteral("02"), true)), QStringLiteral("%,0201"));
    const RowSet fallback = OpenWarehouseList(db(), QStringLiteral("03"), false);
    ASSERT_EQ(fallback.rowCount(), 1);
    EXPECT_EQ(fallback.text(0, u"BM"), QStringLiteral("0301"));
    EXPECT_EQ(fallback.text(0, u"MC"), QStringLiteral("默认仓库"));
    EXPECT_FALSE(RecordExists(db(), QStringLiteral("BM_CK"), QStringLiteral("BM"), QStringLiteral("0301")));

    MessageLog log;
    EXPECT_FALSE(CodeExists(db(), QStringLiteral("BM_CK"), QStringLiteral("0203")));
    EXPECT_TRUE(log.said.isEmpty());
    EXPECT_TRUE(CodeExists(db(), QStringLiteral("BM_CK"), QStringLiteral("0201")));
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("该编码已存在!")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmallRoutinesTest, kBothKinds, KindName);

TEST(SaveResourceTest, WritesTheResourceAndRefusesPathsAndMissingOnes)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("AutoUpdate.sh"));
    ASSERT_TRUE(SaveResourceToFile(QStringLiteral("AutoUpdate.sh"), QStringLiteral("updater"), target));
    QFile written(target);
    QFile resource(QStringLiteral(":/updater/AutoUpdate.sh"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), resource.readAll());
    EXPECT_GT(written.size(), 0);

    const QString other = dir.filePath(QStringLiteral("x"));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("../updater/AutoUpdate.sh"), QStringLiteral("updater"), other));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("AutoUpdate.sh"), QStringLiteral("up/dater"), other));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("NoSuch.exe"), QStringLiteral("updater"), other));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("AutoUpdate.sh"), QStringLiteral("updater"),
                                    dir.filePath(QStringLiteral("missing/folder/x"))));
}
