#include "ui/purchase/PurchaseWindowParts.h"

#include "base/MessageRoutines.h"
#include "documents/purchase/StockInEntry.h"
#include "services/GspChecks.h"
#include "context/LoginContext.h"
#include "ui/kit/FormRoutines.h"


#include <exception>

namespace meddesk {

QList<DocumentTotal> PurchaseLineTotals()
{
    return {
        {QStringLiteral("SL"), QStringLiteral("ZSL"), QStringLiteral("总数量")},
        {QStringLiteral("JS"), QStringLiteral("ZJS"), QStringLiteral("总件数")},
        {QStringLiteral("SS"), QStringLiteral("ZSS"), QStringLiteral("总散数")},
        {QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")},
        {QStringLiteral("SE"), QStringLiteral("ZSE"), QStringLiteral("总税额")},
        {QStringLiteral("HJ"), QStringLiteral("ZHJ"), QStringLiteral("总合计")},
    };
}

RowSet TakeStockInSupplier(Connection &db, const QString &code, bool byDefault, bool typed, const QDate &date,
                           bool gspCheck, const std::function<void()> &restore, QWidget *box)
{
    RowSet partner;
    try {
        partner = byDefault ? DefaultStockInSupplier(db, code) : FindPurchaseSuppliers(db, code, typed);
    } catch (const std::exception &) {
        partner = RowSet();
    }
    if (partner.isEmpty()) {
        if (typed) {
            ShowMessageBox(kNoSupplierText, kPromptCaptionColon, mb::Warning);
            restore();
            if (box)
                box->setFocus();
        }
        return {};
    }
    int row = 0;
    if ((partner.rowCount() > 1 && PickPartnerFromList(db, partner, row))
        || CheckSupplierQualification(db, partner.text(row, u"BM"), static_cast<int>(partner.integer(row, u"DWLX")),
                                      date, gspCheck)) {
        restore();
        return {};
    }
    RowSet one(partner.columns());
    one.appendRow(partner.row(row));
    return one;
}

bool PurchaseGoodsRefused(Connection &db, const RowSet &goods, const QString &supplierScope)
{
    const LoginContext &login = CurrentLogin();
    if (CheckPurchaseScope(goods.text(0, u"JYFL").trimmed(), login.CompanyScope, supplierScope))
        return true;
    if (goods.hasColumn(u"PWXQ") && CheckApprovalDocumentExpiry(goods.text(0, u"PWXQ"), login.WorkingDate))
        return true;
    return CheckGoodsQualification(db, goods.text(0, u"BM"), login.GspCheckEnabled);
}

} // namespace meddesk
