#pragma once

namespace meddesk {

// Registers the security items of the main menu: 权限设置 (XT_QX, the rights editor, from which
// the permission groups are kept), 密码修改 (XT_ChangePass), 用户切换 (XT_ReLogin), 屏幕锁定
// (XT_LockScreen, also the tool action 锁屏 and Ctrl+Alt+L), and the server logins dialog of
// the account-set set-up dialog.
void RegisterSecurityModules();

// Tells the grids who looks at them again (after a user switch): the user's layouts and the
// cost columns of his rights.
void ApplyUserGridContext();

} // namespace meddesk
