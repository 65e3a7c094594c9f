/*
 * Builds the rule sets by which sales orders and replenishments are checked and posted, and
 * carries figures from the first to the second. KeepReplenishmentFigures puts the available
 * quantity and the retail price on an order's lines; once those are stored in XDD_MX,
 * CopyOrderIntoReplenishment reads them back to work out what is short. It also writes the order
 * number into the replenishment header, which ReplenishmentOfOrder searches by. The queries read
 * stored tables, so unsaved edits of an open order do not show in them.
 */
#include "documents/sales/SalesOrderKind.h"

#include "base/Rounding.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/purchase/PurchaseOrderKind.h"
#include "services/LineArithmetic.h"
#include "sql/Connection.h"
#include "sql/Dialect.h"

namespace meddesk {

DocumentKind SalesOrderKind()
{
    DocumentKind k = NamedKind(QStringLiteral("XDD"), QStringLiteral("销售订货单"));
    k.hasSettlement = true;
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
        // 100 stands for no discount, so a new order starts at undiscounted prices.
        header.setValue(0, u"ZDZK", QVariant::fromValue(Decimal(100)));
    };
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("客户"), {}},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("业务员"), {}},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}},
        PrepaymentNotAboveTotal(QStringLiteral("预收"), kSalesPrepaymentAboveTotalText),
    };
    k.lineChecks = {PositiveQuantityCheck()};
    // The settled-prepayment guard on the stored order, before the transaction (booked is the frame's).
    k.ask = [](Connection &db, const LoginContext &, const Document &doc, PostAction action, QVariantMap &) {
        // Actions other than a cancel pass without a look at the prepayment.
        return action != PostAction::Cancel || PrepaymentCancelAllowed(db, QStringLiteral("XDD_ZB"), doc.number);
    };
    k.effects = [](PostingScope &scope) { BookOrderPrepayment(scope, QStringLiteral("XDD_ZB"), BalanceColumn::YUSYE); };
    return k;
}

RowSet SalesOrderRecords(Connection &db, const QString &customer, const QString &goodsCode)
{
    // The impossible condition gives the same columns with no rows, so the result has one shape
    // whether or not a customer and a device are chosen.
    if (customer.isEmpty() || goodsCode.isEmpty())
        return db.select(QStringLiteral("select Z.RQ, M.SL, M.DJ, M.JE, Z.JBRMC, Z.ID, M.BZ from XSD_ZB Z "
                                        "join XSD_MX M on M.ID = Z.ID where 1 = 0"));
    // From the customer's headers to their lines: a device sold to many customers has far more
    // lines than one customer has outbounds (CROSS JOIN keeps that order on SQLite).
    return db.select(QStringLiteral("select Z.RQ, M.SL, M.DJ, M.JE, Z.JBRMC, Z.ID, M.BZ from XSD_ZB Z "
                                    "cross join XSD_MX M where M.ID = Z.ID and Z.DWBM = ? and M.SPBM = ? "
                                    "order by Z.RQ desc, Z.ID desc ") +
                         db.dialect().limit(10),
                     {customer, goodsCode});
}

void KeepReplenishmentFigures(DocumentRows &lines, int row, const Decimal &stock, const Decimal &retailPrice)
{
    lines.setValue(row, u"KYSL", QVariant::fromValue(stock));
    lines.setValue(row, u"DJ_LSJ", QVariant::fromValue(retailPrice));
}

void ApplyWholeDiscount(DocumentRows &lines, const Decimal &zdzk, const LineSettings &settings)
{
    // A line whose DZ is not "T" keeps its own ZK but is still priced again with it. With ZDZK 90,
    // a "T" line goes from 100 to 90 while its neighbour stays at 100.
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (lines.text(r, u"SPBM").isEmpty())
            continue;
        LineRef line = lines.line(r);
        if (lines.text(r, u"DZ") == u"T")
            line.setValue(u"ZK", QVariant::fromValue(zdzk));
        // ZK is read back from the line here, so the new discount has to be set before this call.
        RecalcPrices(QStringLiteral("ZK_XS"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), settings);
    }
}

RowSet SalesOrderReferenceLines(Connection &db, const QString &orderNumber)
{
    // DJ_LSJ is in the list but KYSL is not, so lines taken by reference bring the retail price
    // without the available quantity.
    return db.select(QStringLiteral("select SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, YXQX, JLDW, MJSL, SL, JS, SS, YJ, "
                                    "YJ_HS, ZK, DJ, DJ_HS, JE, RT, SE, HJ, ZP, DZ, CB, DJ_LSJ, CCTJ, YSTJ from XDD_MX "
                                    "where ID = ? order by XH"),
                     {orderNumber});
}

DocumentKind ReplenishmentKind()
{
    DocumentKind k = NamedKind(QStringLiteral("BHD"), QStringLiteral("销售补货单"));
    k.headerChecks = {
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("经办人"), {}},
    };
    k.lineChecks = {PositiveQuantityCheck()};
    return k;
}

QString ReplenishmentOfOrder(Connection &db, const QString &orderNumber)
{
    // Returns before the query so that an empty order number cannot match headers whose ID_XDD is
    // empty.
    if (orderNumber.isEmpty())
        return {};
    // Several replenishments may name one order; min picks the lowest number, and without a match
    // it gives null, which becomes the empty text.
    return db.scalar(QStringLiteral("select min(ID) from BHD_ZB where ID_XDD = ?"), {orderNumber}).toString();
}

QString SalesOrderDepartment(Connection &db, const QString &orderNumber)
{
    return db.scalar(QStringLiteral("select BMBM from XDD_ZB where ID = ?"), {orderNumber}).toString();
}

void RecalcReplenishmentTotals(DocumentRows &header, const DocumentRows &lines)
{
    // Lines without a device are summed too; there is no SPBM test here.
    Decimal zsl, zje;
    for (int r = 0; r < lines.rowCount(); ++r) {
        zsl = zsl + lines.decimal(r, u"SL");
        zje = zje + lines.decimal(r, u"JE");
    }
    header.setValue(0, u"ZSL", QVariant::fromValue(CheckRange(QStringLiteral("总数量"), zsl)));
    header.setValue(0, u"ZJE", QVariant::fromValue(CheckRange(QStringLiteral("总金额"), zje)));
}

int CopyOrderIntoReplenishment(Connection &db, const QString &orderNumber, DocumentRows &header, DocumentRows &lines)
{
    const RowSet source = db.select(QStringLiteral("select SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, JLDW, MJSL, SL, KYSL, "
                                                   "DJ_LSJ from XDD_MX where ID = ? order by XH"),
                                    {orderNumber});
    // Runs from the last row up, because removing a row shifts the ones below it.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (lines.text(r, u"SPBM").isEmpty())
            lines.removeRow(r);
    const QString number = header.text(0, u"ID");
    for (int s = 0; s < source.rowCount(); ++s) {
        const int row = lines.appendRow();
        lines.setValue(row, u"ID", number);
        // The count already includes the row just appended: after two kept lines the first copied
        // one gets 3.
        lines.setValue(row, u"XH", static_cast<long long>(lines.rowCount()));
        for (const char16_t *c : {u"SPBM", u"SPMC", u"XHGG", u"CLMC", u"SCCJ", u"ZCZH", u"JLDW", u"MJSL"})
            lines.setValue(row, c, source.value(s, c));
        // The shortfall at the retail price; empty figures count as 0.
        lines.setValue(row, u"SL", QVariant::fromValue(source.decimal(s, u"SL") - source.decimal(s, u"KYSL")));
        lines.setValue(row, u"DJ", QVariant::fromValue(source.decimal(s, u"DJ_LSJ")));
        // SL and DJ must both be in place before the line is recalculated as if SL had been typed.
        // An order line with SL 10, KYSL 4 and DJ_LSJ 2.50 gives SL 6 and JE 15.
        LineGuards guards;
        LineFieldEdited(LineKind::Stock, QStringLiteral("SL"), lines.line(row), guards, LineSettings{});
    }
    header.setValue(0, u"ID_XDD", orderNumber);
    RecalcReplenishmentTotals(header, lines);
    return source.rowCount();
}

} // namespace meddesk
