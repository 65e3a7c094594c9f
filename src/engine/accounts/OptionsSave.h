#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariant>

namespace meddesk {

class Connection;
class IniFile;
struct LoginContext;

// The Default.ini values of the account-set options dialog.
struct OptionSettings {
    // Public
    int TC = 0;
    int FS = 0;
    int JD = 2;
    QString CodeBarStorage;
    QString SRF;
    QString JSFS;
    QString CaptureDevice;
    // GSP
    bool GenerateDHD = false;
    bool GenerateSHD = false;
    bool GenerateYSD = false;
    QString GenerateDHD_Days;
    bool ExecutePlan = false;
    bool ExecuteRepair = false;
    QString Plan_Alert_Days;
    QString Repair_Alert_Days;
    // SMS
    QString msgCodeId;
    QString msgFirst;
    QString msgRemark;
    bool msgCz = false;
    bool msgXf = false;
};

// Reads the settings as the dialog shows them. A missing key shows the value the program works
// with: the login context's for SRF, JSFS and the SMS keys; JD 2 and Repair_Alert_Days 1 as
// the options loader and the start-up reminders read them.
OptionSettings ReadOptionSettings(IniFile &ini, const LoginContext &ctx);

// Writes the settings in the dialog's order: Public (TC, FS, JD, CodeBarStorage, SRF, JSFS,
// CaptureDevice) and GSP (GenerateDHD, GenerateSHD, GenerateYSD, GenerateDHD_Days); then checks
// the two reminder days ("养护计划制作日期", "养护计划执行日期") and, when one is no integer,
// warns "[name]不是合法的整数！" and returns its name with what was written so far kept; else
// writes GSP (ExecutePlan, ExecuteRepair, Plan_Alert_Days, Repair_Alert_Days) and SMS (msgCodeId,
// msgFirst, msgRemark, msgCz, msgXf) and returns empty. A value equal to the one shown at
// opening is not written, so a dialog saved unchanged leaves the file as it was.
QString SaveOptionSettings(IniFile &ini, const OptionSettings &now, const OptionSettings &shown);

// The three tables of the dialog as read at opening.
struct OptionTables {
    RowSet xtbl;  // GG_XTBL (the options row)
    RowSet xs;    // GG_TB_XS by XM
    RowSet km;    // GG_KM by ID
};
OptionTables LoadOptionTables(Connection &db);

// The typed "保留小数位位数": empty gives null; an integer from 0 to 4 is taken; otherwise the
// message "[保留小数位位数]的值[text]超出允许范围[0 - 4]！" or "...不是合法的整数！" is returned
// and `value` is left alone.
QString CheckDecimalPlacesText(const QString &text, QVariant &value);

// Writes the changed values of GG_TB_XS, GG_KM and GG_XTBL (in that order) in one transaction;
// values equal to those read at opening are left untouched. Rows are neither added nor removed.
// Returns the number of rows written.
int SaveOptionTables(Connection &db, const OptionTables &before, const OptionTables &now);

// Partners for a typed default supplier or customer: BM equal to the text or JP containing it,
// by BM (columns BM, MC, DZ). The name of a partner code, empty when none has it.
RowSet FindOptionPartners(Connection &db, const QString &text);
QString PartnerNameOf(Connection &db, const QString &code);

// The ways a tracked price may follow the stock-ins (GG_JGGZFS: ZD the field, SM its caption).
RowSet PriceTrackingWays(Connection &db);

// The enabling of the account set as the options row holds it: QYBJ "T", the year QYND and
// month QYYF as stored texts. All empty without a row.
struct AccountSetEnabling {
    bool enabled = false;
    QString year;
    QString month;
};
AccountSetEnabling ReadAccountSetEnabling(Connection &db);

// Enabling (true) or cancelling the enabling of the account set, in one transaction: QYBJ "T"
// or "F", QYND and QYYF as given, DQYF = QYYF; then the login context's ZTEnabled, PeriodYear,
// StartMonth and PeriodMonth follow. Throws DbError on a database error; `year` and `month` must
// be integers or empty (checked by the caller).
void SetAccountSetEnabled(Connection &db, LoginContext &ctx, bool enable, const QString &year, const QString &month);

} // namespace meddesk
