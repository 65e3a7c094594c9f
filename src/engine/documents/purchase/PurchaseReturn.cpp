#include "documents/purchase/PurchaseReturn.h"

#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "documents/LineEditing.h"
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

int appendCopyOf(DocumentRows &lines, const QList<QVariant> &values) { return AppendBatchLineCopy(lines, values); }

// Prices one line through the tracking field with its own tax rate and discount, then its packages.
void priceLine(DocumentRows &lines, int row, const Decimal &price, const LineSettings &settings)
{
    const QString track = settings.jjTrackField.isEmpty() ? QStringLiteral("DJ") : settings.jjTrackField;
    ApplyOnLine(lines, row, [&](RowSet &one, int at) {
        if (one.hasColumn(track))
            one.setValue(at, track, QVariant::fromValue(price));
        RecalcPrices(QStringLiteral("JJ"), one, at, 0, one.decimal(at, u"RT"), one.decimal(at, u"ZK"), settings);
        RecalcGuard packages;
        UpdatePackages(QStringLiteral("SL"), one, at, packages, settings);
    });
}

} // namespace

DocumentKind PurchaseReturnKind(bool review)
{
    DocumentKind k = NamedKind(QStringLiteral("THD"), QStringLiteral("采购退货单"));
    k.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    k.hasSettlement = true;

    k.headerDefaults = {{QStringLiteral("ZDZK"), QVariant::fromValue(Decimal(100))}};
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    k.deriveHeader = [](DocumentRows &header) {
        const QDateTime rq = header.dateTime(0, u"RQ");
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
    const Decimal yjs = header.decimal(0, u"ZHJ") - header.decimal(0, u"TJE");
    const Decimal xjs = header.decimal(0, u"XJS");
    auto put = [&](QStringView column, const Decimal &v) {
        if (header.value(0, column).isNull() || header.decimal(0, column) != v)
            header.setValue(0, column, QVariant::fromValue(v));
    };
    put(u"YJS", yjs);
    put(u"WJS", yjs - xjs);
    put(u"EJS", xjs);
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
    RecalcReturnMoney(header);
}

bool ApplyReturnQuantity(Connection &db, DocumentRows &lines, int row, const QString &quantityText,
                         const ReturnQuantitySettings &settings, QList<int> *touched, CheckFailure *failure)
{
    Decimal quantity;
    const BatchStart start = StartBatchTaking(lines, row, quantityText, settings.qtyDecimals, quantity, touched, failure);
    if (start != BatchStart::Spread)
        return start == BatchStart::Taken;
    const QString device = lineText(lines, row, u"SPBM");

    QStringList columns{QStringLiteral("KCSL"), QStringLiteral("CBJJ")};
    columns << BatchColumns();
    const RowSet stock = db.select(QStringLiteral("select %1 from KC_KCDTB where BMBM = ? and SPBM = ? and KCSL > 0 "
                                                  "order by %2")
                                       .arg(columns.join(QStringLiteral(", ")), kBatchOrder),
                                   {settings.stockDept.isNull() ? QStringLiteral("") : settings.stockDept, device});

    // The line's own batch alone while its first row covers the quantity.
    QList<int> own;
    for (int s = 0; s < stock.rowCount(); ++s) {
        bool match = stock.text(s, u"SCPH") == lineText(lines, row, u"SCPH");
        for (const char16_t *key : {u"MJPH", u"PSID", u"JGBM"}) {
            const QString mine = lineText(lines, row, QStringView(key));
            if (!mine.isEmpty() && stock.text(s, QStringView(key)) != mine)
                match = false;
        }
        if (match)
            own.append(s);
    }
    QList<int> order;
    if (!own.isEmpty() && stock.decimal(own.first(), u"KCSL") >= quantity) {
        order = own;
    } else {
        for (int s = 0; s < stock.rowCount(); ++s)
            order.append(s);
    }

    const QList<QVariant> original = lines.rows().row(row);
    Decimal remaining = quantity;
    bool first = true;
    auto nextLine = [&]() {
        const int r = first ? row : appendCopyOf(lines, original);
        first = false;
        if (touched)
            touched->append(r);
        return r;
    };
    for (int s : order) {
        const int r = nextLine();
        const Decimal inStock = stock.decimal(s, u"KCSL");
        const Decimal taken = remaining < inStock ? remaining : inStock;
        lines.setValue(r, u"SL", QVariant::fromValue(taken));
        for (const QString &c : BatchColumns())
            setIfPresent(lines, r, c, stock.value(s, c));
        priceLine(lines, r, stock.decimal(s, u"CBJJ"), settings.line);
        remaining = RoundChecked(settings.qtyDecimals, QString(), remaining - taken);
        if (remaining.sign() <= 0)
            return true;
    }

    // The rest no batch covers: the batch the line had, the purchase price, the default warehouse.
    const int r = nextLine();
    lines.setValue(r, u"SL", QVariant::fromValue(remaining));
    Warehouse w = settings.defaultWarehouse;
    if (w.code.isEmpty())
        w = DefaultWarehouse(db, settings.stockDept, lineText(lines, r, u"CCTJ"));
    setIfPresent(lines, r, QStringLiteral("CKBM"), w.code);
    setIfPresent(lines, r, QStringLiteral("CKMC"), w.name);
    priceLine(lines, r, GoodsFieldValue(db, QStringLiteral("JJ"), device), settings.line);
    return true;
}

bool SetReturnBatch(Connection &db, DocumentRows &lines, int row, const QString &batch, const QString &stockDept,
                    const LineSettings &settings)
{
    if (row < 0 || row >= lines.rowCount() || lineText(lines, row, u"CB") != u"A")
        return false;
    const QString device = lineText(lines, row, u"SPBM");
    lines.setValue(row, u"SCPH", batch);
    const RowSet stock = db.select(QStringLiteral("select SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, CKBM, CKMC, CBJJ "
                                                  "from KC_KCDTB where BMBM = ? and SPBM = ? and SCPH = ? order by PSID"),
                                   {stockDept.isNull() ? QStringLiteral("") : stockDept, device, batch});
    for (const QString &c : BatchColumns()) {
        if (c == u"SCPH" || ((c == u"CKBM" || c == u"CKMC") && stock.isEmpty()))
            continue;
        setIfPresent(lines, row, c, stock.isEmpty() ? QVariant() : stock.value(0, c));
    }
    Decimal price = stock.isEmpty() ? Decimal() : stock.decimal(0, u"CBJJ");
    if (price.isZero())
        price = GoodsFieldValue(db, QStringLiteral("JJ"), device);
    ApplyOnLine(lines, row, [&](RowSet &one, int at) {
        one.setValue(at, u"DJ", QVariant::fromValue(price));
        RecalcGuard guard;
        RecalcPurchaseLine(QStringLiteral("DJ"), one, at, guard, settings);
    });
    return true;
}

void ApplyReturnSerials(DocumentRows &lines, int row, const RowSet &chosen, const LineSettings &settings,
                        QList<int> *touched)
{
    if (row < 0 || row >= lines.rowCount())
        return;
    const QList<QVariant> original = lines.rows().row(row);
    for (int s = 0; s < chosen.rowCount(); ++s) {
        const int r = s == 0 ? row : appendCopyOf(lines, original);
        for (const QString &c : BatchColumns())
            if (chosen.hasColumn(c))
                setIfPresent(lines, r, c, chosen.value(s, c));
        setIfPresent(lines, r, QStringLiteral("SL"), QVariant::fromValue(Decimal(1)));
        setIfPresent(lines, r, QStringLiteral("JS"), QVariant::fromValue(Decimal()));
        setIfPresent(lines, r, QStringLiteral("SS"), QVariant::fromValue(Decimal(1)));
        const Decimal cost = chosen.hasColumn(u"CBJJ") ? chosen.decimal(s, u"CBJJ") : Decimal();
        if (!cost.isZero())
            setIfPresent(lines, r, QStringLiteral("DJ"), QVariant::fromValue(cost));
        ApplyOnLine(lines, r, [&](RowSet &one, int at) {
            RecalcPrices(QStringLiteral("JJ"), one, at, 0, one.decimal(at, u"RT"), one.decimal(at, u"ZK"), settings);
        });
        if (touched)
            touched->append(r);
    }
}

} // namespace meddesk
