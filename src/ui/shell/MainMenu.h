/*
 * Holds the commands of the main window as one macro list, and declares the row types through
 * which the rest of the program reads it. A consumer passes five macros, one per kind of row, and
 * the list calls them in menu order, so a single ITEM line feeds both the menu data and the
 * handlers. The item name is the key that joins everything: tool buttons and shortcut actions
 * store it as text and add their own name and wording. The compiler doesn't check that text
 * against the list, so renaming an item means changing those tables too.
 */
#pragma once

#include <QList>
#include <QString>

// The main menu of the main window, in menu order: the ten top-level menus, their items and
// submenus. MENU starts a top-level menu, SUB a submenu that END closes, ITEM is a command
// (component name, caption, shortcut) and SEP a separator. The list is expanded twice: into
// the menu the main window builds and into its handlers (one `<item>Click` per ITEM).
#define MEDDESK_MAIN_MENU(MENU, SUB, END, ITEM, SEP)                                              \
    MENU(XT, "系统维护(&X)")                                                                       \
    ITEM(XT_Option, "帐套选项", "")                                                                \
    SUB(XT_QCJZ, "期初建帐")                                                                       \
    ITEM(ZT_Clear, "帐套数据清理", "")                                                             \
    SEP()                                                                                         \
    ITEM(ZT_SPKC, "期初器械库存", "")                                                              \
    ITEM(ZT_WLYE, "期初往来余额", "")                                                              \
    ITEM(ZT_KMYE, "期初科目余额", "")                                                              \
    END()                                                                                         \
    ITEM(XT_ZTQY, "帐套启用", "")                                                                  \
    SEP()                                                                                         \
    ITEM(XT_ChangeZT, "帐套切换", "")                                                              \
    ITEM(XT_Backup, "数据备份", "")                                                                \
    ITEM(XT_Restore, "数据恢复", "")                                                               \
    ITEM(XT_JK, "数据接口", "")                                                                    \
    ITEM(XT_InOut, "导入导出", "")                                                                 \
    ITEM(XT_JZ, "年终结转", "")                                                                    \
    SEP()                                                                                         \
    ITEM(XT_ChangePass, "密码修改", "")                                                            \
    ITEM(XT_ReLogin, "用户切换", "")                                                               \
    ITEM(XT_QX, "权限设置", "")                                                                    \
    SEP()                                                                                         \
    ITEM(XT_DJGS, "单据格式", "")                                                                  \
    ITEM(XT_BBGS, "报表格式", "")                                                                  \
    ITEM(XT_PrinterSetup, "打印设置", "")                                                          \
    SEP()                                                                                         \
    ITEM(XT_UpdateSoft, "软件升级", "")                                                            \
    ITEM(XT_UpdateDB, "帐套升级", "")                                                              \
    SEP()                                                                                         \
    ITEM(XT_LockScreen, "屏幕锁定", "Ctrl+Alt+L")                                                  \
    ITEM(XT_Protect, "屏幕保护", "")                                                               \
    MENU(ZL, "基础资料(&J)")                                                                       \
    ITEM(ZL_BM, "部门资料", "")                                                                    \
    ITEM(ZL_YG, "员工资料", "")                                                                    \
    ITEM(ZL_CK, "仓库资料", "")                                                                    \
    SEP()                                                                                         \
    ITEM(ZL_DWLB, "单位类别", "")                                                                  \
    ITEM(ZL_JYFW, "经营范围", "")                                                                  \
    ITEM(ZL_WLDW, "往来单位", "")                                                                  \
    ITEM(ZL_DQ, "地区资料", "")                                                                    \
    SEP()                                                                                         \
    ITEM(ZL_SCCJ, "生产企业", "")                                                                  \
    ITEM(ZL_SPLB, "器械类别", "")                                                                  \
    ITEM(ZL_SPZL, "器械资料", "")                                                                  \
    SEP()                                                                                         \
    ITEM(ZL_KM, "会计科目", "")                                                                    \
    ITEM(ZL_JSFS, "结算方式", "")                                                                  \
    ITEM(ZL_PY, "拼音首字", "")                                                                    \
    MENU(YW, "业务管理(&Y)")                                                                       \
    ITEM(CG_DHD, "采购订货单", "")                                                                 \
    ITEM(CG_SHD, "采购收货单", "")                                                                 \
    ITEM(CG_YSD, "采购验收单", "")                                                                 \
    ITEM(CG_RKD, "采购入库单(&R)", "Ctrl+Alt+R")                                                   \
    ITEM(CG_THD, "采购退货单", "")                                                                 \
    SEP()                                                                                         \
    ITEM(XS_DHD, "销售订货单", "")                                                                 \
    ITEM(XS_XSD, "销售出库单(&C)", "Ctrl+Alt+C")                                                   \
    ITEM(XS_THD, "销售退货单(&T)", "Ctrl+Alt+T")                                                   \
    SEP()                                                                                         \
    ITEM(KC_DBD, "调拨单(&D)", "Ctrl+Alt+D")                                                       \
    ITEM(KC_DRSH, "调入收货", "")                                                                  \
    ITEM(KC_DRYS, "调入验收", "")                                                                  \
    ITEM(KC_BSD, "报损单", "")                                                                     \
    ITEM(KC_BYD, "报溢单", "")                                                                     \
    ITEM(KC_PDD, "盘点单", "")                                                                     \
    ITEM(KC_CLD, "拆零单", "")                                                                     \
    ITEM(KC_ZZD, "组装单", "")                                                                     \
    ITEM(KC_LLD, "领料单", "")                                                                     \
    ITEM(KC_TJD, "调价单", "")                                                                     \
    ITEM(KC_TZD, "库存差额调整单", "")                                                             \
    SEP()                                                                                         \
    ITEM(JS_SKD, "收款单", "")                                                                     \
    ITEM(JS_FKD, "付款单", "")                                                                     \
    ITEM(JS_HXD, "核销单", "")                                                                     \
    ITEM(JS_SRD, "收入单", "")                                                                     \
    ITEM(JS_ZCD, "支出单", "")                                                                     \
    ITEM(JS_ZZD, "转帐单", "")                                                                     \
    ITEM(JS_FSD, "待摊费用发生单", "")                                                             \
    ITEM(JS_TXD, "待摊费用摊销单", "")                                                             \
    MENU(SP, "审批管理")                                                                           \
    ITEM(SP_DHD, "采购订货审核", "")                                                               \
    ITEM(SP_XDD, "销售订货审核", "")                                                               \
    ITEM(SP_THD, "采购退货复核", "")                                                               \
    ITEM(SP_XSD, "销售出库复核", "")                                                               \
    ITEM(SP_DBD, "调拨出库复核", "")                                                               \
    ITEM(SP_XTD, "销售退货验收", "")                                                               \
    MENU(BB, "业务报表(&B)")                                                                       \
    SUB(BB_CG, "进货类报表")                                                                       \
    ITEM(CG_DD_HZB, "采购订单汇总表", "")                                                          \
    ITEM(CG_DD_MXB, "采购订单明细表", "")                                                          \
    ITEM(CG_KD_HZB, "采购开单汇总表", "")                                                          \
    ITEM(CG_KD_MXB, "采购开单明细表", "")                                                          \
    ITEM(CG_JJFX, "器械进价分析表", "")                                                            \
    ITEM(CX_LSZ_CG, "器械采购流水帐", "")                                                          \
    END()                                                                                         \
    SUB(BB_XS, "销售类报表")                                                                       \
    ITEM(XS_DD_HZB, "销售订单汇总表", "")                                                          \
    ITEM(XS_DD_MXB, "销售订单明细表", "")                                                          \
    ITEM(XS_KD_HZB, "销售开单汇总表", "")                                                          \
    ITEM(XS_KD_MXB, "销售开单明细表", "")                                                          \
    ITEM(XS_SK_MXB, "销售收款明细表", "")                                                          \
    ITEM(XS_LXB, "器械销售流向表", "")                                                             \
    ITEM(XS_ZX, "滞销器械明细表", "")                                                              \
    ITEM(XS_TC, "员工提成明细表", "")                                                              \
    ITEM(XS_GHSXSFX, "供货商销售分析", "")                                                         \
    ITEM(CX_LSZ_XD, "器械订货流水帐", "")                                                          \
    ITEM(CX_LSZ_XS, "器械销售流水帐", "")                                                          \
    END()                                                                                         \
    SUB(BB_KC, "库存类报表")                                                                       \
    ITEM(KC_KCHZ, "器械库存汇总表", "")                                                            \
    ITEM(KC_KCMX, "器械库存明细表", "")                                                            \
    ITEM(KC_KCFX, "器械库存分析表", "")                                                            \
    ITEM(KC_KCBJ, "器械库存报警表", "")                                                            \
    ITEM(KC_XQBJ, "器械效期报警表", "")                                                            \
    ITEM(KC_DCHZB, "器械调出汇总表", "")                                                           \
    ITEM(KC_DRHZB, "器械调入汇总表", "")                                                           \
    ITEM(KC_ZJBDB, "器械增减变动表", "")                                                           \
    ITEM(KC_TZ, "器械进销存台帐", "")                                                              \
    END()                                                                                         \
    SUB(BB_JS, "结算类报表")                                                                       \
    ITEM(JS_SFKHZB, "收款付款情况汇总表", "")                                                      \
    ITEM(JS_SFKMXB, "收款付款情况明细表", "")                                                      \
    ITEM(JS_SFKFXB, "收款付款情况分析表", "")                                                      \
    ITEM(JS_YSYFKFXB, "应收应付账款分析表", "")                                                    \
    ITEM(JS_YSYFKMXB, "应收应付账款明细表", "")                                                    \
    END()                                                                                         \
    SEP()                                                                                         \
    ITEM(CX_QXZS, "器械追踪溯源", "")                                                              \
    ITEM(CX_FindDJ, "业务单据查找(&F)", "")                                                        \
    ITEM(CX_WJQDJQC, "未结清业务单据清册", "")                                                     \
    MENU(FA, "固定资产")                                                                           \
    ITEM(FA_Add, "固定资产增加", "")                                                               \
    ITEM(FA_Cut, "固定资产减少", "")                                                               \
    ITEM(FA_Edit, "固定资产修改", "")                                                              \
    SEP()                                                                                         \
    ITEM(FA_InputWork, "月工作量输入", "")                                                         \
    ITEM(FA_Depreciation, "固定资产折旧", "")                                                      \
    SEP()                                                                                         \
    ITEM(FA_List, "固定资产清单", "")                                                              \
    ITEM(FA_Changes, "固定资产变动情况", "")                                                       \
    MENU(ZW, "帐务管理(&Z)")                                                                       \
    ITEM(ZW_JZPZ, "登记记帐凭证(&D)", "")                                                          \
    ITEM(ZW_MakeJzpz, "编制记帐凭证(&B)", "")                                                      \
    ITEM(ZW_JZ, "月末结转损益(&J)", "")                                                            \
    ITEM(ZW_PZCX, "凭证查询(&Q)", "")                                                              \
    SEP()                                                                                         \
    ITEM(ZW_ZZ, "总账(&Z)", "")                                                                    \
    ITEM(ZW_MXZ, "明细账", "")                                                                     \
    ITEM(ZW_KMYEB, "科目余额表(&Y)", "")                                                           \
    ITEM(ZW_KMSSPHB, "科目试算平衡表(&K)", "")                                                     \
    SEP()                                                                                         \
    ITEM(ZW_LRB, "利润表(&L)", "")                                                                 \
    ITEM(ZW_ZCFZB, "资产负债表(&F)", "")                                                           \
    MENU(GSP, "GSP管理(&G)")                                                                       \
    SUB(GSP_GXGL, "GSP购销管理")                                                                   \
    ITEM(GSP_FirstEnterPrise_List, "首营企业审批表", "")                                           \
    ITEM(GSP_FirstMedicine_List, "首营品种审批表", "")                                             \
    ITEM(GSP_GHFRYZZ, "供货方人员资质", "")                                                        \
    ITEM(GSP_GHFPZGL, "供货方品种管理", "")                                                        \
    ITEM(GSP_Customer_List, "购货方资质审批表", "")                                                \
    SEP()                                                                                         \
    ITEM(GSP_QYZJGQTX, "企业证件过期预警", "")                                                     \
    ITEM(GSP_QXZJGQTX, "器械证件过期预警", "")                                                     \
    SEP()                                                                                         \
    ITEM(GSP_QXCGJL, "器械采购记录", "")                                                           \
    ITEM(GSP_LLQXDHJL, "冷链器械到货记录", "")                                                     \
    ITEM(GSP_GJQXYSJL, "购进器械验收记录", "")                                                     \
    ITEM(GSP_GJQXTCJL, "购进器械退出记录", "")                                                     \
    ITEM(GSP_QXXSJL, "器械销售记录", "")                                                           \
    ITEM(GSP_XSTHJL, "销售退回记录", "")                                                           \
    ITEM(GSP_QXCLXSJL, "器械拆零销售记录", "")                                                     \
    ITEM(GSP_QXCKFHJL, "器械出库复核记录", "")                                                     \
    SEP()                                                                                         \
    ITEM(GSP_TSTZ, "器械停售通知", "")                                                             \
    ITEM(GSP_JTTZ, "解除停售通知", "")                                                             \
    END()                                                                                         \
    SUB(GSP_ZLGL1, "GSP质量管理(一)")                                                              \
    ITEM(GSP_ZDYHPZ, "重点养护品种", "")                                                           \
    ITEM(GSP_YHJH, "器械养护计划", "")                                                             \
    ITEM(GSP_YHJL, "器械养护记录", "")                                                             \
    SEP()                                                                                         \
    ITEM(GSP_QXJSBGD, "器械拒收报告单", "")                                                        \
    ITEM(GSP_BHGQXCLJL, "不合格器械处理记录", "")                                                  \
    ITEM(GSP_BHGQXBSSPB, "不合格器械报损审批表", "")                                               \
    ITEM(GSP_BFQXXHB, "报废器械销毁表", "")                                                        \
    ITEM(GSP_GQQXHSDJB, "过期器械回收登记表", "")                                                  \
    SEP()                                                                                         \
    ITEM(GSP_QXZHJL, "器械召回记录", "")                                                           \
    ITEM(GSP_QXZHJL2, "器械追回记录", "")                                                          \
    ITEM(GSP_QXSHFWJL, "器械售后服务记录", "")                                                     \
    ITEM(GSP_QXZLTSCLJL, "器械质量投诉处理记录", "")                                               \
    ITEM(GSP_QXZLGZJL, "器械质量跟踪及信息反馈记录", "")                                           \
    ITEM(GSP_QXBLSJBGJL, "器械不良事件报告记录", "")                                               \
    ITEM(GSP_QXZLSGDCCLBGJL, "器械质量事故调查处理报告记录", "")                                   \
    END()                                                                                         \
    SUB(GSP_ZLGL2, "GSP质量管理(二)")                                                              \
    ITEM(GSP_YGJKDA, "员工健康档案", "")                                                           \
    ITEM(GSP_YGJKJCHZB, "员工健康检查汇总表", "")                                                  \
    ITEM(GSP_YGPXJHYLB, "员工培训计划一览表", "")                                                  \
    ITEM(GSP_YGPXJL, "员工培训记录", "")                                                           \
    ITEM(GSP_ZDJCKHJL, "制度检查考核记录", "")                                                     \
    SEP()                                                                                         \
    ITEM(GSP_SBXX, "设备台账", "")                                                                 \
    ITEM(GSP_SBSYJL, "设备使用记录", "")                                                           \
    ITEM(GSP_SBJXWHJL, "设备检修维护记录", "")                                                     \
    ITEM(GSP_JLQJ, "计量器具台账", "")                                                             \
    ITEM(GSP_JLQJJDJL, "计量器具检定记录", "")                                                     \
    ITEM(GSP_WSDJLB, "温湿度记录表", "")                                                           \
    SEP()                                                                                         \
    ITEM(GSP_SJXGJL_List, "数据修改记录", "")                                                      \
    ITEM(GSP_SJXGJL_Audit, "数据修改审批", "")                                                     \
    END()                                                                                         \
    SEP()                                                                                         \
    ITEM(GSP_DOC, "GSP常用文档", "")                                                               \
    ITEM(GSP_Printformat, "GSP报表格式", "")                                                       \
    ITEM(GSP_YJJK, "药监局数据上报接口", "")                                                       \
    MENU(FZ, "辅助功能(&F)")                                                                       \
    ITEM(FZ_PriceManager, "商品价格管理(&P)", "")                                                  \
    ITEM(FZ_PriceOut, "客户协议价管理", "")                                                        \
    ITEM(FZ_PriceIn, "供货商协议价管理", "")                                                       \
    ITEM(FZ_ZpcxManager, "赠品促销(&C)", "")                                                       \
    SEP()                                                                                         \
    ITEM(FZ_GZ, "工资管理(&G)", "")                                                                \
    SEP()                                                                                         \
    ITEM(FZ_CodebarRule, "条码规则", "")                                                           \
    ITEM(FZ_PrintTM, "条码打印", "")                                                               \
    ITEM(FZ_PrintJQ, "价签打印", "")                                                               \
    SEP()                                                                                         \
    ITEM(FZ_Remind, "提醒事项(&R)", "")                                                            \
    ITEM(FZ_LOG, "系统日志(&L)", "")                                                               \
    ITEM(FZ_JSQ, "袖珍计算器(&J)", "")                                                             \
    ITEM(FZ_FXQ, "迷你分析器(&F)", "")                                                             \
    MENU(Help, "帮助(&H)")                                                                         \
    ITEM(Help_Help, "操作手册(&H)", "")                                                            \
    ITEM(Help_OperationGuide, "操作向导(&O)", "")                                                  \
    ITEM(Help_Rjyl, "日积月累(&R)", "")                                                            \
    SEP()                                                                                         \
    ITEM(Help_About, "关于软件(&A)", "")

namespace meddesk {

// One line of the menu list, as the main window builds it.
struct MainMenuEntry {
    // Nesting is carried by row order alone, so a reader has to remember which menu is open. Menu
    // implicitly ends the previous top-level menu, while Submenu needs its EndSubmenu, and
    // submenus go one level deep. For example, XT_QCJZ opens under XT, takes ZT_Clear, a separator
    // and three more items, and after EndSubmenu the row XT_ZTQY lands in XT again. Losing that
    // EndSubmenu would pull XT_ZTQY and its followers into the submenu.
    enum Kind { Menu, Submenu, EndSubmenu, Item, Separator };
    // Has to be looked at before the strings, since it decides which of them mean something: Menu
    // and Submenu fill name and caption, Item can fill all three, Separator has just its "-"
    // caption, and EndSubmenu has none. There is no default value, so a row made without an
    // initialiser would hold an undefined kind.
    Kind kind;
    // The identifier from the list as text, for example "CG_RKD". It has to be a valid C++
    // identifier and unique among the items, because the same token also forms the handler's name:
    // CG_RKD gives CG_RKDClick. EndSubmenu and Separator rows leave it empty, so a search by name
    // must not be run with an empty string; it would stop at the separator after ZT_Clear, the
    // fifth row, instead of finding nothing.
    QString name;
    // Display text in which "&" marks the mnemonic letter, as in "采购入库单(&R)"; a literal ampersand
    // would have to be written "&&". Letters should differ within one open menu, but may repeat
    // across menus. A top-level letter can lose to the active document window: with a control
    // there marked (&F), Alt+F goes to that control through MdiMnemonics and the menu marked (&F)
    // doesn't open.
    QString caption;
    // Key text in the form QKeySequence parses, such as "Ctrl+Alt+R". It is separate from the "&"
    // letter in the caption, which works with Alt alone or inside an open menu. MdiMnemonics turns
    // down a key press that has Ctrl besides Alt, so these combinations aren't taken by a
    // document's mnemonics. A combination should appear once in the list, because Qt treats a key
    // shared by two enabled shortcuts in the same context as ambiguous and triggers neither in the
    // normal way.
    QString shortcut;
};

// The menu list in order.
const QList<MainMenuEntry> &MainMenuEntries();

// The tool buttons of the second tool bar: name, hint and the item whose handler they run (empty
// for the exit button, which closes the main window).
struct MainToolButton {
    // The button's own name, distinct from the menu item's. The two can look alike, as with
    // TB_Backup and XT_Backup, but no rule turns one into the other: TB_KCCX runs KC_KCMX. Rows
    // are filled by position, and as the three fields share one type, swapping two of them in a
    // row still compiles and shows up only at run time.
    QString name;
    // Plain text without an "&" marker, kept apart from the menu caption and free to differ from
    // it: TB_PrinterSetup says "打印机设置" where its menu item says "打印设置". Rewording a menu caption
    // therefore leaves the hint as it was.
    QString hint;
    // Has to match the name of an ITEM row letter for letter; a typing error here compiles. Test
    // for the empty value before any lookup, since separator and submenu-end rows have empty names
    // as well and would count as a match.
    QString item;
};
// Buttons come in the order of the table. It has twelve rows, eleven of which name a menu item,
// and the exit button is the last. The returned reference stays valid until static objects are
// destroyed at program exit, so callers may keep it without copying.
const QList<MainToolButton> &MainToolButtons();

// The shortcut actions of the action list: action name, caption and the item they run.
struct MainShortcutAction {
    // The part after "Action_" is no guide to the item. Action_XTD runs XS_THD, the sales return
    // document, although the menu list also has an SP_XTD, which is the acceptance step for such
    // returns. Action_XSD and Action_DBD likewise have namesakes in the approval menu but run
    // XS_XSD and KC_DBD.
    QString name;
    // Written without the "&" letter that the menu caption may have: "调拨单" here, "调拨单(&D)" in the
    // menu. The wording can differ too, as Action_LockScreen has "锁屏" and its menu item "屏幕锁定", so
    // neither text can be used to find the other.
    QString caption;
    // The link to the command, and through it to the key. Action_RKD names CG_RKD, and the menu
    // row of CG_RKD holds Ctrl+Alt+R. Unlike the tool button table, which has a row for exit, each
    // action here names an item.
    QString item;
};
// The actions carry no key of their own, so the table and the menu list have to be kept in step:
// an item added here without a key in its menu row would have none recorded in either place. The
// list is built on the first call, and later calls return the same one.
const QList<MainShortcutAction> &MainShortcutActions();

} // namespace meddesk
