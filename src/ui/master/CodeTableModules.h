#pragma once

namespace meddesk {

// Registers the code-table windows with their main-menu items: 部门资料, 仓库资料, 地区资料,
// 单位类别, 结算方式 (module windows), 经营范围 and 拼音首字 (modal dialogs).
void RegisterCodeTableModules();

} // namespace meddesk
