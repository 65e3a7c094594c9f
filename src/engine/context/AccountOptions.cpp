/*
 * Fills the login context in a fixed order: ini settings, options row, the user's own default
 * customer, decimals, rights. The order matters, because a later source may replace what an
 * earlier one set, and because the version check stands before the option columns, so that a stop
 * leaves those unread. An options table without rows skips the steps that depend on it and still
 * ends in Loaded. Failed reads after the options row are swallowed one by one, so one of them does
 * not keep the next step from running.
 */
#include "context/AccountOptions.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/Rights.h"
#include "context/Updater.h"
#include "sql/Connection.h"

namespace meddesk {

bool IsNewerVersionStamp(const QString &stamp)
{
    // Text order equals date order because the parts have a fixed width, year first. Against a
    // program stamped Ver24.1231, Ver25.0101 is newer, decided by the 5 against the 4. An equal
    // stamp compares as 0 and is not newer.
    return stamp.contains(QStringLiteral("Ver")) && stamp.compare(kSoftVersion) > 0;
}

namespace {

void readSettings(LoginContext &ctx, IniFile &ini)
{
    const QString pub = QStringLiteral("Public");
    const QString sms = QStringLiteral("SMS");
    ctx.ImeName = ini.readString(pub, QStringLiteral("SRF"));
    ctx.DefaultJSFS = ini.readString(pub, QStringLiteral("JSFS"));
    ctx.PictureStorage = ini.readInteger(pub, QStringLiteral("FS"), 0);
    ctx.SalesAmountDecimals = ini.readInteger(pub, QStringLiteral("JD"), 2);
    ctx.SeparatorLeft = ini.readString(pub, QStringLiteral("SeparatorL"));
    // An empty separator is replaced by a bracket here and below, so neither side is left empty
    // after this function.
    if (ctx.SeparatorLeft.isEmpty())
        ctx.SeparatorLeft = QStringLiteral("[");
    ctx.SeparatorRight = ini.readString(pub, QStringLiteral("SeparatorR"));
    if (ctx.SeparatorRight.isEmpty())
        ctx.SeparatorRight = QStringLiteral("]");
    ctx.AllowBeep = ini.readBool(pub, QStringLiteral("Allow_Beep"), false);
    ctx.SmsCodeId = ini.readString(sms, QStringLiteral("msgCodeId"));
    ctx.SmsFirstLine = ini.readString(sms, QStringLiteral("msgFirst"), QStringLiteral("您在本店消费情况如下："));
    ctx.SmsRemark = ini.readString(sms, QStringLiteral("msgRemark"), QStringLiteral("欢迎您的再次光临！"));
    ctx.SmsOnRecharge = ini.readBool(sms, QStringLiteral("msgCz"), false);
    ctx.SmsOnSale = ini.readBool(sms, QStringLiteral("msgXf"), false);
}

// Reads one column of the options row into a value when the row has the column.
struct OptionsRow {
    // Held by reference, so the row set must outlive this object. The readers below use row 0, so
    // callers make sure first that there is a row.
    const RowSet &rs;
    bool has(const char16_t *c) const { return rs.hasColumn(c); }
    void text(const char16_t *c, QString &out) const
    {
        if (has(c))
            out = rs.text(0, c);
    }
    void flag(const char16_t *c, bool &out) const
    {
        // Exactly "T" switches the flag on and any other content switches it off. Only a missing
        // column leaves the earlier value alone.
        if (has(c))
            out = rs.text(0, c) == u"T";
    }
    void integer(const char16_t *c, int &out) const
    {
        if (has(c))
            out = static_cast<int>(rs.integer(0, c));
    }
};

void readOptionColumns(LoginContext &ctx, const RowSet &rs)
{
    const OptionsRow row{rs};
    row.text(u"DEFAULT_GHS", ctx.DefaultSupplier);
    row.text(u"DEFAULT_KH", ctx.DefaultCustomer);
    row.flag(u"TS_AUTO", ctx.WarnBelowCost);
    row.flag(u"JG_AUTO", ctx.AutoPriceUpdate);
    row.flag(u"GspCheck", ctx.GspCheckEnabled);
    row.flag(u"QR_DBD", ctx.ConfirmTransfer);
    row.flag(u"ALLOW_FKC", ctx.AllowNegativeStock);
    row.flag(u"LIMIT_GHS", ctx.LimitGoodsToSupplier);
    row.flag(u"Limit_YG", ctx.LimitEmployeeByDept);
    row.flag(u"Limit_GW", ctx.LimitEmployeeByPost);
    // Three cases: without the column the field keeps its value, with an empty column it becomes
    // "DJ", otherwise it takes the column's text. SJ_GZFS below follows the same rule.
    if (row.has(u"JJ_GZFS")) {
        const QString v = rs.text(0, u"JJ_GZFS");
        ctx.JJTrackField = v.isEmpty() ? QStringLiteral("DJ") : v;
    }
    if (row.has(u"SJ_GZFS")) {
        const QString v = rs.text(0, u"SJ_GZFS");
        ctx.SJTrackField = v.isEmpty() ? QStringLiteral("DJ") : v;
    }
    if (row.has(u"RT"))
        ctx.DefaultTaxRate = rs.decimal(0, u"RT");
    // The period group is read together and skipped from its first missing column on.
    if (row.has(u"QYBJ")) {
        // The nesting makes each column depend on the ones before it. A row with QYBJ and QYND but
        // no QYYF sets ZTEnabled and PeriodYear and leaves StartMonth, PeriodMonth and IDLX alone,
        // even if DQYF is there.
        ctx.ZTEnabled = rs.text(0, u"QYBJ") == u"T";
        if (row.has(u"QYND")) {
            ctx.PeriodYear = static_cast<int>(rs.integer(0, u"QYND"));
            if (row.has(u"QYYF")) {
                ctx.StartMonth = static_cast<int>(rs.integer(0, u"QYYF"));
                if (row.has(u"DQYF")) {
                    ctx.PeriodMonth = static_cast<int>(rs.integer(0, u"DQYF"));
                    row.integer(u"IDLX", ctx.IDLX);
                }
            }
        }
    }
    // Outside the period group, so the paging columns are read whether or not that group was
    // complete.
    row.flag(u"ForcePage", ctx.ForcePaging);
    row.integer(u"PageSize1", ctx.PageSizeGoods);
    row.integer(u"PageSize2", ctx.PageSizeGoodsPicker);
    row.integer(u"PageSize3", ctx.PageSizePartners);
    row.integer(u"PageSize4", ctx.PageSizePartnerPicker);
}

void readDecimals(LoginContext &ctx, Connection &db)
{
    const RowSet rs = db.select(QStringLiteral("select * from GG_TB_XS"));
    bool qty = false;
    bool price = false;
    for (int r = 0; r < rs.rowCount(); ++r) {
        // FW is searched as a list with a comma on both sides of each code: ",SL,DJ," matches both
        // searches, while a bare "SL" matches neither. One row may thus set both values, and for
        // each the first matching row wins.
        const QString fw = rs.text(r, u"FW");
        if (!qty && fw.contains(QStringLiteral(",SL,"))) {
            ctx.QtyDecimals = static_cast<int>(rs.integer(r, u"XSW"));
            qty = true;
        }
        if (!price && fw.contains(QStringLiteral(",DJ,"))) {
            ctx.PriceDecimals = static_cast<int>(rs.integer(r, u"XSW"));
            price = true;
        }
    }
}

void readRightFlags(LoginContext &ctx)
{
    // Both flags express a restriction, so they become true when the right is denied. Silent is
    // passed because this runs as part of loading and not on a user's action.
    ctx.HideCost = IsRightDenied(ctx, QStringLiteral("SEE_CB"), RightNotice::Silent);
    ctx.LockDocDate = IsRightDenied(ctx, QStringLiteral("ChangeBillRQ"), RightNotice::Silent);
}

} // namespace

OptionsLoad LoadAccountOptions(Connection &db, LoginContext &ctx, IniFile &ini, const std::function<void()> &startUpdater)
{
    readSettings(ctx, ini);

    RowSet rs;
    try {
        rs = db.select(QStringLiteral("select * from GG_XTBL"));
    } catch (const DbError &e) {
        ShowErrorBox(kOptionsUnreadableText, e.message(), kPromptCaptionColon, mb::Warning);
        return OptionsLoad::Unreadable;
    }

    if (!rs.isEmpty()) {
        const OptionsRow row{rs};
        row.text(u"DWMC", ctx.CompanyName);
        row.text(u"DWJC", ctx.CompanyShortName);
        row.text(u"DZ", ctx.CompanyAddress);
        row.text(u"DH", ctx.CompanyPhone);
        row.text(u"JYFW", ctx.CompanyScope);

        // This has to stay ahead of readOptionColumns, so that options of an account set with a
        // later stamp are not taken over.
        if (row.has(u"SoftVersion")) {
            const QString stamp = rs.text(0, u"SoftVersion");
            if (IsNewerVersionStamp(stamp)) {
                ShowMessageBox(kVersionTooLowText, kVersionTooLowCaption, mb::Warning);
                // A given callback takes the place of HandOffToUpdater; the two are never both
                // run.
                if (startUpdater)
                    startUpdater();
                else
                    HandOffToUpdater();
                return OptionsLoad::VersionTooNew;
            }
            // Only an empty stamp is filled in; an older one stays as it is. The where clause
            // repeats the condition in the database, so a stamp written by another workstation
            // since the select is not overwritten. If the update fails, loading goes on.
            if (stamp.isEmpty()) {
                try {
                    db.execute(QStringLiteral("update GG_XTBL set SoftVersion=? where SoftVersion is null or SoftVersion=''"),
                               {kSoftVersion});
                } catch (const DbError &) {
                }
            }
        }

        readOptionColumns(ctx, rs);

        try {
            // Runs after readOptionColumns so that the user's own customer wins over DEFAULT_KH.
            // An empty result keeps the general default.
            const QString mrkh = db.scalar(QStringLiteral("select MRKH from BM_YG where BM=?"), {ctx.UserCode}).toString();
            if (!mrkh.isEmpty())
                ctx.DefaultCustomer = mrkh;
        } catch (const DbError &) {
        }
        try {
            readDecimals(ctx, db);
        } catch (const DbError &) {
        }
    }

    // Stands outside the row check, so the rights apply even when the options table is empty.
    readRightFlags(ctx);
    return OptionsLoad::Loaded;
}

OptionsLoad LoadAccountOptions()
{
    // Without an open account connection the result is the same Unreadable as for a failed select,
    // so callers need no separate case.
    Connection *db = AccountConnection();
    if (!db) {
        ShowErrorBox(kOptionsUnreadableText, QStringLiteral("没有打开的帐套"), kPromptCaptionColon, mb::Warning);
        return OptionsLoad::Unreadable;
    }
    return LoadAccountOptions(*db, CurrentLogin(), DefaultIni());
}

} // namespace meddesk
