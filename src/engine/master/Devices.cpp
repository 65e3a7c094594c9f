
/*
 * Loads, edits and saves the device list and its category tree as row sets held in memory. A list
 * condition is built first and then opened page by page, through the trigram index where that can
 * serve the search. Each loaded row carries a copy of its code as stored, by which a later save
 * tells new rows from changed ones and finds the latter even after their code was edited. Devices
 * and categories go through the same pending-write routine in one transaction, and the copies are
 * renewed once it has committed. The remaining functions propose codes, fill and check rows, and
 * serve lookups.
 */
#include "master/Devices.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "master/DeviceCounts.h"
#include "master/DeviceSearch.h"
#include "services/CategoryTree.h"
#include "services/Codes.h"
#include "services/LikeText.h"
#include "services/Pinyin.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

const QString kDeviceTable = QStringLiteral("BM_SP");
const QString kCategoryTable = QStringLiteral("BM_SPLB");

QString columnList(const QStringList &fields)
{
    return fields.join(u',');
}

// Copies BM into the stored-key column, adding that column when it isn't there yet. Call it when
// the rows agree with the database, after a load or a committed save; calling it earlier would
// lose the old code that the update needs.
void keepStoredKey(RowSet &rows)
{
    int to = rows.indexOf(kDeviceStoredKey);
    if (to < 0)
        to = rows.addColumn(kDeviceStoredKey, FieldType::Text);
    const int from = rows.indexOf(u"BM");
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, to, from >= 0 ? rows.value(r, from) : QVariant());
}

// A deleted row arrives as a bare list of values in the column order of rows, so the key is found
// by position. A list too short for that column gives an empty key, which writePending takes as a
// row that was never stored.
QString storedKeyOf(const RowSet &rows, const QList<QVariant> &values)
{
    const int i = rows.indexOf(kDeviceStoredKey);
    return i >= 0 && i < values.size() ? values[i].toString() : QString();
}

// Deletions first, then changed rows, then inserts (so that a code given up by a changed row
// may be taken by a new one); the caller holds the transaction.
void writePending(Connection &db, const QString &table, const QStringList &fields, const RowSet &rows,
                  const QList<int> &changed, const QList<QList<QVariant>> &deleted)
{
    for (const QList<QVariant> &d : deleted) {
        const QString key = storedKeyOf(rows, d);
        if (!key.isEmpty())
            db.execute(QStringLiteral("delete from %1 where BM = ?").arg(table), {key});
    }
    // The same field order serves the set list, the column list and the values, which is what
    // keeps each value on its own column.
    QStringList sets;
    QStringList marks;
    for (const QString &f : fields) {
        sets << f + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    const QString update = QStringLiteral("update %1 set %2 where BM = ?").arg(table, sets.join(u','));
    const QString insert =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columnList(fields), marks.join(u','));
    // Numbers as their columns store them.
    const StoredRow stored(table, fields);
    // A field the row set has no column for is written as null, on updates too, so rows to be
    // changed must carry every field whose stored value should survive.
    auto valuesOf = [&](int r) {
        QVariantList params;
        for (int i = 0; i < fields.size(); ++i)
            params << (rows.hasColumn(fields[i]) ? stored.value(i, rows.value(r, fields[i])) : QVariant());
        return params;
    };
    QList<int> inserts;
    for (int r : changed) {
        // The key is the code as stored, not the one on screen: a row changed from "0101" to
        // "0105" updates where BM is "0101". An empty key marks a new row, held back until the
        // updates are done.
        const QString key = rows.text(r, kDeviceStoredKey);
        if (key.isEmpty()) {
            inserts << r;
            continue;
        }
        QVariantList params = valuesOf(r);
        params << key;
        // No row matched, so the stored code is gone. The exception leaves before the caller's
        // commit, so none of the pending changes are kept.
        if (db.execute(update, params) == 0)
            throw DbError(QStringLiteral("编码[%1]的记录已被其他用户删除！").arg(key));
    }
    for (int r : inserts)
        db.execute(insert, valuesOf(r));
}

// The code must match exactly while the name and JP need only contain the text. The third
// placeholder is used twice, once for each like.
RowSet lookupByCodeOrName(Connection &db, const QString &table, const QString &columns, const QString &text)
{
    return db.select(QStringLiteral("select %1 from %2 where BM = ? or MC like ?%3 or %4%3 order by BM")
                         .arg(columns, table, kLikeEscapeClause, db.dialect().likeInsensitive(QStringLiteral("JP"))),
                     {text, ContainsPattern(text), ContainsPattern(text)});
}

} // namespace

// This one list drives the select, the insert and the update of BM_SP as well as the row copy, so
// a name added here takes part in all of them and must be a column of that table.
const QStringList &DeviceFields()
{
    static const QStringList fields = {
        QStringLiteral("BM"),     QStringLiteral("TM"),     QStringLiteral("MC"),      QStringLiteral("XHGG"),
        QStringLiteral("CLMC"),   QStringLiteral("SCCJ"),   QStringLiteral("XKZH"),    QStringLiteral("ZCZH"),
        QStringLiteral("PZWH"),   QStringLiteral("BZWH"),   QStringLiteral("YXQX"),    QStringLiteral("JXQX"),
        QStringLiteral("JLDW"),   QStringLiteral("MJSL"),   QStringLiteral("MIN_KC"),  QStringLiteral("MAX_KC"),
        QStringLiteral("RT"),     QStringLiteral("JJ"),     QStringLiteral("PFJ"),     QStringLiteral("LSJ"),
        QStringLiteral("P1"),     QStringLiteral("P2"),     QStringLiteral("P3"),      QStringLiteral("P4"),
        QStringLiteral("P5"),     QStringLiteral("GZJ"),    QStringLiteral("FD_PFJ"),  QStringLiteral("FD_LSJ"),
        QStringLiteral("FD1"),    QStringLiteral("FD2"),    QStringLiteral("FD3"),     QStringLiteral("FD4"),
        QStringLiteral("FD5"),    QStringLiteral("TCL_LR"), QStringLiteral("TCL_JE"),  QStringLiteral("TCL_SL"),
        QStringLiteral("YJBM"),   QStringLiteral("BZGG"),   QStringLiteral("JFGZ"),    QStringLiteral("ZPCX"),
        QStringLiteral("BYFS"),   QStringLiteral("CCTJ"),   QStringLiteral("YSTJ"),    QStringLiteral("ZCSB"),
        QStringLiteral("CPBZ"),   QStringLiteral("JYFL"),   QStringLiteral("GLFL"),    QStringLiteral("PWXQ"),
        QStringLiteral("CB_FLAG"), QStringLiteral("ZP_FLAG"), QStringLiteral("DZ_FLAG"), QStringLiteral("QY_FLAG"),
        QStringLiteral("HWBH"),   QStringLiteral("JP"),     QStringLiteral("GHSBM"),   QStringLiteral("GHSMC"),
        QStringLiteral("BJ"),     QStringLiteral("LB"),
    };
    return fields;
}

// These columns exist under the same names in BM_SPLB and BM_SP; UpdateDevicesFromCategories
// relies on that when it carries a category's values over to its devices.
const QStringList &CategoryDefaultFields()
{
    static const QStringList fields = {QStringLiteral("FD_PFJ"), QStringLiteral("FD_LSJ"), QStringLiteral("FD1"),
                                       QStringLiteral("FD2"),    QStringLiteral("FD3"),    QStringLiteral("FD4"),
                                       QStringLiteral("FD5"),    QStringLiteral("TCL_LR"), QStringLiteral("TCL_JE"),
                                       QStringLiteral("TCL_SL")};
    return fields;
}

const QStringList &DeviceCategoryFields()
{
    static const QStringList fields = [] {
        QStringList f = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("FL"), QStringLiteral("CC")};
        f << CategoryDefaultFields() << QStringLiteral("QY_FLAG") << QStringLiteral("JP");
        return f;
    }();
    return fields;
}

SqlCondition DeviceListCondition(const QString &categoryCode, bool inUseOnly, bool maySeeAll, const QString &filterItem,
                                 const QString &filterText)
{
    SqlCondition cond;
    if (categoryCode == u"??")
        cond = {QStringLiteral("LB is null"), {}};
    else if (categoryCode == u"@@")
        cond = {QStringLiteral("LB = ?"), {QStringLiteral("%")}};
    else if (!categoryCode.isEmpty() && categoryCode != kTreeRootAll)
        cond = {QStringLiteral("LB like ?") + kLikeEscapeClause, {PrefixPattern(categoryCode)}};
    if (inUseOnly)
        cond = cond && SqlCondition{QStringLiteral("QY_FLAG = ?"), {QStringLiteral("T")}};
    if (!maySeeAll)
        cond = cond && SqlCondition{QStringLiteral("(BJ is null or BJ <> ?)"), {QStringLiteral("*")}};
    // The filter is bracketed before it is joined, so that the conditions on category and marks
    // apply to the whole of it.
    const SqlCondition filter = filterText.isEmpty() ? SqlCondition{} : GoodsFilterSql(filterItem, filterText);
    if (!filter.isEmpty())
        cond = cond && filter.bracketed();
    // The kept counts know just the in-use and hidden marks, so they can stand in for counting
    // when neither a category nor a filter narrows the list.
    const bool wholeList = categoryCode.isEmpty() || categoryCode == kTreeRootAll;
    if (wholeList && filter.isEmpty())
        cond.keptCount = KeptDeviceCountQuery(inUseOnly, maySeeAll);
    // Handed on beside the condition so that OpenDevicePage can look for index candidates; the
    // condition is complete without it.
    if (!filter.isEmpty())
        cond.searchText = filterText;
    return cond;
}

RowSet OpenDevicePage(Connection &db, const SqlCondition &condition, int pageSize, int page, int &recordCount,
                      int &pageCount)
{
    // Done before the count is read, so that the sum runs over few rows.
    if (!condition.keptCount.isEmpty())
        CompactDeviceCounts(db);
    // An empty match means the index can't serve this text, or that there is none to look for; the
    // plain condition is then used alone.
    const QString match = condition.searchText.isEmpty() ? QString() : DeviceSearchMatch(db, condition.searchText);
    RowSet rows;
    if (match.isEmpty()) {
        rows = OpenPagedList(db, kDeviceTable, QStringLiteral("BM"), pageSize, page, condition, columnList(DeviceFields()),
                             recordCount, pageCount);
    } else {
        // The search's own condition over the candidates of the index of trigrams: the same rows.
        const SqlCondition indexed =
            condition.bracketed()
            && SqlCondition{QStringLiteral("rowid in (select rowid from BM_SP_SS where BM_SP_SS match ?)"), {match}};
        // Without a page size there is nothing to choose between, so the candidates are read
        // directly.
        if (pageSize <= 0) {
            rows = OpenPagedList(db, kDeviceTable, QStringLiteral("BM"), 0, page, indexed, columnList(DeviceFields()),
                                 recordCount, pageCount);
        } else if ((recordCount = CountListRowsFrom(db, kDeviceTable, indexed)) == 0) {
            // No page is read here, so rows has no columns yet and the fallback below supplies
            // them.
            pageCount = 0;
        } else {
            // Rounds up: 41 devices at 20 to a page give (41 + 19) / 20 = 3 pages.
            pageCount = (recordCount + pageSize - 1) / pageSize;
            // A page of many matches comes soonest reading in code order; one of few from the
            // candidates, sorted.
            const double every = db.scalar(KeptDeviceCountQuery(false, true)).toDouble();
            // Reading in code order passes about every * pageSize * page / recordCount devices to
            // fill the page, against recordCount candidates to sort. With 1,000,000 devices and
            // page 1 of 20 the limit is 20,000,000: 5,000 matches (25,000,000) read in code order,
            // 1,000 matches (1,000,000) go by the candidates. The arithmetic is in double because
            // the square of a large count would overflow an int.
            const bool dense = double(recordCount) * recordCount >= every * pageSize * page;
            rows = OpenListPage(db, kDeviceTable, QStringLiteral("BM"), pageSize, page, dense ? condition : indexed,
                                columnList(DeviceFields()));
        }
    }
    if (rows.columnCount() == 0) {
        // An empty result still carries the list's columns, so that rows can be added to it.
        rows = db.select(QStringLiteral("select %1 from BM_SP where 1 = 0").arg(columnList(DeviceFields())));
    }
    // Every path ends here, so an empty list has the stored-key column too and rows added to it
    // later count as new.
    keepStoredKey(rows);
    return rows;
}

// A row number out of range, such as -1 for no current row, gives blank defaults, which
// FillNewDevice replaces with its own.
DeviceDefaults DefaultsFromRow(const RowSet &rows, int row)
{
    DeviceDefaults d;
    if (row < 0 || row >= rows.rowCount())
        return d;
    d.unit = rows.text(row, u"JLDW");
    d.shelfLife = rows.value(row, u"YXQX");
    d.nearExpiry = rows.value(row, u"JXQX");
    d.costing = rows.text(row, u"CB_FLAG");
    return d;
}

// Gives the message to show, or an empty text when a device may be added. Devices belong in the
// lowest categories, so a node with children is refused as well.
QString DeviceInsertRefusal(const QString &nodeData, const QString &nodeCaption, bool hasSubCategories)
{
    // The root and the nodes of uncategorised devices are no category a device can be put in.
    if (nodeData.isEmpty() || nodeData == u"%" || nodeData == u"??" || nodeData == u"@@")
        return QStringLiteral("请先在左侧窗口中选择具体的[") + nodeCaption + QStringLiteral("]！");
    if (hasSubCategories)
        return QStringLiteral("请先在左侧窗口中选择[") + nodeCaption + QStringLiteral("]的最下一级类别！");
    return {};
}

QString ProposeDeviceCode(Connection &db, const QString &lastCode, const QString &category)
{
    return NextCode(db, lastCode, category, QStringLiteral("0001"), QStringLiteral("lb"), kDeviceTable);
}

// Writes to the database at once, outside the pending changes that SaveDevices collects.
void SetDeviceShelfPosition(Connection &db, const QString &code, const QString &position)
{
    db.execute(QStringLiteral("update BM_SP set HWBH = ? where BM = ?"), {position, code});
}

bool CategoryHasChildren(Connection &db, const QString &code)
{
    return db.exists(QStringLiteral("select 1 from BM_SPLB where FL = ?"), {code});
}

// An empty code is stored as null, for the user to fill in before CheckDeviceRows lets the row
// through. Shelf life and near-expiry are set under batch costing alone, falling back to 360 and
// 30; under another costing both fields are left as they are.
void FillNewDevice(RowSet &rows, int row, const QString &code, const QString &category, const DeviceDefaults &defaults)
{
    rows.setValue(row, u"BM", code.isEmpty() ? QVariant() : QVariant(code));
    rows.setValue(row, u"LB", category);
    rows.setValue(row, u"JLDW", defaults.unit.isEmpty() ? QVariant() : QVariant(defaults.unit));
    const QString costing = defaults.costing.isEmpty() ? kCostingBatch : defaults.costing;
    rows.setValue(row, u"CB_FLAG", costing);
    rows.setValue(row, u"ZP_FLAG", QStringLiteral("F"));
    rows.setValue(row, u"DZ_FLAG", QStringLiteral("T"));
    rows.setValue(row, u"QY_FLAG", QStringLiteral("T"));
    if (costing == kCostingBatch) {
        rows.setValue(row, u"YXQX", defaults.shelfLife.isNull() ? QVariant(360) : defaults.shelfLife);
        rows.setValue(row, u"JXQX", defaults.nearExpiry.isNull() ? QVariant(30) : defaults.nearExpiry);
    }
}

void CompleteImportedDevices(Connection &db, RowSet &rows, int firstRow, const QString &nodeData)
{
    // Just a real category node overrides LB. On the root, the uncategorised nodes and the tree's
    // command nodes, imported rows keep the category they came with.
    const bool category = !nodeData.isEmpty() && nodeData != kTreeRootAll && nodeData != kTreeRootTop && nodeData != u"??"
                          && nodeData != u"@@" && nodeData != kAddNewCodeNode && nodeData != kRefreshTreeViewNode;
    for (int r = std::max(0, firstRow); r < rows.rowCount(); ++r) {
        if (category)
            rows.setValue(r, u"LB", nodeData);
        rows.setValue(r, u"QY_FLAG", QStringLiteral("T"));
        // An imported JP is kept; it is derived from the name when it is empty and there is a name
        // to derive it from.
        if (rows.text(r, u"JP").isEmpty() && !rows.text(r, u"MC").isEmpty())
            ApplyDeviceFieldRule(db, rows, r, QStringLiteral("MC"));
    }
}

bool DeviceCodeExists(Connection &db, const QString &code)
{
    return db.exists(QStringLiteral("select 1 from BM_SP where BM = ?"), {code});
}

// Updates the field that depends on the one just edited: MC sets JP, cut to 50 characters, and JJ
// is copied to GZJ. Returns true when another field was set, false for a field without a rule.
bool ApplyDeviceFieldRule(Connection &db, RowSet &rows, int row, const QString &field)
{
    if (field.compare(u"MC", Qt::CaseInsensitive) == 0) {
        rows.setValue(row, u"JP", PinyinInitials(db, rows.text(row, u"MC")).left(50));
        return true;
    }
    if (field.compare(u"JJ", Qt::CaseInsensitive) == 0) {
        rows.setValue(row, u"GZJ", rows.value(row, u"JJ"));
        return true;
    }
    return false;
}

RowSet FindManufacturers(Connection &db, const QString &text)
{
    return lookupByCodeOrName(db, QStringLiteral("BM_SCCJ"), QStringLiteral("BM, MC, XKZH"), text);
}

RowSet FindUnits(Connection &db, const QString &text)
{
    return lookupByCodeOrName(db, QStringLiteral("BM_JLDW"), QStringLiteral("BM, MC"), text);
}

RowSet FindGiftSchemes(Connection &db, const QString &text)
{
    return lookupByCodeOrName(db, QStringLiteral("BM_ZPCX"), QStringLiteral("BM, MC"), text);
}

// Unlike the other lookups this doesn't search MC: a supplier is found by its exact code or by
// part of its JP.
RowSet FindSuppliers(Connection &db, const QString &text)
{
    return db.select(QStringLiteral("select BM, MC from BM_WLDW where BM = ? or %2%1 order by BM")
                         .arg(kLikeEscapeClause, db.dialect().likeInsensitive(QStringLiteral("JP"))),
                     {text, ContainsPattern(text)});
}

QString GiftSchemeName(Connection &db, const QString &code)
{
    if (code.isEmpty())
        return {};
    return db.scalar(QStringLiteral("select MC from BM_ZPCX where BM = ?"), {code}).toString();
}

// BM is left out so that a paste can't duplicate the code. The stored key isn't among DeviceFields
// either, so the target row keeps its own identity as new or stored.
DeviceRowCopy CopyDeviceRow(const RowSet &rows, int row)
{
    DeviceRowCopy copy;
    for (const QString &f : DeviceFields())
        if (f != u"BM" && rows.hasColumn(f))
            copy.insert(f, rows.value(row, f));
    return copy;
}

void PasteDeviceRow(Connection &db, RowSet &rows, int row, const DeviceRowCopy &copy)
{
    for (auto it = copy.cbegin(); it != copy.cend(); ++it)
        if (rows.hasColumn(it.key()))
            rows.setValue(row, it.key(), it.value());
    // The rules run after all values are in, since the copy's own JP and GZJ would otherwise
    // overwrite their results. A copy with JJ 10 and GZJ 12 therefore ends with GZJ 10.
    if (copy.contains(QStringLiteral("MC")))
        ApplyDeviceFieldRule(db, rows, row, QStringLiteral("MC"));
    if (copy.contains(QStringLiteral("JJ")))
        ApplyDeviceFieldRule(db, rows, row, QStringLiteral("JJ"));
}

// Stops at the first gap, in the order given, and reports its row so that the caller can go there.
// SaveDevices reads a row of 0 or more as a failed check, so the row must stay negative when all
// is filled in.
ListSaveResult CheckDeviceRows(const RowSet &rows, const QList<int> &order)
{
    ListSaveResult result;
    for (int r : order) {
        QString caption;
        if (rows.text(r, u"BM").trimmed().isEmpty())
            caption = QStringLiteral("器械编码");
        else if (rows.text(r, u"SCCJ").trimmed().isEmpty())
            caption = QStringLiteral("生产企业");
        else if (rows.text(r, u"LB").trimmed().isEmpty())
            caption = QStringLiteral("类别");
        if (!caption.isEmpty()) {
            result.row = r;
            result.message = QStringLiteral("当前行的[") + caption + QStringLiteral("]还没有填呢！");
            return result;
        }
    }
    return result;
}

// The right is checked first, then the rows, and the database is written to last. A database or
// number range error comes back as a message with saved unset, and the rows keep their old stored
// keys, so the same save can be tried again.
ListSaveResult SaveDevices(Connection &db, const LoginContext &ctx, RowSet &rows, const QList<int> &order,
                           const QList<int> &changed, const QList<QList<QVariant>> &deleted)
{
    if (IsRightDenied(ctx, QStringLiteral("SPTZ"), RightNotice::Warn, &db)) {
        ListSaveResult denied;
        denied.denied = true;
        return denied;
    }
    ListSaveResult result = CheckDeviceRows(rows, order);
    if (result.row >= 0)
        return result;
    try {
        Transaction tx(db);
        writePending(db, kDeviceTable, DeviceFields(), rows, changed, deleted);
        tx.commit();
    } catch (const DbError &e) {
        result.message = e.message();
        return result;
    } catch (const NumberRangeError &e) {
        result.message = e.message();
        return result;
    }
    // After the commit the codes on screen are the stored ones; without this, saving a new row
    // again would insert it twice.
    keepStoredKey(rows);
    result.saved = true;
    return result;
}

// A row without a code can't be referred to yet, so it counts as not in use.
bool DeviceInUse(Connection &db, const QString &code)
{
    if (code.isEmpty())
        return false;
    return CheckCodeInUse(db, QStringLiteral("SPBM"), code, QStringLiteral("器械"));
}

RowSet LoadSubCategories(Connection &db, const QString &parentCode)
{
    RowSet rows = db.select(QStringLiteral("select %1 from BM_SPLB where FL = ? order by BM")
                                .arg(columnList(DeviceCategoryFields())),
                            {parentCode});
    keepStoredKey(rows);
    return rows;
}

QString ProposeCategoryCode(Connection &db, const QString &lastCode, const QString &parentCode)
{
    return NextCode(db, lastCode, parentCode, QStringLiteral("01"), QStringLiteral("fl"), kCategoryTable);
}

bool CategoryCodeExists(Connection &db, const QString &code)
{
    return db.exists(QStringLiteral("select 1 from BM_SPLB where BM = ?"), {code});
}

// Later tests replace the message of earlier ones, so an empty code under parent "01" is reported
// as not filled in rather than as a wrong prefix. Under "01" the code "0103" passes and "0203" is
// refused; the top level, whose parent is "*", asks for no prefix.
QString CategoryCodeMessage(const QString &code, const QString &parentCode)
{
    QString message;
    if (parentCode != u"*" && !code.startsWith(parentCode))
        message = QStringLiteral("当前行[编码]的前%1位必须是[").arg(parentCode.size()) + parentCode + QStringLiteral("]！");
    if (code.isEmpty())
        message = QStringLiteral("当前行[编码]还没有填呢！");
    if (code == u"*")
        message = QStringLiteral("当前行[编码]不能为[*]！");
    return message;
}

// Subcategories are reported before devices. The device test goes by prefix, so it also finds
// devices filed under longer codes that begin with this one.
QString CategoryDeleteRefusal(Connection &db, const QString &code)
{
    if (code.isEmpty())
        return {};
    if (db.exists(QStringLiteral("select 1 from BM_SPLB where FL = ?"), {code}))
        return QStringLiteral("请先删除该类别的下级类别！");
    if (db.exists(QStringLiteral("select 1 from BM_SP where LB like ?%1").arg(kLikeEscapeClause), {PrefixPattern(code)}))
        return QStringLiteral("请先删除该器械类别所属的器械资料！");
    return {};
}

// All rows in order are checked before any is altered, so a refused code leaves the row set
// untouched. The fields filled in for changed rows stay in the row set even if the write then
// fails.
ListSaveResult SaveCategories(Connection &db, RowSet &rows, const QList<int> &order, const QList<int> &changed,
                              const QList<QList<QVariant>> &deleted, const QString &parentCode, int depth)
{
    ListSaveResult result;
    for (int r : order) {
        const QString message = CategoryCodeMessage(rows.text(r, u"BM"), parentCode);
        if (!message.isEmpty()) {
            result.row = r;
            result.message = message;
            return result;
        }
    }
    for (int r : changed) {
        rows.setValue(r, u"CC", depth);
        // A parent or JP already present is kept; the blanks alone are filled.
        if (rows.text(r, u"FL").isEmpty())
            rows.setValue(r, u"FL", parentCode);
        if (rows.text(r, u"JP").isEmpty() && !rows.text(r, u"MC").isEmpty())
            rows.setValue(r, u"JP", PinyinInitials(db, rows.text(r, u"MC")).left(50));
    }
    try {
        Transaction tx(db);
        writePending(db, kCategoryTable, DeviceCategoryFields(), rows, changed, deleted);
        tx.commit();
    } catch (const DbError &e) {
        result.message = e.message();
        return result;
    } catch (const NumberRangeError &e) {
        result.message = e.message();
        return result;
    }
    keepStoredKey(rows);
    result.saved = true;
    return result;
}

// Copies the categories' default values to their devices, all in one transaction. A DbError isn't
// caught here but passes to the caller before the commit. The result counts the categories
// applied, not the devices changed.
int UpdateDevicesFromCategories(Connection &db, const RowSet &rows, const QList<int> &order)
{
    int applied = 0;
    Transaction tx(db);
    // Going from last to first lets the earlier row win where prefixes overlap: with "01" before
    // "0102", devices of "0102" get its values first and then those that "01" has set.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const int r = *it;
        const QString code = rows.text(r, u"BM");
        if (code.isEmpty())
            continue;
        QStringList sets;
        QVariantList params;
        for (const QString &f : CategoryDefaultFields()) {
            const QVariant v = rows.value(r, f);
            // A default left null is skipped, so the devices keep their own value in that field.
            if (v.isNull())
                continue;
            sets << f + QStringLiteral(" = ?");
            params << v;
        }
        if (sets.isEmpty())
            continue;
        // The pattern comes after the set values because its placeholder stands last in the
        // statement.
        params << PrefixPattern(code);
        db.execute(QStringLiteral("update BM_SP set %1 where LB like ?%2").arg(sets.join(u','), kLikeEscapeClause),
                   params);
        ++applied;
    }
    tx.commit();
    return applied;
}

} // namespace meddesk
