/*
 * Turns the menu list macro into data and supplies the fixed tables for the tool bar and the
 * shortcut actions. Each function fills a function-local static on its first call and then returns
 * a reference to that same list, so callers share one read-only copy and need no set-up step. Tool
 * buttons and actions reach a menu command only through its item name, a string that has to match
 * an ITEM row of the menu list.
 */
#include "ui/shell/MainMenu.h"

namespace meddesk {

const QList<MainMenuEntry> &MainMenuEntries()
{
// Each row macro writes a brace initialiser in the field order of MainMenuEntry and brings its own
// trailing comma, because the menu list puts nothing between its rows. #name stores the spelling
// of the identifier, so MENU(XT, ...) gives the name "XT". The caption must be a string literal,
// since QStringLiteral builds its data at compile time.
#define MEDDESK_MENU_ENTRY(name, caption)                                                                              \
    {MainMenuEntry::Menu, QStringLiteral(#name), QStringLiteral(caption), QString()},
#define MEDDESK_SUB_ENTRY(name, caption)                                                                               \
    {MainMenuEntry::Submenu, QStringLiteral(#name), QStringLiteral(caption), QString()},
// Takes no arguments and carries only its kind. The row has to stay in the list even so, because
// it is the one sign that the items after it belong to the top-level menu again.
#define MEDDESK_END_ENTRY() {MainMenuEntry::EndSubmenu, QString(), QString(), QString()},
#define MEDDESK_ITEM_ENTRY(name, caption, keys)                                                                        \
    {MainMenuEntry::Item, QStringLiteral(#name), QStringLiteral(caption), QStringLiteral(keys)},
// The name stays empty and the caption is "-", so a separator can't be addressed by name.
#define MEDDESK_SEP_ENTRY() {MainMenuEntry::Separator, QString(), QStringLiteral("-"), QString()},
    // The row macros are passed by bare name and expand only once the list's body calls them with
    // arguments. They must therefore be defined above this line and undefined after it. The comma
    // left by the last row is allowed in a braced list.
    static const QList<MainMenuEntry> entries = {MEDDESK_MAIN_MENU(
        MEDDESK_MENU_ENTRY, MEDDESK_SUB_ENTRY, MEDDESK_END_ENTRY, MEDDESK_ITEM_ENTRY, MEDDESK_SEP_ENTRY)};
#undef MEDDESK_MENU_ENTRY
#undef MEDDESK_SUB_ENTRY
#undef MEDDESK_END_ENTRY
#undef MEDDESK_ITEM_ENTRY
#undef MEDDESK_SEP_ENTRY
    return entries;
}

const QList<MainToolButton> &MainToolButtons()
{
    // Rows are name, hint, item. The item can't be worked out from the button's name: TB_DB runs
    // KC_DBD and TB_Calculate runs FZ_JSQ, so a new row has to spell it out.
    static const QList<MainToolButton> buttons = {
        {QStringLiteral("TB_RKD"), QStringLiteral("采购入库单"), QStringLiteral("CG_RKD")},
        {QStringLiteral("TB_XSD"), QStringLiteral("销售出库单"), QStringLiteral("XS_XSD")},
        {QStringLiteral("TB_DB"), QStringLiteral("调拨单"), QStringLiteral("KC_DBD")},
        {QStringLiteral("TB_KCCX"), QStringLiteral("库存明细"), QStringLiteral("KC_KCMX")},
        {QStringLiteral("TB_KMYEB"), QStringLiteral("科目余额表"), QStringLiteral("ZW_KMYEB")},
        {QStringLiteral("TB_SPZL"), QStringLiteral("器械资料"), QStringLiteral("ZL_SPZL")},
        {QStringLiteral("TB_JK"), QStringLiteral("数据接口"), QStringLiteral("XT_JK")},
        {QStringLiteral("TB_Calculate"), QStringLiteral("计算器"), QStringLiteral("FZ_JSQ")},
        {QStringLiteral("TB_Backup"), QStringLiteral("数据备份"), QStringLiteral("XT_Backup")},
        {QStringLiteral("TB_PrinterSetup"), QStringLiteral("打印机设置"), QStringLiteral("XT_PrinterSetup")},
        {QStringLiteral("TB_Help"), QStringLiteral("帮助"), QStringLiteral("Help_Help")},
        {QStringLiteral("TB_Exit"), QStringLiteral("退出"), QString()},
    };
    return buttons;
}

const QList<MainShortcutAction> &MainShortcutActions()
{
    // These five items are the ones whose menu rows hold Ctrl+Alt+R, C, T, D and L, in this order.
    // Changing a key is done in the menu list, while changing which item an action runs is done
    // here.
    static const QList<MainShortcutAction> actions = {
        {QStringLiteral("Action_RKD"), QStringLiteral("采购入库单"), QStringLiteral("CG_RKD")},
        {QStringLiteral("Action_XSD"), QStringLiteral("销售出库单"), QStringLiteral("XS_XSD")},
        {QStringLiteral("Action_XTD"), QStringLiteral("销售退货单"), QStringLiteral("XS_THD")},
        {QStringLiteral("Action_DBD"), QStringLiteral("调拨单"), QStringLiteral("KC_DBD")},
        {QStringLiteral("Action_LockScreen"), QStringLiteral("锁屏"), QStringLiteral("XT_LockScreen")},
    };
    return actions;
}

} // namespace meddesk
