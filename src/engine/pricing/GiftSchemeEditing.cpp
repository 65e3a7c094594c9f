/*
 * Maintains the gift schemes of BM_ZPCX and the link from devices to them in BM_SP.ZPCX. The
 * editor functions change a row set in memory, and SaveGiftSchemes later writes it and adjusts the
 * links in one transaction. For that it needs the original codes that OpenGiftSchemes stores
 * beside the rows. The manager functions work on the database directly: they list the devices
 * inside or outside a scheme and move one device at a time.
 */
#include "pricing/GiftSchemeEditing.h"

#include "base/Decimal.h"
#include "master/PendingRowWriter.h"
#include "services/LikeText.h"
#include "services/LineArithmetic.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// The same list builds the select and the save, so a column added here is both loaded and written.
const QStringList &SchemeColumns()
{
    static const QStringList columns{
        QStringLiteral("BM"),   QStringLiteral("MC"),   QStringLiteral("JP"),   QStringLiteral("MZSL"),
        QStringLiteral("MZJE"), QStringLiteral("ZSSL"), QStringLiteral("ZSJE"), QStringLiteral("ZPBM"),
        QStringLiteral("ZPMC"), QStringLiteral("XHGG"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
        QStringLiteral("JLDW"), QStringLiteral("ZPSL"), QStringLiteral("QY_FLAG")};
    return columns;
}

const QStringList &GiftDeviceColumns()
{
    static const QStringList columns{QStringLiteral("ZPBM"), QStringLiteral("ZPMC"), QStringLiteral("XHGG"),
                                     QStringLiteral("SCCJ"), QStringLiteral("ZCZH"), QStringLiteral("JLDW")};
    return columns;
}

} // namespace

RowSet OpenGiftSchemes(Connection &db)
{
    RowSet rows = db.select(QStringLiteral("select %1 from BM_ZPCX order by BM").arg(SchemeColumns().join(u", ")));
    // Without the original code, SaveGiftSchemes could not see that a code was changed and its
    // devices would keep the old one.
    KeepOriginals(rows, {QStringLiteral("BM")});
    return rows;
}

RowSet GiftSchemesInUse(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC from BM_ZPCX where QY_FLAG = 'T' order by BM"));
}

void FillGiftDevice(RowSet &schemes, int row, const RowSet &device, int deviceRow)
{
    schemes.setValue(row, u"ZPBM", device.text(deviceRow, u"BM"));
    schemes.setValue(row, u"ZPMC", device.text(deviceRow, u"MC"));
    for (const char *c : {"XHGG", "SCCJ", "ZCZH", "JLDW"}) {
        const QString column = QString::fromLatin1(c);
        // A device row set opened without one of these columns gives an empty text, which also
        // overwrites what an earlier gift device left there.
        schemes.setValue(row, column, device.hasColumn(column) ? device.text(deviceRow, column) : QString());
    }
    schemes.setValue(row, u"ZPSL", QVariant::fromValue(Decimal(1)));
}

void ClearGiftDevice(RowSet &schemes, int row)
{
    for (const QString &c : GiftDeviceColumns())
        schemes.setValue(row, c, QVariant());
    schemes.setValue(row, u"ZPSL", QVariant());
}

void ClearGiftScheme(RowSet &schemes, int row)
{
    // The cells become null rather than zero, and SaveGiftSchemes leaves null cells out of its
    // rounding.
    for (const char *c : {"MZSL", "MZJE", "ZSSL", "ZSJE"})
        schemes.setValue(row, QString::fromLatin1(c), QVariant());
    ClearGiftDevice(schemes, row);
}

void SaveGiftSchemes(Connection &db, const RowSet &rows, const QList<int> &changedRows,
                     const QList<QList<QVariant>> &deletedRows)
{
    // Decimal cells go to the database rounded to the catalogue's four places.
    RowSet stored = rows;
    // The rounding is done on the copy, so the caller's rows keep their values: 1.23456 is stored
    // as 1.2346 but stays 1.23456 in `rows`.
    for (int r : changedRows) {
        for (const char *c : {"MZSL", "MZJE", "ZSSL", "ZSJE", "ZPSL"}) {
            const QString column = QString::fromLatin1(c);
            if (!stored.value(r, column).isNull())
                stored.setValue(r, column, stored.decimal(r, column).rounded(4).toSqlValue());
        }
    }
    Transaction tx(db);
    // Devices are released before any code is changed. If scheme A is deleted and B is renamed to
    // A in one save, A's devices are set to null first and B's then move to A; in the reverse
    // order B's devices would be released too.
    for (const QList<QVariant> &d : deletedRows) {
        const QString code = DeletedKey(rows, d, QStringLiteral("BM"));
        if (!code.isEmpty())
            db.execute(QStringLiteral("update BM_SP set ZPCX = null where ZPCX = ?"), {code});
    }
    WritePendingRows(db, QStringLiteral("BM_ZPCX"), QStringLiteral("BM"), SchemeColumns(), stored,
                     PendingRows{changedRows, deletedRows});
    for (int r : changedRows) {
        const QString old = rows.text(r, OriginalColumn(QStringLiteral("BM")));
        const QString now = rows.text(r, u"BM");
        // An empty original code marks a new scheme, which has no devices to bring along.
        if (!old.isEmpty() && old != now)
            db.execute(QStringLiteral("update BM_SP set ZPCX = ? where ZPCX = ?"), {now, old});
    }
    tx.commit();
}

RowSet OpenSchemeDevices(Connection &db, const QString &scheme, bool assigned, const QString &category,
                         const QList<PriceCondition> &conditions)
{
    QString sql = QStringLiteral("select BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW, JJ, PFJ, LSJ, ZP_FLAG, DZ_FLAG "
                                 "from BM_SP where QY_FLAG = 'T'");
    QVariantList params;
    // "%" adds no condition at all, so devices without a category are listed as well; a LIKE would
    // drop those whose LB is null.
    if (category != QLatin1String("%")) {
        sql += QStringLiteral(" and LB like ? escape '!'");
        params << PrefixPattern(category);
    }
    for (const PriceCondition &c : conditions) {
        const QString column = ManagedPriceColumn(c.priceIndex);
        // A condition with an unknown price or a text that is no number is passed over, and the
        // others still apply.
        if (column.isEmpty() || !IsNumber(c.value.trimmed()))
            continue;
        const char *op = c.compare == PriceCompare::Equal ? "=" : (c.compare == PriceCompare::Greater ? ">" : "<");
        // Column and operator are put into the SQL text because they cannot be parameters; both
        // come from fixed sets in code, while the typed number is bound. Values have to be
        // appended in the order of their question marks.
        sql += QStringLiteral(" and %1 %2 ?").arg(column, QString::fromLatin1(op));
        params << Decimal::fromString(c.value.trimmed()).toSqlValue();
    }
    // In SQL a comparison with null is never true, so devices without a scheme need their own "is
    // null" test.
    if (assigned)
        sql += QStringLiteral(" and ZPCX = ?");
    else
        sql += QStringLiteral(" and (ZPCX is null or ZPCX <> ?)");
    params << scheme;
    sql += QStringLiteral(" order by LB, BM");
    return db.select(sql, params);
}

// An empty scheme is stored as null, the same state that deleting a scheme leaves behind.
void SetDeviceScheme(Connection &db, const QString &device, const QString &scheme)
{
    db.execute(QStringLiteral("update BM_SP set ZPCX = ? where BM = ?"),
               {scheme.isEmpty() ? QVariant() : QVariant(scheme), device});
}

} // namespace meddesk
