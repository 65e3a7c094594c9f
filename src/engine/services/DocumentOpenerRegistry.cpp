/*
 * Opens the window of a document from its kind text and number. OpenDJ finds the kind in a fixed
 * table, checks the menu right, then calls the opener registered under the entry's window class.
 * The table and the windows are tied together only by that class name, so a window must register
 * under exactly the spelling used here, and before the first call that needs it. The registry is
 * one map for the whole process and has no lock, so register, unregister and open from the same
 * thread.
 */
#include "services/DocumentOpenerRegistry.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "sql/Connection.h"

#include <QHash>

namespace meddesk {

// Each key joins the header table and the document name with a comma, so either one finds the
// entry. The list is built on the first call and never changes, which keeps the pointers returned
// by FindOpenerKind valid. Order matters, as the first match wins. OpenDJ does not act on the
// HandOver value.
const QList<OpenerKind> &OpenerKinds()
{
    using H = HandOver;
    static const QList<OpenerKind> kinds = {
        {QStringLiteral("QCKCD_ZB,期初库存单"), QStringLiteral("ZT_SPKC"), QStringLiteral("期初库存单"), QStringLiteral("TFormQC_KCD"), H::NumberList},
        {QStringLiteral("DHD_ZB,采购订货单"), QStringLiteral("CG_DHD"), QStringLiteral("采购订货单"), QStringLiteral("TFormCG_DHD"), H::EditId},
        {QStringLiteral("SHD_ZB,采购收货单"), QStringLiteral("CG_SHD"), QStringLiteral("采购收货单"), QStringLiteral("TFormCG_SHD"), H::EditId},
        {QStringLiteral("YSD_ZB,采购验改单"), QStringLiteral("CG_YSD"), QStringLiteral("采购验改单"), QStringLiteral("TFormCG_YSD"), H::EditId},
        {QStringLiteral("RKD_ZB,采购入库单"), QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"), QStringLiteral("TFormCG_RKD"), H::EditId},
        {QStringLiteral("THD_ZB,采购退货单"), QStringLiteral("CG_THD"), QStringLiteral("采购退货单"), QStringLiteral("TFormCG_THD"), H::EditId},
        {QStringLiteral("XDD_ZB,销售订货单"), QStringLiteral("XS_DHD"), QStringLiteral("销售订货单"), QStringLiteral("TFormXS_DHD"), H::EditId},
        {QStringLiteral("XSD_ZB,销售出库单"), QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"), QStringLiteral("TFormXS_XSD"), H::EditId},
        {QStringLiteral("XTD_ZB,销售退货单"), QStringLiteral("XS_THD"), QStringLiteral("销售退货单"), QStringLiteral("TFormXS_THD"), H::EditId},
        {QStringLiteral("BHD_ZB,销售补货单"), QString(), QString(), QStringLiteral("TFormXS_BHD"), H::Modal},
        {QStringLiteral("CLD_ZB,拆零单"), QStringLiteral("KC_CLD"), QStringLiteral("拆零单"), QStringLiteral("TFormKC_CLD"), H::EditId},
        {QStringLiteral("ASS_ZB,组装单"), QStringLiteral("KC_ZZD"), QStringLiteral("组装单"), QStringLiteral("TFormKC_ZZD"), H::EditId},
        {QStringLiteral("BSD_ZB,报损单"), QStringLiteral("KC_BSD"), QStringLiteral("报损单"), QStringLiteral("TFormKC_BSD"), H::EditId},
        {QStringLiteral("BYD_ZB,报溢单"), QStringLiteral("KC_BYD"), QStringLiteral("报溢单"), QStringLiteral("TFormKC_BYD"), H::EditId},
        {QStringLiteral("LLD_ZB,领料单"), QStringLiteral("KC_LLD"), QStringLiteral("领料单"), QStringLiteral("TFormKC_LLD"), H::EditId},
        {QStringLiteral("DBD_ZB,调拨单"), QStringLiteral("KC_DBD"), QStringLiteral("调拨单"), QStringLiteral("TFormKC_DBD"), H::EditId},
        {QStringLiteral("PDD_ZB,盘点单"), QStringLiteral("KC_PDD"), QStringLiteral("盘点单"), QStringLiteral("TFormKC_PDD"), H::EditId},
        {QStringLiteral("TZD_ZB,库存调整单"), QStringLiteral("KC_TZD"), QStringLiteral("库存调整单"), QStringLiteral("TFormKC_TZD"), H::EditId},
        {QStringLiteral("TJD_ZB,调价(促销)单"), QStringLiteral("KC_TJD"), QStringLiteral("调价(促销)单"), QStringLiteral("TFormKC_TJD"), H::EditId},
        {QStringLiteral("FKD_ZB,付款单"), QStringLiteral("JS_FKD"), QStringLiteral("付款单"), QStringLiteral("TFormJS_FKD"), H::EditId},
        {QStringLiteral("SKD_ZB,收款单"), QStringLiteral("JS_SKD"), QStringLiteral("收款单"), QStringLiteral("TFormJS_SKD"), H::EditId},
        {QStringLiteral("HXD_ZB,核销单"), QStringLiteral("JS_HXD"), QStringLiteral("核销单"), QStringLiteral("TFormJS_HXD"), H::EditId},
        {QStringLiteral("SRD_ZB,收入单"), QStringLiteral("JS_SRD"), QStringLiteral("收入单"), QStringLiteral("TFormJS_SRD"), H::EditId},
        {QStringLiteral("ZCD_ZB,支出单"), QStringLiteral("JS_ZCD"), QStringLiteral("支出单"), QStringLiteral("TFormJS_ZCD"), H::EditId},
        {QStringLiteral("ZZD_ZB,取现.存款.转帐单"), QStringLiteral("JS_ZZD"), QStringLiteral("取现.存款.转帐单"), QStringLiteral("TFormJS_ZZD"), H::Modal},
        {QStringLiteral("FSD_ZB,待摊费用发生单"), QStringLiteral("JS_FSD"), QStringLiteral("待摊费用发生单"), QStringLiteral("TFormJS_FSD"), H::EditId},
        {QStringLiteral("TXD_ZB,待摊费用摊销单"), QStringLiteral("JS_TXD"), QStringLiteral("待摊费用摊销单"), QStringLiteral("TFormJS_TXD"), H::EditId},
        {QStringLiteral("JZPZ_ZB,记帐凭证"), QStringLiteral("ZW_JZPZ"), QStringLiteral("登记记帐凭证"), QStringLiteral("TFormZW_Jzpz"), H::EditId},
    };
    return kinds;
}

// Any part of a key matches, with regard to case. "DHD_ZB" and "采购订货单" reach the same entry, while
// the shorter "退货单" stops at the purchase return because it stands before the sales return. Pass
// the full table or document name to be sure of the entry.
const OpenerKind *FindOpenerKind(const QString &kindText)
{
    // Every string contains the empty one, so without this test an empty kind would return the
    // first entry.
    if (kindText.isEmpty())
        return nullptr;
    for (const OpenerKind &k : OpenerKinds())
        if (k.key.contains(kindText))
            return &k;
    return nullptr;
}

namespace {
QHash<QString, DocumentWindowOpener> &openers()
{
    // Created on first use, so a window may register from a static initializer in another source
    // file whatever the initialization order.
    static QHash<QString, DocumentWindowOpener> map;
    return map;
}
} // namespace

void RegisterDocumentWindow(const QString &windowClass, DocumentWindowOpener opener)
{
    // Registering a class again replaces its earlier opener.
    openers().insert(windowClass, std::move(opener));
}

void UnregisterDocumentWindow(const QString &windowClass)
{
    openers().remove(windowClass);
}

DocumentWindowOpener DocumentWindowFor(const QString &windowClass)
{
    // An unregistered class gives a default-constructed opener, which OpenDJ tests before calling.
    return openers().value(windowClass);
}

// Administrators pass without a query. A refusal is reported to the user here, so callers just
// stop on false and show nothing more.
bool HasMenuRight(Connection *db, const LoginContext &ctx, const QString &menuItem, const QString &caption)
{
    bool held = IsAdministrator(ctx);
    if (!held) {
        QString rights = ctx.UserQX_CD;
        // With a connection, the rights are read afresh from BM_YG, so a right granted or
        // withdrawn since ctx was filled counts at once. The copy in ctx serves only when db is
        // null.
        if (db)
            rights = db->scalar(QStringLiteral("select QX_CD from BM_YG where BM = ?"), {ctx.UserCode}).toString();
        held = !rights.isEmpty() && rights.contains(RightItem(menuItem));
    }
    if (!held)
        ShowMessageBox(QStringLiteral("对不起，您没有[") + caption + QStringLiteral("]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！"),
                       kPromptCaptionColon, mb::Warning);
    return held;
}

void OpenDJ(Connection *db, const LoginContext &ctx, const QString &kind, const QString &number)
{
    if (kind.isEmpty() || number.isEmpty())
        return;
    const OpenerKind *entry = FindOpenerKind(kind);
    // An unknown kind ends silently, as does an empty kind or number; only a refused right or an
    // unregistered window brings a message.
    if (!entry)
        return;
    // An entry with an empty menuRight, such as BHD_ZB, skips the right check.
    if (!entry->menuRight.isEmpty() && !HasMenuRight(db, ctx, entry->menuRight, entry->caption))
        return;
    // The opener is held as a copy, so it stays alive even if its window class is unregistered
    // while it runs.
    const DocumentWindowOpener open = DocumentWindowFor(entry->windowClass);
    if (!open) {
        // BHD_ZB has no caption either, so its name is taken from the key: the part after the
        // comma, "销售补货单".
        const QString name = entry->caption.isEmpty() ? entry->key.section(u',', 1) : entry->caption;
        ShowMessageBox(u'[' + name + QStringLiteral("]窗口尚未安装，无法打开单据！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    open(number);
}

} // namespace meddesk
