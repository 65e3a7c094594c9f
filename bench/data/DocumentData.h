#pragma once

// Seeded document data the benchmarks share: stored rows generated in the database itself
// (a recursive select on the file kind, generate_series on the server kind), in one transaction.

#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDateTime>
#include <QStringList>

#include <stdexcept>

namespace meddesk::bench {

// `count` integers 0 .. count-1 as a row source named n(i).
inline QString NumberRows(Connection &db, int count)
{
    return db.kind() == DBKind::File
               ? QStringLiteral("(with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                                "select i from n) n")
                     .arg(count - 1)
               : QStringLiteral("generate_series(0, %1) n(i)").arg(count - 1);
}

// The days of 2026 in turn, as the i-th row's date.
inline QString DayOfYear(Connection &db)
{
    return db.kind() == DBKind::File ? QStringLiteral("date('2026-01-01', '+' || (i % 365) || ' days') || ' 00:00:00'")
                                     : QStringLiteral("timestamp '2026-01-01' + (i % 365) * interval '1 day'");
}

// One of `devices` device codes in turn ("000001" on, as GenerateDevices makes them).
inline QString DeviceCode(Connection &db, int devices)
{
    const QString n = QStringLiteral("1 + i % %1").arg(devices);
    return db.kind() == DBKind::File ? QStringLiteral("substr('00000' || (%1), -6, 6)").arg(n)
                                     : QStringLiteral("lpad((%1)::text, 6, '0')").arg(n);
}

// Audited machine vouchers of 10 lines each: `lines` / 10 headers whose PZH spread over 100 days,
// 20 user codes and the markers 9, 5, 4 and 3.
inline void FillVouchers(Connection &db, int lines)
{
    const int headers = lines / 10;
    Transaction tx(db);
    const QString pzh = QStringLiteral(
        "'2601' || substr('0' || (1 + (i % 28)), -2, 2) || substr('000' || (i / 28 % 20), -4, 4) "
        "|| substr('9543', 1 + (i / 560 % 4), 1) || substr('0000' || (i / 2240 + 1), -5, 5)");
    QString pzhServer = pzh;
    pzhServer.replace(QStringLiteral("substr('0' || (1 + (i % 28)), -2, 2)"), QStringLiteral("lpad((1 + (i % 28))::text, 2, '0')"));
    pzhServer.replace(QStringLiteral("substr('000' || (i / 28 % 20), -4, 4)"), QStringLiteral("lpad((i / 28 % 20)::text, 4, '0')"));
    pzhServer.replace(QStringLiteral("substr('0000' || (i / 2240 + 1), -5, 5)"), QStringLiteral("lpad((i / 2240 + 1)::text, 5, '0')"));
    const QString number = db.kind() == DBKind::File ? pzh : pzhServer;
    db.execute(QStringLiteral("insert into JZPZ_ZB(ID, RQ, PZZ, FJS, ZDR, SHR, DJLX, PZH, SH) "
                              "select 'V' || i, '2026-01-05 00:00:00', '转', 1, '管理员', '管理员', 'XSD', %1, 'T' from %2")
                   .arg(number, NumberRows(db, headers)));
    db.execute(QStringLiteral("insert into JZPZ_MX(ID, XH, ZY, KM1BM, KMBM, KMQC, JFJE, DFJE) "
                              "select 'V' || (i / 10), i % 10 + 1, '销售', '1122', '1122', '应收账款', "
                              "case when i % 2 = 0 then 10 end, case when i % 2 = 1 then 10 end from %1")
                   .arg(NumberRows(db, lines)));
    tx.commit();
    if (db.kind() == DBKind::Server)
        db.execute(QStringLiteral("analyze"));
}

// `count` audited stock-ins (RKD) or sales outbounds (XSD) numbered `prefix` 0 .. count-1, dated
// 2026-03-01, of one partner and department, each with a cash settlement line of 30 and the
// identities of a document kept (open amount + paid = total + tax - reduction). With `booked` the
// headers carry a voucher number already.
inline void FillBookableDocuments(Connection &db, const QString &kind, const QString &prefix, int count,
                                  bool booked = false)
{
    if (kind != u"RKD" && kind != u"XSD")
        throw std::logic_error("FillBookableDocuments: RKD or XSD");
    Transaction tx(db);
    const QString id = QStringLiteral("'%1' || i").arg(prefix);
    const QString cost = kind == u"XSD" ? QStringLiteral(", ZCB") : QString();
    const QString costValue = kind == u"XSD" ? QStringLiteral(", 80") : QString();
    db.execute(QStringLiteral("insert into %1_ZB(ID, RQ, SH, PZH, ZY, BMBM, BMMC, DWBM, DWMC, ZJE, ZSE, TJE, YJS, XJS%2) "
                              "select %3, '2026-03-01 00:00:00', 'T', %4, '业务', '01', '业务部', 'C01', '华康医疗', "
                              "100, 17, 2, 85, 30%5 from %6")
                   .arg(kind, cost, id, booked ? QStringLiteral("'B' || i") : QStringLiteral("null"), costValue,
                        NumberRows(db, count)));
    db.execute(QStringLiteral("insert into %1_JS(ID, XH, BM, MC, KM1BM, KMBM, KMQC, JSJE) "
                              "select %2, 1, '01', '现金', '1001', '1001', '现金', 30 from %3")
                   .arg(kind, id, NumberRows(db, count)));
    tx.commit();
}

// Audited purchase orders of 10 lines each over the days of 2026: `lines` / 10 headers in five
// departments, 200 suppliers and 20 buyers; each line orders one of `devices` devices (codes
// "000001" on, as GenerateDevices makes them) with figures that vary by line.
inline void FillPurchaseOrders(Connection &db, int lines, int devices)
{
    Transaction tx(db);
    db.execute(QStringLiteral("insert into DHD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) "
                              "select 'DH' || i, %1, '0' || (1 + i % 5), '部门' || (1 + i % 5), 'G' || (i % 200), "
                              "'供货商' || (i % 200), 'E' || (i % 20), '采购员' || (i % 20), 'T' from %2")
                   .arg(DayOfYear(db), NumberRows(db, lines / 10)));
    db.execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SL, JE, SE, HJ, YDSL, WDSL) "
                              "select 'DH' || (i / 10), i % 10 + 1, %1, 1 + i % 7, 10 + i % 13, 1.3, 11.3 + i % 13, "
                              "i % 3, 1 + i % 7 - i % 3 from %2")
                   .arg(DeviceCode(db, devices), NumberRows(db, lines)));
    tx.commit();
    db.execute(QStringLiteral("analyze"));
}

// `count` partners "G0" .. or "C0" .. (suppliers, kind 1; customers, kind 2) in ten partner categories.
inline void FillPartners(Connection &db, const QString &prefix, int count)
{
    if (prefix != u"G" && prefix != u"C")
        throw std::logic_error("FillPartners: G or C");
    Transaction tx(db);
    const bool supplier = prefix == u"G";
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, LB, DWLX, QY_FLAG) "
                              "select '%1' || i, '%2' || i, '%3' || i, '0' || (i % 10), %4, 'T' from %5")
                   .arg(prefix, supplier ? QStringLiteral("供货商") : QStringLiteral("客户"),
                        supplier ? QStringLiteral("GHS") : QStringLiteral("KH"), supplier ? QStringLiteral("1") : QStringLiteral("2"),
                        NumberRows(db, count)));
    tx.commit();
}

// Audited line documents of 10 lines each over the days of 2026, numbered `prefix` 0 ..: `lines` /
// 10 headers of `kind` (RKD, THD purchase side with suppliers "G0" ..; XSD, XTD sales side with
// customers "C0" ..) in five departments, 200 partners and 20 handlers; each line one of `devices`
// devices in one of three warehouses, with figures that vary by line (the sales side with its cost
// XSCB and margin XSML).
inline void FillLineDocuments(Connection &db, const QString &kind, const QString &prefix, int lines, int devices)
{
    const bool sales = kind == u"XSD" || kind == u"XTD";
    if (!sales && kind != u"RKD" && kind != u"THD")
        throw std::logic_error("FillLineDocuments: RKD, THD, XSD or XTD");
    Transaction tx(db);
    db.execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) "
                              "select '%2' || i, %3, '0' || (1 + i % 5), '部门' || (1 + i % 5), '%4' || (i % 200), "
                              "'%5' || (i % 200), 'E' || (i % 20), '业务员' || (i % 20), 'T' from %6")
                   .arg(kind, prefix, DayOfYear(db), sales ? QStringLiteral("C") : QStringLiteral("G"),
                        sales ? QStringLiteral("客户") : QStringLiteral("供货商"), NumberRows(db, lines / 10)));
    const QString cost = sales ? QStringLiteral(", XSCB, XSML") : QString();
    const QString costValue = sales ? QStringLiteral(", 8 + i % 11, 2 + i % 13 - i % 11") : QString();
    db.execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM, SPMC, CKBM, CKMC, SL, DJ, JE, SE, HJ%2) "
                              "select '%3' || (i / 10), i % 10 + 1, %4, '器械', '0' || (1 + i % 3), '仓库' || (1 + i % 3), "
                              "1 + i % 7, 10, 10 + i % 13, 1.3, 11.3 + i % 13%5 from %6")
                   .arg(kind, cost, prefix, DeviceCode(db, devices), costValue,
                        NumberRows(db, lines)));
    tx.commit();
    db.execute(QStringLiteral("analyze"));
}

// An opening-stock document "QC<year>" of 1 January of `year` in department "01": one line per
// device (codes "000001" on) in warehouse "01", audited or not.
inline void FillOpeningStock(Connection &db, int year, int devices, bool audited)
{
    Transaction tx(db);
    const QString id = QStringLiteral("QC%1").arg(year);
    db.execute(QStringLiteral("insert into QCKCD_ZB(ID, RQ, BMBM, BMMC, SH) values (?, ?, '01', '部门1', ?)"),
               {id, QDateTime(QDate(year, 1, 1), QTime(0, 0)), audited ? QStringLiteral("T") : QStringLiteral("F")});
    db.execute(QStringLiteral("insert into QCKCD_MX(ID, XH, SPBM, CKBM, SL, DJ, JE) "
                              "select '%1', i + 1, %2, '01', 5, 10, 50 from %3")
                   .arg(id, DeviceCode(db, devices), NumberRows(db, devices)));
    tx.commit();
    db.execute(QStringLiteral("analyze"));
}

// The device categories "01" .. "09" GenerateDevices gives its devices.
inline void FillCategories(Connection &db)
{
    Transaction tx(db);
    db.execute(QStringLiteral("delete from BM_SPLB where BM in ('01','02','03','04','05','06','07','08','09')"));
    db.execute(QStringLiteral("insert into BM_SPLB(BM, MC, CC, QY_FLAG) select '0' || (i + 1), '类别' || (i + 1), 0, 'T' from %1")
                   .arg(NumberRows(db, 9)));
    tx.commit();
}

// Stock rows: `rows` batches spread over `devices` devices, five departments and three warehouses,
// a quarter of them used up (KCSL 0).
inline void FillStockRows(Connection &db, int rows, int devices)
{
    Transaction tx(db);
    db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) "
                              "select '0' || (1 + i % 5), '0' || (1 + i % 3), '仓库' || (1 + i % 3), %1, 'P' || (i / %2), "
                              "'', '', '', case when i % 4 = 0 then 0 else 1 + i % 9 end, "
                              "case when i % 4 = 0 then 0 else 10 * (1 + i % 9) end, 10, '2028-06-30 00:00:00' from %3")
                   .arg(DeviceCode(db, devices)).arg(devices).arg(NumberRows(db, rows)));
    tx.commit();
    db.execute(QStringLiteral("analyze"));
}

// A year of audited vouchers for the ledgers and statements: `lines` / 10 vouchers over the days
// of 2026, ten lines each in balanced pairs (debit on even lines, credit on odd ones), booked to 50
// first-level accounts in turn (40 assets "1001" to "1040", 10 profit-and-loss accounts "5001" to
// "5010" of the transfer's types), each with 9 second-level accounts ("100101" to "100109"), 500
// accounts in all; every first-level account carries lines / 50 lines.
inline void FillLedgerYear(Connection &db, int lines, const QStringList &profitAndLossTypes)
{
    Transaction tx(db);
    const bool file = db.kind() == DBKind::File;
    const QString text = file ? QStringLiteral("(%1)") : QStringLiteral("(%1)::text");
    const QString km1 = text.arg(QStringLiteral("case when i % 50 < 40 then 1001 + i % 50 else 5001 + i % 50 - 40 end"));
    const QString km2 = km1 + QStringLiteral(" || '0' || ") + text.arg(QStringLiteral("1 + i / 50 % 9"));
    for (int a = 0; a < 50; ++a) {
        const QString code = QString::number(a < 40 ? 1001 + a : 5001 + a - 40);
        const bool profit = a >= 40;
        const QString type = profit ? profitAndLossTypes.value((a - 40) % profitAndLossTypes.size()) : QString();
        const QString direction = profit && (a - 40) % profitAndLossTypes.size() >= 2 ? QStringLiteral("贷") : QStringLiteral("借");
        db.execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values(?, ?, ?, ?, ?, ?, 0, ?, 'T')"),
                   {code, code, QStringLiteral("科目") + code, QStringLiteral("科目") + code, code.left(1), direction, type});
        for (int s = 1; s <= 9; ++s) {
            const QString sub = code + QStringLiteral("0") + QString::number(s);
            db.execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values(?, ?, ?, ?, ?, ?, 1, ?, 'T')"),
                       {code + u',' + sub, sub, QStringLiteral("明细") + sub, QStringLiteral("科目") + code + QStringLiteral(" - 明细") + sub,
                        code, direction, type});
        }
    }
    db.execute(QStringLiteral("insert into JZPZ_ZB(ID, RQ, PZZ, FJS, ZDR, SHR, DJLX, PZH, SH) "
                              "select 'L' || i, %1, '记', 1, '管理员', '管理员', 'SG', 'L' || i, 'T' from %2")
                   .arg(DayOfYear(db), NumberRows(db, lines / 10)));
    // Line i belongs to voucher (i / 10) and books account i % 50: the pairs (2k, 2k+1) share
    // their voucher and amount.
    db.execute(QStringLiteral("insert into JZPZ_MX(ID, XH, ZY, KM1BM, KM2BM, KMBM, KMQC, JFJE, DFJE) "
                              "select 'L' || (i / 10), i % 10 + 1, '业务', %1, %2, %2, '科目', "
                              "case when i % 2 = 0 then 10 + i / 2 % 7 end, case when i % 2 = 1 then 10 + i / 2 % 7 end from %3")
                   .arg(km1, km2, NumberRows(db, lines)));
    tx.commit();
    if (db.kind() == DBKind::Server)
        db.execute(QStringLiteral("analyze"));
}

} // namespace meddesk::bench
