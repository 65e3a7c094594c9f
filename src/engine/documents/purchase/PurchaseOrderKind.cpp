/*
 * Sets the checks, cancel guards and balance effects of a purchase order, above all for its
 * prepayment YJS. Auditing opens the prepayment in WJS and books it to the supplier's balance, and
 * cancelling books it back. A cancel is refused once part of the prepayment is settled or a
 * stock-in refers to the order; the user is warned of this before the transaction, and the effects
 * test it again inside. The prepayment functions take the header table as a parameter and so are
 * not tied to DHD_ZB.
 */
#include "documents/purchase/PurchaseOrderKind.h"

#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/settlement/OpenAmounts.h"
#include "services/ListRoutines.h"
#include "services/PartnerBalance.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

QString referencedText(const QString &stockIn)
{
    // Works on a copy, because replace changes the string it is called on and the pattern is
    // shared.
    QString t = kOrderReferencedPattern;
    return t.replace(QStringLiteral("%s"), stockIn);
}

} // namespace

// A header that was not found counts as not settled.
bool PrepaymentPartlySettled(const QString &headerTable, const RowSet &header)
{
    // Empty open amounts count as 0.
    return !header.isEmpty() && OpenAmountsDiffer(headerTable, header.decimal(0, u"YJS"), header.decimal(0, u"WJS"));
}

bool PrepaymentCancelAllowed(Connection &db, const QString &headerTable, const QString &number)
{
    const RowSet h = db.select(QStringLiteral("select YJS, WJS from %1 where ID = ?").arg(headerTable), {number});
    // WarnIf gives back the condition it was asked about, so the negation turns a settled
    // prepayment into a refusal.
    return !WarnIf(PrepaymentPartlySettled(headerTable, h), kSettledText);
}

void BookOrderPrepayment(PostingScope &scope, const QString &headerTable, BalanceColumn column)
{
    const RowSet &header = scope.storedHeader;
    // Checked again under the transaction: a settlement of another computer wins.
    if (scope.action == PostAction::Cancel && PrepaymentPartlySettled(headerTable, header))
        throw ServiceError(kSettledText);
    const QString number = header.text(0, u"ID");
    const Decimal yjs = header.decimal(0, u"YJS");
    const bool prepaid = yjs > Decimal(0);
    // Audit and cancel write the same value. With YJS 500 the audit opens 500; a cancel finds it
    // wholly unsettled and leaves 500 there. Without a prepayment WJS becomes null.
    scope.db.execute(QStringLiteral("update %1 set WJS = ? where ID = ?").arg(headerTable),
                     {prepaid ? yjs.toSqlValue() : QVariant(), number});
    // The flag gives the direction: the cancel passes the same amount as the audit with false, so
    // the two offset each other. An order without a prepayment does not touch the balance.
    if (prepaid)
        ChangePartnerBalance(scope.db, header.text(0, u"DWBM"), column, scope.action == PostAction::Audit, yjs);
}

HeaderCheck PrepaymentNotAboveTotal(const QString &caption, const QString &text)
{
    return {QStringLiteral("YJS"), caption, {},
            [](const DocumentRows &header) {
                // A prepayment equal to the total passes; 500 against 480 fails. The first
                // condition lets an order without a prepayment through even when its total is
                // negative.
                const Decimal yjs = header.decimal(0, u"YJS");
                return yjs > Decimal(0) && yjs > header.decimal(0, u"ZHJ");
            },
            text};
}

LineCheck PositiveQuantityCheck()
{
    LineCheck quantity;
    quantity.caption = QStringLiteral("数量(必须大于零)");
    // Zero and negative quantities both fail.
    quantity.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
        return lines.decimal(row, u"SL") <= Decimal(0);
    };
    return quantity;
}

QString StockInReferencingOrder(Connection &db, const QString &orderNumber)
{
    // Without this return an empty number would be looked up like any other and could match
    // stock-ins that came from no order.
    if (orderNumber.isEmpty())
        return {};
    // The aggregate yields one row in any case: the lowest stock-in number to name in the message,
    // or null, which turns into an empty string.
    return db.scalar(QStringLiteral("select min(ID) from RKD_ZB where ID_DHD = ?"), {orderNumber}).toString();
}

DocumentKind PurchaseOrderKind()
{
    DocumentKind k;
    k.kind = QStringLiteral("DHD");
    k.title = QStringLiteral("采购订货单");
    k.rightsKind = QStringLiteral("DHD");
    k.counterKind = QStringLiteral("DHD");
    k.printSection = QStringLiteral("DHD");
    k.iniSection = QStringLiteral("DHD");
    k.hotKeyKind = QStringLiteral("DHD");
    k.gridLayout = QStringLiteral("DHD");
    k.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    k.hasSettlement = true;
    // ZZ starts as F; SaveAuditedOrder can later switch it on an audited order.
    k.headerDefaults = {{QStringLiteral("ZZ"), QStringLiteral("F")}};
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };

    // Attached to the contact and delivery fields, which are required only while GspCheckEnabled
    // is on; the checks given {} carry no such condition.
    auto gsp = [](const LoginContext &login) { return login.GspCheckEnabled; };
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商"), {}},
        {QStringLiteral("DWDZ"), QStringLiteral("地址"), gsp},
        {QStringLiteral("LXR"), QStringLiteral("联系人"), gsp},
        {QStringLiteral("DWDH"), QStringLiteral("联系电话"), gsp},
        {QStringLiteral("DHDD"), QStringLiteral("到货地点"), gsp},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("采购人"), {}},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}},
        // Last: a prepayment may not exceed the grand total.
        PrepaymentNotAboveTotal(QStringLiteral("预付"), kOrderPrepaymentAboveTotalText),
    };
    k.lineChecks = {PositiveQuantityCheck()};

    // Cancel guards on the stored order, before the transaction opens (booked is the frame's).
    k.ask = [](Connection &db, const LoginContext &, const Document &doc, PostAction action, QVariantMap &) {
        if (action != PostAction::Cancel)
            return true;
        // The settlement is tested first, so at most one warning appears per attempt.
        if (!PrepaymentCancelAllowed(db, QStringLiteral("DHD_ZB"), doc.number))
            return false;
        const QString stockIn = StockInReferencingOrder(db, doc.number);
        return !WarnIf(!stockIn.isEmpty(), referencedText(stockIn));
    };
    k.effects = [](PostingScope &scope) {
        if (scope.action == PostAction::Cancel) {
            // Checked again under the transaction: a stock-in of another computer wins.
            const QString stockIn = StockInReferencingOrder(scope.db, scope.storedHeader.text(0, u"ID"));
            if (!stockIn.isEmpty())
                throw ServiceError(referencedText(stockIn));
        }
        // Comes after the stock-in test, so a refused cancel throws before the balance is changed.
        BookOrderPrepayment(scope, QStringLiteral("DHD_ZB"), BalanceColumn::YUFYE);
    };
    return k;
}

RowSet OrderPurchaserChoices(Connection &db, const LoginContext &login, const QString &dept)
{
    return OpenEmployeeList(db, login, dept, kPurchaserPost, false);
}

RowSet OrderSettlementChoices(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC from BM_JSFS where coalesce(QY_FLAG, 'T') = 'T' and LX in (0, 1) "
                                    "order by BM"));
}

RowSet OrderSettlementMethod(Connection &db, const QString &code)
{
    // Repeats the conditions of OrderSettlementChoices, so a code that is not offered there gives
    // an empty result. A null QY_FLAG counts as enabled.
    return db.select(QStringLiteral("select BM, MC, KM1BM, KM2BM, KM3BM, KMBM, KMQC from BM_JSFS where BM = ? "
                                    "and coalesce(QY_FLAG, 'T') = 'T' and LX in (0, 1)"),
                     {code});
}

bool SaveAuditedOrder(Connection &db, const QString &orderNumber, bool terminated, const QString &memo)
{
    // Only ZZ and BZ are handed on, so the other columns of an audited order are not changed from
    // here.
    return SaveAuditedColumns(db, QStringLiteral("DHD_ZB"), orderNumber,
                              {{QStringLiteral("ZZ"), terminated ? QStringLiteral("T") : QStringLiteral("F")},
                               {QStringLiteral("BZ"), memo}});
}

void WriteMethodLine(DocumentRows &lines, const QString &number, const RowSet &method, const QString &amountColumn,
                     const Decimal &amount)
{
    // The first line is reused when there is one, so calling this again replaces the method and
    // amount without adding a second line.
    const int row = lines.rowCount() > 0 ? 0 : lines.appendRow();
    lines.setValue(row, u"ID", number);
    lines.setValue(row, u"XH", 1LL);
    // Reads the first row of `method`, so the caller must pass a result that is not empty.
    for (const char16_t *c : {u"BM", u"MC", u"KM1BM", u"KM2BM", u"KM3BM", u"KMBM", u"KMQC"})
        lines.setValue(row, c, method.value(0, c));
    lines.setValue(row, amountColumn, QVariant::fromValue(amount));
}

} // namespace meddesk
