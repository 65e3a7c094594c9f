/*
 * Builds the DocumentKind for the code XTD and works out how much of a device a customer may still
 * return. SalesReturnKind describes the document as data plus lambdas that capture nothing and run
 * later on the rows handed to them. Under GspCheckEnabled the effects rule gathers the devices of
 * the stored lines, builds one BoughtQuantities from them and compares line by line. Totals are
 * left to RecalcSalesOutboundTotals, which yields the XSCB and WJS named by the stock and balance
 * settings.
 */
#include "documents/sales/SalesReturnKind.h"

#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/sales/SalesOutboundKind.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

// Anything but "N" counts as costed, an empty CB included.
bool costed(const DocumentRows &lines, int row) { return lines.text(row, u"CB") != u"N"; }
} // namespace

// Does the database work up front, so that of() is only a hash lookup. The sums are a snapshot: a
// document audited later needs a new object.
BoughtQuantities::BoughtQuantities(Connection &db, const QString &customer, const QStringList &devices,
                                   const QString &returnNumber)
{
    QStringList unique = devices;
    unique.sort();
    // Duplicates must go before the split below: a device landing in two chunks would be read
    // twice and its quantities added twice.
    unique.removeDuplicates();
    unique.removeAll(QString());
    // The customer's audited outbounds less its other audited returns, by device and batch: one
    // sum over the customer's documents (their DWBM index) and their lines by ID, never a read
    // per line. The cross joins keep the file kind's planner on the customer's headers first,
    // and the device test is an expression so that it takes no device index: driven by the
    // devices it would visit every line ever sold of them.
    constexpr int kWidth = 200;
    // 450 distinct devices give three queries, of 200, 200 and 50; an empty list gives none.
    for (qsizetype first = 0; first < unique.size(); first += kWidth) {
        const QStringList part = unique.mid(first, kWidth);
        QStringList marks;
        for (qsizetype i = 0; i < part.size(); ++i)
            marks << QStringLiteral("?");
        const QString in = marks.join(QStringLiteral(", "));
        // Bound in the order of the marks: customer and devices for the outbounds, customer and
        // devices again for the returns, then the return number.
        QVariantList params{customer};
        for (const QString &d : part)
            params << d;
        params << customer;
        for (const QString &d : part)
            params << d;
        // A null number would make "Z.ID <> ?" unknown in SQL and drop the returns from the sum,
        // overstating what may come back.
        params << (returnNumber.isNull() ? QStringLiteral("") : returnNumber);
        const RowSet rows = db.select(
            QStringLiteral("select SPBM, SCPH, sum(Q) as SL from ("
                           "select M.SPBM, coalesce(M.SCPH, '') as SCPH, M.SL as Q from XSD_ZB Z cross join XSD_MX M "
                           "where M.ID = Z.ID and Z.DWBM = ? and Z.SH = 'T' and M.SPBM || '' in (%1) "
                           "union all "
                           "select M.SPBM, coalesce(M.SCPH, '') as SCPH, -M.SL as Q from XTD_ZB Z cross join XTD_MX M "
                           "where M.ID = Z.ID and Z.DWBM = ? and Z.SH = 'T' and M.SPBM || '' in (%1) and Z.ID <> ?"
                           ") B group by SPBM, SCPH")
                .arg(in),
            params);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString device = rows.text(r, u"SPBM");
            const Decimal q = rows.decimal(r, u"SL");
            // The separator keeps device "A1" with batch "2" apart from device "A" with batch
            // "12". Rows come one per batch, so batches of 10 and 5 add up to 15 for the device.
            m_byBatch[device + QChar(0x1f) + rows.text(r, u"SCPH")] += q;
            m_byDevice[device] += q;
        }
    }
}

Decimal BoughtQuantities::of(const QString &device, const QString &batch) const
{
    if (batch.isEmpty())
        return m_byDevice.value(device);
    return m_byBatch.value(device + QChar(0x1f) + batch);
}

// Queries on every call, so a loop over lines should build one BoughtQuantities instead.
Decimal BoughtQuantity(Connection &db, const QString &customer, const QString &device, const QString &batch,
                       const QString &returnNumber)
{
    return BoughtQuantities(db, customer, {device}, returnNumber).of(device, batch);
}

DocumentKind SalesReturnKind(bool review)
{
    DocumentKind k = NamedKind(QStringLiteral("XTD"), QStringLiteral("销售退货单"));
    k.hasSettlement = true;
    k.headerDefaults = {{QStringLiteral("ZDZK"), QVariant::fromValue(Decimal(100))}};
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    // A term FKQX of 30 puts FKQZ 30 days after RQ; without a valid RQ, FKQZ stays as it is.
    k.deriveHeader = [](DocumentRows &header) {
        const QDateTime rq = header.dateTime(0, u"RQ");
        if (rq.isValid())
            header.setValue(0, u"FKQZ", rq.addDays(header.integer(0, u"FKQX")));
    };
    // The XJS check tests WJS, which is YJS less XJS: with YJS 100, paying 120 leaves -20 and
    // fails, while paying exactly 100 passes.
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
                     // Gifts and lines that are not costed may stay at quantity 0.
                     return costed(l, r) && l.text(r, u"ZP") != u"T" && l.decimal(r, u"SL").isZero();
                 }),
        BatchGivenCheck(),
        ExpiryGivenCheck(),
    };
    // Appended last, so a gap in one of these columns takes the message over from the checks
    // above.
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
        QStringList devices;
        for (int r = 0; r < lines.rowCount(); ++r)
            if (lines.text(r, u"CB") != u"N")
                devices << lines.text(r, u"SPBM");
        // Leaving out this return's own number gives the same sums whether or not it is already
        // stored as audited.
        const BoughtQuantities bought(scope.db, customer, devices, number);
        for (int r = 0; r < lines.rowCount(); ++r) {
            // A line without goods would find nothing bought and be refused for its quantity.
            if (lines.text(r, u"CB") == u"N" || lines.text(r, u"SPBM").isEmpty())
                continue;
            // With 10 bought and 4 returned on other documents, 6 remain: a line of 6 passes, a
            // line of 7 throws.
            if (bought.of(lines.text(r, u"SPBM"), lines.text(r, u"SCPH")) < lines.decimal(r, u"SL"))
                throw ServiceError(kReturnAboveBoughtText);
        }
    };
    // The columns the effects rule reads from the stored lines; keep the two in step.
    k.effectLineColumns = {QStringLiteral("SPBM"), QStringLiteral("SCPH"), QStringLiteral("SL"), QStringLiteral("CB")};
    k.totalsRoutine = [](const LoginContext &, DocumentRows &header, DocumentRows &lines) {
        RecalcSalesOutboundTotals(header, lines);
    };
    return k;
}

} // namespace meddesk
