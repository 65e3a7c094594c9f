#pragma once

#include <QString>

namespace meddesk {

class IniFile;

// The GSP reminder settings of section [GSP] that the start-up prompts read: on which day of the
// month to remind of the maintenance plan and of maintenance.
struct GspReminderSettings {
    bool executePlan = false;
    QString planDay = QStringLiteral("1");
    bool executeRepair = false;
    QString repairDay = QStringLiteral("15");
};

GspReminderSettings ReadGspReminderSettings(const IniFile &ini);
// Checks both days as integers in order ("[养护计划制作日期]不是合法的整数！", then
// "[养护计划执行日期]..."); writes the four keys only when both pass. 0 when written, else 1 or 2
// for the day that failed.
int WriteGspReminderSettings(IniFile &ini, const GspReminderSettings &settings);

} // namespace meddesk
