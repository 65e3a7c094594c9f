/*
 * Loads, filters and saves the manufacturers of a region. Devices refer to a manufacturer by its
 * name and not by its code, and this shapes the code: OpenManufacturers keeps the stored name as
 * well as the stored code, and SaveManufacturers uses that name to refuse a deletion. Filtering
 * works on the rows already loaded, while the save checks and writes in one transaction.
 */
#include "master/Manufacturers.h"

#include "base/Messages.h"
#include "services/Codes.h"
#include "services/LikeText.h"
#include "services/PagedList.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// Shared by the item list and filterColumn, so that the offered text and the compared text stay
// the same.
const QString kCodeItem = QStringLiteral("编码");

// Gives an empty text for "全部" and for an unknown item; FilterManufacturerRows then searches all
// five columns.
QString filterColumn(const QString &item)
{
    if (item == kCodeItem)
        return QStringLiteral("BM");
    if (item == u"名称")
        return QStringLiteral("MC");
    if (item == u"地址")
        return QStringLiteral("DZ");
    if (item == u"电话")
        return QStringLiteral("DH");
    if (item == u"简拼")
        return QStringLiteral("JP");
    return {};
}

// An empty name is answered without a query: otherwise a manufacturer without a name would seem to
// be used by devices whose SCCJ is empty.
bool deviceNames(Connection &db, const QString &name)
{
    return !name.isEmpty() && db.exists(QStringLiteral("select 1 from BM_SP where SCCJ = ?") + db.dialect().limit(1), {name});
}

} // namespace

const QStringList &ManufacturerColumns()
{
    static const QStringList columns = {QStringLiteral("BM"),  QStringLiteral("MC"),      QStringLiteral("DZ"),
                                        QStringLiteral("DH"),  QStringLiteral("LXR"),     QStringLiteral("XKZH"),
                                        QStringLiteral("WEBSITE"), QStringLiteral("EMAIL"), QStringLiteral("JP"),
                                        QStringLiteral("DQ"),  QStringLiteral("QY_FLAG")};
    return columns;
}

// A region code also takes in the regions below it: "01" lists manufacturers of "0101". The root
// condition leaves out those whose DQ is null or empty.
RowSet OpenManufacturers(Connection &db, const QString &region)
{
    SqlCondition c;
    if (region.isEmpty() || region == u"%")
        c = {QStringLiteral("DQ is not null and DQ <> ''"), {}};
    else
        c = {QStringLiteral("DQ like ?") + kLikeEscapeClause, {PrefixPattern(region)}};
    RowSet rows = db.select(QStringLiteral("select %1 from %2%3 order by %4")
                                .arg(ManufacturerColumns().join(u','), kManufacturerTable, JoinCondition(c.text),
                                     db.dialect().codeOrder(QStringLiteral("BM"))),
                            c.params);
    // BM finds the record to update, MC finds the devices that still carry the stored name after
    // it was typed over in the list.
    KeepOriginals(rows, {QStringLiteral("BM"), QStringLiteral("MC")});
    return rows;
}

QStringList ManufacturerFilterItems()
{
    return {kFilterAll, kCodeItem, QStringLiteral("名称"), QStringLiteral("地址"), QStringLiteral("电话"),
            QStringLiteral("简拼")};
}

// Returns row numbers and leaves `rows` as it is. With the text "12", "编码" keeps the code 1201 but
// not 0112, while "电话" keeps any number with 12 in it.
QList<int> FilterManufacturerRows(const RowSet &rows, const QString &item, const QString &text)
{
    QList<int> kept;
    const QString column = filterColumn(item);
    const QStringList all = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DZ"), QStringLiteral("DH"),
                             QStringLiteral("JP")};
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (text.isEmpty()) {
            kept << r;
            continue;
        }
        auto matches = [&](const QString &c) {
            const QString value = rows.text(r, c);
            return c == u"BM" ? value.startsWith(text, Qt::CaseInsensitive) : value.contains(text, Qt::CaseInsensitive);
        };
        bool hit = false;
        if (column.isEmpty()) {
            for (const QString &c : all)
                hit = hit || matches(c);
        } else {
            hit = matches(column);
        }
        if (hit)
            kept << r;
    }
    return kept;
}

// Numbering starts at "001" within the region, with dq as the column that groups the codes.
QString ProposeManufacturerCode(Connection &db, const QString &lastCode, const QString &region)
{
    return NextCode(db, lastCode, region, QStringLiteral("001"), QStringLiteral("dq"), kManufacturerTable);
}

void FillNewManufacturer(RowSet &rows, int row, const QString &code, const QString &region)
{
    rows.setValue(row, u"BM", code);
    rows.setValue(row, u"DQ", region);
    rows.setValue(row, u"QY_FLAG", QStringLiteral("T"));
}

// Reports the first incomplete row in the given order, the code before the region; a default
// MissingField means that all rows pass.
MissingField CheckManufacturerRows(const RowSet &rows, const QList<int> &order)
{
    for (int r : order) {
        const bool noCode = rows.text(r, u"BM").trimmed().isEmpty();
        if (noCode || rows.text(r, u"DQ").trimmed().isEmpty())
            return {r, noCode ? QStringLiteral("编码") : QStringLiteral("地区")};
    }
    return {};
}

QString ManufacturerInUseMessage()
{
    return QStringLiteral("该[生产企业]在[器械资料]中已使用，不能删除！");
}

// Asks and shows the warning itself, for use before a row is deleted. The save makes the same
// check but throws, since it must leave its transaction.
bool ManufacturerInUse(Connection &db, const QString &name)
{
    if (!deviceNames(db, name))
        return false;
    showMessage(MessageKind::Warning, ManufacturerInUseMessage(), QStringLiteral("提示："));
    return true;
}

void SaveManufacturers(Connection &db, RowSet &rows, const PendingRows &pending)
{
    Transaction tx(db);
    const int oldName = rows.indexOf(OriginalColumn(QStringLiteral("MC")));
    // Every deletion is checked before anything is written. A deleted row is a plain list of
    // values in the column order of `rows`, hence the lookup by index and the bounds test. A row
    // never saved has an empty original name and passes.
    for (const QList<QVariant> &d : pending.deleted)
        if (oldName >= 0 && oldName < d.size() && deviceNames(db, d[oldName].toString()))
            throw ServiceError(ManufacturerInUseMessage());
    WritePendingRows(db, kManufacturerTable, QStringLiteral("BM"), ManufacturerColumns(), rows, pending);
    tx.commit();
    // Both originals move on after the commit, so that the next save looks for devices under the
    // name just stored.
    RefreshOriginals(rows, {QStringLiteral("BM"), QStringLiteral("MC")});
}

} // namespace meddesk
