#include "gsp/ReminderSettings.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"

namespace meddesk {

namespace {
const QString kSection = QStringLiteral("GSP");
}

GspReminderSettings ReadGspReminderSettings(const IniFile &ini)
{
    GspReminderSettings s;
    s.executePlan = ini.readBool(kSection, QStringLiteral("ExecutePlan"), false);
    s.planDay = ini.readString(kSection, QStringLiteral("Plan_Alert_Days"), QStringLiteral("1"));
    s.executeRepair = ini.readBool(kSection, QStringLiteral("ExecuteRepair"), false);
    s.repairDay = ini.readString(kSection, QStringLiteral("Repair_Alert_Days"), QStringLiteral("15"));
    return s;
}

int WriteGspReminderSettings(IniFile &ini, const GspReminderSettings &s)
{
    if (!CheckInteger(s.planDay, QStringLiteral("养护计划制作日期")))
        return 1;
    if (!CheckInteger(s.repairDay, QStringLiteral("养护计划执行日期")))
        return 2;
    ini.writeBool(kSection, QStringLiteral("ExecutePlan"), s.executePlan);
    ini.writeString(kSection, QStringLiteral("Plan_Alert_Days"), s.planDay);
    ini.writeBool(kSection, QStringLiteral("ExecuteRepair"), s.executeRepair);
    ini.writeString(kSection, QStringLiteral("Repair_Alert_Days"), s.repairDay);
    return 0;
}

} // namespace meddesk
