/*
 * Checks that saving the options writes what was changed and leaves the rest of the ini file and
 * the option tables as it was. A test reads the current values, alters a copy and passes both to
 * the save, which compares the two; the unaltered copy must therefore be read before anything
 * changes. The ini values live in a temporary file that the fixture fills with three known keys,
 * while the tables belong to the test's account set. Enabling the account set is checked in both
 * GG_XTBL and the login context, and the text check for decimal places needs neither database nor
 * file.
 */
#include "accounts/OptionsSave.h"
#include "base/IniFile.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OptionsSaveTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        m_iniPath = m_dir.filePath(QStringLiteral("Default.ini"));
        // JD is left out on purpose, as the tests rely on a key that the file lacks.
        IniFile ini(m_iniPath);
        ini.writeInteger(QStringLiteral("Public"), QStringLiteral("FS"), 1);
        ini.writeString(QStringLiteral("GSP"), QStringLiteral("Plan_Alert_Days"), QStringLiteral("5"));
        ini.writeBool(QStringLiteral("GSP"), QStringLiteral("ExecutePlan"), true);
    }
    // Deletes the directory when the fixture is destroyed, so the file lives as long as the test.
    QTemporaryDir m_dir;
    QString m_iniPath;
};

TEST_P(OptionsSaveTest, AnUnchangedSaveChangesNoStoredValue)
{
    LoginContext ctx;
    // With no JD in the file, the setting shown is taken from this value.
    ctx.SalesAmountDecimals = 2;
    const QByteArray before = fileBytes(m_iniPath);
    {
        IniFile ini(m_iniPath);
        const OptionSettings shown = ReadOptionSettings(ini, ctx);
        // A missing JD shows what the options loader works with.
        EXPECT_EQ(shown.JD, 2);
        EXPECT_EQ(shown.FS, 1);
        EXPECT_EQ(shown.Plan_Alert_Days, QStringLiteral("5"));
        EXPECT_TRUE(SaveOptionSettings(ini, shown, shown).isEmpty());
    }
    // The JD of 2 was shown but not changed, so it must not be written into the file either. The
    // IniFile above is gone by now, so anything it writes on closing is included.
    EXPECT_EQ(fileBytes(m_iniPath), before);

    const OptionTables tables = LoadOptionTables(db());
    ASSERT_EQ(tables.xtbl.rowCount(), 1);
    ASSERT_GT(tables.xs.rowCount(), 0);
    // Returns the number of changes saved. Note the argument order: tables take the old state
    // first, whereas SaveOptionSettings takes the new one first.
    EXPECT_EQ(SaveOptionTables(db(), tables, tables), 0);
    const OptionTables again = LoadOptionTables(db());
    for (int c = 0; c < tables.xtbl.columnCount(); ++c)
        EXPECT_EQ(again.xtbl.text(0, tables.xtbl.columns()[c].name), tables.xtbl.text(0, tables.xtbl.columns()[c].name));
}

TEST_P(OptionsSaveTest, ChangedValuesRoundTrip)
{
    LoginContext ctx;
    {
        IniFile ini(m_iniPath);
        const OptionSettings shown = ReadOptionSettings(ini, ctx);
        OptionSettings now = shown;
        now.JD = 1;
        now.Repair_Alert_Days = QStringLiteral("20");
        now.msgXf = true;
        EXPECT_TRUE(SaveOptionSettings(ini, now, shown).isEmpty());
    }
    IniFile ini(m_iniPath);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Public"), QStringLiteral("JD"), 9), 1);
    EXPECT_EQ(ini.readString(QStringLiteral("GSP"), QStringLiteral("Repair_Alert_Days")), QStringLiteral("20"));
    EXPECT_TRUE(ini.readBool(QStringLiteral("SMS"), QStringLiteral("msgXf"), false));
    // TC was part of the saved settings but equal in both copies, so no key is created for it.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Public"), QStringLiteral("TC")));

    OptionTables before = LoadOptionTables(db());
    OptionTables now = before;
    now.xtbl.setValue(0, u"DWMC", QStringLiteral("某某器械公司"));
    now.xtbl.setValue(0, u"RT", QVariant::fromValue(Decimal::fromString(QStringLiteral("17"))));
    now.xs.setValue(0, u"XSW", 3);
    ASSERT_GT(now.km.rowCount(), 0);
    now.km.setValue(0, u"KMBM", QStringLiteral("1122"));
    // Four cells were changed but the result is 3: the two in the single xtbl row count once, plus
    // one row each in xs and km.
    EXPECT_EQ(SaveOptionTables(db(), before, now), 3);
    const OptionTables read = LoadOptionTables(db());
    EXPECT_EQ(read.xtbl.text(0, u"DWMC"), QStringLiteral("某某器械公司"));
    EXPECT_EQ(read.xtbl.decimal(0, u"RT"), Decimal(17));
    EXPECT_EQ(read.xs.integer(0, u"XSW"), 3);
    EXPECT_EQ(read.km.text(0, u"KMBM"), QStringLiteral("1122"));
    EXPECT_EQ(read.xtbl.text(0, u"SoftVersion"), before.xtbl.text(0, u"SoftVersion"));
}

// The save goes in order and stops at the first bad value, returning the label of that field. What
// came before, here TC, stays written; the bad value and what follows, here msgFirst, are not.
TEST_P(OptionsSaveTest, AReminderDayThatIsNoIntegerStopsAfterTheFirstSettings)
{
    MessageRecorder said;
    LoginContext ctx;
    IniFile ini(m_iniPath);
    const OptionSettings shown = ReadOptionSettings(ini, ctx);
    OptionSettings now = shown;
    now.TC = 1;
    now.Plan_Alert_Days = QStringLiteral("x");
    now.msgFirst = QStringLiteral("新抬头");
    EXPECT_EQ(SaveOptionSettings(ini, now, shown), QStringLiteral("养护计划制作日期"));
    EXPECT_TRUE(said.texts.contains(QStringLiteral("[养护计划制作日期]不是合法的整数！")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Public"), QStringLiteral("TC")), 1);
    EXPECT_EQ(ini.readString(QStringLiteral("GSP"), QStringLiteral("Plan_Alert_Days")), QStringLiteral("5"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("SMS"), QStringLiteral("msgFirst")));
}

TEST_P(OptionsSaveTest, EnablingAndCancellingSetTheCurrentMonthToTheStartMonth)
{
    LoginContext ctx;
    SetAccountSetEnabled(db(), ctx, true, QStringLiteral("2026"), QStringLiteral("3"));
    EXPECT_TRUE(ctx.ZTEnabled);
    EXPECT_EQ(ctx.PeriodYear, 2026);
    EXPECT_EQ(ctx.StartMonth, 3);
    EXPECT_EQ(ctx.PeriodMonth, 3);
    RowSet row = db().select(QStringLiteral("select QYBJ, QYND, QYYF, DQYF from GG_XTBL"));
    EXPECT_EQ(row.text(0, u"QYBJ"), QStringLiteral("T"));
    EXPECT_EQ(row.integer(0, u"DQYF"), 3);
    // Moves the current month away from the start month, so the 3 found after cancelling must have
    // been set by the cancel.
    db().execute(QStringLiteral("update GG_XTBL set DQYF = 7"));
    SetAccountSetEnabled(db(), ctx, false, QStringLiteral("2026"), QStringLiteral("3"));
    row = db().select(QStringLiteral("select QYBJ, DQYF from GG_XTBL"));
    EXPECT_EQ(row.text(0, u"QYBJ"), QStringLiteral("F"));
    EXPECT_EQ(row.integer(0, u"DQYF"), 3);
    EXPECT_FALSE(ctx.ZTEnabled);
}

TEST(DecimalPlacesText, RangeAndIntegerMessages)
{
    struct Case {
        const char *text;
        QString message;
        QVariant value;
    };
    // An accepted text stores its number and an empty text stores a null value. A refused text
    // must leave the variable alone, which is why those cases expect the 9 it starts with, a value
    // outside the allowed 0 to 4.
    const Case cases[] = {
        {"0", {}, 0},
        {"4", {}, 4},
        {"", {}, QVariant()},
        {"5", QStringLiteral("[保留小数位位数]的值[5]超出允许范围[0 - 4]！"), 9},
        {"-1", QStringLiteral("[保留小数位位数]的值[-1]超出允许范围[0 - 4]！"), 9},
        {"2.5", QStringLiteral("[保留小数位位数]的值[2.5]不是合法的整数！"), 9},
        {"a", QStringLiteral("[保留小数位位数]的值[a]不是合法的整数！"), 9},
    };
    for (const Case &c : cases) {
        QVariant v = 9;
        EXPECT_EQ(CheckDecimalPlacesText(QString::fromLatin1(c.text), v), c.message) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, OptionsSaveTest, kBothKinds, KindName);
