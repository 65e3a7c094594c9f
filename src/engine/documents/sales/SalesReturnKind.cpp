#include "documents/sales/SalesReturnKind.h"

#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

bool costed(const DocumentRows &lines, int row) { return lines.text(row, u"CB") != u"N"; }

QString bought(const char *table, const QString &batchCondition)
{
    return QStringLiteral("select coalesce(sum(M.SL), 0) from %1_MX M join %1_ZB Z on Z.ID = M.ID where Z.SH = 'T' "
                          "and Z.DWBM = ? and M.SPBM = ?%2")
        .arg(QLatin1String(table), batchCondition);
}

} // namespace

Decimal BoughtQuantity(Connection &db, const QString &customer, const QString &device, const QString &batch,
                       const QString &returnNumber)
{
    const QString byBatch = batch.isEmpty() ? QString() : QStringLiteral(" and M.SCPH = ?");
    QVariantList params{customer, device};
    if (!batch.isEmpty())
        params << batch;
    const Decimal sold = Decimal::fromVariant(db.scalar(bought("XSD", byBatch), params));
    // Returns already made count against the sale, the one at hand excepted.
    params << returnNumber;
    const Decimal returned =
        Decimal::fromVariant(db.scalar(bought("XTD", byBatch + QStringLiteral(" and Z.ID <> ?")), params));
    return sold - returned;
}

DocumentKind SalesReturnKind(bool review)
{
    DocumentKind k = NamedKind(QStringLiteral("XTD"), QStringLiteral("销售退货单"));
    k.hasSettlement = true;
    k.headerDefaults = {{QStringLiteral("ZDZK"), QVariant::fromValue(Decimal(100))}};
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    k.deriveHeader = [](DocumentRows &header) {
        const QDateTime rq = header.dateTime(0, u"RQ");
        if (rq.isValid())
            header.setValue(0, u"FKQZ", rq.addDays(header.integer(0, u"FKQX")));
    };
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("客户"), {}},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("业务员"), {}},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}},
        {QStringLiteral("XJS"), QStringLiteral("本次现付"), {},
         [](const DocumentRows &h) { return h.decimal(0, u"WJS") < Decimal(0); }, kReturnAboveOwedText},
    };
    // In this order; the last failing test of a line names the message.
    k.lineChecks = {
        WarehouseGivenCheck(),
        GapCheck(QStringLiteral("数量"),
                 [](const DocumentRows &l, int r) {
                     return costed(l, r) && l.text(r, u"ZP") != u"T" && l.decimal(r, u"SL").isZero();
                 }),
        BatchGivenCheck(),
        ExpiryGivenCheck(),
    };
    if (review)
        k.lineChecks << GapCheck(QStringLiteral("验收结论"), [](const DocumentRows &l, int r) { return l.text(r, u"YSJL").isEmpty(); })
                     << GapCheck(QStringLiteral("质量状况"), [](const DocumentRows &l, int r) { return l.text(r, u"ZLZK").isEmpty(); })
                     << GapCheck(QStringLiteral("包装情况"), [](const DocumentRows &l, int r) { return l.text(r, u"BZQK").isEmpty(); });

    k.stock.direction = StockDirection::Incoming;
    k.stock.warehouseFromLine = true;
    k.stock.valueColumn = QStringLiteral("XSCB");
    k.balance = BalanceEffect{QStringLiteral("DWBM"), BalanceColumn::YINFYE, QStringLiteral("WJS"), true};
    k.settlementGuard = true;

    // Under strict GSP working no line comes back beyond what the customer bought.
    k.effects = [](PostingScope &scope) {
        if (!scope.login.GspCheckEnabled)
            return;
        const QString number = scope.storedHeader.text(0, u"ID");
        const QString customer = scope.storedHeader.text(0, u"DWBM");
        const RowSet &lines = scope.storedLines;
        for (int r = 0; r < lines.rowCount(); ++r) {
            if (lines.text(r, u"CB") == u"N" || lines.text(r, u"SPBM").isEmpty())
                continue;
            const Decimal have =
                BoughtQuantity(scope.db, customer, lines.text(r, u"SPBM"), lines.text(r, u"SCPH"), number);
            if (have < lines.decimal(r, u"SL"))
                throw ServiceError(kReturnAboveBoughtText);
        }
    };
    k.effectLineColumns = {QStringLiteral("SPBM"), QStringLiteral("SCPH"), QStringLiteral("SL"), QStringLiteral("CB")};
    return k;
}

} // namespace meddesk
