/*
 * Maintains the chart of accounts in BM_KM, a tree whose IDs spell out the path of codes from the
 * top. A node read by ReadAccountParent supplies the code prefix, full name and side that new rows
 * inherit, whether typed or taken from master data. The editing steps change only the RowSet;
 * CheckAccountRows and the refusal functions return texts and write nothing, so the caller has to
 * ask them before SaveAccountList. The save rebuilds the derived columns and carries changes down
 * to the sub-accounts in one transaction.
 */
#include "ledger/Accounts.h"

#include "services/Codes.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QHash>

#include <algorithm>

namespace meddesk {

namespace {

// SaveAccountList binds its values in this order for the insert, and its update statement repeats
// the order, so a column added here has to be added in both places.
const QString kColumns = QStringLiteral("ID, BM, MC, QC, FL, CC, FX, LX, FZ_DW, FZ_BM, FZ_YG, QY_FLAG");
const QStringList kAuxFlags = {QStringLiteral("FZ_DW"), QStringLiteral("FZ_BM"), QStringLiteral("FZ_YG")};

QString flagText(const RowSet &rows, int row, const QString &field)
{
    return rows.text(row, field) == u"T" ? QStringLiteral("T") : QStringLiteral("F");
}

// Counts the codes in the path: "1001,1001001" has one comma and gives 2. CC is one less than
// this, so a top-level account has depth 1 and CC 0.
int depthOfId(const QString &id)
{
    return static_cast<int>(id.count(u',')) + 1;
}

} // namespace

const QList<AccountCategory> &AccountCategories()
{
    static const QList<AccountCategory> categories = {
        {QStringLiteral("1"), QStringLiteral("资产类"), QStringLiteral("借")},
        {QStringLiteral("2"), QStringLiteral("负债类"), QStringLiteral("贷")},
        {QStringLiteral("3"), QStringLiteral("权益类"), QStringLiteral("贷")},
        {QStringLiteral("4"), QStringLiteral("成本类"), QStringLiteral("借")},
        {QStringLiteral("5"), QStringLiteral("损益类"), QStringLiteral("贷")},
    };
    return categories;
}

QString AccountCategoryTabCaption(int index)
{
    const AccountCategory &c = AccountCategories().at(index);
    return u'&' + c.number + u'.' + c.name;
}

const QStringList &AccountTypes()
{
    static const QStringList types = {
        QStringLiteral("流动资产"), QStringLiteral("长期资产"),     QStringLiteral("流动负债"),
        QStringLiteral("长期负债"), QStringLiteral("所有者权益"),   QStringLiteral("成本"),
        QStringLiteral("营业收入"), QStringLiteral("营业成本及税金"), QStringLiteral("期间费用"),
        QStringLiteral("其它收益"), QStringLiteral("其它损失"),     QStringLiteral("所得税"),
        QStringLiteral("其它类型"),
    };
    return types;
}

int EnsureAccountCategories(Connection &db)
{
    Transaction tx(db);
    int added = 0;
    for (const AccountCategory &c : AccountCategories()) {
        // A category row that exists is left as it is, so a second run adds nothing and renamed
        // categories keep their names.
        if (db.exists(QStringLiteral("select ID from BM_KM where ID = ?"), {c.number}))
            continue;
        // The '*' in FL marks the row as a category, which is how BalanceTableRows leaves it out;
        // accounts directly under it carry its number in FL.
        db.execute(QStringLiteral("insert into BM_KM (ID, BM, MC, QC, FL, CC, FX, QY_FLAG) values (?, ?, ?, ?, '*', 0, ?, 'T')"),
                   {c.number, c.number, QStringLiteral("<<") + c.name + QStringLiteral(">>"),
                    QStringLiteral("<<") + c.name + QStringLiteral(">>"), c.direction});
        ++added;
    }
    tx.commit();
    return added;
}

AccountParent ReadAccountParent(Connection &db, const QString &nodeId, bool root)
{
    AccountParent p;
    p.id = nodeId;
    // The root's ID is a bare category number such as "1", which depthOfId would count as depth 1
    // like a top-level account, so the caller has to say which it is.
    p.depth = root ? 0 : depthOfId(nodeId);
    const RowSet rs = db.select(QStringLiteral("select BM, QC, FX from BM_KM where ID = ?"), {nodeId});
    if (!rs.isEmpty()) {
        p.code = rs.text(0, u"BM");
        p.fullName = rs.text(0, u"QC");
        p.direction = rs.text(0, u"FX");
    }
    return p;
}

RowSet ListAccountChildren(Connection &db, const QString &parentId)
{
    return db.select(QStringLiteral("select ") + kColumns + QStringLiteral(" from BM_KM where FL = ? order by ")
                         + db.dialect().codeOrder(QStringLiteral("BM")),
                     {parentId});
}

QString AddAccountRefusal(const AccountParent &parent)
{
    return parent.depth >= 3 ? QStringLiteral("科目编码不能超过三级！") : QString();
}

QString ProposeAccountCode(const AccountParent &parent, const QString &lastChildCode)
{
    if (lastChildCode.isEmpty())
        return parent.code + QStringLiteral("001");
    const QString p = parent.code;
    // Only the part after the parent's code is counted up, so a carry cannot run into the prefix:
    // under "1001", "1001009" is split into "1001" and "009". A last code without that prefix is
    // counted up whole.
    if (!p.isEmpty() && lastChildCode.startsWith(p) && lastChildCode.size() > p.size()) {
        const QString next = IncrementCodeText(lastChildCode.mid(p.size()));
        return next.isEmpty() ? QString() : p + next;
    }
    return IncrementCodeText(lastChildCode);
}

int AppendAccountRow(RowSet &rows, const AccountParent &parent, const QString &code, const QString &name)
{
    // ID stays unset, which SaveAccountList reads as a row to insert.
    const int r = rows.appendRow();
    rows.setValue(r, u"BM", code);
    if (!name.isEmpty())
        rows.setValue(r, u"MC", name);
    rows.setValue(r, u"FL", parent.id);
    rows.setValue(r, u"FX", parent.direction);
    for (const QString &f : kAuxFlags)
        rows.setValue(r, f, QStringLiteral("F"));
    rows.setValue(r, u"QY_FLAG", QStringLiteral("T"));
    return r;
}

void SetAuxiliaryFlag(RowSet &rows, int row, const QString &field, bool on)
{
    rows.setValue(row, field, on ? QStringLiteral("T") : QStringLiteral("F"));
    if (!on)
        return;
    for (const QString &f : kAuxFlags)
        if (f.compare(field, Qt::CaseInsensitive) != 0)
            rows.setValue(row, f, QStringLiteral("F"));
}

AccountRowProblem CheckAccountRows(const AccountParent &parent, const RowSet &rows)
{
    // Holds the category numbers as one string, and contains looks for a substring, so the test
    // catches "1" and also runs such as "12" or "345".
    static const QString digits = QStringLiteral("12345");
    const QString p = parent.code;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString code = rows.text(r, u"BM").trimmed();
        // The tests form one chain, so a row reports the first that applies: empty code, wrong
        // prefix, category digits, missing side. Under "1001", the code "1002001" stops at the
        // prefix test.
        QString message;
        // The last check that applies gives the message.
        if (code.isEmpty())
            message = QStringLiteral("当前行[编码]还没有填呢！");
        else if (!code.startsWith(p))
            message = QStringLiteral("当前行[编码]的前%1位必须是[%2]！").arg(p.size()).arg(p);
        else if (digits.contains(code))
            message = QStringLiteral("当前行[编码]不能为[%1]！").arg(code);
        else if (rows.text(r, u"FX").trimmed().isEmpty())
            message = QStringLiteral("当前行[余额方向]还没有填呢！");
        if (!message.isEmpty())
            return {r, message};
    }
    return {};
}

QString DeleteAccountRefusal(Connection &db, const QString &id)
{
    if (id.isEmpty())
        return {};
    if (db.exists(QStringLiteral("select KMID from QCKMD_MX where KMID = ?"), {id}))
        return QStringLiteral("当前科目在[期初科目余额单]中已使用，不能删除！");
    // A deletion removes only the account's own row, so children would be left with an FL that
    // names no account.
    if (db.exists(QStringLiteral("select ID from BM_KM where FL = ?"), {id}))
        return QStringLiteral("请先删除当前科目所属的子科目(明细科目)！");
    return {};
}

QString ClearAccountsRefusal(Connection &db, const RowSet &rows)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString refusal = DeleteAccountRefusal(db, rows.text(r, u"ID"));
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

namespace {

struct Moved {
    QString id, code, fullName;
};

// Rewrites the sub-accounts of an account whose ID, code or full name changed.
void cascade(Connection &db, const QString &oldId, const QString &oldCode, const Moved &now)
{
    // Read after the account's own row was rewritten, while the sub-accounts still carry IDs built
    // on the old one.
    const RowSet all = db.select(QStringLiteral("select ID, BM, MC, FL from BM_KM"));
    QList<int> below;
    // The trailing comma keeps "1001" from matching an unrelated path that starts with "10012".
    const QString prefix = oldId + u',';
    for (int r = 0; r < all.rowCount(); ++r)
        if (all.text(r, u"ID").startsWith(prefix))
            below << r;
    // A parent's ID is a proper prefix of its child's, so ordering by length puts each parent into
    // moved before its children look it up.
    std::sort(below.begin(), below.end(),
              [&](int a, int b) { return all.text(a, u"ID").size() < all.text(b, u"ID").size(); });
    QHash<QString, Moved> moved;
    QHash<QString, QString> oldCodes;
    moved.insert(oldId, now);
    oldCodes.insert(oldId, oldCode);
    for (int r : below) {
        const QString id = all.text(r, u"ID");
        const QString fl = all.text(r, u"FL");
        const auto parent = moved.constFind(fl);
        if (parent == moved.constEnd())
            continue;
        const QString parentOldCode = oldCodes.value(fl);
        QString code = all.text(r, u"BM");
        const QString ownOldCode = code;
        // Only a code that starts with the parent's old code gets the new prefix. With "1001"
        // changed to "1002", child "1001001" becomes "1002001" with the ID "1002,1002001"; a child
        // coded "77" keeps its code and gets the ID "1002,77".
        if (!parentOldCode.isEmpty() && code.startsWith(parentOldCode))
            code = parent->code + code.mid(parentOldCode.size());
        const Moved m{parent->id + u',' + code, code, parent->fullName + QStringLiteral(" - ") + all.text(r, u"MC")};
        db.execute(QStringLiteral("update BM_KM set ID = ?, BM = ?, QC = ?, FL = ?, CC = ? where ID = ?"),
                   {m.id, m.code, m.fullName, parent->id, depthOfId(m.id) - 1, id});
        moved.insert(id, m);
        // The children's codes were built on this code as it was, so the old one is kept for their
        // prefix test.
        oldCodes.insert(id, ownOldCode);
    }
}

} // namespace

void SaveAccountList(Connection &db, const AccountParent &parent, RowSet &rows, const QStringList &deletedIds)
{
    for (const QString &c : {QStringLiteral("ID"), QStringLiteral("QC"), QStringLiteral("CC"), QStringLiteral("FL")})
        if (!rows.hasColumn(c))
            rows.addColumn(c, c == u"CC" ? FieldType::Integer : FieldType::Text);
    QList<Moved> results;
    Transaction tx(db);
    // Deletions come first, so a new row can take over the ID of one being removed.
    for (const QString &id : deletedIds)
        if (!id.isEmpty())
            db.execute(QStringLiteral("delete from BM_KM where ID = ?"), {id});
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString code = rows.text(r, u"BM").trimmed();
        const QString name = rows.text(r, u"MC");
        // Directly under a category the path and full name start afresh, because the category's
        // number and name are no part of them.
        const Moved now{parent.isRoot() ? code : parent.id + u',' + code, code,
                        parent.isRoot() ? name : parent.fullName + QStringLiteral(" - ") + name};
        const QString oldId = rows.text(r, u"ID");
        const QVariantList values = {now.id,
                                     code,
                                     name,
                                     now.fullName,
                                     parent.id,
                                     parent.depth,
                                     rows.text(r, u"FX"),
                                     rows.value(r, u"LX"),
                                     flagText(rows, r, QStringLiteral("FZ_DW")),
                                     flagText(rows, r, QStringLiteral("FZ_BM")),
                                     flagText(rows, r, QStringLiteral("FZ_YG")),
                                     rows.text(r, u"QY_FLAG") == u"F" ? QStringLiteral("F") : QStringLiteral("T")};
        // A row whose stored record is gone, as when another user deleted it, is inserted again
        // instead of updating nothing.
        const RowSet before = oldId.isEmpty()
                                  ? RowSet()
                                  : db.select(QStringLiteral("select BM, QC from BM_KM where ID = ?"), {oldId});
        if (before.isEmpty()) {
            db.execute(QStringLiteral("insert into BM_KM (") + kColumns
                           + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
        } else {
            QVariantList update = values;
            update << oldId;
            db.execute(QStringLiteral("update BM_KM set ID = ?, BM = ?, MC = ?, QC = ?, FL = ?, CC = ?, FX = ?, LX = ?, "
                                      "FZ_DW = ?, FZ_BM = ?, FZ_YG = ?, QY_FLAG = ? where ID = ?"),
                       update);
            const QString oldCode = before.text(0, u"BM");
            // Changing only flags, side or type leaves the sub-accounts untouched. The comparison
            // is with the stored row, not with what the list showed when it was loaded.
            if (oldId != now.id || before.text(0, u"QC") != now.fullName || oldCode != code)
                cascade(db, oldId, oldCode, now);
        }
        results << now;
    }
    tx.commit();
    // The rows get their new keys only after the commit, so a failed save leaves the old IDs in
    // place for a second attempt.
    for (int r = 0; r < rows.rowCount(); ++r) {
        rows.setValue(r, u"ID", results[r].id);
        rows.setValue(r, u"BM", results[r].code);
        rows.setValue(r, u"QC", results[r].fullName);
        rows.setValue(r, u"FL", parent.id);
        rows.setValue(r, u"CC", parent.depth);
    }
}

QString AccountSourceWord(AccountSource source)
{
    switch (source) {
    case AccountSource::Suppliers: return QStringLiteral("供货商");
    case AccountSource::Customers: return QStringLiteral("客户");
    case AccountSource::Employees: return QStringLiteral("员工");
    case AccountSource::Warehouses: return QStringLiteral("仓库或库房");
    case AccountSource::Departments: return QStringLiteral("部门");
    }
    return {};
}

int TakeAccountsFromMasterData(Connection &db, AccountSource source, const AccountParent &parent, RowSet &rows)
{
    QString sql;
    // DWLX separates suppliers (1) from customers (above 1) in the same table.
    switch (source) {
    case AccountSource::Suppliers: sql = QStringLiteral("select BM, MC from BM_WLDW where DWLX = 1 and QY_FLAG = 'T'"); break;
    case AccountSource::Customers: sql = QStringLiteral("select BM, MC from BM_WLDW where DWLX > 1 and QY_FLAG = 'T'"); break;
    case AccountSource::Employees: sql = QStringLiteral("select BM, MC from BM_YG where QY_FLAG = 'T'"); break;
    case AccountSource::Warehouses: sql = QStringLiteral("select BM, MC from BM_CK where QY_FLAG = 'T'"); break;
    case AccountSource::Departments: sql = QStringLiteral("select BM, MC from BM_BM where QY_FLAG = 'T'"); break;
    }
    const RowSet src = db.select(sql + QStringLiteral(" order by ") + db.dialect().codeOrder(QStringLiteral("BM")));
    int added = 0;
    for (int s = 0; s < src.rowCount(); ++s) {
        const QString code = parent.code + src.text(s, u"BM");
        bool listed = false;
        // Rows appended earlier in this loop are searched too, so a code that occurs twice in the
        // source is added once. Under "1122" a source code "07" is looked up as "112207".
        for (int r = 0; r < rows.rowCount() && !listed; ++r)
            listed = rows.text(r, u"BM") == code;
        if (listed)
            continue;
        AppendAccountRow(rows, parent, code, src.text(s, u"MC"));
        ++added;
    }
    return added;
}

bool ReadChosenAccount(Connection &db, const QString &id, ChosenAccount &out)
{
    const RowSet rs = db.select(QStringLiteral("select ID, QC, FZ_DW, FZ_BM, FZ_YG from BM_KM where ID = ?"), {id});
    if (rs.isEmpty())
        return false;
    out.path = id.split(u',');
    out.code = out.path.last();
    out.fullName = rs.text(0, u"QC");
    out.auxKind.clear();
    // The tests overwrite each other, so with several flags set "YG" wins over "BM" and "BM" over
    // "DW".
    if (rs.flag(0, u"FZ_DW"))
        out.auxKind = QStringLiteral("DW");
    if (rs.flag(0, u"FZ_BM"))
        out.auxKind = QStringLiteral("BM");
    if (rs.flag(0, u"FZ_YG"))
        out.auxKind = QStringLiteral("YG");
    return true;
}

} // namespace meddesk
