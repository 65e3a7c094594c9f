#pragma once

namespace meddesk {

// Registers the head-office and branch exchange window "帐套数据接口" (menu item XT_JK).
void RegisterExchangeModules();

} // namespace meddesk
