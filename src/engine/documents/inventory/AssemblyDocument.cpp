/*
 * Turns a chosen kit and a number of units into a document that takes component stock out and puts
 * the finished goods in. Choosing goods fills the header and passes on to the quantity step, which
 * sets the fee and rebuilds the lines from the kit definition and the warehouse's current stock.
 * The totals come last because they add up the fee and the new lines. The controller keeps no
 * document state of its own: header and lines belong to the caller and are changed in place. The
 * kind declares the checks, the totals and the two stock movements of the audit.
 */
#include "documents/inventory/AssemblyDocument.h"

#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "documents/inventory/InventoryKinds.h"
#include "kits/DeviceKits.h"
#include "services/LikeText.h"
#include "sql/Connection.h"

#include <QHash>

#include <algorithm>

namespace meddesk {

namespace {

// Gives a null string back as an empty one, so that the stock read compares its key columns with a
// text; in SQL a comparison with NULL matches no row.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

DocumentKind AssemblyKind()
{
    DocumentKind k = HeaderGoodsKind(QStringLiteral("ASS"), QStringLiteral("组装单"), QStringLiteral("组装器械"),
                                     QStringLiteral("组装人"), QStringLiteral("组装数量"), false);
    k.counterKind = QStringLiteral("ZZD");
    k.lineChecks = {GapCheck(QStringLiteral("数量"), [](const DocumentRows &l, int r) { return l.decimal(r, u"SL").sign() <= 0; }),
                    BatchGivenCheck()};
    k.noLinesText = QStringLiteral("还没有填写组装器械明细呢！");
    StockLeg goods;
    goods.direction = StockDirection::Incoming;
    goods.fromHeader = true;
    goods.warehouseFromLine = false;
    // The goods enter stock even when their CB is "N". The components' leg does not set this, so a
    // component line with CB "N" moves no stock.
    goods.everyLine = true;
    goods.firstRowOfBatch = true;
    goods.datesOnlyIntoNewRows = true;
    goods.writeSterileDates = false;
    goods.negativeSubject = QStringLiteral("组装器械");
    StockLeg components;
    components.direction = StockDirection::Outgoing;
    components.warehouseFromLine = false;
    components.datesOnlyIntoNewRows = true;
    components.writeSterileDates = false;
    k.legs = {goods, components};
    // The header's cost follows the lines and the fee.
    k.totalsRoutine = [](const LoginContext &login, DocumentRows &header, DocumentRows &lines) {
        AssemblyTotals(header, lines, login.PriceDecimals);
    };
    return k;
}

RowSet AssemblyController::findGoods(const QString &text, bool exact) const
{
    // An empty text ends here in both modes, before a "contains" pattern could be built from it.
    if (text.isEmpty())
        return {};
    if (exact)
        return m_db.select(QStringLiteral("select * from BM_SP where BM = ? and QY_FLAG = 'T' order by LB, BM"), {text});
    // The LIKE test (%2) stands before its escape clause (%1). Both go in through one arg call,
    // which replaces them in a single pass, so a percent sign inside either text is not taken for
    // a placeholder. The three values bind in the order TM, BM, JP.
    return m_db.select(QStringLiteral("select * from BM_SP where (TM = ? or BM = ? or %2%1) and QY_FLAG = 'T' "
                                      "order by LB, BM")
                           .arg(kLikeEscapeClause, m_db.dialect().likeInsensitive(QStringLiteral("JP"))),
                       {text, text, ContainsPattern(text)});
}

QString AssemblyController::setGoods(DocumentRows &header, DocumentRows &lines, const RowSet &goods, int row) const
{
    header.setValue(0, u"SPBM", goods.value(row, u"BM"));
    header.setValue(0, u"SPMC", goods.value(row, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW"})
        header.setValue(0, QString::fromLatin1(c), goods.value(row, QString::fromLatin1(c)));
    header.setValue(0, u"CB", goods.value(row, u"CB_FLAG"));
    // Only goods with CB_FLAG "A" get a batch of their own. With a YXQX of 30, YXQZ falls 30 days
    // after the working date.
    if (goods.text(row, u"CB_FLAG") == u"A") {
        const QDate today = m_place.workingDate;
        header.setValue(0, u"SCPH", DateKey(today));
        header.setValue(0, u"SCRQ", QDateTime(today, QTime(0, 0)));
        header.setValue(0, u"YXQZ", QDateTime(today.addDays(goods.integer(row, u"YXQX")), QTime(0, 0)));
    } else {
        // Clears what an earlier choice of batch-costed goods may have left in the header.
        for (const char *c : {"SCPH", "SCRQ", "YXQZ"})
            header.setValue(0, QString::fromLatin1(c), QVariant());
    }
    header.setValue(0, u"ASS_FY", QVariant::fromValue(goods.decimal(row, u"FY")));
    // SPBM and ASS_FY must be in the header by now: setQuantity multiplies by the fee and
    // buildLines looks the definition up by the code.
    return setQuantity(header, lines, Decimal(1));
}

QString AssemblyController::setQuantity(DocumentRows &header, DocumentRows &lines, const Decimal &units) const
{
    // SL and FY are stored before the lines are built, because buildLines reads SL for the needs
    // and the totals read FY. With an ASS_FY of 12.5, 3 units give an FY of 37.5.
    header.setValue(0, u"SL", QVariant::fromValue(units));
    header.setValue(0, u"FY", QVariant::fromValue(RoundChecked(2, QStringLiteral("组装费用"),
                                                               units * header.decimal(0, u"ASS_FY"))));
    return buildLines(header, lines);
}

QString AssemblyController::buildLines(DocumentRows &header, DocumentRows &lines) const
{
    const RowSet definition = OpenComponents(m_db, ComponentKind::Kit, header.text(0, u"SPBM"));
    if (definition.isEmpty())
        return QStringLiteral("该器械无组装信息！");
    // Runs from the last row down, so a removal does not shift the rows still to be removed.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        lines.removeRow(r);
    const QString number = header.text(0, u"ID");
    const Decimal units = header.decimal(0, u"SL");
    // The components' goods and stock rows, read for the whole definition at once.
    QStringList components;
    for (int d = 0; d < definition.rowCount(); ++d)
        components << definition.text(d, u"ASS_SPBM");
    // Needed for more than speed: a code that fell into two reads would have its stock rows
    // appended twice to stockOf, and its stock would count double.
    components.removeDuplicates();
    QHash<QString, int> goodsOf;
    QHash<QString, RowSet> stockOf;
    RowSet goods;
    constexpr int kPerRead = 400;
    // Each read takes at most 400 codes, which bounds the number of placeholders in a statement;
    // 950 components take three reads of 400, 400 and 150.
    for (int first = 0; first < components.size(); first += kPerRead) {
        const QStringList some = components.mid(first, kPerRead);
        const QString marks = QStringList(some.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        QVariantList codes;
        for (const QString &c : some)
            codes << c;
        const RowSet g = m_db.select(QStringLiteral("select BM, JJ, CB_FLAG from BM_SP where BM in (%1)").arg(marks), codes);
        // The first read gives the collecting row set its columns; later reads only append to it,
        // and goodsOf keeps the row index of each code.
        if (goods.columns().isEmpty())
            goods = RowSet(g.columns());
        for (int r = 0; r < g.rowCount(); ++r)
            if (!goodsOf.contains(g.text(r, u"BM")))
                goodsOf.insert(g.text(r, u"BM"), goods.appendRow(g.row(r)));
        // Components are drawn batch by batch in SCPH order, not by expiry.
        const RowSet rows = m_db.select(
            QStringLiteral("select SPBM, SCPH, SCRQ, YXQZ, MJPH, PSID, JGBM, KCSL, CBJJ from KC_KCDTB where BMBM = ? "
                           "and CKBM = ? and SPBM in (%1) and KCSL > 0 order by SPBM, SCPH, MJPH, PSID, JGBM")
                .arg(marks),
            QVariantList{nonNull(m_place.stockDept), nonNull(m_place.warehouse)} + codes);
        for (int r = 0; r < rows.rowCount(); ++r) {
            RowSet &of = stockOf[rows.text(r, u"SPBM")];
            if (of.columns().isEmpty())
                of = RowSet(rows.columns());
            of.appendRow(rows.row(r));
        }
    }
    for (int d = 0; d < definition.rowCount(); ++d) {
        const QString component = definition.text(d, u"ASS_SPBM");
        // A component without a BM_SP row still gets its lines, with an empty CB and a default
        // price.
        const int g = goodsOf.value(component, -1);
        const QString costing = g < 0 ? QString() : goods.text(g, u"CB_FLAG");
        const Decimal price = g < 0 ? Decimal() : goods.decimal(g, u"JJ");
        const RowSet stock = stockOf.value(component);
        Decimal need = units * definition.decimal(d, u"ASS_NUM");
        // Walks the component's stock rows until the need is met, one line per row. With 3 units,
        // an ASS_NUM of 4 and rows holding 5 and 4, the need of 12 becomes lines of 5 and 4 and a
        // last one of 3 without a batch at JJ. The loop ends because the pass after the last stock
        // row takes the whole remaining need. A need of 0 or less gives no line.
        for (int s = 0; need.sign() > 0; ++s) {
            const int r = lines.appendRow();
            lines.setValue(r, u"ID", number);
            lines.setValue(r, u"XH", static_cast<long long>(r + 1));
            lines.setValue(r, u"SPBM", component);
            for (const char *c : {"SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW"})
                lines.setValue(r, QString::fromLatin1(c), definition.value(d, QString::fromLatin1(c)));
            lines.setValue(r, u"CB", costing);
            Decimal quantity = need;
            Decimal cost = price;
            if (s < stock.rowCount()) {
                quantity = std::min(need, stock.decimal(s, u"KCSL"));
                cost = stock.decimal(s, u"CBJJ");
                for (const char *c : {"SCPH", "SCRQ", "YXQZ", "MJPH", "PSID", "JGBM"})
                    lines.setValue(r, QString::fromLatin1(c), stock.value(s, QString::fromLatin1(c)));
            }
            lines.setValue(r, u"SL", QVariant::fromValue(quantity));
            lines.setValue(r, u"DJ", QVariant::fromValue(cost));
            lines.setValue(r, u"JE", QVariant::fromValue(RoundChecked(2, QStringLiteral("金额"), quantity * cost)));
            // Rounding drops a remainder too small for the quantity decimals: with 2 decimals,
            // 0.004 left over becomes 0 and adds no further line.
            need = (need - quantity).rounded(m_place.qtyDecimals);
        }
    }
    refreshTotals(header, lines);
    return {};
}

// Adds the line amounts as already rounded, so the header cost agrees with the lines shown. An FY
// of 10 and lines of 25.50 and 14.50 give a JE of 50, and with an SL of 4 a DJ of 12.50. With an
// SL of 0 nothing can be divided and DJ keeps its former value.
void AssemblyTotals(DocumentRows &header, const DocumentRows &lines, int priceDecimals)
{
    Decimal sum = header.decimal(0, u"FY");
    for (int r = 0; r < lines.rowCount(); ++r)
        sum += lines.decimal(r, u"JE");
    const Decimal cost = CheckRange(QStringLiteral("组装器械成本(组装费用+组装金额)"), sum);
    header.setValue(0, u"JE", QVariant::fromValue(cost));
    const Decimal units = header.decimal(0, u"SL");
    if (!units.isZero())
        header.setValue(0, u"DJ",
                        QVariant::fromValue(RoundChecked(priceDecimals, QStringLiteral("组装单价"), cost / units)));
}

// Every label is written even when its value is empty, so the layout stays the same for goods
// without a batch.
QString AssemblyPrintText(const DocumentRows &header)
{
    // The header has no dosage form: "；剂型：" stays empty.
    return QStringLiteral("器械编码：") + header.text(0, u"SPBM") + QStringLiteral("；器械名称：") + header.text(0, u"SPMC")
           + QStringLiteral("；规格：") + header.text(0, u"XHGG") + QStringLiteral("；剂型：") + QStringLiteral("；厂家产地：")
           + header.text(0, u"SCCJ") + QStringLiteral("；生产批号：") + header.text(0, u"SCPH")
           + QStringLiteral("；组装数量：") + header.decimal(0, u"SL").toString();
}

} // namespace meddesk
