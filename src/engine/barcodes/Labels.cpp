/*
 * Fills, stores and expands the print lists for barcode labels and price tags. The queries on
 * stock, devices or stock-in lines return BM_SP columns plus SL, and DevicesAsLines turns them
 * into list rows through FillLabelLine. SaveLabelList and OpenLabelList keep such a list per
 * operator, and LabelPrintRows repeats each line by its quantity for printing. ListColumns sets
 * the shape for building, reading and saving, so a column changed there must also exist in the
 * table and be filled in FillLabelLine.
 */
#include "barcodes/Labels.h"

#include "services/LikeText.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// Only the barcode list has SPTM, which gives it 11 columns against 10 for price tags.
QStringList ListColumns(LabelList list)
{
    QStringList c{QStringLiteral("SPBM")};
    if (list == LabelList::Barcodes)
        c << QStringLiteral("SPTM");
    c << QStringLiteral("SPMC") << QStringLiteral("XHGG") << QStringLiteral("CLMC") << QStringLiteral("SCCJ")
      << QStringLiteral("ZCZH") << QStringLiteral("JLDW") << QStringLiteral("SL") << QStringLiteral("PFJ")
      << QStringLiteral("LSJ");
    return c;
}

// ID and XH come before the list columns, as in the select of OpenLabelList, so built and loaded
// lists have the same layout.
RowSet EmptyList(LabelList list)
{
    QList<RowSetColumn> columns{{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("XH"), FieldType::Integer}};
    for (const QString &c : ListColumns(list)) {
        FieldType t = FieldType::Text;
        if (c == u"SL")
            t = FieldType::Integer;
        else if (c == u"PFJ" || c == u"LSJ")
            t = FieldType::Number;
        columns.append({c, t});
    }
    return RowSet(columns);
}

// Appends device rows (BM_SP columns, SL given by the query) to a list of the list's shape.
RowSet DevicesAsLines(LabelList list, const RowSet &devices)
{
    RowSet lines = EmptyList(list);
    for (int r = 0; r < devices.rowCount(); ++r) {
        const int row = lines.appendRow();
        // SL is cut to a whole number here, so a quantity of 2.7 gives 2 labels.
        FillLabelLine(lines, row, list, devices, r, devices.decimal(r, u"SL").truncated().toLongLong());
    }
    return lines;
}

} // namespace

QString LabelTable(LabelList list) { return list == LabelList::Barcodes ? QStringLiteral("SP_TMDY") : QStringLiteral("SP_JQDY"); }
QString LabelKind(LabelList list) { return list == LabelList::Barcodes ? QStringLiteral("SPTM") : QStringLiteral("SPJQ"); }

RowSet OpenLabelList(Connection &db, LabelList list, const QString &userCode)
{
    RowSet rows = db.select(QStringLiteral("select ID, XH, %1 from %2 where ID = ? order by XH")
                                .arg(ListColumns(list).join(QStringLiteral(", ")), LabelTable(list)),
                            {userCode});
    // A result without any columns is replaced by an empty list of the right shape, so that rows
    // can still be added and filled.
    return rows.columnCount() ? rows : EmptyList(list);
}

// The sum is taken over all stock rows first and cut afterwards: 1.5 and 1.5 give 3, not 2.
long long DeviceStockInDept(Connection &db, const QString &deviceCode, const QString &dept)
{
    return Decimal::fromVariant(db.scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where SPBM = ? and BMBM like ? escape '!'"),
                                          {deviceCode, PrefixPattern(dept)}))
        .truncated()
        .toLongLong();
}

// BM, TM and MC are renamed to SPBM, SPTM and SPMC, while the other columns keep their names. TM
// is read only for barcode labels, because the price tag query does not select it. The row must
// already exist in `lines`.
void FillLabelLine(RowSet &lines, int row, LabelList list, const RowSet &device, int deviceRow, long long quantity)
{
    lines.setValue(row, u"SPBM", device.text(deviceRow, u"BM"));
    if (list == LabelList::Barcodes)
        lines.setValue(row, u"SPTM", device.text(deviceRow, u"TM"));
    lines.setValue(row, u"SPMC", device.text(deviceRow, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW"})
        lines.setValue(row, QString::fromLatin1(c), device.text(deviceRow, QString::fromLatin1(c)));
    lines.setValue(row, u"PFJ", QVariant::fromValue(device.decimal(deviceRow, u"PFJ")));
    lines.setValue(row, u"LSJ", QVariant::fromValue(device.decimal(deviceRow, u"LSJ")));
    lines.setValue(row, u"SL", quantity);
}

// The inner join leaves out stock whose device is not in BM_SP. Stock rows are summed without a
// test on KCSL, so a device whose rows add up to 0 is still listed, with SL 0, and LabelPrintRows
// prints nothing for it.
RowSet LabelsFromStock(Connection &db, const QString &dept, const QString &category, bool onlyInternal)
{
    QString sql = QStringLiteral("select S.BM, S.TM, S.MC, S.XHGG, S.CLMC, S.SCCJ, S.ZCZH, S.JLDW, S.PFJ, S.LSJ, "
                                 "sum(K.KCSL) as SL, S.LB from KC_KCDTB K join BM_SP S on S.BM = K.SPBM "
                                 "where K.BMBM like ? escape '!'");
    QVariantList params{PrefixPattern(dept)};
    if (onlyInternal)
        sql += QStringLiteral(" and (S.TM is null or S.TM = '' or substr(S.TM, 1, 2) = '20')");
    // "%" leaves the condition out altogether, which also keeps devices whose LB is NULL, since
    // like does not match NULL. The value is appended after the department because its placeholder
    // comes later in the text.
    if (category != QLatin1String("%")) {
        sql += QStringLiteral(" and S.LB like ? escape '!'");
        params << PrefixPattern(category);
    }
    // Every plain column of the select must be repeated here because SL is an aggregate; a column
    // added above has to be added to this list too.
    sql += QStringLiteral(" group by S.BM, S.TM, S.MC, S.XHGG, S.CLMC, S.SCCJ, S.ZCZH, S.JLDW, S.PFJ, S.LSJ, S.LB "
                          "order by S.LB, S.BM");
    return DevicesAsLines(LabelList::Barcodes, db.select(sql, params));
}

// `dept` matters only with `inStock`; otherwise neither its condition nor its value is added.
RowSet PriceTagsFromStock(Connection &db, const QString &dept, const QString &category, bool inStock)
{
    QString sql = QStringLiteral("select BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW, PFJ, LSJ, 1 as SL from BM_SP S "
                                 "where QY_FLAG = 'T'");
    QVariantList params;
    if (category != QLatin1String("%")) {
        sql += QStringLiteral(" and LB like ? escape '!'");
        params << PrefixPattern(category);
    }
    if (inStock) {
        // An exists test rather than a join gives one tag per device, however many stock rows it
        // has.
        sql += QStringLiteral(" and exists (select 1 from KC_KCDTB K where K.SPBM = S.BM and K.BMBM like ? escape '!' "
                              "and K.KCSL > 0)");
        params << PrefixPattern(dept);
    }
    return DevicesAsLines(LabelList::PriceTags, db.select(sql + QStringLiteral(" order by LB, BM"), params));
}

// Each marked line gives its own row, so a device on two lines appears twice with separate
// quantities. The join drops lines whose device is not in BM_SP.
RowSet LabelsFromStockIn(Connection &db, const QString &stockInNumber)
{
    const RowSet rows = db.select(QStringLiteral("select S.BM, S.TM, S.MC, S.XHGG, S.CLMC, S.SCCJ, S.ZCZH, S.JLDW, S.PFJ, "
                                                 "S.LSJ, M.SL from RKD_MX M join BM_SP S on S.BM = M.SPBM "
                                                 "where M.ID = ? and M.FLAG = 'T' order by M.XH"),
                                  {stockInNumber});
    return DevicesAsLines(LabelList::Barcodes, rows);
}

RowSet OpenStockInForLabels(Connection &db, const QString &stockInNumber)
{
    // The left join keeps lines whose device is not in BM_SP; their TM is then NULL.
    RowSet rows = db.select(QStringLiteral("select M.XH, M.FLAG, M.SPBM, S.TM, M.SPMC, M.XHGG, M.SCCJ, M.ZCZH, M.SCPH, "
                                           "M.YXQZ, M.JLDW, M.SL from RKD_MX M left join BM_SP S on S.BM = M.SPBM "
                                           "where M.ID = ? order by M.XH"),
                            {stockInNumber});
    // This changes only the rows in memory; the table gets the "F" when SaveStockInLabelFlags
    // runs.
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, u"FLAG").isEmpty())
            rows.setValue(r, u"FLAG", QStringLiteral("F"));
    return rows;
}

void SaveStockInLabelFlags(Connection &db, const QString &stockInNumber, const RowSet &lines)
{
    Transaction tx(db);
    // Lines are found by the stock-in number and XH, so `lines` must still hold the XH values as
    // read. A flag other than "T" is written as "F".
    for (int r = 0; r < lines.rowCount(); ++r)
        db.execute(QStringLiteral("update RKD_MX set FLAG = ? where ID = ? and XH = ?"),
                   {lines.text(r, u"FLAG") == u"T" ? QStringLiteral("T") : QStringLiteral("F"), stockInNumber,
                    lines.integer(r, u"XH")});
    tx.commit();
}

void SaveLabelList(Connection &db, LabelList list, const QString &userCode, RowSet &lines)
{
    const QStringList columns = ListColumns(list);
    // Two marks more than the list columns, for ID and XH: 13 for barcode labels, 12 for price
    // tags.
    QStringList marks(columns.size() + 2, QStringLiteral("?"));
    const QString insert = QStringLiteral("insert into %1(ID, XH, %2) values(%3)")
                               .arg(LabelTable(list), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Numbering from 1 closes the gaps left by removed rows: XH 1, 3, 4 becomes 1, 2, 3. It
    // happens before the transaction, so `lines` keeps the new numbers even if the save throws.
    for (int r = 0; r < lines.rowCount(); ++r) {
        lines.setValue(r, u"XH", r + 1);
        lines.setValue(r, u"ID", userCode);
    }
    Transaction tx(db);
    // The operator's old rows go first, in the same transaction as the inserts, so a shorter list
    // leaves no old lines behind.
    db.execute(QStringLiteral("delete from %1 where ID = ?").arg(LabelTable(list)), {userCode});
    for (int r = 0; r < lines.rowCount(); ++r) {
        QVariantList values{userCode, r + 1};
        for (const QString &c : columns)
            values << lines.value(r, c);
        db.execute(insert, values);
    }
    tx.commit();
}

void DeleteLabelList(Connection &db, LabelList list, const QString &userCode)
{
    Transaction tx(db);
    db.execute(QStringLiteral("delete from %1 where ID = ?").arg(LabelTable(list)), {userCode});
    tx.commit();
}

// Lines with SL 3, 0 and 2 give 5 rows, with the copies of a line next to each other; zero or
// negative quantities give none.
RowSet LabelPrintRows(const RowSet &lines)
{
    RowSet out(lines.columns());
    for (int r = 0; r < lines.rowCount(); ++r) {
        const long long copies = lines.integer(r, u"SL");
        for (long long i = 0; i < copies; ++i)
            out.appendRow(lines.row(r));
    }
    return out;
}

} // namespace meddesk
