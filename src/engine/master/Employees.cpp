/*
 * Loads, edits and saves the employee list, with the weight on keeping login names unique.
 * OpenEmployees reads the rows of the user's departments and keeps each stored code beside the
 * editable one; the proposal, filter and check functions then work on that list in memory.
 * SaveEmployees repeats the login name and usage checks inside its transaction before it writes.
 * The helper conflict carries the login name rule for typing, proposing and saving alike, so a
 * change to the rule belongs there. Passwords stay out of the list and are written by separate
 * updates of MM.
 */
#include "master/Employees.h"

#include "base/Secrets.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/Codes.h"
#include "services/LikeText.h"
#include "services/Pinyin.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QRandomGenerator>
#include <QSet>

namespace meddesk {

namespace {

// Limits the proposed login names, number suffix included. A typed login name is not measured
// against it.
constexpr int kLoginNameWidth = 10;

// The columns of document and master tables that hold an employee's code.
const QStringList kEmployeeCodeColumns = {QStringLiteral("JBRBM"), QStringLiteral("YGBM"), QStringLiteral("CZYBM"),
                                          QStringLiteral("LLR")};

// Collects the stored codes of the listed employees, taken from the kept originals and not from
// BM, which may have been typed over. Rows never saved have no original and add nothing.
QSet<QString> listKeys(const RowSet &rows)
{
    QSet<QString> keys;
    const int old = rows.indexOf(OriginalColumn(QStringLiteral("BM")));
    for (int r = 0; r < rows.rowCount(); ++r)
        if (old >= 0 && !rows.value(r, old).toString().isEmpty())
            keys.insert(rows.value(r, old).toString());
    return keys;
}

// The login name rule behind LoginNameConflict, ProposeLoginName and SaveEmployees. It compares
// first with the list, then with the table, and returns the refusal text or nullopt. `gone` holds
// the stored codes of employees deleted in the same save, whose names are free again.
std::optional<QString> conflict(Connection &db, const RowSet &rows, int row, const QString &loginName,
                                const QSet<QString> &gone)
{
    const QString name = loginName.trimmed();
    // An empty name is no conflict; CheckEmployeeRows is what reports it as missing.
    if (name.isEmpty())
        return std::nullopt;
    if (name.compare(kAdminLoginName, Qt::CaseInsensitive) == 0)
        return QStringLiteral("[") + name + QStringLiteral("]是系统管理员的登录名称，请重新填写！");
    auto refusal = [&](const QString &holder) {
        return QStringLiteral("登录名称[") + name + QStringLiteral("]已被员工[") + holder + QStringLiteral("]使用，请重新填写！");
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The row itself is skipped, so an employee may use his own code as login name.
        if (r == row)
            continue;
        if (rows.text(r, u"DLMC").trimmed().compare(name, Qt::CaseInsensitive) == 0
            || rows.text(r, u"BM").trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return refusal(rows.text(r, u"MC"));
    }
    // A stored record whose row is in the list is ignored, because the list holds its newer
    // values. If 005 is stored with "ZS" and the list now says "LM", another row may take "ZS".
    // What remains are employees outside the list, such as those of other departments.
    const QSet<QString> inList = listKeys(rows);
    const RowSet stored = db.select(
        QStringLiteral("select BM, MC from BM_YG where upper(DLMC) = upper(?) or upper(BM) = upper(?)"), {name, name});
    for (int r = 0; r < stored.rowCount(); ++r) {
        const QString code = stored.text(r, u"BM");
        if (!inList.contains(code) && !gone.contains(code))
            return refusal(stored.text(r, u"MC"));
    }
    return std::nullopt;
}

// Hashes 32 bytes from the system's random generator and keeps the plain value nowhere, so no
// typed password can be expected to match it. Base64 only turns the bytes into text for
// HashPassword.
QString unknowablePassword()
{
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(secret.data()),
                                         reinterpret_cast<quint32 *>(secret.data() + secret.size()));
    return HashPassword(QString::fromLatin1(secret.toBase64()));
}

} // namespace

// The columns SaveEmployees hands to the writer, also used for the select. MM is left out on
// purpose: a save of the list must not touch passwords, and the list does not carry them.
const QStringList &EmployeeColumns()
{
    static const QStringList columns = {
        QStringLiteral("BM"),     QStringLiteral("MC"),     QStringLiteral("XB"),     QStringLiteral("SR"),
        QStringLiteral("DH"),     QStringLiteral("DZ"),     QStringLiteral("XL"),     QStringLiteral("ZC"),
        QStringLiteral("SFZH"),   QStringLiteral("SGSJ"),   QStringLiteral("GW"),     QStringLiteral("DLMC"),
        QStringLiteral("TCL_LR"), QStringLiteral("TCL_JE"), QStringLiteral("TCL_SL"), QStringLiteral("PrintFormatDJ"),
        QStringLiteral("PrintFormatBB"), QStringLiteral("PrintFormatGSP"), QStringLiteral("BMBM"),
        QStringLiteral("QY_FLAG")};
    return columns;
}

const QStringList &EmployeePostEntries()
{
    static const QStringList entries = {
        QStringLiteral("负责人(经理,店长,质量负责人)"),
        QStringLiteral("采购岗(采购人)"),
        QStringLiteral("收货岗(收货人)"),
        QStringLiteral("验收岗(验收人)"),
        QStringLiteral("质管岗(质管员)"),
        QStringLiteral("复核岗(复核人)"),
        QStringLiteral("库管岗(入库人,退货人,养护人,库管员等)"),
        QStringLiteral("定价岗(调价人)"),
        QStringLiteral("销售岗(销售员,营业员,导购员,业务员等)"),
        QStringLiteral("结算岗(收款人,付款人,核销人等)"),
        QStringLiteral("运输岗(运输人)"),
        QStringLiteral("售后服务岗(客服)")};
    return entries;
}

// Cuts at the first bracket; an entry without one is returned whole.
QString PostNameOf(const QString &entry)
{
    const qsizetype open = entry.indexOf(u'(');
    return open < 0 ? entry : entry.left(open);
}

// Compares whole names between the commas. "采购岗,销售岗" ticks the second and ninth entries; a name
// that matches no entry ticks nothing. The result has one tick per entry, in entry order, as
// PostsText expects.
QList<bool> PostTicks(const QString &posts)
{
    const QStringList held = posts.split(u',', Qt::SkipEmptyParts);
    QList<bool> ticks;
    for (const QString &entry : EmployeePostEntries())
        ticks << held.contains(PostNameOf(entry));
    return ticks;
}

QString PostsText(const QList<bool> &ticks)
{
    QStringList names;
    const QStringList &entries = EmployeePostEntries();
    // A tick list shorter than the entries counts as unticked for the rest.
    for (int i = 0; i < entries.size() && i < ticks.size(); ++i)
        if (ticks[i])
            names << PostNameOf(entries[i]);
    return names.join(u',');
}

// Here the scope applies to BM, the department's own code, whereas OpenEmployees applies it to
// BMBM, the department an employee belongs to.
SqlCondition EmployeeDeptCondition(const LoginContext &ctx)
{
    return {DeptScopeSql(ctx, QStringLiteral("BM"), QStringLiteral("and")), {}};
}

// The scope condition is there for every `dept`, so choosing the root does not widen what the user
// sees. ID is read along but is not among the columns saved.
RowSet OpenEmployees(Connection &db, const LoginContext &ctx, const QString &dept)
{
    SqlCondition c{DeptScopeSql(ctx, QStringLiteral("BMBM"), QStringLiteral("and")), {}};
    if (!dept.isEmpty() && dept != u"%")
        c = c && SqlCondition{QStringLiteral("BMBM like ?") + kLikeEscapeClause, {PrefixPattern(dept)}};
    RowSet rows = db.select(QStringLiteral("select ID,%1 from %2%3 order by BMBM, %4")
                                .arg(EmployeeColumns().join(u','), kEmployeeTable, JoinCondition(c.text),
                                     db.dialect().codeOrder(QStringLiteral("BM"))),
                            c.params);
    // Must follow the select at once: the kept code tells later which record a row came from and
    // whether it is new.
    KeepOriginals(rows, {QStringLiteral("BM")});
    return rows;
}

QList<int> FilterEmployeeRows(const RowSet &rows, const QString &text)
{
    QList<int> kept;
    const QStringList fields = {QStringLiteral("MC"), QStringLiteral("SR"), QStringLiteral("XB"), QStringLiteral("DZ"),
                                QStringLiteral("DH"), QStringLiteral("ZC"), QStringLiteral("GW"), QStringLiteral("DLMC")};
    for (int r = 0; r < rows.rowCount(); ++r) {
        // An empty text keeps the row at once. The result lists row numbers of `rows`, which
        // itself stays unchanged.
        bool hit = text.isEmpty() || rows.text(r, u"BM").startsWith(text, Qt::CaseInsensitive);
        for (const QString &f : fields)
            hit = hit || rows.text(r, f).contains(text, Qt::CaseInsensitive);
        if (hit)
            kept << r;
    }
    return kept;
}

QString ProposeEmployeeCode(Connection &db, const QString &lastCode)
{
    return NextCode(db, lastCode, QStringLiteral("*"), QStringLiteral("001"), QString(), kEmployeeTable);
}

void FillNewEmployee(RowSet &rows, int row, const QString &code, const QString &dept)
{
    rows.setValue(row, u"BM", code);
    rows.setValue(row, u"BMBM", dept);
    rows.setValue(row, u"QY_FLAG", QStringLiteral("T"));
    for (const char *c : {"PrintFormatDJ", "PrintFormatBB", "PrintFormatGSP"})
        rows.setValue(row, QString::fromLatin1(c), QStringLiteral("2"));
}

// Passes no deleted codes, so an employee removed from the list but not yet from the table still
// blocks his login name. SaveEmployees passes them.
std::optional<QString> LoginNameConflict(Connection &db, const RowSet &rows, int row, const QString &loginName)
{
    return conflict(db, rows, row, loginName, {});
}

// Tries the bare initials, then the numbers 1 to 999. The initials are shortened to make room for
// the number: with ten letters, suffix 12 leaves the first eight. If every candidate is taken, the
// bare initials come back and the save refuses them.
QString ProposeLoginName(Connection &db, const RowSet &rows, int row, const QString &name)
{
    const QString initials = PinyinInitials(db, name).left(kLoginNameWidth);
    if (initials.isEmpty() || !conflict(db, rows, row, initials, {}))
        return initials;
    for (int n = 1; n < 1000; ++n) {
        const QString suffix = QString::number(n);
        const QString candidate = initials.left(kLoginNameWidth - suffix.size()) + suffix;
        if (!conflict(db, rows, row, candidate, {}))
            return candidate;
    }
    return initials;
}

// Stops at the first incomplete row in the given order. A row lacking both fields is reported for
// its code; a default MissingField means that all rows pass.
MissingField CheckEmployeeRows(const RowSet &rows, const QList<int> &order)
{
    for (int r : order) {
        const bool noCode = rows.text(r, u"BM").trimmed().isEmpty();
        if (noCode || rows.text(r, u"DLMC").trimmed().isEmpty())
            return {r, noCode ? QStringLiteral("编码") : QStringLiteral("登录名称")};
    }
    return {};
}

QString EmployeeInUseMessage(Connection &db, const QString &code)
{
    for (const QString &column : kEmployeeCodeColumns) {
        const QString table = TableUsingValue(db, column, code);
        if (!table.isEmpty())
            return QStringLiteral("该[员工]在[") + table + QStringLiteral("]中已使用，不能删除！");
    }
    return {};
}

void SaveEmployees(Connection &db, RowSet &rows, const PendingRows &pending)
{
    Transaction tx(db);
    // Two computers saving employees at once would each find a login name free: on the server
    // the saves of the table take turns (readers are not held up).
    if (db.kind() == DBKind::Server)
        db.execute(QStringLiteral("lock table BM_YG in share row exclusive mode"));
    // The deletions are gone through first, because the login name check below needs the complete
    // set of freed codes.
    QSet<QString> gone;
    for (const QList<QVariant> &d : pending.deleted) {
        const QString key = DeletedKey(rows, d, QStringLiteral("BM"));
        if (key.isEmpty())
            continue;
        const QString used = EmployeeInUseMessage(db, key);
        if (!used.isEmpty())
            throw ServiceError(used);
        gone.insert(key);
    }
    QStringList inserted;
    for (int r : pending.changed) {
        if (const auto refusal = conflict(db, rows, r, rows.text(r, u"DLMC"), gone))
            throw ServiceError(*refusal);
        // An empty original marks a new employee. This is noted before the write, while the
        // originals still tell new rows from old ones.
        if (rows.value(r, OriginalColumn(QStringLiteral("BM"))).toString().isEmpty())
            inserted << rows.text(r, u"BM");
    }
    WritePendingRows(db, kEmployeeTable, QStringLiteral("BM"), EmployeeColumns(), rows, pending);
    // The new records must exist before this update can find them, and both belong to one
    // transaction, so no employee is committed without a password digest.
    for (const QString &code : inserted)
        db.execute(QStringLiteral("update BM_YG set MM = ? where BM = ?"), {unknowablePassword(), code});
    tx.commit();
    // Only after the commit do the current codes become the originals; after a failed save the
    // rows still point at the records as stored.
    RefreshOriginals(rows, {QStringLiteral("BM")});
}

bool SetEmployeePassword(Connection &db, const LoginContext &ctx, const QString &code, const QString &password)
{
    if (!IsAdministrator(ctx))
        return false;
    // The count of updated records tells an unknown code from a password that was set.
    return db.execute(QStringLiteral("update BM_YG set MM = ? where BM = ?"), {HashPassword(password), code}) > 0;
}

} // namespace meddesk
