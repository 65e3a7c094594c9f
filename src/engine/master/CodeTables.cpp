/*
 * Serves the code-table editor from loading a list to saving it, with the table, key and column
 * names taken from the description CodeTableInfoOf gives. LoadCodeRows copies each key into a
 * hidden column, and SaveCodeChanges later reads that copy to tell an update from an insert.
 * CheckCodeRows has to run before the save, because it also fills the depth, initials and cleared
 * account fields that the save writes as it finds them. ProposeCode and CanDeleteCode answer the
 * editor's questions while rows are added or removed.
 */
#include "master/CodeTables.h"

#include "base/Messages.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/Codes.h"
#include "services/LikeText.h"
#include "services/PagedList.h"
#include "services/Pinyin.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

const QString kCode = QStringLiteral("编码");
constexpr int kInitialsWidth = 50;

QString missingMessage(const QString &field)
{
    return QStringLiteral("当前行[") + field + QStringLiteral("]还没有填呢！");
}

// Top-level partner categories are numbered within their kind: the kind digit followed by two
// digits, counted over the top-level categories of that kind only, so that a sub-category's
// longer code never leaks into the top level.
QString nextTopPartnerCategory(Connection &db, const QString &lastCode, int kind)
{
    const QString digit = QString::number(kind);
    const RowSet rows = db.select(QStringLiteral("select BM from BM_DWLB where LX = ? and FL = '*' order by %1")
                                      .arg(db.dialect().codeOrder(QStringLiteral("BM"))),
                                  {kind});
    // The rows come in code order, so the last one holds the largest stored code of this kind.
    QString largest = rows.isEmpty() ? QString() : rows.text(rows.rowCount() - 1, u"BM");
    // The list may end in a row not saved yet, which the query can't see. Length is compared
    // before text, so a longer code counts as larger: with "103" stored and "104" last in the
    // list, counting goes on from "104".
    if (lastCode.startsWith(digit) && (lastCode.size() > largest.size() || (lastCode.size() == largest.size() && lastCode > largest)))
        largest = lastCode;
    QString result;
    // With nothing to count from, kind 2 starts at "201".
    if (largest.isEmpty())
        result = digit + QStringLiteral("01");
    else if (largest.startsWith(digit)) {
        // The kind digit is held back and put in front again afterwards, so counting can't turn
        // one kind into another. An empty increment leaves the result empty, and nothing is
        // proposed.
        const QString next = IncrementCodeText(largest.mid(digit.size()));
        if (!next.isEmpty())
            result = digit + next;
    }
    // This test leaves LX out on purpose of the key: a code held by a category of another kind or
    // a lower level also blocks the proposal.
    if (result.isEmpty() || db.exists(QStringLiteral("select 1 from BM_DWLB where BM = ?"), {result}))
        return {};
    return result;
}

// Used for both the select and the insert, so the column order is the one in info.columns; the
// values bound in SaveCodeChanges follow the same order.
QString selectList(const CodeTableInfo &info)
{
    return info.columns.join(QStringLiteral(", "));
}

} // namespace

// The descriptions are function statics, built on the first call and alive until the program ends,
// so callers may keep the reference. Their values are positional and must follow the member order
// of CodeTableInfo. A table that names an initials column needs MC among its columns, since
// CheckCodeRows reads the initials from it.
const CodeTableInfo &CodeTableInfoOf(CodeTable table)
{
    static const CodeTableInfo department{QStringLiteral("BM_BM"), QStringLiteral("BM"),
                                          {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DZ"),
                                           QStringLiteral("DH"), QStringLiteral("LXR"), QStringLiteral("LX"),
                                           QStringLiteral("FL"), QStringLiteral("CC"), QStringLiteral("QY_FLAG"),
                                           QStringLiteral("JP")},
                                          true, true, QStringLiteral("01"), QStringLiteral("JP")};
    static const CodeTableInfo warehouse{QStringLiteral("BM_CK"), QStringLiteral("BM"),
                                         {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DZ"),
                                          QStringLiteral("DH"), QStringLiteral("LXR"), QStringLiteral("CCTJ"),
                                          QStringLiteral("BMBM"), QStringLiteral("QY_FLAG"), QStringLiteral("JP")},
                                         false, false, QStringLiteral("01"), QStringLiteral("JP")};
    static const CodeTableInfo region{QStringLiteral("BM_DQ"), QStringLiteral("BM"),
                                      {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("FL"),
                                       QStringLiteral("QY_FLAG"), QStringLiteral("JP")},
                                      true, false, QStringLiteral("001"), QStringLiteral("JP")};
    static const CodeTableInfo partnerCategory{QStringLiteral("BM_DWLB"), QStringLiteral("BM"),
                                               {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("FL"),
                                                QStringLiteral("CC"), QStringLiteral("LX"), QStringLiteral("QY_FLAG"),
                                                QStringLiteral("JP")},
                                               true, true, QStringLiteral("01"), QStringLiteral("JP")};
    static const CodeTableInfo businessScope{QStringLiteral("BM_JYFW"), QStringLiteral("BM"),
                                             {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")},
                                             false, false, QStringLiteral("0001"), QString()};
    static const CodeTableInfo assetType{QStringLiteral("FA_Type"), QStringLiteral("BM"),
                                         {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")},
                                         false, false, QStringLiteral("01"), QString()};
    static const CodeTableInfo settlement{QStringLiteral("BM_JSFS"), QStringLiteral("BM"),
                                          {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LX"),
                                           QStringLiteral("KMBM"), QStringLiteral("KMQC"), QStringLiteral("KM1BM"),
                                           QStringLiteral("KM2BM"), QStringLiteral("KM3BM"), QStringLiteral("QY_FLAG")},
                                          false, false, QStringLiteral("1"), QString()};
    static const CodeTableInfo pinyin{QStringLiteral("GG_HZ"), QStringLiteral("HZ"),
                                      {QStringLiteral("HZ"), QStringLiteral("SZM")}, false, false, QString(), QString()};
    switch (table) {
    case CodeTable::Department: return department;
    case CodeTable::Warehouse: return warehouse;
    case CodeTable::Region: return region;
    case CodeTable::PartnerCategory: return partnerCategory;
    case CodeTable::BusinessScope: return businessScope;
    case CodeTable::AssetType: return assetType;
    case CodeTable::SettlementMethod: return settlement;
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enum.
    case CodeTable::PinyinTable: break;
    }
    return pinyin;
}

RowSet LoadCodeRows(Connection &db, CodeTable table, const CodeListScope &scope, const LoginContext &ctx)
{
    const CodeTableInfo &info = CodeTableInfoOf(table);
    SqlCondition where;
    QString order = db.dialect().codeOrder(info.key);
    switch (table) {
    case CodeTable::Department:
    case CodeTable::Region:
        where = {QStringLiteral("FL = ?"), {scope.parentCode}};
        break;
    case CodeTable::PartnerCategory:
        where = {QStringLiteral("FL = ? and LX = ?"), {scope.parentCode, scope.partnerKind}};
        break;
    // The constant 1=1 gives the department condition, joined with "and", something to follow.
    case CodeTable::Warehouse:
        where = {QStringLiteral("1=1") + DeptScopeSql(ctx, QStringLiteral("BMBM"), QStringLiteral("and")), {}};
        // The department is bound as a prefix pattern, not as an exact code; "%" means all
        // departments and adds no condition. The escape clause belongs to the pattern and has to
        // stay with it.
        if (scope.parentCode != u"%")
            where = where && SqlCondition{QStringLiteral("BMBM like ?") + kLikeEscapeClause, {PrefixPattern(scope.parentCode)}};
        // Groups the warehouses by department first, then puts each group in code order.
        order = QStringLiteral("BMBM, ") + order;
        break;
    case CodeTable::PinyinTable:
        order = QStringLiteral("HZ");
        break;
    case CodeTable::BusinessScope:
    case CodeTable::AssetType:
    case CodeTable::SettlementMethod:
        break;
    }
    RowSet rows = db.select(QStringLiteral("select %1 from %2%3 order by %4")
                                .arg(selectList(info), info.table, JoinCondition(where.text), order),
                            where.params);
    // The copy is taken before the user can edit anything. Without it, a row whose code changed
    // from "03" to "05" could no longer be traced to its record.
    const int stored = rows.addColumn(kStoredKeyColumn, FieldType::Text);
    const int key = rows.indexOf(info.key);
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, stored, rows.value(r, key));
    return rows;
}

// The switch passes NextCode the column that ties a row to its parent: fl for levelled tables,
// bmbm for warehouses, and empty text for flat tables, which have no parent. The pinyin table gets
// no proposal, as its key is a character and not a number.
QString ProposeCode(Connection &db, CodeTable table, const QString &lastCode, const CodeListScope &scope)
{
    const CodeTableInfo &info = CodeTableInfoOf(table);
    switch (table) {
    case CodeTable::Department:
    case CodeTable::Region:
        return NextCode(db, lastCode, scope.parentCode, info.startText, QStringLiteral("fl"), info.table);
    case CodeTable::PartnerCategory:
        // Top-level categories of all kinds share the parent "*", so they need the count per kind;
        // below the top, the parent's code already separates them.
        if (scope.parentCode == u"*")
            return nextTopPartnerCategory(db, lastCode, scope.partnerKind);
        return NextCode(db, lastCode, scope.parentCode, info.startText, QStringLiteral("fl"), info.table);
    case CodeTable::Warehouse:
        return NextCode(db, lastCode, scope.parentCode, info.startText, QStringLiteral("bmbm"), info.table);
    case CodeTable::BusinessScope:
    case CodeTable::AssetType:
    case CodeTable::SettlementMethod:
        return NextCode(db, lastCode, QString(), info.startText, QString(), info.table);
    case CodeTable::PinyinTable:
        break;
    }
    return {};
}

QStringList DepartmentTypes()
{
    return {kDeptHeadOffice, kDeptOwnStore, kDeptFranchise, kDeptSection};
}

QString DepartmentTypeOf(Connection &db, const QString &code)
{
    if (code == u"*")
        return QStringLiteral("*");
    return db.scalar(QStringLiteral("select LX from BM_BM where BM = ?"), {code}).toString();
}

QString DefaultDepartmentType(const QString &parentType)
{
    // Stores, own or franchised, hold sections; below any other parent, the root and the head
    // office included, the default is an own store.
    return parentType == kDeptOwnStore || parentType == kDeptFranchise ? kDeptSection : kDeptOwnStore;
}

// The root allows a head office or either store type, the head office allows stores and sections,
// and a store allows sections alone. A parent type outside these branches sets no limit beyond the
// type being filled in.
QString DepartmentTypeMessage(const QString &parentType, const QString &type)
{
    if (type.isEmpty())
        return missingMessage(QStringLiteral("部门类型"));
    if (parentType == u"*") {
        if (type != kDeptHeadOffice && type != kDeptOwnStore && type != kDeptFranchise)
            return QStringLiteral("当前行[部门类型]应该是[总部、自营或加盟]");
    } else if (parentType == kDeptHeadOffice) {
        if (type != kDeptOwnStore && type != kDeptFranchise && type != kDeptSection)
            return QStringLiteral("当前行[部门类型]应该是[自营、加盟或科室]");
    } else if (parentType == kDeptOwnStore || parentType == kDeptFranchise) {
        if (type != kDeptSection)
            return QStringLiteral("当前行[部门类型]应该是[科室]");
    }
    return {};
}

QString LevelledCodeMessage(const QString &code, const QString &parentCode)
{
    // The order of the tests decides the message, as "*" and an empty code would also fail the
    // prefix test below a normal parent. Below "01", the code "0203" passes the first two and is
    // told that its first 2 characters must be "01".
    if (code == u"*")
        return QStringLiteral("当前行[编码]不能为[*]！");
    if (code.isEmpty())
        return missingMessage(kCode);
    if (parentCode != u"*" && !code.startsWith(parentCode))
        return QStringLiteral("当前行[编码]的前") + QString::number(parentCode.size()) + QStringLiteral("位必须是[")
               + parentCode + QStringLiteral("]！");
    return {};
}

// Checking and filling share one loop, so rows ahead of an offending one have already received
// their derived values when the check stops. Filling them again on the next check does no harm,
// since each value is worked out afresh. The problem returned carries the RowSet row, not the
// position in `order`.
std::optional<CodeRowProblem> CheckCodeRows(Connection &db, CodeTable table, RowSet &rows, const QList<int> &order,
                                            const CodeCheckScope &scope)
{
    const CodeTableInfo &info = CodeTableInfoOf(table);
    for (int r : order) {
        const QString code = rows.text(r, info.key).trimmed();
        QString message;
        switch (table) {
        case CodeTable::Department: {
            const QString typeMessage = DepartmentTypeMessage(scope.parentType, rows.text(r, u"LX"));
            const QString codeMessage = LevelledCodeMessage(code, scope.parentCode);
            // When both rules fail, the code's message is the one shown.
            message = codeMessage.isEmpty() ? typeMessage : codeMessage;
            break;
        }
        case CodeTable::Region:
        case CodeTable::PartnerCategory:
            message = LevelledCodeMessage(code, scope.parentCode);
            break;
        case CodeTable::Warehouse:
        case CodeTable::BusinessScope:
        case CodeTable::AssetType:
            if (code.isEmpty())
                message = missingMessage(kCode);
            break;
        case CodeTable::SettlementMethod:
            if (code.isEmpty())
                message = missingMessage(kCode);
            else if (rows.value(r, u"LX").isNull() || rows.text(r, u"LX").trimmed().isEmpty())
                message = missingMessage(QStringLiteral("结算方式类型"));
            break;
        case CodeTable::PinyinTable:
            break;
        }
        if (!message.isEmpty())
            return CodeRowProblem{r, message};

        // One depth fits all rows, because the list shows the children of a single selected node.
        if (info.writesDepth)
            rows.setValue(r, u"CC", scope.depth);
        // A method of this kind keeps no default account, so what an earlier kind left in these
        // fields is cleared. The null carries the string type, which keeps the value a text one.
        if (table == CodeTable::SettlementMethod && rows.integer(r, u"LX") == kMultiAccountKind)
            for (const char *field : {"KMBM", "KMQC", "KM1BM", "KM2BM", "KM3BM"})
                rows.setValue(r, QString::fromLatin1(field), QVariant(QMetaType::fromType<QString>()));
        // Worked out from MC at each check, so a renamed row doesn't keep its old initials; the
        // text is cut to 50 characters.
        if (!info.initials.isEmpty())
            rows.setValue(r, info.initials, PinyinInitials(db, rows.text(r, u"MC")).left(kInitialsWidth));
    }
    return std::nullopt;
}

void SaveCodeChanges(Connection &db, CodeTable table, RowSet &rows, const QList<int> &changedRows,
                     const QList<QList<QVariant>> &deletedRows)
{
    const CodeTableInfo &info = CodeTableInfoOf(table);
    const int storedKey = rows.indexOf(kStoredKeyColumn);
    // Without the stored keys, updates and inserts can't be told apart, so the save stops before
    // touching the database.
    if (storedKey < 0)
        throw DbError(QStringLiteral("列表缺少原编码列"));
    // Positions of the stored columns within the RowSet, whose own order may differ. A column the
    // list lacks gives -1, and valuesOf then binds a null for it.
    QList<int> source;
    for (const QString &c : info.columns)
        source << rows.indexOf(c);

    QStringList assignments;
    QStringList marks;
    for (const QString &c : info.columns) {
        assignments << c + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    const QString insertSql = QStringLiteral("insert into %1 (%2) values (%3)").arg(info.table, selectList(info), marks.join(u','));
    // The key is among the assigned columns while the where clause takes the stored key, so an
    // edited code renames the record: a row loaded as "03" and changed to "05" sets BM to "05"
    // where BM is "03".
    const QString updateSql =
        QStringLiteral("update %1 set %2 where %3 = ?").arg(info.table, assignments.join(QStringLiteral(", ")), info.key);
    const QString deleteSql = QStringLiteral("delete from %1 where %2 = ?").arg(info.table, info.key);

    auto valuesOf = [&](int r) {
        QVariantList values;
        for (int c : source)
            values << (c >= 0 ? rows.value(r, c) : QVariant());
        return values;
    };

    {
        Transaction tx(db);
        // Deletions come first, so a changed or new row can take over a deleted row's code. A null
        // key marks a row that never reached the database, and there is nothing to delete for it.
        for (const QList<QVariant> &deleted : deletedRows) {
            const QVariant key = storedKey < deleted.size() ? deleted[storedKey] : QVariant();
            if (!key.isNull())
                db.execute(deleteSql, {key});
        }
        // Changed rows go first, so that a row taking over a code another row gave up finds it free.
        for (int r : changedRows)
            if (!rows.value(r, storedKey).isNull()) {
                QVariantList values = valuesOf(r);
                // The stored key goes last, to match the placeholder in the where clause after
                // those of the assignments.
                values << rows.value(r, storedKey);
                db.execute(updateSql, values);
            }
        for (int r : changedRows)
            if (rows.value(r, storedKey).isNull())
                db.execute(insertSql, valuesOf(r));
        tx.commit();
    }
    // Reached after the commit alone; an error leaves the old stored keys in place, so the save
    // can be tried again. Each row of the list gets its key here, so changedRows must name every
    // new row: one left out would look saved, and its next save would update a record that doesn't
    // exist.
    const int key = rows.indexOf(info.key);
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, storedKey, rows.value(r, key));
}

bool CanDeleteCode(Connection &db, CodeTable table, const QString &code, int partnerKind)
{
    // A row without a code can't be a parent or be referred to, so no query is needed.
    if (code.isEmpty())
        return true;
    auto hasChildren = [&](const QString &sql, const QVariantList &params) { return db.exists(sql, params); };
    switch (table) {
    case CodeTable::Department:
        if (hasChildren(QStringLiteral("select 1 from BM_BM where FL = ?"), {code})) {
            showMessage(MessageKind::Warning, QStringLiteral("请先删除该部门的下级部门！"), QStringLiteral("提示："));
            return false;
        }
        // CheckCodeInUse answers whether the code is used, so its result is turned round here. It
        // is given the column name under which other tables hold a department's code.
        return !CheckCodeInUse(db, QStringLiteral("BMBM"), code, QStringLiteral("部门"));
    case CodeTable::Region:
        if (hasChildren(QStringLiteral("select 1 from BM_DQ where FL = ?"), {code})) {
            showMessage(MessageKind::Warning, QStringLiteral("请先删除该地区所属的子类！"), QStringLiteral("提示："));
            return false;
        }
        return true;
    case CodeTable::PartnerCategory:
        // The kind is part of the test, so the caller has to pass the category's own kind; the
        // default of 0 would look for children of kind 0.
        if (hasChildren(QStringLiteral("select 1 from BM_DWLB where FL = ? and LX = ?"), {code, partnerKind})) {
            showMessage(MessageKind::Warning, QStringLiteral("请先删除该类别的下级类别！"), QStringLiteral("提示："));
            return false;
        }
        return true;
    case CodeTable::Warehouse:
        return !CheckCodeInUse(db, QStringLiteral("CKBM"), code, QStringLiteral("仓库"));
    case CodeTable::SettlementMethod:
        return !CheckCodeInUse(db, QStringLiteral("JSFSBM"), code, QStringLiteral("结算方式"));
    case CodeTable::BusinessScope:
    case CodeTable::AssetType:
    case CodeTable::PinyinTable:
        break;
    }
    return true;
}

RowSet SettlementKindList()
{
    RowSet kinds({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}});
    for (const QString &code : PaymentKindCodes().split(u',', Qt::SkipEmptyParts))
        kinds.appendRow({code, PaymentKindName(code)});
    return kinds;
}

RowSet SettlementAccountList(Connection &db)
{
    // Leaving out negative CC values also keeps the indent width below from going negative.
    RowSet rows = db.select(QStringLiteral("select ID, BM, MC, QC, CC from BM_KM where CC >= 0 order by %1")
                                .arg(db.dialect().codeOrder(QStringLiteral("BM"))));
    // The indent goes into the loaded copy of MC, for display: an account with CC 2 gets four
    // blanks before its name. QC stays as stored.
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, u"MC", QString(static_cast<int>(rows.integer(r, u"CC")) * 2, u' ') + rows.text(r, u"MC"));
    return rows;
}

QStringList SplitAccountPath(const QString &id)
{
    return id.split(u',', Qt::SkipEmptyParts);
}

// For a path of two codes, KM1BM and KM2BM take them, KM3BM is set to null and KMBM takes the
// second. Writing the unused levels as null removes what a deeper account chosen earlier left
// there. A path longer than three still gives KMBM its last code, while the levels hold the first
// three; an empty path clears all four.
void ApplyAccountPath(RowSet &rows, int row, const QStringList &path, const QString &fullName)
{
    rows.setValue(row, u"KMQC", fullName);
    const QStringList levels{QStringLiteral("KM1BM"), QStringLiteral("KM2BM"), QStringLiteral("KM3BM")};
    for (int i = 0; i < levels.size(); ++i)
        rows.setValue(row, levels[i], i < path.size() ? QVariant(path[i]) : QVariant(QMetaType::fromType<QString>()));
    rows.setValue(row, u"KMBM", path.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(path.last()));
}

} // namespace meddesk
