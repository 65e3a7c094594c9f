/*
 * Builds the description from which a purchase stock-in is checked, posted and cancelled: header
 * defaults, header and line checks, the stock and balance legs, and callbacks. Nothing touches the
 * database while it is built; the lambdas run later, on the document they are given. `ask` and
 * `effects` are linked through the answers map: `ask` first turns the day offset into a number or
 * switches the order back-fill off, and `effects` hands the same map on to the GSP back-fill.
 */
#include "documents/purchase/PurchaseStockInKind.h"

#include "base/MessageRoutines.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/purchase/StockInAudit.h"

namespace meddesk {

namespace {

// Only the exact flag "N" makes a line uncosted. An empty CB counts as costed, so such a line
// still needs a warehouse.
bool costed(const DocumentRows &lines, int row)
{
    return lines.text(row, u"CB") != u"N";
}

} // namespace

DocumentKind PurchaseStockInKind()
{
    DocumentKind k;
    k.kind = QStringLiteral("RKD");
    k.title = QStringLiteral("采购入库单");
    k.rightsKind = QStringLiteral("RKD");
    k.counterKind = QStringLiteral("RKD");
    k.printSection = QStringLiteral("RKD");
    k.iniSection = QStringLiteral("RKD");
    k.hotKeyKind = QStringLiteral("RKD");
    k.gridLayout = QStringLiteral("RKD");
    k.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    k.hasSettlement = true;

    k.headerDefaults = {
        {QStringLiteral("ZDZK"), QVariant::fromValue(Decimal(100))},
        {QStringLiteral("YT"), QStringLiteral("销售")},
    };
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };

    // FKQZ is RQ plus FKQX days: the 1st with FKQX 7 gives the 8th. Without a valid RQ the old
    // FKQZ stays.
    k.deriveHeader = [](DocumentRows &header) {
        const QDateTime rq = header.dateTime(0, u"RQ");
        if (rq.isValid())
            header.setValue(0, u"FKQZ", rq.addDays(header.integer(0, u"FKQX")));
    };
    // Tied to address and telephone only; the entries with {} have no such condition.
    auto gsp = [](const LoginContext &login) { return login.GspCheckEnabled; };
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商"), {}},
        {QStringLiteral("DWDZ"), QStringLiteral("地址"), gsp},
        {QStringLiteral("DWDH"), QStringLiteral("联系电话"), gsp},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("YT"), QStringLiteral("用途"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("入库人"), {}},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}},
    };

    LineCheck warehouse;
    warehouse.caption = QStringLiteral("仓库");
    warehouse.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
        return costed(lines, row) && lines.text(row, u"CKBM").isEmpty();
    };
    const LineCheck quantity = QuantityGivenCheck();
    const LineCheck batch = BatchGivenCheck();
    const LineCheck expiryGiven = ExpiryGivenCheck(true);
    LineCheck expired;
    expired.caption = QStringLiteral("有效期至");
    expired.auditOnly = true;
    expired.ownMessage = QStringLiteral("当前行的") + QStringLiteral("器械已过期！") + QStringLiteral("！");
    // Compares dates without the time of day, so goods expiring on the day of RQ still pass and
    // those of the day before fail. A missing date passes here, because this check needs both
    // dates to judge.
    expired.fails = [](const DocumentRows &lines, int row, const DocumentRows &header) {
        const QDateTime yxqz = lines.dateTime(row, u"YXQZ");
        const QDateTime rq = header.dateTime(0, u"RQ");
        return yxqz.isValid() && rq.isValid() && yxqz.date() < rq.date();
    };
    k.lineChecks = {warehouse, quantity, batch, expiryGiven, expired};

    k.stock.direction = StockDirection::Incoming;
    // Stock goes to the warehouse of each line, which is why the check above refuses a costed line
    // with an empty CKBM.
    k.stock.warehouseFromLine = true;
    k.stock.valueColumn = QStringLiteral("JE");
    k.stock.writeSupplier = true;

    k.balance = BalanceEffect{QStringLiteral("DWBM"), BalanceColumn::YINFYE, QStringLiteral("WJS"), true};
    k.settlementGuard = true;

    // Before the transaction: the order back-fill's day offset must be a whole number; a wrong
    // text shows its message and skips that back-fill only.
    k.ask = [](Connection &, const LoginContext &, const Document &, PostAction action, QVariantMap &answers) {
        if (action == PostAction::Audit && answers.value(kGenerateDHDState).toBool()) {
            int days = 0;
            // A missing answer counts as "0". On success the text is replaced by the integer, so
            // later readers get a number.
            if (!CheckIntegerValue(answers.value(kGenerateDHDDaysState, QStringLiteral("0")).toString().trimmed(),
                                   QStringLiteral("生成采购订货单的日期提前天数"), days))
                answers.insert(kGenerateDHDState, false);
            else
                answers.insert(kGenerateDHDDaysState, days);
        }
        // True even after a wrong day offset: only the back-fill is dropped, the audit goes on.
        return true;
    };
    k.effects = [](PostingScope &scope) {
        const RowSet &header = scope.storedHeader;
        const RowSet &lines = scope.storedLines;
        if (scope.action == PostAction::Audit) {
            const bool typed = scope.answers.value(kTypedPricesState).toBool();
            // Runs from the last line up, so when two lines carry the same device the upper one is
            // handled last. A cancel does not come through here.
            for (int r = lines.rowCount() - 1; r >= 0; --r)
                UpdateGoodsOnStockIn(scope.db, scope.login, header, lines, r, typed);
        }
        // These two calls are outside the audit branch and receive the action, so a cancel reaches
        // them as well.
        AdvanceSourceOrder(scope.db, header.text(0, u"ID_DHD"), lines, scope.action);
        BackFillGspDocuments(scope.db, header, lines, scope.action, scope.answers, scope.notices);
    };
    return k;
}

} // namespace meddesk
