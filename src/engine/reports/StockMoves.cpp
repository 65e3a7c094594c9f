#include "reports/StockMoves.h"

namespace meddesk {

QString StockMoveSource::deptColumn() const
{
    switch (place) {
    case StockMovePlace::TransferIn: return QStringLiteral("Z.DRBMBM");
    case StockMovePlace::TransferOut: return QStringLiteral("Z.DCBMBM");
    default: return QStringLiteral("Z.BMBM");
    }
}

QString StockMoveSource::warehouseColumn() const
{
    switch (place) {
    case StockMovePlace::LineWarehouse: return QStringLiteral("M.CKBM");
    case StockMovePlace::HeaderWarehouse: return QStringLiteral("Z.CKBM");
    case StockMovePlace::TransferIn: return QStringLiteral("Z.DRCKBM");
    case StockMovePlace::TransferOut: return QStringLiteral("Z.DCCKBM");
    }
    return {};
}

const QList<StockMoveSource> &StockMoveSources()
{
    static const QList<StockMoveSource> sources = [] {
        using P = StockMovePlace;
        using S = StockMoveSign;
        auto source = [](int sort, const char *caption, const char *prefix, bool headerOnly, P place, S sign,
                         const char *price, const char *amount, const char *name) {
            StockMoveSource s;
            s.sort = sort;
            s.caption = QString::fromUtf8(caption);
            s.prefix = QString::fromLatin1(prefix);
            s.headerOnly = headerOnly;
            s.place = place;
            s.sign = sign;
            s.quantity = sign == S::ValueOut ? QString() : QStringLiteral("SL");
            s.price = sign == S::ValueOut ? QString() : QString::fromLatin1(price);
            s.amount = QString::fromLatin1(amount);
            s.nameColumn = QString::fromLatin1(name);
            s.suffixBefore = QStringLiteral("-");
            return s;
        };
        QList<StockMoveSource> s;
        s << source(1, "期初库存单", "QCKCD", false, P::LineWarehouse, S::Incoming, "DJ", "JE", "BMMC");
        s.last().hasHandler = false;
        s << source(2, "采购入库单", "RKD", false, P::LineWarehouse, S::Incoming, "DJ", "JE", "DWMC");
        s << source(3, "拆零单", "CLD", false, P::HeaderWarehouse, S::Incoming, "DJ", "JE", "BMMC");
        s << source(4, "组装单", "ASS", true, P::HeaderWarehouse, S::Incoming, "DJ", "JE", "BMMC");
        s << source(5, "销售退货单", "XTD", false, P::LineWarehouse, S::Incoming, "CBJJ", "XSCB", "DWMC");
        s.last().dateOnly = true;
        s << source(6, "调拨单", "DBD", false, P::TransferIn, S::Incoming, "DJ", "JE", "DCBMMC");
        s.last().acceptedOnly = true;
        s.last().suffixBefore = QStringLiteral("-从[");
        s.last().suffixAfter = QStringLiteral("]调入");
        s << source(7, "报溢单", "BYD", false, P::HeaderWarehouse, S::Incoming, "DJ", "JE", "BMMC");
        s << source(8, "销售出库单", "XSD", false, P::LineWarehouse, S::Outgoing, "CBJJ", "XSCB", "DWMC");
        s.last().dateOnly = true;
        s << source(9, "采购退货单", "THD", false, P::LineWarehouse, S::Outgoing, "DJ", "JE", "DWMC");
        s << source(10, "盘点单", "PDD", false, P::HeaderWarehouse, S::BySign, "DJ", "JE", "BMMC");
        s << source(11, "报损单", "BSD", false, P::HeaderWarehouse, S::Outgoing, "DJ", "JE", "BMMC");
        s << source(12, "领料单", "LLD", false, P::HeaderWarehouse, S::Outgoing, "DJ", "JE", "BMMC");
        s << source(13, "拆零单", "CLD", true, P::HeaderWarehouse, S::Outgoing, "DJ", "JE", "BMMC");
        s << source(14, "组装单", "ASS", false, P::HeaderWarehouse, S::Outgoing, "DJ", "JE", "BMMC");
        s << source(15, "调拨单", "DBD", false, P::TransferOut, S::Outgoing, "CBJJ", "DBCB", "DRBMMC");
        s.last().suffixBefore = QStringLiteral("-调出至[");
        s.last().suffixAfter = QStringLiteral("]");
        s << source(16, "库存调整单", "TZD", false, P::HeaderWarehouse, S::ValueOut, "", "JE", "BMMC");
        return s;
    }();
    return sources;
}

QString StockMoveSelect(const StockMoveSource &s, const QString &where)
{
    const QString r = s.rowAlias() + u'.';
    auto figure = [&](const QString &column) { return column.isEmpty() ? QStringLiteral("null") : r + column; };
    QString sql = QStringLiteral("select %1 as SORT,Z.ID,Z.RQ,%2SCPH,%3,Z.ZY,Z.%4 as MC,%5 as SL,%6 as DJ,%7 as JE from %8 Z")
                      .arg(QString::number(s.sort), r, s.hasHandler ? QStringLiteral("Z.JBRMC") : QStringLiteral("'' as JBRMC"),
                           s.nameColumn, figure(s.quantity), figure(s.price), figure(s.amount), s.headerTable());
    if (!s.headerOnly)
        sql += u',' + s.lineTable() + QStringLiteral(" M where Z.ID=M.ID and");
    else
        sql += QStringLiteral(" where");
    sql += QStringLiteral(" Z.SH='T'");
    if (s.acceptedOnly)
        sql += QStringLiteral(" and Z.YS='T'");
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + where;
    return sql;
}

} // namespace meddesk
