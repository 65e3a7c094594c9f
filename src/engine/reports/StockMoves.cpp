/*
 * Turns one table of document kinds into the SQL that reads stock movements; it builds text and
 * runs no statement. StockMovesViewSql walks StockMoveSources and makes one select per entry,
 * taking the figures from StockMoveFigures and the tables with their fixed conditions from
 * StockMoveTables. StockMoveIndexes walks the same list to collect the columns to index, so a
 * changed entry changes both the view and the indexes. The arms of the view are matched by
 * position, so the order of columns and figures must stay the same across these functions.
 */
#include "reports/StockMoves.h"

#include <algorithm>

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
    // LineWarehouse reads alias M, which StockMoveTables leaves out for a header-only source. Such
    // a source therefore needs one of the places read from Z, as the split and assembly entries
    // have.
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
    // Built once on the first call and shared by reference afterwards, so callers may keep
    // references to its entries.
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
            // A value-only source gets an empty quantity and price whatever price is passed in.
            // StockMoveFigures turns an empty name into a null figure, and StockMoveIndexes skips
            // it.
            s.quantity = sign == S::ValueOut ? QString() : QStringLiteral("SL");
            s.price = sign == S::ValueOut ? QString() : QString::fromLatin1(price);
            s.amount = QString::fromLatin1(amount);
            s.nameColumn = QString::fromLatin1(name);
            s.suffixBefore = QStringLiteral("-");
            return s;
        };
        QList<StockMoveSource> s;
        s << source(1, "期初库存单", "QCKCD", false, P::LineWarehouse, S::Incoming, "DJ", "JE", "BMMC");
        // Each s.last() line changes the entry appended just above it, so the two must stay
        // together when entries are moved or inserted.
        s.last().hasHandler = false;
        s << source(2, "采购入库单", "RKD", false, P::LineWarehouse, S::Incoming, "DJ", "JE", "DWMC");
        // Split and assembly documents appear twice with opposite sides. CLD brings its lines in
        // here and takes its header's device out as 13; ASS brings its header's device in as 4 and
        // takes its lines out as 14.
        s << source(3, "拆零单", "CLD", false, P::HeaderWarehouse, S::Incoming, "DJ", "JE", "BMMC");
        s << source(4, "组装单", "ASS", true, P::HeaderWarehouse, S::Incoming, "DJ", "JE", "BMMC");
        s << source(5, "销售退货单", "XTD", false, P::LineWarehouse, S::Incoming, "CBJJ", "XSCB", "DWMC");
        s.last().dateOnly = true;
        // A transfer is also listed twice. This entry waits for Z.YS='T' while entry 15 does not,
        // so an audited transfer that is not yet accepted shows as a decrease at the sender alone.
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

QString StockMoveNoFigure(DBKind kind)
{
    return kind == DBKind::Server ? QStringLiteral("cast(null as numeric(18,4))") : QStringLiteral("null");
}

QStringList StockMoveFigures(const StockMoveSource &s, DBKind kind)
{
    const QString none = StockMoveNoFigure(kind);
    const QString r = s.rowAlias() + u'.';
    auto col = [&](const QString &c) { return c.isEmpty() ? none : r + c; };
    const QString sl = col(s.quantity), dj = col(s.price), je = col(s.amount);
    switch (s.sign) {
    case StockMoveSign::Incoming: return {sl, dj, je, none, none, none};
    case StockMoveSign::Outgoing: return {none, none, none, sl, dj, je};
    case StockMoveSign::ValueOut: return {none, none, none, none, none, je};
    // With SL = -3 and JE = -30 the condition is false: the first three figures have no else and
    // become null, and the last three give 3, the unchanged price and 30. A quantity of zero or
    // null also takes the outgoing side.
    case StockMoveSign::BySign: {
        const QString gain = StockMoveGain(s);
        auto when = [&](const QString &v) { return QStringLiteral("case when %1 then %2 end").arg(gain, v); };
        auto otherwise = [&](const QString &v) { return QStringLiteral("case when %1 then null else %2 end").arg(gain, v); };
        return {when(sl), when(dj), when(je), otherwise(u'-' + sl), otherwise(dj), otherwise(u'-' + je)};
    }
    }
    return {};
}

QString StockMoveGain(const StockMoveSource &s)
{
    return s.sign == StockMoveSign::BySign ? s.rowAlias() + u'.' + s.quantity + QStringLiteral(">0") : QString();
}

QString StockMoveTables(const StockMoveSource &s)
{
    QString sql = s.headerTable() + QStringLiteral(" Z");
    // The text ends inside a where clause in both cases, which lets callers append conditions. A
    // header-only source gives "CLD_ZB Z where Z.SH='T'".
    if (!s.headerOnly)
        sql += u',' + s.lineTable() + QStringLiteral(" M where Z.ID=M.ID and");
    else
        sql += QStringLiteral(" where");
    sql += QStringLiteral(" Z.SH='T'");
    if (s.acceptedOnly)
        sql += QStringLiteral(" and Z.YS='T'");
    return sql;
}

QList<StockMoveIndex> StockMoveIndexes()
{
    QList<StockMoveIndex> out;
    auto add = [&](const QString &table, const QStringList &columns) {
        // One entry is kept per table, so sources sharing a table merge their columns in the order
        // first met. CLD_ZB, used by sources 3 and 13, ends as RQ, SH, ID, BMBM, CKBM, SPBM, SL,
        // JE.
        auto it = std::find_if(out.begin(), out.end(), [&](const StockMoveIndex &i) { return i.table == table; });
        if (it == out.end())
            it = out.insert(out.end(), StockMoveIndex{table, {}});
        for (const QString &c : columns)
            if (!c.isEmpty() && !it->columns.contains(c))
                it->columns << c;
    };
    // Strips a one-letter alias and its dot: "Z.CKBM" asked for "Z." gives CKBM. A column of the
    // other alias gives an empty name, which add drops, so no column lands on the wrong table.
    auto own = [](const QString &column, const char *alias) {
        return column.startsWith(QLatin1String(alias)) ? column.mid(2) : QString();
    };
    for (const StockMoveSource &s : StockMoveSources()) {
        // The header first by date, the audit flag and the key the lines are found by.
        add(s.headerTable(), {QStringLiteral("RQ"), QStringLiteral("SH"), QStringLiteral("ID"),
                              s.acceptedOnly ? QStringLiteral("YS") : QString(), own(s.deptColumn(), "Z."),
                              own(s.warehouseColumn(), "Z.")});
        const QStringList figures{QStringLiteral("SPBM"), s.quantity, s.amount};
        if (s.headerOnly) {
            add(s.headerTable(), figures);
        } else {
            add(s.lineTable(), QStringList{QStringLiteral("ID")} + figures);
            add(s.lineTable(), {own(s.warehouseColumn(), "M.")});
        }
    }
    return out;
}

QString StockMovesViewSql(DBKind kind)
{
    QStringList arms;
    for (const StockMoveSource &s : StockMoveSources()) {
        const QString r = s.rowAlias() + u'.';
        // The first arg call fills %1 to %7 in one pass and the second fills %8 and %9. A caption
        // or column name holding a percent sign and a digit would be taken for a placeholder by
        // the second call.
        arms << QStringLiteral("select %1 as SORT,'%2' as LX,Z.ID,Z.RQ,%3SPBM,%3SCPH,%4 as BMBM,%5 as CKBM,%6,Z.ZY,"
                               "Z.%7 as MC,%8 from %9")
                    .arg(QString::number(s.sort), s.caption, r, s.deptColumn(), s.warehouseColumn(),
                         s.hasHandler ? QStringLiteral("Z.JBRMC") : QStringLiteral("'' as JBRMC"), s.nameColumn)
                    .arg(StockMoveFigures(s, kind).join(u','), StockMoveTables(s));
    }
    // The names listed here are given to the arms' columns by position. The arms are joined with
    // union all because a plain union would merge two identical lines of a document into one and
    // lose quantity.
    return QStringLiteral("create view %1(SORT,LX,ID,RQ,SPBM,SCPH,BMBM,CKBM,JBRMC,ZY,MC,RKSL,RKDJ,RKJE,CKSL,CKDJ,CKJE) as ")
               .arg(kStockMovesView) +
           arms.join(QStringLiteral(" union all "));
}

} // namespace meddesk
