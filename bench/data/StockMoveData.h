#pragma once

// Audited stock-moving documents of every kind the movement sources declare, spread over several
// years: the tables and their columns come from the declaration itself (StockMoveSources), so the
// generator follows it when a source is added.

#include "DocumentData.h"
#include "reports/StockMoves.h"

#include <QMap>

namespace meddesk::bench {

// The i-th row's date: the days from 1 January of `firstYear` in turn over `days` days.
inline QString DayOfYears(Connection &db, int firstYear, int days)
{
    return db.kind() == DBKind::File
               ? QStringLiteral("date('%1-01-01', '+' || (i % %2) || ' days') || ' 00:00:00'").arg(firstYear).arg(days)
               : QStringLiteral("timestamp '%1-01-01' + (i % %2) * interval '1 day'").arg(firstYear).arg(days);
}

// About `lines` audited lines in all, shared evenly among the tables of every stock-moving source
// but the opening stock (stock-in, split, assembly, sales return, transfer, overage, sales
// outbound, purchase return, stocktake, loss, requisition, value adjustment): 10 lines per
// header, headers dated over the days of `firstYear` to `lastYear`, five departments and three
// warehouses, `devices` devices in turn. The header-only sources (the split's pack, the
// assembly's product) carry their own device on every header; transfers are accepted (YS 'T') on
// every other header; the stocktake's lines gain on two in three and lose on the third. Returns
// the lines and header-only rows written.
inline int FillStockMoves(Connection &db, int lines, int devices, int firstYear, int lastYear)
{
    const int days = int(QDate(firstYear, 1, 1).daysTo(QDate(lastYear, 12, 31))) + 1;
    struct Table {
        QStringList columns;
        QStringList values;
        void add(const QString &column, const QString &value)
        {
            if (column.isEmpty() || columns.contains(column))
                return;
            columns << column;
            values << value;
        }
    };
    auto own = [](const QString &column, const char *alias) {
        return column.startsWith(QLatin1String(alias)) ? column.mid(2) : QString();
    };
    auto text = [&](const QString &prefix, const QString &n) { return QStringLiteral("'%1' || (%2)").arg(prefix, n); };
    QMap<QString, Table> headers, rows;
    QStringList prefixes;
    for (const StockMoveSource &s : StockMoveSources()) {
        if (s.prefix == u"QCKCD")
            continue;
        if (!prefixes.contains(s.prefix))
            prefixes << s.prefix;
        Table &h = headers[s.prefix];
        h.add(QStringLiteral("ID"), text(s.prefix, QStringLiteral("i")));
        h.add(QStringLiteral("RQ"), DayOfYears(db, firstYear, days));
        h.add(QStringLiteral("SH"), QStringLiteral("'T'"));
        h.add(QStringLiteral("ZY"), QStringLiteral("'业务'"));
        // The sending side one department and warehouse along from the receiving one.
        const QString dept = own(s.deptColumn(), "Z.");
        h.add(dept, text(QStringLiteral("0"), dept == u"DCBMBM" ? QStringLiteral("1 + (i + 1) % 5") : QStringLiteral("1 + i % 5")));
        const QString warehouse = own(s.warehouseColumn(), "Z.");
        h.add(warehouse, text(QStringLiteral("0"), warehouse == u"DCCKBM" ? QStringLiteral("1 + (i + 1) % 3")
                                                                          : QStringLiteral("1 + i % 3")));
        if (s.acceptedOnly)
            h.add(QStringLiteral("YS"), QStringLiteral("case when i % 2 = 0 then 'T' else 'F' end"));
        if (s.hasHandler)
            h.add(QStringLiteral("JBRMC"), text(QStringLiteral("业务员"), QStringLiteral("i % 20")));
        h.add(s.nameColumn, text(QStringLiteral("名称"), QStringLiteral("i % 200")));
        Table &r = s.headerOnly ? h : rows[s.prefix];
        if (!s.headerOnly) {
            r.add(QStringLiteral("ID"), text(s.prefix, QStringLiteral("i / 10")));
            r.add(QStringLiteral("XH"), QStringLiteral("i % 10 + 1"));
            r.add(own(s.warehouseColumn(), "M."), text(QStringLiteral("0"), QStringLiteral("1 + i % 3")));
        }
        r.add(QStringLiteral("SPBM"), DeviceCode(db, devices));
        r.add(QStringLiteral("SCPH"), text(QStringLiteral("P"), QStringLiteral("i % 5")));
        const bool bySign = s.sign == StockMoveSign::BySign;
        r.add(s.quantity, bySign ? QStringLiteral("case when i % 3 = 2 then -(1 + i % 7) else 1 + i % 7 end")
                                 : QStringLiteral("1 + i % 7"));
        r.add(s.price, QStringLiteral("10"));
        r.add(s.amount, bySign ? QStringLiteral("case when i % 3 = 2 then -(10 * (1 + i % 7)) else 10 * (1 + i % 7) end")
                               : QStringLiteral("10 * (1 + i % 7)"));
    }
    const int perTable = lines / int(prefixes.size()) / 10 * 10;
    int written = 0;
    Transaction tx(db);
    for (const QString &prefix : prefixes) {
        const Table &h = headers[prefix];
        db.execute(QStringLiteral("insert into %1_ZB(%2) select %3 from %4")
                       .arg(prefix, h.columns.join(u','), h.values.join(u','), NumberRows(db, perTable / 10)));
        if (h.columns.contains(QStringLiteral("SPBM")))
            written += perTable / 10;
        if (rows.contains(prefix)) {
            const Table &r = rows[prefix];
            db.execute(QStringLiteral("insert into %1_MX(%2) select %3 from %4")
                           .arg(prefix, r.columns.join(u','), r.values.join(u','), NumberRows(db, perTable)));
            written += perTable;
        }
    }
    tx.commit();
    db.execute(QStringLiteral("analyze"));
    return written;
}

} // namespace meddesk::bench
