#pragma once

#include "context/LoginContext.h"

#include <QString>

#include <functional>

namespace meddesk {

class Connection;
class IniFile;

enum class OptionsLoad {
    Loaded,
    VersionTooNew, // the account set belongs to a newer program: the start stops
    Unreadable,    // the options row could not be read: the start stops
};

// True when a version stamp ("Ver" + yy + "." + mmdd) is later than this program's, compared
// as text; stamps without "Ver" never are.
bool IsNewerVersionStamp(const QString &stamp);

// Fills the option half of the login context from Default.ini, the options row GG_XTBL, the
// user's default customer, the decimals table GG_TB_XS and the user's rights, and guards the
// version: an empty stamp is set to this program's; a later stamp shows the upgrade message,
// hands off to the updater (`startUpdater`) and stops. A failed read of the options row shows
// "读取帐套选项失败！原因：" with the error and stops. A value whose column or row is missing
// keeps its previous value; the other failures past the options row are ignored.
OptionsLoad LoadAccountOptions(Connection &db, LoginContext &ctx, IniFile &ini,
                               const std::function<void()> &startUpdater = {});
// On the account connection, the current login context and Default.ini.
OptionsLoad LoadAccountOptions();

inline const QString kVersionTooLowText =
    QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。");
inline const QString kVersionTooLowCaption = QStringLiteral("升级提示");
inline const QString kOptionsUnreadableText = QStringLiteral("读取帐套选项失败！原因：");

} // namespace meddesk
