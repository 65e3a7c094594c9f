/*
 * Small lookups and rules shared by document entry: which department's stock and which warehouse
 * apply, how record stepping moves, and how a statement's error is turned into text.
 * AssignLineWarehouses builds on DefaultWarehouse, asking it once per line with the device's
 * storage condition.
 */
#include "services/Defaults.h"

#include "sql/Connection.h"

namespace meddesk {

namespace {
const QString kSection = QStringLiteral("科室");
}

QString StockDeptOf(Connection &db, const QString &deptCode)
{
    if (deptCode.isEmpty())
        return deptCode;
    // An unknown code comes back unchanged, so callers always get a code to work with.
    const RowSet rows = db.select(QStringLiteral("select BM, FL, LX from BM_BM where BM = ?"), {deptCode});
    if (rows.isEmpty())
        return deptCode;
    return StockDeptOf(rows, 0);
}

QString StockDeptOf(const RowSet &departments, int row)
{
    // A section without a parent keeps its own stock.
    if (departments.text(row, u"LX") == kSection && !departments.text(row, u"FL").isEmpty())
        return departments.text(row, u"FL");
    return departments.text(row, u"BM");
}

Warehouse DefaultWarehouse(Connection &db, const QString &deptCode, const QString &storageCondition)
{
    QString sql = QStringLiteral("select BM, MC from BM_CK where BMBM = ? and QY_FLAG = 'T'");
    QVariantList params{deptCode};
    if (!storageCondition.isEmpty()) {
        sql += QStringLiteral(" and CCTJ = ?");
        params << storageCondition;
    }
    // Two rows are enough to tell a single warehouse from several; only a single one may be chosen
    // without asking.
    sql += QStringLiteral(" order by BM") + db.dialect().limit(2);
    const RowSet rows = db.select(sql, params);
    if (rows.rowCount() == 1)
        return {rows.text(0, u"BM"), rows.text(0, u"MC")};
    // The made-up warehouse (department "02" gives "0201") stands in only when no condition was
    // asked for. An unmet condition or several candidates give an empty Warehouse.
    if (rows.isEmpty() && storageCondition.isEmpty())
        return {deptCode + QStringLiteral("01"), QStringLiteral("默认仓库")};
    return {};
}

void AssignLineWarehouses(Connection &db, RowSet &lines, const QString &deptCode, const Warehouse &given)
{
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        const QString device = lines.text(r, u"SPBM");
        if (device.isEmpty())
            continue;
        Warehouse w = given;
        // A given code applies to each line with a device and skips both queries.
        if (w.code.isEmpty()) {
            const QVariant cctj = db.scalar(QStringLiteral("select CCTJ from BM_SP where BM = ?"), {device});
            w = DefaultWarehouse(db, deptCode, cctj.toString());
        }
        lines.setValue(r, u"CKBM", w.code);
        lines.setValue(r, u"CKMC", w.name);
    }
}

int StepRow(int row, int count, const QString &direction)
{
    if (count <= 0)
        return -1;
    if (direction == u"P")
        --row;
    else if (direction == u"N")
        ++row;
    // At the last of 3 rows, "N" makes 3 and the clamp returns 2, so stepping past an end stays
    // put.
    return qBound(0, row, count - 1);
}

StepButtons StepButtonsAt(int row, int count)
{
    return {row > 0, row >= 0 && row + 1 < count};
}

QString NowSql(const Connection &db)
{
    return db.dialect().now();
}

QString TryExecSql(Connection &db, const QString &sql)
{
    // Only DbError becomes text; other exceptions pass through to the caller.
    try {
        db.execute(sql);
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

} // namespace meddesk
