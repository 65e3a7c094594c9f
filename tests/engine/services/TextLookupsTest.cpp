// Typed-text lookups with literal wildcards, and the person and warehouse lists.
#include "ServicesTestSupport.h"

#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/TextLookups.h"
#include "gsp/StockLines.h"
#include "ledger/Vouchers.h"
#include "master/Devices.h"
#include "pickers/PickerQueries.h"
#include "sql/Connection.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Needs no members of its own; a separate fixture name lets this suite be instantiated for the
// database kinds below.
class TextLookupsTest : public AccountSetTest {};

} // namespace

// Typed texts are bound and their wildcards match literally; devices out of use and the name
// match follow the options; the order is LB, BM.
TEST_P(TextLookupsTest, TextLookupsMatchWildcardsLiterally)
{
    // The values overlap so that one text can match in several ways: the code XYJ is also the
    // start of S1's JP, S6's JP contains S5's barcode, and S4 has one text as code, barcode and
    // JP. S3 is out of use.
    db().execute(QStringLiteral("insert into BM_SP (BM, TM, MC, JP, LB, QY_FLAG) values "
                                "('S1', '690001', '血压计', 'XYJ%', '2', 'T'), "
                                "('S2', '690002', '血糖仪', 'XTY', '1', 'T'), "
                                "('S3', '690003', '体温计', 'TWJ', '1', 'F'), "
                                "('XYJ', '690004', '雾化器', 'WHQ', '3', 'T'), "
                                "('S4', 'S4', '听诊器', 'S4', '1', 'T'), "
                                "('S5', '690005', '止血带', 'ZJD', '2', 'T'), "
                                "('S6', '690006', '止血钳', 'ZQ690005', '1', 'T')"));
    // Joins the codes in row order, so one comparison checks the rows found, their order and that
    // none comes twice. No rows give an empty string.
    auto codes = [](const RowSet &rows) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out.join(u',');
    };
    // As the cases show, the flags of match are, in order: only devices in use, match the barcode,
    // match the name, match the code alone. With {} the search keeps to devices in use and
    // includes barcodes, since 690003 finds nothing and 690005 finds S5.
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
        {"S4", {}, "S4"},                    // barcode, code and JP of one device: found once
        {"690005", {}, "S6,S5"},             // one device's barcode inside another's JP: both
        {"690005", {true, false, false}, "S6"},
        {"S4", {true, true, false, true}, "S4"}, // the code alone
        {"690005", {true, true, false, true}, ""},
    };
    // Codes must match whole: "X" finds S2 and S1 by their JP but not the device coded XYJ. The
    // order comes from LB first: for "690005", S6 with LB 1 precedes S5 with LB 2, although its
    // code is higher.
    for (const Case &c : cases)
        EXPECT_EQ(codes(FindGoodsByText(db(), QString::fromUtf8(c.text), c.match)), QString::fromUtf8(c.found)) << c.text;

    // JIA_1 and JIAX1 differ only where the underscore stands, so "JIA_" taken as a wildcard would
    // find both partners instead of W1 alone.
    db().execute(QStringLiteral("insert into BM_WLDW (BM, MC, JP, DH, SJ, QY_FLAG) values "
                                "('W1', '甲', 'JIA_1', '0571-1', '139', 'T'), ('W2', '乙', 'JIAX1', '0571-2', '138', 'F')"));
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("JIA_"))), QStringLiteral("W1"));
    // Unlike the goods lookup, this one includes partners out of use by default; the third
    // argument limits it to those in use and drops W2.
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("JIA"))), QStringLiteral("W1,W2"));
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("JIA"), true)), QStringLiteral("W1"));
    // Both DH values begin with 0571, but telephone numbers count only when the fourth argument
    // asks for them.
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("0571"))), QString());
    EXPECT_EQ(codes(FindPartnersByText(db(), QStringLiteral("0571"), false, true)), QStringLiteral("W1,W2"));
    // Reading a partner by its code works for W2 although its QY_FLAG is F.
    EXPECT_EQ(PartnerRow(db(), QStringLiteral("W2")).text(0, u"MC"), QStringLiteral("乙"));
}

// Initials typed in small letters find what capitals find, on either kind of database.
TEST_P(TextLookupsTest, InitialsMatchInEitherLetterCase)
{
    db().execute(QStringLiteral("insert into BM_SP (BM, TM, MC, JP, LB, QY_FLAG) values ('S1', '690001', '血压计', 'XYJ', '1', 'T')"));
    db().execute(QStringLiteral("insert into BM_WLDW (BM, MC, JP, QY_FLAG) values ('W1', '甲医院', 'JYY', 'T')"));
    db().execute(QStringLiteral("insert into BM_ZY (BM, MC, JP) values ('Z1', '付货款', 'FHK')"));
    db().execute(QStringLiteral("insert into BM_SCCJ (BM, MC, JP) values ('C1', '鱼跃医疗', 'YYYL')"));
    // The lookups take different arguments, so each is wrapped in a function from text to rows and
    // one loop can check them all. Some texts are only a part of the initials, such as "yj" in XYJ
    // and "yy" in JYY, so letter case must not matter inside the stored text either.
    const struct {
        const char *lookup;
        std::function<RowSet(const QString &)> find;
        const char *text;
        const char *found;
    } cases[] = {
        {"goods", [&](const QString &t) { return FindGoodsByText(db(), t, {}); }, "xyj", "S1"},
        {"goods search", [&](const QString &t) { return FindGoodsForSearch(db(), t); }, "Xy", "S1"},
        {"stock-line devices", [&](const QString &t) { return FindStockLineDevices(db(), QStringLiteral("01"), t); }, "yj", "S1"},
        {"partners", [&](const QString &t) { return FindPartnersByText(db(), t); }, "jyy", "W1"},
        {"suppliers", [&](const QString &t) { return FindSuppliers(db(), t); }, "yy", "W1"},
        {"summaries", [&](const QString &t) { return FindSummaries(db(), t); }, "fhk", "Z1"},
        {"makers", [&](const QString &t) { return FindTypedCode(db(), QStringLiteral("BM_SCCJ"), t); }, "yyyl", "C1"},
    };
    for (const auto &c : cases) {
        const RowSet rows = c.find(QString::fromLatin1(c.text));
        // A single row is compared by its code; any other result becomes its row count, so a
        // failed lookup shows "0" or "2", for example, in place of the expected code.
        EXPECT_EQ(rows.rowCount() == 1 ? rows.text(0, u"BM") : QString::number(rows.rowCount()), QString::fromLatin1(c.found))
            << c.lookup;
    }
}

// The person and warehouse lists: limits by department and post, "%"/"全部" first with ALL even
// before codes of digits, the unsaved default warehouse of a department without one; a new code
// passes CodeExists silently.
TEST_P(TextLookupsTest, PersonAndWarehouseListsFollowTheLimits)
{
    // 0002 is out of use, department 0102 lies below 01, and GW may hold several posts separated
    // by commas. Departments 9_ and 9X show whether an underscore in a department code is taken
    // literally.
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
    // Six employees less 0002 make five; department and post are passed but do not narrow the list
    // while the limits in ctx are off. The order check above cuts at 14 characters, three codes of
    // four digits and two commas, so the places of 0005 and 0006 are left open.
    EXPECT_EQ(OpenEmployeeList(db(), ctx, QStringLiteral("01"), QStringLiteral("采购岗"), false).rowCount(), 5);
    ctx.LimitEmployeeByDept = true;
    // The department limit takes in departments below the given one: 01 lists 0004 from 01 and
    // 0003 from 0102.
    EXPECT_EQ(codes(OpenEmployeeList(db(), ctx, QStringLiteral("01"), QString(), false)), QStringLiteral("0004,0003"));
    // As a wildcard, "9_" would also bring in 0006 of department 9X.
    EXPECT_EQ(codes(OpenEmployeeList(db(), ctx, QStringLiteral("9_"), QString(), false)), QStringLiteral("0005"));
    ctx.LimitEmployeeByPost = true;
    // "%" as department does not shut out departments 01 and 0102, and one of the listed posts is
    // enough: 0004 has 库管岗 and 0003 has 验收岗 among its two. The last argument adds the leading "%"
    // row.
    EXPECT_EQ(codes(OpenEmployeeList(db(), ctx, QStringLiteral("%"), QStringLiteral("验收岗,库管岗"), true)),
              QStringLiteral("%,0004,0003"));
    const RowSet all = OpenEmployeeList(db(), ctx, QString(), QStringLiteral("销售岗"), true);
    EXPECT_EQ(all.text(0, u"MC"), QStringLiteral("全部"));

    db().execute(QStringLiteral("insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('0201', '二库', '02', 'T'), "
                                "('0202', '停用库', '02', 'F')"));
    EXPECT_EQ(codes(OpenWarehouseList(db(), QStringLiteral("02"), true)), QStringLiteral("%,0201"));
    // No warehouse was inserted for department 03, so the list offers one made-up row whose code
    // is the department code followed by 01.
    const RowSet fallback = OpenWarehouseList(db(), QStringLiteral("03"), false);
    // Stops the test when the row is missing, before row 0 is read.
    ASSERT_EQ(fallback.rowCount(), 1);
    EXPECT_EQ(fallback.text(0, u"BM"), QStringLiteral("0301"));
    EXPECT_EQ(fallback.text(0, u"MC"), QStringLiteral("默认仓库"));
    // The offered warehouse exists only in the returned rows; listing must not write it to BM_CK.
    EXPECT_FALSE(RecordExists(db(), QStringLiteral("BM_CK"), QStringLiteral("BM"), QStringLiteral("0301")));

    // Set up before both CodeExists calls and not emptied between them, so the single text
    // expected at the end also confirms that the free code 0203 raised no message.
    MessageLog log;
    EXPECT_FALSE(CodeExists(db(), QStringLiteral("BM_CK"), QStringLiteral("0203")));
    EXPECT_TRUE(log.said.isEmpty());
    EXPECT_TRUE(CodeExists(db(), QStringLiteral("BM_CK"), QStringLiteral("0201")));
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("该编码已存在!")});
}

// TEST_P bodies run only through an instantiation; this one runs each test above once for every
// kind in kBothKinds.
INSTANTIATE_TEST_SUITE_P(Kinds, TextLookupsTest, kBothKinds, KindName);
