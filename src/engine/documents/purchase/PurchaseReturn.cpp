/*
 * Defines the purchase return document, which takes stock out, and the calculations its window
 * runs while a return is edited. Line changes flow upwards: batch and serial choices set a line's
 * prices, RecalcReturnTotals sums the lines into the header, and RecalcReturnMoney derives the
 * amounts due from those totals. Settlement lines are built separately from the chosen method. The
 * functions work on the rows passed to them and keep no state between calls, and the two header
 * calculations leave an audited document unchanged.
 */
#include "documents/purchase/PurchaseReturn.h"

#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "documents/StockBatches.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

// The stock columns a return line takes from its batch: the batch and its warehouse.
const QStringList &BatchColumns()
{
    static const QStringList c = StockBatchColumns() + QStringList{QStringLiteral("CKBM"), QStringLiteral("CKMC")};
    return c;
}

QString lineText(const DocumentRows &lines, int row, QStringView column) { return BatchLineText(lines, row, column); }

void setIfPresent(DocumentRows &lines, int row, const QString &column, const QVariant &value)
{
    SetBatchValueIfPresent(lines, row, column, value);
}

} // namespace

DocumentKind PurchaseReturnKind(bool review)
{
    // Both modes share this setup; `review` only adds further line checks after the usual four.
    DocumentKind k = NamedKind(QStringLiteral("THD"), QStringLiteral("采购退货单"));
    k.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    k.hasSettlement = true;

    k.headerDefaults = {{QStringLiteral("ZDZK"), QVariant::fromValue(Decimal(100))}};
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    k.deriveHeader = [](DocumentRows &header) {
        const QDateTime rq = header.dateTime(0, u"RQ");
        // SKQZ is the document date plus SKQX days: 1 March with 30 gives 31 March. Without a
        // valid RQ the stored SKQZ stays.
        if (rq.isValid())
            header.setValue(0, u"SKQZ", rq.addDays(header.integer(0, u"SKQX")));
    };
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商"), {}},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("退货人"), {}},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}},
    };

    k.lineChecks = {WarehouseGivenCheck(), QuantityGivenCheck(), BatchGivenCheck(), ExpiryGivenCheck()};
    if (review)
        k.lineChecks << ReviewLineChecks();

    k.stock.direction = StockDirection::Outgoing;
    // The warehouse comes from each line rather than the header, which is why CKBM and CKMC are
    // among the batch columns and a warehouse check leads the line checks.
    k.stock.warehouseFromLine = true;
    k.stock.valueColumn = QStringLiteral("JE");
    k.balance = BalanceEffect{QStringLiteral("DWBM"), BalanceColumn::YINSYE, QStringLiteral("WJS"), true};
    k.settlementGuard = true;
    return k;
}

void RecalcReturnMoney(DocumentRows &header)
{
    if (header.rowCount() != 1 || header.text(0, u"SH") == u"T")
        return;
    // ZHJ 1000, TJE 50 and XJS 200 give YJS 950, WJS 750 and EJS 200. WJS is also the amount named
    // in the balance effect of PurchaseReturnKind.
    const Decimal yjs = header.decimal(0, u"ZHJ") - header.decimal(0, u"TJE");
    const Decimal xjs = header.decimal(0, u"XJS");
    // Writes only a changed value, so a recalculation with the same result does not touch the
    // header. The null test makes sure an empty column receives a real 0.
    auto put = [&](QStringView column, const Decimal &v) {
        if (header.value(0, column).isNull() || header.decimal(0, column) != v)
            header.setValue(0, column, QVariant::fromValue(v));
    };
    put(u"YJS", yjs);
    put(u"WJS", yjs - xjs);
    put(u"EJS", xjs);
}

bool RebuildSettlementLines(DocumentRows &settlement, const QString &number, const RowSet &methods,
                            const QString &code, const Decimal &amount, bool *combined)
{
    int chosen = -1;
    for (int r = 0; r < methods.rowCount(); ++r)
        if (methods.text(r, u"BM") == code)
            chosen = r;
    // An unknown code returns before any line is removed, so the settlement stays as it was and
    // `combined` is not written.
    if (chosen < 0)
        return false;
    DocumentRows &js = settlement;
    while (js.rowCount() > 0)
        js.removeRow(js.rowCount() - 1);
    auto add = [&](int m) {
        const int r = js.appendRow();
        js.setValue(r, u"ID", number);
        // The count is taken after the append, so XH runs from 1 without gaps.
        js.setValue(r, u"XH", static_cast<long long>(js.rowCount()));
        for (const char16_t *c : {u"BM", u"MC", u"LX", u"KM1BM", u"KM2BM", u"KM3BM", u"KMBM", u"KMQC"})
            if (js.hasColumn(QStringView(c)) && methods.hasColumn(QStringView(c)))
                js.setValue(r, QStringView(c), methods.value(m, QStringView(c)));
    };
    // A method with LX 9 stands for a combined settlement: it gets no line itself, and every
    // method with another LX gets one. Any other method gets a single line.
    const bool split = methods.integer(chosen, u"LX") == 9;
    if (split) {
        for (int m = 0; m < methods.rowCount(); ++m)
            if (methods.integer(m, u"LX") != 9)
                add(m);
    } else {
        add(chosen);
    }
    if (combined)
        *combined = split;
    // In a combined settlement the chosen code normally has no line, so the amount goes to the
    // first one. For methods A, B and a chosen C with LX 9, the lines are A and B, and A takes the
    // whole amount.
    int target = 0;
    for (int r = 0; r < js.rowCount(); ++r)
        if (js.text(r, u"BM") == code)
            target = r;
    // A combined settlement with no other methods leaves no lines, and there is then nowhere to
    // put the amount.
    if (js.rowCount() > 0)
        js.setValue(target, u"JSJE", QVariant::fromValue(amount));
    return true;
}

void PutRefundIntoSettlement(DocumentRows &settlement, const Decimal &amount)
{
    // All lines are cleared before the first one gets the amount, so no part of an earlier split
    // remains. The other order would erase the new amount.
    for (int r = 0; r < settlement.rowCount(); ++r) {
        settlement.setValue(r, u"JSJE", QVariant());
        settlement.setValue(r, u"PH", QVariant());
    }
    if (settlement.rowCount() > 0)
        settlement.setValue(0, u"JSJE", QVariant::fromValue(amount));
}

void RecalcReturnTotals(DocumentRows &header, DocumentRows &lines)
{
    if (header.rowCount() != 1 || header.text(0, u"SH") == u"T")
        return;
    struct Sum {
        const char16_t *line, *head;
        const char *caption;
        Decimal value;
    };
    Sum sums[] = {{u"SL", u"ZSL", "总数量", {}}, {u"JS", u"ZJS", "总件数", {}},  {u"SS", u"ZSS", "总散数", {}},
                  {u"JE", u"ZJE", "总金额", {}}, {u"SE", u"ZSE", "总税额", {}},  {u"HJ", u"ZHJ", "总合计", {}},
                  {u"ZKJE", u"ZZK", "总折扣", {}}};
    for (int r = 0; r < lines.rowCount(); ++r) {
        // ZKJE is renewed before the line is added up, because ZZK sums it. It is empty for a ZK
        // of 100 or one not above 0. YJ 10, SL 5 and JE 40 with ZK 80 give 50 - 40 = 10.
        const Decimal zk = lines.decimal(r, u"ZK");
        QVariant zkje;
        if (zk != Decimal(100) && zk > Decimal())
            zkje = QVariant::fromValue(CheckRange(QString(), lines.decimal(r, u"YJ") * lines.decimal(r, u"SL"))
                                       - lines.decimal(r, u"JE"));
        if (lines.value(r, u"ZKJE") != zkje)
            lines.setValue(r, u"ZKJE", zkje);
        for (Sum &s : sums)
            s.value += lines.decimal(r, QStringView(s.line));
    }
    for (Sum &s : sums) {
        const Decimal v = CheckRange(QString::fromUtf8(s.caption), s.value);
        const QStringView column(s.head);
        if (header.value(0, column).isNull() || header.decimal(0, column) != v)
            header.setValue(0, column, QVariant::fromValue(v));
    }
    // Must come last, since it reads the ZHJ just written.
    RecalcReturnMoney(header);
}

// Fields not set here keep the defaults of BatchTakingSettings.
BatchTakingSettings ReturnBatchTaking(const QString &stockDept, const Warehouse &defaultWarehouse,
                                      const LineSettings &line, int qtyDecimals)
{
    BatchTakingSettings s;
    s.stockDept = stockDept;
    s.qtyDecimals = qtyDecimals;
    s.anyWarehouse = true;
    s.restWarehouse = defaultWarehouse;
    s.pricing = line;
    return s;
}

bool SetReturnBatch(Connection &db, DocumentRows &lines, int row, const QString &batch, const QString &stockDept,
                    const LineSettings &settings, const QString &costColumn)
{
    // Only lines with CB "A" take a batch; for others the line stays unchanged and the result is
    // false.
    if (row < 0 || row >= lines.rowCount() || lineText(lines, row, u"CB") != u"A")
        return false;
    const QString device = lineText(lines, row, u"SPBM");
    lines.setValue(row, u"SCPH", batch);
    // A null string would be bound as SQL NULL, and "= NULL" matches no row, so it is turned into
    // an empty text. If several stock rows share the batch, the one with the lowest PSID is used.
    const RowSet stock = db.select(QStringLiteral("select SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, CKBM, CKMC, CBJJ "
                                                  "from KC_KCDTB where BMBM = ? and SPBM = ? and SCPH = ? order by PSID"),
                                   {stockDept.isNull() ? QStringLiteral("") : stockDept, device, batch});
    // When the batch is not in stock, the details of the former batch are cleared, but the entered
    // SCPH and the line's warehouse are kept.
    for (const QString &c : BatchColumns()) {
        if (c == u"SCPH" || ((c == u"CKBM" || c == u"CKMC") && stock.isEmpty()))
            continue;
        setIfPresent(lines, row, c, stock.isEmpty() ? QVariant() : stock.value(0, c));
    }
    Decimal price = stock.isEmpty() ? Decimal() : stock.decimal(0, u"CBJJ");
    // A batch without a cost, or one not in stock, takes the device's JJ instead.
    if (price.isZero())
        price = GoodsFieldValue(db, QStringLiteral("JJ"), device);
    lines.setValue(row, costColumn, QVariant::fromValue(price));
    // Only a change of DJ affects the line's other prices and amounts; a cost kept in another
    // column is just stored.
    if (costColumn != u"DJ")
        return true;
    RecalcGuard guard;
    RecalcPurchaseLine(QStringLiteral("DJ"), lines.line(row), guard, settings);
    return true;
}

void ApplyReturnSerials(DocumentRows &lines, int row, const RowSet &chosen, const LineSettings &settings,
                        QList<int> *touched)
{
    if (row < 0 || row >= lines.rowCount())
        return;
    // Copied before the loop overwrites the row, so each added line starts from the line as it
    // was, not from the first serial's values.
    const QList<QVariant> original = lines.rows().row(row);
    for (int s = 0; s < chosen.rowCount(); ++s) {
        // The first serial reuses the line and each further one gets a new line: three serials add
        // two lines. An empty choice changes nothing.
        const int r = s == 0 ? row : AppendBatchLineCopy(lines, original);
        for (const QString &c : BatchColumns())
            if (chosen.hasColumn(c))
                setIfPresent(lines, r, c, chosen.value(s, c));
        // Each serial is a single unit, so the quantity is fixed at 1 whatever the original line
        // held.
        setIfPresent(lines, r, QStringLiteral("SL"), QVariant::fromValue(Decimal(1)));
        setIfPresent(lines, r, QStringLiteral("JS"), QVariant::fromValue(Decimal()));
        setIfPresent(lines, r, QStringLiteral("SS"), QVariant::fromValue(Decimal(1)));
        const Decimal cost = chosen.hasColumn(u"CBJJ") ? chosen.decimal(s, u"CBJJ") : Decimal();
        // Without a cost the line keeps the DJ copied from the original. DJ has to be set before
        // the recalculation below, which runs once for each line.
        if (!cost.isZero())
            setIfPresent(lines, r, QStringLiteral("DJ"), QVariant::fromValue(cost));
        LineRef line = lines.line(r);
        RecalcPrices(QStringLiteral("JJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), settings);
        if (touched)
            touched->append(r);
    }
}

} // namespace meddesk
