#pragma once

namespace meddesk {

// Registers the data-safety windows with the main menu: 数据备份 (XT_Backup), 数据恢复
// (XT_Restore), 导入导出 (XT_InOut), 帐套数据清理 (ZT_Clear) and 年终结转 (XT_JZ); sets the
// close query's backup dialog and the set-up dialog's compaction button (压缩修复数据库 /
// database maintenance).
void RegisterDataModules();

} // namespace meddesk
