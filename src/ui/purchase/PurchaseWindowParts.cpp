/*
 * Holds what the purchasing windows share: column and total tables, and the checks run when a
 * person, supplier or device is entered. The supplier and device checks chain lookups and GSP
 * tests and stop at the first refusal. They keep no state of their own; the caller passes the
 * connection and, for a supplier, the callback that undoes the entry.
 */
#include "ui/purchase/PurchaseWindowParts.h"

#include "base/MessageRoutines.h"
#include "documents/purchase/StockInEntry.h"
#include "services/GspChecks.h"
#include "context/LoginContext.h"
#include "master/CodeLookups.h"
#include "ui/kit/FormRoutines.h"

#include <QLineEdit>


#include <exception>

namespace meddesk {

// Each entry pairs a line column with its header field and caption, as SL with ZSL.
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

QList<DocumentColumn> ChainPriceColumns()
{
    // Only the amounts JE, SE and HJ ask for a sum; adding up prices, discounts or rates would
    // mean nothing.
    const auto sum = GridFooterCell::Sum;
    const auto none = GridFooterCell::None;
    return {
        {QStringLiteral("YJ"), QStringLiteral("原价"), 60, true, false, none, true},
        {QStringLiteral("YJ_HS"), QStringLiteral("含税原价"), 60, true, false, none, true},
        {QStringLiteral("ZK"), QStringLiteral("折扣(%)"), 50, true, false, none, true},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 60, true, false, none, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, sum},
        {QStringLiteral("RT"), QStringLiteral("税率(%)"), 50, true, false, none, true},
        {QStringLiteral("SE"), QStringLiteral("税额"), 60, true, false, sum, true},
        {QStringLiteral("HJ"), QStringLiteral("价税合计"), 70, true, false, sum, true},
        {QStringLiteral("PFJ"), QStringLiteral("批发价"), 60, true},
        {QStringLiteral("LSJ"), QStringLiteral("零售价"), 60, true},
    };
}

QList<DocumentColumn> ChainSterileColumns()
{
    // The members are positional, so none is written out only where the one after it must be set.
    const auto none = GridFooterCell::None;
    return {
        {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80, true},
        {QStringLiteral("MJRQ"), QStringLiteral("灭菌日期"), 80, true, false, none, true},
        {QStringLiteral("MJXQ"), QStringLiteral("灭菌效期"), 80, true, false, none, true},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 100, true, true},
        {QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 100, true, false, none, true},
    };
}

// The handler keeps a reference to busy, so the flag must live as long as w, whose destruction
// ends the connection.
void ShowPersonNameOnLeave(DocumentWindow &w, const bool &busy)
{
    if (QLineEdit *e = w.headerEdit(QStringLiteral("JBRBM")))
        QObject::connect(e, &QLineEdit::editingFinished, &w, [&w, &busy] {
            if (busy || !w.document().isOpen() || w.document().isAudited())
                return;
            // An unknown code gives an invalid name, which empties JBRMC instead of leaving the
            // previous person's name there.
            const QVariant name = EmployeeName(w.connection(), w.headerCode(QStringLiteral("JBRBM")));
            w.setHeaderValue(QStringLiteral("JBRMC"), name.isValid() ? name : QVariant());
        });
}

RowSet TakeStockInSupplier(Connection &db, const QString &code, bool byDefault, bool typed, const QDate &date,
                           bool gspCheck, const std::function<void()> &restore, QWidget *box)
{
    RowSet partner;
    try {
        partner = byDefault ? DefaultStockInSupplier(db, code) : FindPurchaseSuppliers(db, code, typed);
    } catch (const std::exception &) {
        // A failed lookup is treated like one that found nobody.
        partner = RowSet();
    }
    if (partner.isEmpty()) {
        if (typed) {
            ShowMessageBox(kNoSupplierText, kPromptCaptionColon, mb::Warning);
            restore();
            if (box)
                box->setFocus();
        }
        // A default or picked code that finds nobody ends here without a message or a restore.
        return {};
    }
    int row = 0;
    // With one match the picker is skipped and row stays 0. With three matches and the last one
    // picked, row is 2 and that supplier is then checked. Both calls return true when the supplier
    // is not to be taken.
    if ((partner.rowCount() > 1 && PickPartnerFromList(db, partner, row))
        || CheckSupplierQualification(db, partner.text(row, u"BM"), static_cast<int>(partner.integer(row, u"DWLX")),
                                      date, gspCheck)) {
        restore();
        return {};
    }
    // Only the chosen row is handed back, so callers can read row 0 whichever one was picked.
    RowSet one(partner.columns());
    one.appendRow(partner.row(row));
    return one;
}

// Reads row 0 only, so goods must hold a row.
bool PurchaseGoodsRefused(Connection &db, const RowSet &goods, const QString &supplierScope)
{
    const LoginContext &login = CurrentLogin();
    if (CheckPurchaseScope(goods.text(0, u"JYFL").trimmed(), login.CompanyScope, supplierScope))
        return true;
    // The expiry test runs only when the lookup delivered the PWXQ column.
    if (goods.hasColumn(u"PWXQ") && CheckApprovalDocumentExpiry(goods.text(0, u"PWXQ"), login.WorkingDate))
        return true;
    return CheckGoodsQualification(db, goods.text(0, u"BM"), login.GspCheckEnabled);
}

} // namespace meddesk
