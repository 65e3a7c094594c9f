/*
 * Checks what LoadAccountOptions puts into a LoginContext, and when it stops the start of the
 * program. The values come from the options row in GG_XTBL, the decimals in GG_TB_XS, the
 * employee's row, the ini file and the user's rights, and each test prepares the sources it needs
 * before it calls load(). The context lives through several load() calls of a test on purpose,
 * because a value its source does not supply has to survive from before. The version stamp
 * separates Loaded from VersionTooNew, and a missing table gives Unreadable.
 */
#include "base/ProgramFolder.h"
#include "context/AccountOptions.h"
#include "engine/context/ContextFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class AccountOptionsTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        folder = std::make_unique<TempProgramFolder>();
        fresh = std::make_unique<FreshDatabase>(GetParam());
        // GG_XTBL is left out here, so that a test can call createOptions(), build an older layout
        // by hand or go without the table.
        CreateCatalogueTables(db(), {"BM_YG", "GG_TB_XS", "GG_QX"});
        ctx.UserLoginName = QStringLiteral("zhang");
        ctx.UserCode = QStringLiteral("E01");
        ctx.UserQX_QT = QStringLiteral("'ChangeBillRQ'");
        db().execute(QStringLiteral("insert into BM_YG(BM,MC,QY_FLAG) values('E01','张三','T')"));
    }
    Connection &db() { return fresh->db(); }
    void createOptions() { CreateCatalogueTables(db(), {"GG_XTBL"}); }
    // The callback only counts, so a test can see whether the updater would have been started.
    OptionsLoad load() { return LoadAccountOptions(db(), ctx, DefaultIni(), [this] { ++updaterStarts; }); }

    // Members are destroyed in reverse order, so the database goes while the program folder still
    // exists.
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<FreshDatabase> fresh;
    LoginContext ctx;
    int updaterStarts = 0;
};

} // namespace

TEST_P(AccountOptionsTest, EveryOptionComesFromItsSource)
{
    createOptions();
    db().execute(QStringLiteral(
                     "insert into GG_XTBL(ID,DWMC,DWJC,DZ,DH,JYFW,SoftVersion,DEFAULT_GHS,DEFAULT_KH,TS_AUTO,JG_AUTO,GspCheck,"
                     "QR_DBD,ALLOW_FKC,LIMIT_GHS,LIMIT_YG,LIMIT_GW,JJ_GZFS,SJ_GZFS,RT,QYBJ,QYND,QYYF,DQYF,IDLX,ForcePage,"
                     "PageSize1,PageSize2,PageSize3,PageSize4) "
                     "values(1,'华康医疗器械有限公司','华康','北京路1号','0571-1234','Ⅱ类,Ⅲ类',?,'G01','K01','T','T','T',"
                     "'T','T','T','T','T','',?,16.5,'T',2026,3,7,1,'T',40,50,60,70)"),
                 {kSoftVersion, QStringLiteral("DJ_HS")});
    // FW lists the fields a number of decimals applies to, with a comma on both sides of each
    // name. The row with SL gives QtyDecimals 3, the one with DJ gives PriceDecimals 4.
    db().execute(QStringLiteral("insert into GG_TB_XS(XM,XSW,FW) values('数量',3,',SL,JS,'),('单价',4,',YJ,DJ,DJ_HS,')"));
    IniFile &ini = DefaultIni();
    ini.writeString(QStringLiteral("Public"), QStringLiteral("SRF"), QStringLiteral("拼音"));
    ini.writeString(QStringLiteral("Public"), QStringLiteral("JSFS"), QStringLiteral("现金"));
    // The ini keys do not resemble the context fields: FS ends up in PictureStorage and JD in
    // SalesAmountDecimals.
    ini.writeInteger(QStringLiteral("Public"), QStringLiteral("FS"), 1);
    ini.writeInteger(QStringLiteral("Public"), QStringLiteral("JD"), 3);
    ini.writeString(QStringLiteral("Public"), QStringLiteral("SeparatorL"), QStringLiteral("<"));
    ini.writeString(QStringLiteral("Public"), QStringLiteral("SeparatorR"), QString());
    ini.writeBool(QStringLiteral("Public"), QStringLiteral("Allow_Beep"), true);
    ini.writeString(QStringLiteral("SMS"), QStringLiteral("msgCodeId"), QStringLiteral("T100"));
    ini.writeBool(QStringLiteral("SMS"), QStringLiteral("msgXf"), true);

    ASSERT_EQ(load(), OptionsLoad::Loaded);
    EXPECT_EQ(ctx.CompanyName, QStringLiteral("华康医疗器械有限公司"));
    EXPECT_EQ(ctx.CompanyShortName, QStringLiteral("华康"));
    EXPECT_EQ(ctx.CompanyAddress, QStringLiteral("北京路1号"));
    EXPECT_EQ(ctx.CompanyPhone, QStringLiteral("0571-1234"));
    EXPECT_EQ(ctx.CompanyScope, QStringLiteral("Ⅱ类,Ⅲ类"));
    EXPECT_EQ(ctx.DefaultSupplier, QStringLiteral("G01"));
    EXPECT_EQ(ctx.DefaultCustomer, QStringLiteral("K01"));
    EXPECT_TRUE(ctx.WarnBelowCost && ctx.AutoPriceUpdate && ctx.GspCheckEnabled && ctx.ConfirmTransfer
                && ctx.AllowNegativeStock && ctx.LimitGoodsToSupplier && ctx.LimitEmployeeByDept && ctx.LimitEmployeeByPost);
    // JJ_GZFS was stored empty, which leaves "DJ" in force, while SJ_GZFS is taken as stored.
    EXPECT_EQ(ctx.JJTrackField, QStringLiteral("DJ"));
    EXPECT_EQ(ctx.SJTrackField, QStringLiteral("DJ_HS"));
    EXPECT_EQ(ctx.DefaultTaxRate, Decimal::fromString(u"16.5"));
    EXPECT_TRUE(ctx.ZTEnabled);
    EXPECT_EQ(ctx.PeriodYear, 2026);
    // The two months are easily swapped: QYYF (3) is the start month, DQYF (7) the current period.
    EXPECT_EQ(ctx.StartMonth, 3);
    EXPECT_EQ(ctx.PeriodMonth, 7);
    EXPECT_EQ(ctx.IDLX, 1);
    EXPECT_TRUE(ctx.ForcePaging);
    // The four page sizes differ, so a column read into the wrong field shows.
    EXPECT_EQ(ctx.PageSizeGoods, 40);
    EXPECT_EQ(ctx.PageSizeGoodsPicker, 50);
    EXPECT_EQ(ctx.PageSizePartners, 60);
    EXPECT_EQ(ctx.PageSizePartnerPicker, 70);
    EXPECT_EQ(ctx.QtyDecimals, 3);
    EXPECT_EQ(ctx.PriceDecimals, 4);
    EXPECT_EQ(ctx.ImeName, QStringLiteral("拼音"));
    EXPECT_EQ(ctx.DefaultJSFS, QStringLiteral("现金"));
    EXPECT_EQ(ctx.PictureStorage, 1);
    EXPECT_EQ(ctx.SalesAmountDecimals, 3);
    EXPECT_EQ(ctx.SeparatorLeft, QStringLiteral("<"));
    // The right separator was written as an empty text, which counts as not set and gives "]".
    EXPECT_EQ(ctx.SeparatorRight, QStringLiteral("]"));
    EXPECT_TRUE(ctx.AllowBeep);
    EXPECT_EQ(ctx.SmsCodeId, QStringLiteral("T100"));
    // Neither text was written to the ini file, so these are the built-in defaults; msgXf alone
    // switches on SmsOnSale and leaves SmsOnRecharge off.
    EXPECT_EQ(ctx.SmsFirstLine, QStringLiteral("您在本店消费情况如下："));
    EXPECT_EQ(ctx.SmsRemark, QStringLiteral("欢迎您的再次光临！"));
    EXPECT_TRUE(ctx.SmsOnSale);
    EXPECT_FALSE(ctx.SmsOnRecharge);
    // Rights flags: the user holds ChangeBillRQ but not SEE_CB.
    EXPECT_TRUE(ctx.HideCost);
    EXPECT_FALSE(ctx.LockDocDate);

    // The user's own default customer wins over the account set's.
    db().execute(QStringLiteral("update BM_YG set MRKH='K77' where BM='E01'"));
    ASSERT_EQ(load(), OptionsLoad::Loaded);
    EXPECT_EQ(ctx.DefaultCustomer, QStringLiteral("K77"));
    EXPECT_EQ(updaterStarts, 0);
}

TEST_P(AccountOptionsTest, MissingColumnsAndAMissingRowKeepThePreviousValues)
{
    // An older options row without IDLX still gives ForcePage and the page sizes.
    db().execute(QStringLiteral("create table GG_XTBL(DWMC varchar(100), QYBJ varchar(1), QYND int, QYYF int, DQYF int, "
                                "ForcePage varchar(1), PageSize1 int, PageSize4 int, SoftVersion varchar(20))"));
    db().execute(QStringLiteral("insert into GG_XTBL values('老公司','T',2025,1,5,'T',11,44,'Ver17.0101')"));
    // These three fields have no column in this table, and the values differ from the usual ones,
    // so a default written over them would show.
    ctx.IDLX = 2;
    ctx.PageSizeGoodsPicker = 99;
    ctx.JJTrackField = QStringLiteral("DJ_HS");
    ASSERT_EQ(load(), OptionsLoad::Loaded);
    EXPECT_EQ(ctx.CompanyName, QStringLiteral("老公司"));
    EXPECT_EQ(ctx.PeriodYear, 2025);
    EXPECT_EQ(ctx.PeriodMonth, 5);
    EXPECT_EQ(ctx.IDLX, 2);
    EXPECT_TRUE(ctx.ForcePaging);
    EXPECT_EQ(ctx.PageSizeGoods, 11);
    EXPECT_EQ(ctx.PageSizeGoodsPicker, 99);
    EXPECT_EQ(ctx.PageSizePartnerPicker, 44);
    EXPECT_EQ(ctx.JJTrackField, QStringLiteral("DJ_HS"));

    // The period group is skipped from its first missing column on.
    db().execute(QStringLiteral("drop table GG_XTBL"));
    // QYBJ is read and switches ZTEnabled off. QYND is missing, so the two 9s after it are passed
    // over although their columns exist: StartMonth stays 1 and PeriodMonth stays 5 from the first
    // load. IDLX also stays 2, although the row holds 0.
    db().execute(QStringLiteral("create table GG_XTBL(QYBJ varchar(1), QYYF int, DQYF int, IDLX int)"));
    db().execute(QStringLiteral("insert into GG_XTBL values('F',9,9,0)"));
    ASSERT_EQ(load(), OptionsLoad::Loaded);
    EXPECT_FALSE(ctx.ZTEnabled);
    EXPECT_EQ(ctx.StartMonth, 1);
    EXPECT_EQ(ctx.PeriodMonth, 5);
    EXPECT_EQ(ctx.IDLX, 2);

    // No row at all: the options keep their values, the rights flags are still set.
    db().execute(QStringLiteral("delete from GG_XTBL"));
    // The rights are swapped against those of the fixture, so both flags have to turn round even
    // though there is no options row.
    ctx.UserQX_QT = QStringLiteral("'SEE_CB'");
    ASSERT_EQ(load(), OptionsLoad::Loaded);
    EXPECT_EQ(ctx.CompanyName, QStringLiteral("老公司"));
    EXPECT_FALSE(ctx.HideCost);
    EXPECT_TRUE(ctx.LockDocDate);
}

TEST_P(AccountOptionsTest, VersionStampsAndAnUnreadableRow)
{
    createOptions();
    db().execute(QStringLiteral("insert into GG_XTBL(ID,DWMC) values(1,'公司')"));
    // The last member is the stamp expected in the table afterwards. Only an empty stamp is filled
    // in, with the program's own version; older, equal, newer and malformed ones such as "V18"
    // stay as they are. A malformed stamp does not stop the start.
    struct Case {
        const char *stamp;
        OptionsLoad result;
        const char *after;
    } cases[] = {
        {"Ver18.0312", OptionsLoad::Loaded, "Ver18.0312"},   {"Ver18.0311", OptionsLoad::Loaded, "Ver18.0311"},
        {"Ver17.1231", OptionsLoad::Loaded, "Ver17.1231"},   {"", OptionsLoad::Loaded, "Ver18.0312"},
        {"V18", OptionsLoad::Loaded, "V18"},                 {"Ver18.0313", OptionsLoad::VersionTooNew, "Ver18.0313"},
        {"Ver20.0101", OptionsLoad::VersionTooNew, "Ver20.0101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stamp);
        db().execute(QStringLiteral("update GG_XTBL set SoftVersion=?, DWMC='新名称'"), {QString::fromLatin1(c.stamp)});
        // Both values are set to the opposite of what a complete load gives, so each round shows
        // afresh how far the load got.
        ctx.CompanyName = QStringLiteral("旧名称");
        ctx.HideCost = false;
        updaterStarts = 0;
        MessageRecorder messages;
        EXPECT_EQ(load(), c.result);
        EXPECT_EQ(db().scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(), QString::fromLatin1(c.after));
        const bool stopped = c.result == OptionsLoad::VersionTooNew;
        EXPECT_EQ(updaterStarts, stopped ? 1 : 0);
        EXPECT_EQ(messages.texts.size(), stopped ? 1 : 0);
        // The company data is read before the guard; the rights flags only when it lets the start go on.
        EXPECT_EQ(ctx.CompanyName, QStringLiteral("新名称"));
        EXPECT_EQ(ctx.HideCost, !stopped);
    }
    // "0313" is newer than the program's "0312", an equal stamp is not newer, and a stamp in
    // another form never counts as newer.
    EXPECT_TRUE(IsNewerVersionStamp(QStringLiteral("Ver18.0313")));
    EXPECT_FALSE(IsNewerVersionStamp(QStringLiteral("Ver18.0312")));
    EXPECT_FALSE(IsNewerVersionStamp(QStringLiteral("9.9")));

    db().execute(QStringLiteral("drop table GG_XTBL"));
    updaterStarts = 0;
    MessageRecorder messages;
    // A table that cannot be read gives a message but no updater start, since an update would only
    // help against a newer version.
    EXPECT_EQ(load(), OptionsLoad::Unreadable);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("读取帐套选项失败！原因：")));
    EXPECT_EQ(updaterStarts, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AccountOptionsTest, kBothKinds, KindName);
