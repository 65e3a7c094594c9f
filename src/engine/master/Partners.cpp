/*
 * Loads, edits and saves customers and suppliers, which share one table and differ by DWLX. Four
 * opening amounts and the balance WLYE derived from them are treated apart from the other columns:
 * they are written only for an administrator, and only for new rows or changed amounts. To detect
 * such changes, OpenPartnerList keeps the amounts as read beside the editable ones, and
 * SavePartners compares the two. The last functions derive a partner's accessory folder from its
 * code.
 */
#include "master/Partners.h"

#include "base/Messages.h"
#include "services/Codes.h"
#include "services/LikeText.h"
#include "services/PartnerBalance.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QFileInfo>

namespace meddesk {

namespace {

// The amounts WLYE is computed from. Change detection, the kept originals and the balance columns
// all build on this list.
const QStringList kBalanceInputs = {QStringLiteral("YUSYE"), QStringLiteral("YUFYE"), QStringLiteral("YINSYE"),
                                    QStringLiteral("YINFYE")};

// Used after loading and again after saving, so both keep the same columns; balancesChanged relies
// on an original for each of the four amounts.
QStringList originalsKept()
{
    return QStringList{QStringLiteral("BM")} + kBalanceInputs;
}

// Converts both sides to Decimal and compares amounts. One differing amount is enough.
bool balancesChanged(const RowSet &rows, int r)
{
    for (const QString &c : kBalanceInputs)
        if (rows.decimal(r, c) != Decimal::fromVariant(rows.value(r, OriginalColumn(c))))
            return true;
    return false;
}

} // namespace

// Every kind other than the customer kind is named as a supplier.
QString PartnerKindName(int kind)
{
    return kind == kCustomerKind ? QStringLiteral("客户") : QStringLiteral("供货商");
}

// The columns anyone's save writes. The balance columns are missing here and come from
// PartnerBalanceFields, so a plain save leaves them as stored.
const QStringList &PartnerColumns()
{
    static const QStringList columns = {
        QStringLiteral("BM"),   QStringLiteral("MC"),      QStringLiteral("DZ"),   QStringLiteral("DH"),
        QStringLiteral("SJ"),   QStringLiteral("CZ"),      QStringLiteral("EMAIL"), QStringLiteral("LXR"),
        QStringLiteral("NSBH"), QStringLiteral("XKZH"),    QStringLiteral("JYFW"), QStringLiteral("KHYH"),
        QStringLiteral("YHZH"), QStringLiteral("WEBSITE"), QStringLiteral("XYTS"), QStringLiteral("XYJE"),
        QStringLiteral("SYJG"), QStringLiteral("SYZK"),    QStringLiteral("DJRQ"), QStringLiteral("LLBM"),
        QStringLiteral("LLR"),  QStringLiteral("BZ"),      QStringLiteral("JP"),   QStringLiteral("LB"),
        QStringLiteral("DWLX"), QStringLiteral("QY_FLAG")};
    return columns;
}

const QStringList &PartnerBalanceFields()
{
    static const QStringList fields = kBalanceInputs + QStringList{QStringLiteral("WLYE")};
    return fields;
}

SqlCondition PartnerListCondition(const PartnerListRequest &request)
{
    SqlCondition c{QStringLiteral("DWLX = ?"), {request.kind}};
    if (request.category == u"??")
        c = c && SqlCondition{QStringLiteral("LB is null"), {}};
    else if (request.category == u"@@")
        c = c && SqlCondition{QStringLiteral("LB = ?"), {QStringLiteral("%")}};
    else if (!request.category.isEmpty() && request.category != u"%")
        c = c && SqlCondition{QStringLiteral("LB like ?") + kLikeEscapeClause, {PrefixPattern(request.category)}};
    // The brackets keep the search condition together, so that an "or" inside it cannot reach
    // partners of the other kind or category.
    if (!request.filterText.isEmpty())
        c = c && PartnerFilterSql(request.filterItem, request.filterText, {}, PartnerListKind::Plain).bracketed();
    return c;
}

// Reads all columns, since the balance amounts are needed for the later comparison. A page below 1
// is read as page 1.
RowSet OpenPartnerList(Connection &db, const PartnerListRequest &request, int &recordCount, int &pageCount)
{
    RowSet rows = OpenPagedList(db, kPartnerTable, QStringLiteral("BM"), request.pageSize, qMax(request.page, 1),
                                PartnerListCondition(request), QStringLiteral("*"), recordCount, pageCount);
    KeepOriginals(rows, originalsKept());
    return rows;
}

QString ProposePartnerCode(Connection &db, const QString &lastCode, const QString &category)
{
    return NextCode(db, lastCode, category, QStringLiteral("0001"), QStringLiteral("lb"), kPartnerTable);
}

// Sets the starting values, among them 360 for XYTS and midnight of the working date for DJRQ. The
// balances start as Decimal zero and not null.
void FillNewPartner(RowSet &rows, int row, const QString &code, const QString &category, int kind, const QDate &workingDate)
{
    rows.setValue(row, u"BM", code);
    rows.setValue(row, u"LB", category);
    rows.setValue(row, u"DWLX", kind);
    rows.setValue(row, u"XYTS", 360);
    rows.setValue(row, u"DJRQ", QDateTime(workingDate, QTime(0, 0)));
    rows.setValue(row, u"QY_FLAG", QStringLiteral("T"));
    for (const QString &c : PartnerBalanceFields())
        rows.setValue(row, c, QVariant::fromValue(Decimal()));
}

void FillImportedPartner(RowSet &rows, int row, const QString &category, int kind)
{
    // A category from the sheet wins over the selected one. At the root nothing is filled in, and
    // CheckPartnerRows then reports a row still without LB.
    if (!category.isEmpty() && category != u"%" && rows.text(row, u"LB").isEmpty())
        rows.setValue(row, u"LB", category);
    rows.setValue(row, u"DWLX", kind);
    rows.setValue(row, u"QY_FLAG", QStringLiteral("T"));
}

// Mind the argument order: YINSYE, YUSYE, YINFYE, YUFYE, which is not the order of kBalanceInputs.
// SavePartners calls this before writing, so the stored WLYE matches the amounts stored with it.
void RecomputeWLYE(RowSet &rows, int row)
{
    rows.setValue(row, u"WLYE",
                  QVariant::fromValue(WLYE(rows.decimal(row, u"YINSYE"), rows.decimal(row, u"YUSYE"),
                                           rows.decimal(row, u"YINFYE"), rows.decimal(row, u"YUFYE"))));
}

MissingField CheckPartnerRows(const RowSet &rows, const QList<int> &order)
{
    for (int r : order) {
        const bool noCode = rows.text(r, u"BM").trimmed().isEmpty();
        if (noCode || rows.text(r, u"LB").trimmed().isEmpty())
            return {r, noCode ? QStringLiteral("编码") : QStringLiteral("类别")};
    }
    return {};
}

QString PartnerInUseMessage(const QString &tableName)
{
    return QStringLiteral("该[往来单位]在[") + tableName + QStringLiteral("]中已使用，不能删除！");
}

// Shows the refusal itself, for use before a row is deleted; SavePartners repeats the check and
// throws instead.
bool PartnerInUse(Connection &db, const QString &code)
{
    const QString table = TableUsingValue(db, QStringLiteral("DWBM"), code);
    if (table.isEmpty())
        return false;
    showMessage(MessageKind::Warning, PartnerInUseMessage(table), QStringLiteral("提示："));
    return true;
}

// Checks the deletions, then splits the changed rows in two groups that are written with different
// column sets in one transaction. Without administrator rights every row is plain, so edited
// amounts are not written.
void SavePartners(Connection &db, RowSet &rows, const PendingRows &pending, bool administrator)
{
    QStringList withBalances = PartnerColumns() + PartnerBalanceFields();
    Transaction tx(db);
    for (const QList<QVariant> &d : pending.deleted) {
        const QString key = DeletedKey(rows, d, QStringLiteral("BM"));
        if (key.isEmpty())
            continue;
        const QString table = TableUsingValue(db, QStringLiteral("DWBM"), key);
        if (!table.isEmpty())
            throw ServiceError(PartnerInUseMessage(table));
    }
    // The deletions go with the first group only, so they run once and are done before the second
    // group is written.
    PendingRows plain{{}, pending.deleted};
    PendingRows balanced;
    for (int r : pending.changed) {
        const bool inserted = rows.value(r, OriginalColumn(QStringLiteral("BM"))).toString().isEmpty();
        // An administrator's row with unchanged amounts stays plain too. Its balances are then not
        // written back, which spares amounts that changed in the table since the list was read.
        if (administrator && (inserted || balancesChanged(rows, r))) {
            RecomputeWLYE(rows, r);
            balanced.changed << r;
        } else {
            plain.changed << r;
        }
    }
    WritePendingRows(db, kPartnerTable, QStringLiteral("BM"), PartnerColumns(), rows, plain);
    WritePendingRows(db, kPartnerTable, QStringLiteral("BM"), withBalances, rows, balanced);
    tx.commit();
    RefreshOriginals(rows, originalsKept());
}

// Drops control characters and those that Windows forbids in file names, then puts W in front:
// "A/01:2" gives "WA012". An empty result means that the code yields no folder.
QString PartnerAccessoryFolderName(const QString &code)
{
    QString kept;
    for (QChar ch : code) {
        if (ch.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(ch))
            continue;
        kept += ch;
    }
    // Trimmed after the removal, because a dropped character can leave a blank at the edge: "/ A"
    // becomes " A" and then "A".
    kept = kept.trimmed();
    // A name of dots alone would still be read as "this folder" or "the folder above" by some
    // tools; with the prefix it is a plain name, but such a code holds nothing worth a folder.
    if (kept.isEmpty() || kept.count(u'.') == kept.size())
        return {};
    return u'W' + kept;
}

QString PartnerAccessoryPath(const QString &accessoryRoot, const QString &code)
{
    const QString name = PartnerAccessoryFolderName(code);
    // Joining an empty name would give the root itself, so the caller gets an empty path instead.
    if (name.isEmpty())
        return {};
    return QDir(accessoryRoot).filePath(name);
}

// Returns the path only when the folder exists afterwards; an empty text covers an unusable code
// as well as a failed creation.
QString MakePartnerAccessoryFolder(const QString &accessoryRoot, const QString &code)
{
    const QString path = PartnerAccessoryPath(accessoryRoot, code);
    if (path.isEmpty())
        return {};
    // The folder must lie directly inside the root, whatever the code held.
    if (QFileInfo(path).absoluteDir().absolutePath() != QDir(accessoryRoot).absolutePath())
        return {};
    // mkpath also creates a missing root and succeeds when the folder is already there, so
    // repeated calls do no harm.
    if (!QDir().mkpath(path))
        return {};
    return path;
}

} // namespace meddesk
