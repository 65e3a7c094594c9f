/*
 * Defines how a sales outbound is checked, posted and totalled. The cost rules are applied twice
 * during an audit: the ask step tests the lines against the stock rows before the transaction and
 * collects the user's consents, then rowTest repeats the tests on the locked rows and accepts a
 * sale below cost only with such a consent where warnings are on. The two steps share the answers
 * map and identify lines by XH. RecalcSalesOutboundTotals supplies the XSCB that the stock posting
 * uses as its value, so it has to run before the document is posted.
 */
#include "documents/sales/SalesOutboundKind.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "context/Rights.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/purchase/PurchaseReturn.h"
#include "documents/sales/RetailCheckout.h"
#include "services/Defaults.h"
#include "sql/Connection.h"

#include <QHash>

namespace meddesk {

namespace {

bool costed(const DocumentRows &lines, int row)
{
    // Any value but "N" counts as costed, the empty one included.
    return lines.text(row, u"CB") != u"N";
}

bool gift(const DocumentRows &lines, int row)
{
    return lines.text(row, u"ZP") == u"T";
}

QString lineKey(const QString &ckbm, const QString &spbm, const QString &scph, const QString &mjph,
                const QString &psid, const QString &jgbm)
{
    // The separator keeps neighbouring parts apart: without it "A" + "BC" and "AB" + "C" would
    // give the same key. Lines and stock rows must pass the parts in the same order to meet.
    const QChar sep(0x1f);
    return ckbm + sep + spbm + sep + scph + sep + mjph + sep + psid + sep + jgbm;
}

struct BatchState {
    int zt = 0;
    Decimal cbjj;
};

// The stop-sale flag and moving average of the stock rows the costed lines take from, by line
// key, read in one query per 200 devices. The key columns of a stock row are never null: an empty
// line value is the empty text.
QHash<QString, BatchState> stockRowsOf(Connection &db, const QString &stockDept, const DocumentRows &lines)
{
    QStringList devices;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (costed(lines, r))
            devices << lines.text(r, u"SPBM");
    // Several lines may take different batches of one device, so each code is bound once.
    devices.sort();
    devices.removeDuplicates();
    QHash<QString, BatchState> out;
    constexpr int kWidth = 200;
    // 450 devices make three queries of 200, 200 and 50; with no costed line the loop does not run
    // and the result is empty.
    for (qsizetype first = 0; first < devices.size(); first += kWidth) {
        const QStringList part = devices.mid(first, kWidth);
        QStringList marks;
        // The department comes first because its placeholder stands before the device list in the
        // statement.
        QVariantList params{stockDept};
        for (const QString &d : part) {
            marks << QStringLiteral("?");
            params << d;
        }
        const RowSet rows = db.select(QStringLiteral("select CKBM, SPBM, SCPH, MJPH, PSID, JGBM, ZT, CBJJ from KC_KCDTB "
                                                     "where BMBM = ? and SPBM in (%1)")
                                          .arg(marks.join(QStringLiteral(", "))),
                                      params);
        // The query returns all batches of the devices within the department, also those not on
        // the document; the full key later picks the right one.
        for (int r = 0; r < rows.rowCount(); ++r)
            out.insert(lineKey(rows.text(r, u"CKBM"), rows.text(r, u"SPBM"), rows.text(r, u"SCPH"), rows.text(r, u"MJPH"),
                               rows.text(r, u"PSID"), rows.text(r, u"JGBM")),
                       BatchState{static_cast<int>(rows.integer(r, u"ZT")), rows.decimal(r, u"CBJJ")});
    }
    return out;
}

// The key under which the ask step leaves the XH numbers answered Yes and rowTest looks them up.
const QString kSalesBelowCostAccepted = QStringLiteral("XSD.belowCostAccepted");

} // namespace

DocumentKind SalesOutboundKind(bool review)
{
    DocumentKind k = NamedKind(QStringLiteral("XSD"), QStringLiteral("销售出库单"));
    k.hasSettlement = true;

    k.headerDefaults = {{QStringLiteral("ZDZK"), QVariant::fromValue(Decimal(100))}};
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    // The due date is stored as "yyyy-MM-dd" text.
    k.deriveHeader = [](DocumentRows &header) {
        const QDateTime rq = header.dateTime(0, u"RQ");
        // Without a document date there is nothing to count from, and SKQZ stays as it is.
        if (!rq.isValid())
            return;
        // A document of the 10th with SKQX 5 is due on the 15th. The comparison below avoids
        // writing a value that has not changed.
        const QString due = DateText(rq.date().addDays(header.integer(0, u"SKQX")));
        if (header.text(0, u"SKQZ") != due)
            header.setValue(0, u"SKQZ", due);
    };

    // Address and telephone are demanded only while this login setting is on.
    auto gsp = [](const LoginContext &login) { return login.GspCheckEnabled; };
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("客户"), {}},
        {QStringLiteral("DWDZ"), QStringLiteral("地址"), gsp},
        {QStringLiteral("DWDH"), QStringLiteral("联系电话"), gsp},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("业务员"), {}},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}},
        // A reduction above the total would give more change than was tendered.
        {QStringLiteral("TJE"), QStringLiteral("调减"), {},
         [](const DocumentRows &h) { return h.decimal(0, u"TJE") > h.decimal(0, u"ZHJ"); }, kReductionAboveTotalText},
    };

    // In this order; the last failing test of a line names the message.
    LineCheck expired;
    expired.caption = QStringLiteral("有效期至");
    expired.auditOnly = true;
    expired.ownMessage = kSalesExpiredLineText;
    expired.fails = [](const DocumentRows &l, int r, const DocumentRows &h) {
        const QDateTime yxqz = l.dateTime(r, u"YXQZ");
        const QDateTime rq = h.dateTime(0, u"RQ");
        // Only dates are compared, so the time of day plays no part, and a batch expiring on the
        // document's own day still passes. Lines with YXQX of 0 or with a missing date are not
        // tested.
        return l.integer(r, u"YXQX") > 0 && yxqz.isValid() && rq.isValid() && yxqz.date() < rq.date();
    };
    // The quantity test looks for exactly zero and leaves out gifts and lines not costed.
    k.lineChecks = {
        WarehouseGivenCheck(),
        GapCheck(QStringLiteral("数量"),
                 [](const DocumentRows &l, int r) { return costed(l, r) && !gift(l, r) && l.decimal(r, u"SL").isZero(); }),
        BatchGivenCheck(),
        ExpiryGivenCheck(true),
        expired,
    };
    // Appended last, so by the rule above a failing review check replaces the message of the
    // checks before it.
    if (review)
        k.lineChecks << ReviewLineChecks();

    k.stock.direction = StockDirection::Outgoing;
    k.stock.warehouseFromLine = true;
    // XSCB is filled by RecalcSalesOutboundTotals as CBJJ × SL and is null on lines not costed.
    k.stock.valueColumn = QStringLiteral("XSCB");
    k.balance = BalanceEffect{QStringLiteral("DWBM"), BalanceColumn::YINSYE, QStringLiteral("WJS"), true};
    k.settlementGuard = true;

    // The batch tests of the audit on the rows as they stand, before the transaction opens: a
    // stopped batch and a sale below cost refuse it; with CanLowPrice and WarnBelowCost the user
    // is asked. The lines answered Yes (by XH) are tested again on the locked rows.
    k.ask = [](Connection &db, const LoginContext &login, const Document &doc, PostAction action, QVariantMap &answers) {
        if (action != PostAction::Audit)
            return true;
        // Stock is kept under the stock department, which is derived from the document's
        // department and may differ from it.
        const QString dept = StockDeptOf(db, doc.header.text(0, u"BMBM"));
        const QString failed = PostActionWord(action) + QStringLiteral("失败！");
        QVariantList accepted;
        const QHash<QString, BatchState> stock = stockRowsOf(db, dept, doc.lines);
        auto t = [&](int r, QStringView c) {
            const QString v = doc.lines.text(r, c);
            return v.isNull() ? QStringLiteral("") : v;
        };
        // Goes from the last line to the first, so with several bad lines the lowest one is
        // reported, and questions come in that order too.
        for (int r = doc.lines.rowCount() - 1; r >= 0; --r) {
            if (!costed(doc.lines, r))
                continue;
            const auto it = stock.constFind(lineKey(t(r, u"CKBM"), t(r, u"SPBM"), t(r, u"SCPH"), t(r, u"MJPH"),
                                                    t(r, u"PSID"), t(r, u"JGBM")));
            // A line without a matching stock row has no flag or cost to compare and is passed
            // over here.
            if (it == stock.constEnd())
                continue;
            // Tested before the gift exemption, so a stopped batch blocks a gift as well.
            if (it->zt == 1) {
                ShowErrorBox(failed, kSalesStoppedBatchText);
                return false;
            }
            // A price equal to cost is fine: at a cost of 8.00, a DJ of 8.00 passes and 7.99 goes
            // on to the tests below.
            if (gift(doc.lines, r) || doc.lines.decimal(r, u"DJ") >= it->cbjj)
                continue;
            if (IsRightDenied(login, QStringLiteral("CanLowPrice"), RightNotice::Silent, &db)) {
                ShowErrorBox(failed, kSalesBelowCostText);
                return false;
            }
            // With the right granted and this setting off, a sale below cost passes without a
            // question.
            if (login.WarnBelowCost) {
                // Any answer but Yes ends the whole audit, not just the check of this line.
                if (ShowMessageBox(kSalesBelowCostQuestion, QStringLiteral("提示"), mb::Question) != IdYes)
                    return false;
                // XH is kept instead of the row index because rowTest works on the stored lines, a
                // different row set.
                accepted << doc.lines.integer(r, u"XH");
            }
        }
        answers.insert(kSalesBelowCostAccepted, accepted);
        return true;
    };
    // The same tests on the locked rows: a stop-sale notice or a cost change of another computer
    // meanwhile still refuses the audit.
    k.stock.rowTest = [](const PostingScope &scope, int line, const StockRowFigures &row) {
        // An empty text lets the row pass; any other text is the reason for refusal.
        if (scope.action != PostAction::Audit)
            return QString();
        if (row.zt == 1)
            return kSalesStoppedBatchText;
        const RowSet &lines = scope.storedLines;
        if (lines.text(line, u"ZP") == u"T" || lines.decimal(line, u"DJ") >= row.cbjj)
            return QString();
        if (IsRightDenied(scope.login, QStringLiteral("CanLowPrice"), RightNotice::Silent, &scope.db))
            return kSalesBelowCostText;
        // Catches a cost that rose after the questions: with DJ 9 and a cost of 8 nothing was
        // asked, and if the locked row now says 10, the line is not in the list and is refused.
        if (scope.login.WarnBelowCost
            && !scope.answers.value(kSalesBelowCostAccepted).toList().contains(lines.integer(line, u"XH")))
            return kSalesBelowCostText;
        return QString();
    };
    // rowTest reads these columns from scope.storedLines; keep the list in step with it.
    k.effectLineColumns = {QStringLiteral("XH"), QStringLiteral("DJ"), QStringLiteral("ZP")};
    // Costs, margins, discounts and the money part.
    k.totalsRoutine = [](const LoginContext &, DocumentRows &header, DocumentRows &lines) {
        RecalcSalesOutboundTotals(header, lines);
    };
    return k;
}

void RecalcSalesOutboundTotals(DocumentRows &header, DocumentRows &lines)
{
    // A document whose SH is "T" keeps its stored figures, so later changes of the arithmetic do
    // not alter it.
    if (header.rowCount() != 1 || header.text(0, u"SH") == u"T")
        return;
    // Writes only on a real change: 5 and 5.00 count as equal, while null and 0 do not.
    auto put = [](DocumentRows &rows, int row, QStringView column, const QVariant &v) {
        const QVariant now = rows.value(row, column);
        if (now.isNull() != v.isNull() || (!v.isNull() && Decimal::fromVariant(now) != Decimal::fromVariant(v)))
            rows.setValue(row, column, v);
    };
    struct Sum {
        const char16_t *line, *head;
        const char *caption;
        Decimal value;
    };
    // Each entry pairs a line column with its header total and the caption handed to the range
    // check.
    Sum sums[] = {{u"SL", u"ZSL", "总数量", {}},   {u"JS", u"ZJS", "总件数", {}},   {u"SS", u"ZSS", "总散数", {}},
                  {u"JE", u"ZJE", "总金额", {}},   {u"SE", u"ZSE", "总税额", {}},   {u"HJ", u"ZHJ", "总合计", {}},
                  {u"ZKJE", u"ZZK", "总折扣", {}}, {u"XSCB", u"ZCB", "总成本", {}}, {u"XSML", u"ZML", "总毛利", {}}};
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (lines.text(r, u"SPBM").isEmpty())
            continue;
        const Decimal je = lines.decimal(r, u"JE");
        if (costed(lines, r)) {
            // With CBJJ 8, SL 3 and JE 30 the cost is 24 and the margin 6.
            const Decimal xscb = CheckRange(QStringLiteral("销售成本"), lines.decimal(r, u"CBJJ") * lines.decimal(r, u"SL"));
            put(lines, r, u"XSCB", QVariant::fromValue(xscb));
            put(lines, r, u"XSML", QVariant::fromValue(CheckRange(QStringLiteral("销售毛利"), je - xscb)));
        } else {
            // A line not costed loses any earlier cost, and its whole amount counts as margin.
            put(lines, r, u"CBJJ", QVariant());
            put(lines, r, u"XSCB", QVariant());
            put(lines, r, u"XSML", QVariant::fromValue(je));
        }
        QVariant zkje;
        if (lines.decimal(r, u"ZK") != Decimal(100) && !gift(lines, r)) {
            // With YJ 10, SL 3 and JE 27 the discount is 3. Gifts, lines at ZK 100 and results not
            // above zero leave zkje null, which clears an older amount.
            const Decimal v = CheckRange(QString(), lines.decimal(r, u"YJ") * lines.decimal(r, u"SL")) - je;
            if (v > Decimal())
                zkje = QVariant::fromValue(v);
        }
        put(lines, r, u"ZKJE", zkje);
        // Has to follow the writes above, since XSCB, XSML and ZKJE are among the columns summed.
        for (Sum &s : sums)
            s.value += lines.decimal(r, QStringView(s.line));
    }
    for (Sum &s : sums)
        put(header, 0, QStringView(s.head), QVariant::fromValue(CheckRange(QString::fromUtf8(s.caption), s.value)));
    // Comes last because it works on the header, which now holds the new totals.
    RecalcReturnMoney(header);
}

QString LineStockSupplierName(Connection &db, const QString &stockDept, const RowSet &lines, int row)
{
    if (row < 0 || row >= lines.rowCount())
        return {};
    // An SQL comparison with NULL is never true, so a null value or an absent column is passed as
    // empty text.
    auto t = [&](QStringView c) {
        const QString v = lines.hasColumn(c) ? lines.text(row, c) : QString();
        return v.isNull() ? QStringLiteral("") : v;
    };
    // MJPH, PSID and JGBM are not compared, so several stock rows can match; the first supplier
    // name in sort order is returned.
    const RowSet found = db.select(QStringLiteral("select DWMC from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ? "
                                                  "and SCPH = ? order by DWMC"),
                                   {stockDept, t(u"CKBM"), t(u"SPBM"), t(u"SCPH")});
    return found.isEmpty() ? QString() : found.text(0, u"DWMC");
}

} // namespace meddesk
