/*
 * Turns packs of one goods into the unit goods of its split definition, keeping the pack in the
 * header and the units in the lines. A pack is looked up, set with a stock batch and cost, and the
 * lines are then built from the definition; later changes of batch, pack count or line price
 * recalculate from the header. The header's SL and JE must therefore be written before lines are
 * priced. Amounts are rounded line by line, and settling puts the rounding difference on one line
 * so that the lines add up to the header's JE. The document kind describes how the stock is
 * posted.
 */
#include "documents/inventory/SplitDocument.h"

#include "base/Rounding.h"
#include "documents/StockBatches.h"
#include "documents/inventory/InventoryKinds.h"
#include "kits/DeviceKits.h"
#include "services/LikeText.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

const QString kNoStockText = QStringLiteral("该器械库存数量为零！");
const QString kNoSplitText = QStringLiteral("该器械无拆零信息！");
const QString kPacksText = QStringLiteral("拆零数量必须大于零！");

// A null QString can reach the database as SQL NULL, and a comparison with NULL matches no row, so
// null becomes an empty string before it is bound.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

const QString kStockColumns = QStringLiteral("CKBM, CKMC, SCPH, SCRQ, YXQZ, MJPH, PSID, JGBM, KCSL, CBJJ");

// Removing from the end keeps the indexes of the rows still to be removed valid.
void clearLines(DocumentRows &lines)
{
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        lines.removeRow(r);
}

} // namespace

DocumentKind SplitKind()
{
    DocumentKind k = HeaderGoodsKind(QStringLiteral("CLD"), QStringLiteral("拆零单"), QStringLiteral("拆零器械"),
                                     QStringLiteral("拆零人"), QStringLiteral("拆零数量"), true);
    // The split carries no voucher: nothing guards its cancel.
    k.pzhMarksBooked = false;
    k.noLinesText = QStringLiteral("还没有填写拆零器械明细呢！");
    k.summaryText = [](const DocumentRows &header) { return header.text(0, u"SPMC"); };
    // A definition row of SPLIT_NUM 0 yields no units: such a split is not stored.
    k.linesCheck = [](const DocumentRows &lines) {
        // The check stops at the first line with a zero SPLIT_NUM and names its goods; an empty
        // result means that the lines pass.
        for (int r = 0; r < lines.rowCount(); ++r)
            if (lines.decimal(r, u"SPLIT_NUM").isZero())
                return QStringLiteral("器械[%1]%2的拆零数量为零，请先修改该拆零器械的拆零定义！")
                    .arg(lines.text(r, u"SPBM"), lines.text(r, u"SPMC"));
        return QString();
    };
    StockLeg pack;
    pack.direction = StockDirection::Outgoing;
    pack.fromHeader = true;
    pack.warehouseFromLine = false;
    pack.everyLine = true;
    pack.datesOnlyIntoNewRows = true;
    pack.writeSterileDates = false;
    pack.negativeSubject = QStringLiteral("拆零器械");
    // The units leg starts as a copy of the pack leg, so settings meant for both must be made
    // above this line. Only the direction, the source of the goods and the subject of the
    // negative-stock message differ.
    StockLeg units = pack;
    units.direction = StockDirection::Incoming;
    units.fromHeader = false;
    units.negativeSubject = kDefaultNegativeSubject;
    k.legs = {pack, units};
    return k;
}

RowSet SplitController::findPacks(const QString &text, bool exact) const
{
    if (text.isEmpty())
        return {};
    const QString dept = nonNull(m_place.stockDept);
    QVariantList params{dept};
    // The inner join drops goods without positive stock in the department. With negative stock
    // allowed, the left join keeps them too, with SL null when there is no stock row, and the sum
    // then includes rows at or below zero. The department's placeholder comes first in the text,
    // so it must stay first in params.
    QString sql = QStringLiteral("select S.*, K.SL from BM_SP S %1 (select SPBM, sum(KCSL) as SL from KC_KCDTB "
                                 "where BMBM = ?%2 group by SPBM) K on K.SPBM = S.BM where S.QY_FLAG = 'T' and ")
                      .arg(m_place.allowNegative ? QStringLiteral("left join") : QStringLiteral("join"),
                           m_place.allowNegative ? QString() : QStringLiteral(" and KCSL > 0"));
    if (exact) {
        sql += QStringLiteral("S.BM = ?");
        params << text;
    } else {
        // The bracket opened here is closed after the optional barcode conditions; without it the
        // or terms would bypass the QY_FLAG condition.
        sql += QStringLiteral("(S.TM = ? or S.BM = ? or ") + m_db.dialect().likeInsensitive(QStringLiteral("S.JP")) + kLikeEscapeClause;
        params << text << text << ContainsPattern(text);
        // A text of 13 characters is not tried as PSID or JGBM; one of 14 is. The values are
        // appended in the order of their placeholders, with the warehouse between the two
        // subqueries.
        if (text.size() > 13) {
            sql += QStringLiteral(" or S.BM in (select SPBM from KC_KCDTB where BMBM = ? and PSID = ?");
            params << dept << text;
            if (!m_place.warehouse.isEmpty()) {
                sql += QStringLiteral(" and CKBM = ?");
                params << m_place.warehouse;
            }
            // This subquery looks at every department's rows, but without negative stock the join
            // above still limits the result to goods the department holds.
            sql += QStringLiteral(") or S.BM in (select SPBM from KC_KCDTB where JGBM = ?)");
            params << text;
        }
        sql += u')';
    }
    sql += QStringLiteral(" order by S.LB, S.BM");
    return m_db.select(sql, params);
}

// Copies the batch columns of a stock row into the header; a negative row empties them instead, so
// nothing of the previous batch remains.
void SplitController::takeBatchRow(DocumentRows &header, const RowSet &stock, int row, bool withSerial) const
{
    // The window keeps its own warehouse; the dialog takes the batch's.
    if (m_place.warehouse.isEmpty())
        for (const char *c : {"CKBM", "CKMC"})
            header.setValue(0, QString::fromLatin1(c), row < 0 ? QVariant() : stock.value(row, QString::fromLatin1(c)));
    for (const char *c : {"SCPH", "SCRQ", "YXQZ", "MJPH", "PSID", "JGBM"}) {
        const QString column = QString::fromLatin1(c);
        if (column == u"PSID" && !withSerial)
            continue;
        header.setValue(0, column, row < 0 ? QVariant() : stock.value(row, column));
    }
}

// Replaces the pack in the header and starts again with one pack. The goods columns are written
// before the stock is read, so they stay in the header even when a warning is returned.
QString SplitController::setPack(DocumentRows &header, DocumentRows &lines, const RowSet &goods, int row) const
{
    // Cleared before anything can return early, so units of the previous pack never stay under the
    // new one.
    clearLines(lines);
    header.setValue(0, u"SPBM", goods.value(row, u"BM"));
    header.setValue(0, u"SPMC", goods.value(row, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW"})
        header.setValue(0, QString::fromLatin1(c), goods.value(row, QString::fromLatin1(c)));
    header.setValue(0, u"CB", goods.value(row, u"CB_FLAG"));
    const QString pack = goods.text(row, u"BM");
    QVariantList params{nonNull(m_place.stockDept), pack};
    QString where = QStringLiteral("BMBM = ? and SPBM = ? and KCSL > 0");
    if (!m_place.warehouse.isEmpty()) {
        where += QStringLiteral(" and CKBM = ?");
        params << m_place.warehouse;
    }
    const RowSet stock = m_db.select(QStringLiteral("select %1 from KC_KCDTB where %2 order by %3")
                                             .arg(kStockColumns, where, kBatchOrder)
                                         + m_db.dialect().limit(1),
                                     params);
    if (stock.isEmpty()) {
        // The goods stay, without batch and lines.
        takeBatchRow(header, stock, -1, true);
        // The cost of the previous pack must not remain beside goods that have no batch.
        for (const char *c : {"DJ", "JE"})
            header.setValue(0, QString::fromLatin1(c), QVariant());
        return kNoStockText;
    }
    takeBatchRow(header, stock, 0, true);
    // A zero cost is replaced by the goods' JJ only when negative stock is allowed; otherwise the
    // split keeps the cost of zero.
    Decimal cost = stock.decimal(0, u"CBJJ");
    if (cost.isZero() && m_place.allowNegative)
        cost = GoodsFieldValue(m_db, QStringLiteral("JJ"), pack);
    header.setValue(0, u"SL", QVariant::fromValue(Decimal(1)));
    header.setValue(0, u"DJ", QVariant::fromValue(cost));
    // With SL set to 1, the amount is simply the rounded unit cost. It has to be in the header
    // before buildLines, which shares it out over the lines.
    header.setValue(0, u"JE", QVariant::fromValue(RoundChecked(2, QStringLiteral("拆零金额"), cost)));
    return buildLines(header, lines);
}

// Accepts a batch even if no stock row has it, in which case the other batch columns are emptied
// and the cost comes from JJ.
bool SplitController::setTypedBatch(DocumentRows &header, DocumentRows &lines, const QString &batch) const
{
    if (header.text(0, u"CB") != u"A")
        return false;
    const QString pack = header.text(0, u"SPBM");
    QVariantList params{nonNull(m_place.stockDept), pack, batch};
    QString where = QStringLiteral("BMBM = ? and SPBM = ? and SCPH = ?");
    if (!m_place.warehouse.isEmpty()) {
        where += QStringLiteral(" and CKBM = ?");
        params << m_place.warehouse;
    }
    // There is no condition on KCSL here, unlike in setPack, so a batch whose stock is used up
    // still supplies its dates and cost.
    const RowSet stock = m_db.select(
        QStringLiteral("select %1 from KC_KCDTB where %2 order by %3").arg(kStockColumns, where, kBatchOrder), params);
    const int s = stock.isEmpty() ? -1 : 0;
    // The serial goes with the row too: the posting's key must be the row the batch names.
    takeBatchRow(header, stock, s, true);
    // Without a stock row takeBatchRow has just emptied SCPH, so the typed text is put back
    // afterwards.
    header.setValue(0, u"SCPH", batch);
    Decimal cost = s < 0 ? Decimal() : stock.decimal(s, u"CBJJ");
    if (cost.isZero())
        cost = GoodsFieldValue(m_db, QStringLiteral("JJ"), pack);
    header.setValue(0, u"DJ", QVariant::fromValue(cost));
    header.setValue(0, u"JE",
                    QVariant::fromValue(RoundChecked(2, QStringLiteral("拆零金额"), cost * header.decimal(0, u"SL"))));
    buildLines(header, lines);
    return true;
}

// Takes the cost as the caller gives it, with no fallback to JJ, and keeps the current number of
// packs: a cost of 12.5 with 4 packs gives a JE of 50.
QString SplitController::setChosenBatch(DocumentRows &header, DocumentRows &lines, const RowSet &stock, int row,
                                        const Decimal &cost) const
{
    takeBatchRow(header, stock, row, true);
    header.setValue(0, u"DJ", QVariant::fromValue(cost));
    header.setValue(0, u"JE",
                    QVariant::fromValue(RoundChecked(2, QStringLiteral("拆零金额"), cost * header.decimal(0, u"SL"))));
    return buildLines(header, lines);
}

QString SplitController::setPacks(DocumentRows &header, DocumentRows &lines, const Decimal &packs) const
{
    // Refused before the first write, so header and lines keep their previous values.
    if (packs.sign() <= 0)
        return kPacksText;
    header.setValue(0, u"SL", QVariant::fromValue(packs));
    header.setValue(0, u"JE", QVariant::fromValue(RoundChecked(2, QStringLiteral("拆零金额"),
                                                               packs * header.decimal(0, u"DJ"))));
    // Every line is recalculated from its SPLIT_NUM and CBBL, which replaces prices edited by hand
    // through setLinePrice.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        repriceLine(header, lines, r);
    settleRemainder(header, lines, 0);
    return {};
}

// Prices one line from the header's SL and JE and the line's own SPLIT_NUM and CBBL, so all four
// must be set first. With 2 packs costing 100, a SPLIT_NUM of 10 and a CBBL of 30, the line gets
// 20 units, an amount of 30 and a price of 1.5.
void SplitController::repriceLine(const DocumentRows &header, DocumentRows &lines, int r) const
{
    const Decimal units =
        RoundChecked(m_place.qtyDecimals, QStringLiteral("数量"), header.decimal(0, u"SL") * lines.decimal(r, u"SPLIT_NUM"));
    const Decimal amount =
        RoundChecked(2, QStringLiteral("金额"), lines.decimal(r, u"CBBL") * header.decimal(0, u"JE") / Decimal(100));
    lines.setValue(r, u"SL", QVariant::fromValue(units));
    lines.setValue(r, u"JE", QVariant::fromValue(amount));
    // A definition row without units gets no price rather than a division by zero.
    lines.setValue(r, u"DJ", QVariant::fromValue(units.isZero() ? Decimal()
                                                                : RoundChecked(m_place.priceDecimals, QStringLiteral("单价"),
                                                                               amount / units)));
}

void SplitController::setLinePrice(const DocumentRows &header, DocumentRows &lines, int row, const Decimal &price) const
{
    if (row < 0 || row >= lines.rowCount())
        return;
    lines.setValue(row, u"DJ", QVariant::fromValue(price));
    lines.setValue(row, u"JE",
                   QVariant::fromValue(RoundChecked(2, QStringLiteral("金额"), lines.decimal(row, u"SL") * price)));
    settleRemainder(header, lines, row);
}

QString SplitController::buildLines(const DocumentRows &header, DocumentRows &lines) const
{
    const QString pack = header.text(0, u"SPBM");
    const RowSet definition = OpenComponents(m_db, ComponentKind::Split, pack);
    // Tested before the lines are cleared, so a pack without a definition leaves them untouched.
    if (definition.isEmpty())
        return kNoSplitText;
    clearLines(lines);
    const QString number = header.text(0, u"ID");
    for (int d = 0; d < definition.rowCount(); ++d) {
        const int r = lines.appendRow();
        lines.setValue(r, u"ID", number);
        lines.setValue(r, u"XH", static_cast<long long>(d + 1));
        const QString unit = definition.text(d, u"SPLIT_SPBM");
        lines.setValue(r, u"SPBM", unit);
        // SPLIT_NUM and CBBL are kept in the line because repriceLine reads them there, also when
        // the pack count changes later.
        for (const char *c : {"SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW", "SPLIT_NUM", "CBBL"})
            lines.setValue(r, QString::fromLatin1(c), definition.value(d, QString::fromLatin1(c)));
        for (const char *c : {"SCPH", "SCRQ", "YXQZ", "MJPH", "PSID", "JGBM"})
            lines.setValue(r, QString::fromLatin1(c), header.value(0, QString::fromLatin1(c)));
        // The costing flag belongs to the unit goods and may differ from the pack's CB in the
        // header.
        lines.setValue(r, u"CB", m_db.scalar(QStringLiteral("select CB_FLAG from BM_SP where BM = ?"), {unit}));
        repriceLine(header, lines, r);
    }
    // Settled once, after the last line exists, since the sum needs all of them.
    settleRemainder(header, lines, 0);
    return {};
}

// Adds up the lines' JE and corrects one line by the difference; its DJ is not recalculated. Three
// lines of 33.33 for a pack cost of 100 sum to 99.99, so the difference is -0.01 and the chosen
// line becomes 33.34. With no lines the range check makes this a no-op.
void SplitController::settleRemainder(const DocumentRows &header, DocumentRows &lines, int row)
{
    if (row < 0 || row >= lines.rowCount())
        return;
    Decimal sum;
    for (int r = 0; r < lines.rowCount(); ++r)
        sum += lines.decimal(r, u"JE");
    const Decimal difference = sum - header.decimal(0, u"JE");
    if (!difference.isZero())
        lines.setValue(row, u"JE", QVariant::fromValue(lines.decimal(row, u"JE") - difference));
}

QString SplitPrintText(const DocumentRows &header)
{
    return QStringLiteral("器械编码：") + header.text(0, u"SPBM") + QStringLiteral("；器械名称：") + header.text(0, u"SPMC")
           + QStringLiteral("；型号规格：") + header.text(0, u"XHGG") + QStringLiteral("；生产批号：")
           + header.text(0, u"SCPH") + QStringLiteral("；拆零数量：") + header.decimal(0, u"SL").toString();
}

} // namespace meddesk
