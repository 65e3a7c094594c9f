/*
 * Loads and saves what the options dialog edits, which lives in two places: per-program settings
 * in an INI file and account set options in database tables. Both sides save by comparison: the
 * caller keeps the state it loaded and passes it back beside the edited one, and only differences
 * are written. The rest checks single inputs, looks up partners and switches the account set on or
 * off, keeping the login context in step with the database.
 */
#include "accounts/OptionsSave.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/LikeText.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kGsp = QStringLiteral("GSP");
const QString kSms = QStringLiteral("SMS");

// Writes a value only when it differs from the one the dialog showed.
struct Writer {
    // Comparing with the shown value also keeps fallback values out of the file: if SRF was filled
    // from ctx.ImeName and nobody changed it, no key is written and the next read falls back to
    // the context again.
    IniFile &ini;
    void text(const QString &section, const QString &key, const QString &now, const QString &shown)
    {
        if (now != shown)
            ini.writeString(section, key, now);
    }
    void integer(const QString &section, const QString &key, int now, int shown)
    {
        if (now != shown)
            ini.writeInteger(section, key, now);
    }
    void flag(const QString &section, const QString &key, bool now, bool shown)
    {
        if (now != shown)
            ini.writeBool(section, key, now);
    }
};

bool sameCell(const RowSet &a, int ra, const RowSet &b, int rb, const QString &column)
{
    const QVariant va = a.value(ra, column);
    const QVariant vb = b.value(rb, column);
    // Null equals only null, so clearing a cell to null counts as a change even when the old text
    // was empty. Other values are compared as text, so the number 2 and the text "2" are the same.
    if (va.isNull() || vb.isNull())
        return va.isNull() == vb.isNull();
    return a.text(ra, column) == b.text(rb, column);
}

// Writes the changed columns of the rows found by key in `before`.
int saveChanged(Connection &db, const QString &table, const QString &key, const QStringList &columns,
                const RowSet &before, const RowSet &now)
{
    int written = 0;
    for (int r = 0; r < now.rowCount(); ++r) {
        const QString keyText = now.text(r, key);
        int b = -1;
        // The first row with the same key text wins. Rows are matched by key and not by position,
        // so the edited set may be in another order than the loaded one.
        for (int i = 0; i < before.rowCount() && b < 0; ++i)
            if (before.text(i, key) == keyText)
                b = i;
        if (b < 0)
            continue; // rows are not added here
        QStringList sets;
        QVariantList params;
        for (const QString &c : columns) {
            // A column missing from either set is passed over, since there is nothing to compare
            // or write.
            if (!now.hasColumn(c) || !before.hasColumn(c) || sameCell(before, b, now, r, c))
                continue;
            // Each assignment gets its value in the same step, which keeps question marks and
            // values in the same order; the key follows as the last value.
            sets << db.dialect().quoteName(c) + QStringLiteral(" = ?");
            params << now.value(r, c);
        }
        // An unchanged row causes no statement and is not counted in the result.
        if (sets.isEmpty())
            continue;
        // The key is bound from the loaded row, so it goes back with the value the database
        // delivered.
        params << before.value(b, key);
        // The table and its columns come from the fixed callers and the database's own columns.
        db.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QStringLiteral(", "))
                       + QStringLiteral(" where ") + db.dialect().quoteName(key) + QStringLiteral(" = ?"),
                   params);
        ++written;
    }
    return written;
}

} // namespace

OptionSettings ReadOptionSettings(IniFile &ini, const LoginContext &ctx)
{
    // Keys missing from the file take the fallback given with each read, some of them from the
    // login context. The result serves as the `shown` state of SaveOptionSettings, so a copy must
    // be kept before the dialog edits it.
    OptionSettings s;
    s.TC = ini.readInteger(kPublic, QStringLiteral("TC"), 0);
    s.FS = ini.readInteger(kPublic, QStringLiteral("FS"), 0);
    s.JD = ini.readInteger(kPublic, QStringLiteral("JD"), 2);
    s.CodeBarStorage = ini.readString(kPublic, QStringLiteral("CodeBarStorage"), QStringLiteral("DB_Codebar.db"));
    s.SRF = ini.readString(kPublic, QStringLiteral("SRF"), ctx.ImeName);
    s.JSFS = ini.readString(kPublic, QStringLiteral("JSFS"), ctx.DefaultJSFS);
    s.CaptureDevice = ini.readString(kPublic, QStringLiteral("CaptureDevice"));
    s.GenerateDHD = ini.readBool(kGsp, QStringLiteral("GenerateDHD"), false);
    s.GenerateSHD = ini.readBool(kGsp, QStringLiteral("GenerateSHD"), false);
    s.GenerateYSD = ini.readBool(kGsp, QStringLiteral("GenerateYSD"), false);
    s.GenerateDHD_Days = ini.readString(kGsp, QStringLiteral("GenerateDHD_Days"), QStringLiteral("0"));
    s.ExecutePlan = ini.readBool(kGsp, QStringLiteral("ExecutePlan"), false);
    s.ExecuteRepair = ini.readBool(kGsp, QStringLiteral("ExecuteRepair"), false);
    s.Plan_Alert_Days = ini.readString(kGsp, QStringLiteral("Plan_Alert_Days"), QStringLiteral("1"));
    s.Repair_Alert_Days = ini.readString(kGsp, QStringLiteral("Repair_Alert_Days"), QStringLiteral("1"));
    s.msgCodeId = ini.readString(kSms, QStringLiteral("msgCodeId"), ctx.SmsCodeId);
    s.msgFirst = ini.readString(kSms, QStringLiteral("msgFirst"), ctx.SmsFirstLine);
    s.msgRemark = ini.readString(kSms, QStringLiteral("msgRemark"), ctx.SmsRemark);
    s.msgCz = ini.readBool(kSms, QStringLiteral("msgCz"), ctx.SmsOnRecharge);
    s.msgXf = ini.readBool(kSms, QStringLiteral("msgXf"), ctx.SmsOnSale);
    return s;
}

QString SaveOptionSettings(IniFile &ini, const OptionSettings &now, const OptionSettings &shown)
{
    Writer w{ini};
    w.integer(kPublic, QStringLiteral("TC"), now.TC, shown.TC);
    w.integer(kPublic, QStringLiteral("FS"), now.FS, shown.FS);
    w.integer(kPublic, QStringLiteral("JD"), now.JD, shown.JD);
    w.text(kPublic, QStringLiteral("CodeBarStorage"), now.CodeBarStorage, shown.CodeBarStorage);
    w.text(kPublic, QStringLiteral("SRF"), now.SRF, shown.SRF);
    w.text(kPublic, QStringLiteral("JSFS"), now.JSFS, shown.JSFS);
    w.text(kPublic, QStringLiteral("CaptureDevice"), now.CaptureDevice, shown.CaptureDevice);
    w.flag(kGsp, QStringLiteral("GenerateDHD"), now.GenerateDHD, shown.GenerateDHD);
    w.flag(kGsp, QStringLiteral("GenerateSHD"), now.GenerateSHD, shown.GenerateSHD);
    w.flag(kGsp, QStringLiteral("GenerateYSD"), now.GenerateYSD, shown.GenerateYSD);
    w.text(kGsp, QStringLiteral("GenerateDHD_Days"), now.GenerateDHD_Days, shown.GenerateDHD_Days);

    const QString planName = QStringLiteral("养护计划制作日期");
    const QString repairName = QStringLiteral("养护计划执行日期");
    // Both day counts are checked before any key below is written, so a refused one leaves the
    // plan, repair and SMS keys as they were. The return value is the caption of the first refused
    // field, and empty on success.
    if (!CheckInteger(now.Plan_Alert_Days, planName))
        return planName;
    if (!CheckInteger(now.Repair_Alert_Days, repairName))
        return repairName;

    w.flag(kGsp, QStringLiteral("ExecutePlan"), now.ExecutePlan, shown.ExecutePlan);
    w.flag(kGsp, QStringLiteral("ExecuteRepair"), now.ExecuteRepair, shown.ExecuteRepair);
    w.text(kGsp, QStringLiteral("Plan_Alert_Days"), now.Plan_Alert_Days, shown.Plan_Alert_Days);
    w.text(kGsp, QStringLiteral("Repair_Alert_Days"), now.Repair_Alert_Days, shown.Repair_Alert_Days);
    w.text(kSms, QStringLiteral("msgCodeId"), now.msgCodeId, shown.msgCodeId);
    w.text(kSms, QStringLiteral("msgFirst"), now.msgFirst, shown.msgFirst);
    w.text(kSms, QStringLiteral("msgRemark"), now.msgRemark, shown.msgRemark);
    w.flag(kSms, QStringLiteral("msgCz"), now.msgCz, shown.msgCz);
    w.flag(kSms, QStringLiteral("msgXf"), now.msgXf, shown.msgXf);
    return {};
}

OptionTables LoadOptionTables(Connection &db)
{
    OptionTables t;
    // All columns are loaded because SaveOptionTables takes its column list for GG_XTBL from this
    // result; a column added to the table is then saved without a change here.
    t.xtbl = db.select(QStringLiteral("select * from GG_XTBL"));
    t.xs = db.select(QStringLiteral("select * from GG_TB_XS order by XM"));
    t.km = db.select(QStringLiteral("select * from GG_KM order by ID"));
    return t;
}

QString CheckDecimalPlacesText(const QString &text, QVariant &value)
{
    const QString caption = QStringLiteral("保留小数位位数");
    const QString t = text.trimmed();
    // Blank text is valid and means no value, so it gives null and not 0.
    if (t.isEmpty()) {
        value = QVariant();
        return {};
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    // `value` is set only on success. " 3 " gives 3, "2.5" is refused as no integer and "5" as out
    // of range; the message quotes the text as typed, blanks included.
    if (!ok)
        return QStringLiteral("[%1]的值[%2]不是合法的整数！").arg(caption, text);
    if (n < 0 || n > 4)
        return QStringLiteral("[%1]的值[%2]超出允许范围[0 - 4]！").arg(caption, text);
    value = n;
    return {};
}

int SaveOptionTables(Connection &db, const OptionTables &before, const OptionTables &now)
{
    Transaction tx(db);
    // Only the columns named here are saved for the two list tables; an edit in another column of
    // theirs is ignored. The three tables share one transaction, so they change together, and the
    // result is the sum of their changed rows: two, one and one give 4.
    int written = saveChanged(db, QStringLiteral("GG_TB_XS"), QStringLiteral("XM"),
                              {QStringLiteral("XSW"), QStringLiteral("FW")}, before.xs, now.xs);
    written += saveChanged(db, QStringLiteral("GG_KM"), QStringLiteral("ID"),
                           {QStringLiteral("KMMC"), QStringLiteral("KMBM")}, before.km, now.km);
    QStringList columns;
    // ID finds the row in the where clause, so it must not be among the columns to set.
    for (const RowSetColumn &c : before.xtbl.columns())
        if (c.name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
            columns << c.name;
    written += saveChanged(db, QStringLiteral("GG_XTBL"), QStringLiteral("ID"), columns, before.xtbl, now.xtbl);
    tx.commit();
    return written;
}

RowSet FindOptionPartners(Connection &db, const QString &text)
{
    // Finds a partner by its exact BM or by a part of its JP. The bound values follow that order:
    // the plain text for BM first, then the pattern for JP. The escape clause has to stand
    // directly behind the LIKE it belongs to.
    return db.select(QStringLiteral("select BM, MC, DZ from BM_WLDW where BM = ? or ")
                         + db.dialect().likeInsensitive(QStringLiteral("JP")) + kLikeEscapeClause
                         + QStringLiteral(" order by ") + db.dialect().codeOrder(QStringLiteral("BM")),
                     {text, ContainsPattern(text)});
}

QString PartnerNameOf(Connection &db, const QString &code)
{
    // An empty code is answered without asking the database.
    if (code.isEmpty())
        return {};
    return db.scalar(QStringLiteral("select MC from BM_WLDW where BM = ?"), {code}).toString();
}

RowSet PriceTrackingWays(Connection &db)
{
    return db.select(QStringLiteral("select * from GG_JGGZFS"));
}

AccountSetEnabling ReadAccountSetEnabling(Connection &db)
{
    const RowSet row = db.select(QStringLiteral("select QYBJ, QYND, QYYF from GG_XTBL"));
    // Without an options row the caller gets a default-constructed result; otherwise the first row
    // counts, and any QYBJ other than a capital "T" reads as not enabled.
    if (row.isEmpty())
        return {};
    return {row.text(0, u"QYBJ") == u"T", row.text(0, u"QYND"), row.text(0, u"QYYF")};
}

void SetAccountSetEnabled(Connection &db, LoginContext &ctx, bool enable, const QString &year, const QString &month)
{
    // Blank year or month is stored as null, while the context below receives 0 for it, because
    // toInt() of a null value is 0.
    const QVariant y = year.trimmed().isEmpty() ? QVariant() : QVariant(year.trimmed().toInt());
    const QVariant m = month.trimmed().isEmpty() ? QVariant() : QVariant(month.trimmed().toInt());
    Transaction tx(db);
    // There is no where clause, so every row of GG_XTBL is set. The one month goes into both QYYF
    // and DQYF, just as it sets StartMonth and PeriodMonth below: month "3" puts 3 in all four.
    db.execute(QStringLiteral("update GG_XTBL set QYBJ = ?, QYND = ?, QYYF = ?, DQYF = ?"),
               {enable ? QStringLiteral("T") : QStringLiteral("F"), y, m, m});
    tx.commit();
    // The context follows only after the commit; if a statement throws, it still holds the values
    // from before the call.
    ctx.ZTEnabled = enable;
    ctx.PeriodYear = y.toInt();
    ctx.StartMonth = m.toInt();
    ctx.PeriodMonth = m.toInt();
}

} // namespace meddesk
