/*
 * Saves edited prices: the catalogue prices of devices in BM_SP and the prices agreed with one
 * partner in SP_Price. Price cells pass through StoredPrice on the way to their column, and the
 * other cells are bound as they are. Each save runs in one transaction, and an update that finds
 * no row throws before the commit is reached. Agreement rows have to come from OpenAgreementPrices
 * or EmptyAgreementPrices, because the save tells new rows from stored ones by the original key
 * columns these two set up.
 */
#include "pricing/PriceSaving.h"

#include "base/Decimal.h"
#include "master/PendingRowWriter.h"
#include "services/ServiceError.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// Decimals of the price columns of BM_SP and SP_Price.
// A price as its column stores it; a text that is no number is no price.
QVariant StoredPrice(const StoredRow &row, int index, const QVariant &value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    // Only `ok` matters here; the value itself is converted by the StoredRow, where `index` is the
    // column's position in the list it was built with.
    Decimal::fromVariant(value, &ok);
    return ok ? row.value(index, value) : QVariant();
}

// The length test picks out P1 to P5 from PriceListColumns; ZP_FLAG, DZ_FLAG and CLMC fail it and
// are saved unconverted.
bool IsPriceColumn(const QString &column)
{
    return column == u"JJ" || column == u"PFJ" || column == u"LSJ" || (column.size() == 2 && column[0] == u'P');
}

// The order here fixes the order of the bound values in both the update and the insert of
// SaveAgreementPrices.
const QStringList &AgreementColumns()
{
    static const QStringList columns{QStringLiteral("DWBM"), QStringLiteral("SPBM"), QStringLiteral("SPMC"),
                                     QStringLiteral("XHGG"), QStringLiteral("CLMC"), QStringLiteral("SCCJ"),
                                     QStringLiteral("JLDW"), QStringLiteral("Price"), QStringLiteral("AddDate")};
    return columns;
}

// A deleted row is a plain list of values laid out in the column order of `rows`. An unknown
// column or a list that is too short gives null.
QVariant ValueOf(const RowSet &rows, const QList<QVariant> &values, const QString &column)
{
    const int i = rows.indexOf(column);
    return i >= 0 && i < values.size() ? values[i] : QVariant();
}

} // namespace

// BM is left out because it is the key of the update and is bound last.
const QStringList &PriceListColumns()
{
    static const QStringList columns{QStringLiteral("CLMC"), QStringLiteral("JJ"),     QStringLiteral("PFJ"),
                                     QStringLiteral("LSJ"),  QStringLiteral("P1"),     QStringLiteral("P2"),
                                     QStringLiteral("P3"),   QStringLiteral("P4"),     QStringLiteral("P5"),
                                     QStringLiteral("ZP_FLAG"), QStringLiteral("DZ_FLAG")};
    return columns;
}

void SavePriceList(Connection &db, const RowSet &rows, const QList<int> &changedRows)
{
    QStringList assignments;
    for (const QString &c : PriceListColumns())
        assignments << c + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("update BM_SP set %1 where BM = ?").arg(assignments.join(u','));
    static const StoredRow stored(QStringLiteral("BM_SP"), PriceListColumns());
    Transaction tx(db);
    for (int r : changedRows) {
        QVariantList params;
        for (int i = 0; i < PriceListColumns().size(); ++i) {
            const QString &c = PriceListColumns()[i];
            // A column missing from the row set is written as null, so the rows should be opened
            // with the whole of PriceListColumns, as OpenPriceList does.
            const QVariant v = rows.hasColumn(c) ? rows.value(r, c) : QVariant();
            params << (IsPriceColumn(c) ? StoredPrice(stored, i, v) : v);
        }
        const QString code = rows.text(r, u"BM");
        params << code;
        // No row updated means the device is gone. The exception skips the commit for the whole
        // batch, not just for this row.
        if (db.execute(sql, params) == 0)
            throw ServiceError(QStringLiteral("编码[%1]的记录已被删除！").arg(code));
    }
    tx.commit();
}

// The values are those of DWLX, which AgreementPartnerCondition compares with to offer only
// partners of the right side.
int AgreementPartnerKind(AgreementSide side)
{
    return side == AgreementSide::Supplier ? 1 : 2;
}

SqlCondition AgreementPartnerCondition(AgreementSide side)
{
    return SqlCondition{QStringLiteral("DWLX = ?"), {AgreementPartnerKind(side)}};
}

RowSet OpenAgreementPrices(Connection &db, const QString &partner)
{
    RowSet rows = db.select(QStringLiteral("select DWBM, SPBM, SPMC, XHGG, CLMC, SCCJ, JLDW, Price, AddDate "
                                           "from SP_Price where DWBM = ? order by SPBM"),
                            {partner});
    KeepOriginals(rows, {QStringLiteral("DWBM"), QStringLiteral("SPBM")});
    return rows;
}

// Gives the columns of OpenAgreementPrices without a query, for use before a partner is chosen.
// The original key columns are added here as well, since SaveAgreementPrices looks them up by
// name.
RowSet EmptyAgreementPrices()
{
    RowSet rows({{QStringLiteral("DWBM"), FieldType::Text},
                 {QStringLiteral("SPBM"), FieldType::Text},
                 {QStringLiteral("SPMC"), FieldType::Text},
                 {QStringLiteral("XHGG"), FieldType::Text},
                 {QStringLiteral("CLMC"), FieldType::Text},
                 {QStringLiteral("SCCJ"), FieldType::Text},
                 {QStringLiteral("JLDW"), FieldType::Text},
                 {QStringLiteral("Price"), FieldType::Number},
                 {QStringLiteral("AddDate"), FieldType::DateTime}});
    KeepOriginals(rows, {QStringLiteral("DWBM"), QStringLiteral("SPBM")});
    return rows;
}

void FillAgreementRow(RowSet &rows, int row, const RowSet &device, int deviceRow, const QString &partner,
                      AgreementSide side, const QDate &day)
{
    rows.setValue(row, u"SPBM", device.text(deviceRow, u"BM"));
    rows.setValue(row, u"SPMC", device.text(deviceRow, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "SCCJ", "JLDW"}) {
        const QString column = QString::fromLatin1(c);
        rows.setValue(row, column, device.hasColumn(column) ? device.text(deviceRow, column) : QString());
    }
    // The starting price is the purchase price JJ for a supplier and the retail price LSJ for the
    // other side; it is zero when the device rows lack that column.
    const QString price = side == AgreementSide::Supplier ? QStringLiteral("JJ") : QStringLiteral("LSJ");
    rows.setValue(row, u"Price", QVariant::fromValue(device.hasColumn(price) ? device.decimal(deviceRow, price) : Decimal()));
    rows.setValue(row, u"AddDate", QDateTime(day, QTime(0, 0)));
    rows.setValue(row, u"DWBM", partner);
}

// `order` decides which row counts as first, so it need not follow the row numbers. A code made of
// blanks counts as missing, and -1 means every listed row has a device.
int FirstRowWithoutDevice(const RowSet &rows, const QList<int> &order)
{
    for (int r : order) {
        if (rows.text(r, u"SPBM").trimmed().isEmpty())
            return r;
    }
    return -1;
}

void SaveAgreementPrices(Connection &db, const RowSet &rows, const QList<int> &changedRows,
                         const QList<QList<QVariant>> &deletedRows)
{
    const QString oldPartner = OriginalColumn(QStringLiteral("DWBM"));
    const QString oldDevice = OriginalColumn(QStringLiteral("SPBM"));
    QStringList assignments;
    QStringList marks;
    for (const QString &c : AgreementColumns()) {
        assignments << c + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    const QString update =
        QStringLiteral("update SP_Price set %1 where DWBM = ? and SPBM = ?").arg(assignments.join(u','));
    const QString insert =
        QStringLiteral("insert into SP_Price (%1) values (%2)").arg(AgreementColumns().join(u','), marks.join(u','));
    static const StoredRow stored(QStringLiteral("SP_Price"), AgreementColumns());
    // Collects a row's current values in AgreementColumns order; the insert uses them as they are,
    // while the update appends its two key values.
    auto params = [&](int r) {
        QVariantList p;
        for (int i = 0; i < AgreementColumns().size(); ++i) {
            const QString &c = AgreementColumns()[i];
            p << (c == u"Price" ? StoredPrice(stored, i, rows.value(r, c)) : rows.value(r, c));
        }
        return p;
    };

    Transaction tx(db);
    // Deletions go first. When a device is deleted and entered again in one save, a later delete
    // by the same partner and device would remove the new row too.
    for (const QList<QVariant> &d : deletedRows) {
        const QString device = ValueOf(rows, d, oldDevice).toString();
        // A row without an original device was never stored, so there is nothing to delete.
        if (!device.isEmpty())
            db.execute(QStringLiteral("delete from SP_Price where DWBM = ? and SPBM = ?"),
                       {ValueOf(rows, d, oldPartner).toString(), device});
    }
    QList<int> inserted;
    for (int r : changedRows) {
        const QString device = rows.text(r, oldDevice);
        // New rows wait until the updates are done. If a stored row changes from device D1 to D2
        // and a new row takes D1, inserting first would leave two rows under D1, and the update
        // would change both.
        if (device.isEmpty()) {
            inserted << r;
            continue;
        }
        QVariantList p = params(r);
        // The row is found by its original codes, because the update may itself change DWBM and
        // SPBM.
        p << rows.text(r, oldPartner) << device;
        if (db.execute(update, p) == 0)
            throw ServiceError(QStringLiteral("编码[%1]的记录已被删除！").arg(device));
    }
    for (int r : inserted)
        db.execute(insert, params(r));
    tx.commit();
}

} // namespace meddesk
