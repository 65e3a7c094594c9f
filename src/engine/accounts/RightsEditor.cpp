/*
 * Turns the rights of employees and permission groups into ticks for the editor and back into
 * stored text. Each right is a quoted item in one of four comma-joined texts, so testing a right
 * is a search for its quoted form. An employee's row holds its own copy of the texts next to the
 * group code, which is why saving a group changes no employee until its texts are pushed. Saving
 * works on the stored rows only; the signed-in user's context follows when it is refreshed
 * afterwards.
 */
#include "accounts/RightsEditor.h"

#include "context/Rights.h"
#include "services/Codes.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

QString JoinRightItems(const QStringList &items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString &item : items)
        quoted << RightItem(item);
    return quoted.join(u',');
}

// Searching for the item with its quotes keeps a short item from matching inside a longer one:
// 'JZPZ1' is not found in a text that holds only 'JZPZ12'.
bool RightTextHolds(const QString &text, const QString &item)
{
    return text.contains(RightItem(item));
}

QList<DocumentRightRow> DocumentRightRows(Connection &db)
{
    QList<DocumentRightRow> rows;
    const RowSet rs = db.select(QStringLiteral("select TableName, BillName from GG_TB_ZB where BillName is not null and "
                                               "BillName<>'' order by ID"));
    // The kind is cut to three characters here, while the fixed kinds below are used at full
    // length. These kinds become the prefixes of the stored items, so altering one would leave
    // rights already saved under the old prefix unmatched.
    for (int r = 0; r < rs.rowCount(); ++r)
        rows.append({rs.text(r, u"TableName").left(3), rs.text(r, u"BillName")});
    static const QList<DocumentRightRow> fixed = {
        {QStringLiteral("QCKCD"), QStringLiteral("期初库存单")},
        {QStringLiteral("QCWLD"), QStringLiteral("期初往来单")},
        {QStringLiteral("QCKMD"), QStringLiteral("期初科目单")},
        {QStringLiteral("JZPZ"), QStringLiteral("记帐凭证(单)")},
        {QStringLiteral("SYQYSPB"), QStringLiteral("首营企业审批表")},
        {QStringLiteral("SYPZSPB"), QStringLiteral("首营品种审批表")},
        {QStringLiteral("GHFZZSPB"), QStringLiteral("购货方资质审批表")},
        {QStringLiteral("TSTZD"), QStringLiteral("器械停售通知单")},
        {QStringLiteral("JTTZD"), QStringLiteral("器械解除停售通知单")},
    };
    rows.append(fixed);
    return rows;
}

// Column d stands for digit d + 1: for the kind JZPZ, the item 'JZPZ3' in the text sets t[2]. The
// result has one entry per row in the same order, which the conversion back to text relies on.
DocumentTicks DocumentTicksOf(const QList<DocumentRightRow> &rows, const QString &qxDJ)
{
    DocumentTicks ticks;
    ticks.reserve(rows.size());
    for (const DocumentRightRow &row : rows) {
        std::array<bool, 7> t{};
        for (int d = 0; d < 7; ++d)
            t[static_cast<size_t>(d)] = RightTextHolds(qxDJ, row.DJLX + QString::number(d + 1));
        ticks.append(t);
    }
    return ticks;
}

// The reverse of DocumentTicksOf, so both must get the same row list. The text is built from the
// ticks alone: JZPZ with the first and third tick set gives 'JZPZ1','JZPZ3'. If the lists differ
// in length, the surplus rows or ticks are passed over.
QString DocumentRightsText(const QList<DocumentRightRow> &rows, const DocumentTicks &ticks)
{
    QStringList items;
    for (qsizetype r = 0; r < rows.size() && r < ticks.size(); ++r)
        for (int d = 0; d < 7; ++d)
            if (ticks[r][static_cast<size_t>(d)])
                items << rows[r].DJLX + QString::number(d + 1);
    return JoinRightItems(items);
}

QList<OtherRight> OtherRights(Connection &db)
{
    QList<OtherRight> out;
    const RowSet rs = db.select(QStringLiteral("select BM, MC, ZJF from GG_QX order by BM"));
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.text(r, u"BM"), rs.text(r, u"MC"), rs.text(r, u"ZJF")});
    return out;
}

// Shared by both department queries, so each of them has to select the four columns read here by
// name.
static QList<DepartmentNode> departmentsOf(const RowSet &rs)
{
    QList<DepartmentNode> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.text(r, u"BM"), rs.text(r, u"MC"), rs.text(r, u"FL"), rs.flag(r, u"QY_FLAG")});
    return out;
}

QList<DepartmentNode> AllDepartments(Connection &db)
{
    return departmentsOf(db.select(QStringLiteral("select BM, MC, FL, QY_FLAG from BM_BM order by ")
                                   + db.dialect().codeOrder(QStringLiteral("BM"))));
}

QList<DepartmentNode> SubjectDepartments(Connection &db, const LoginContext &ctx, const QString &parent)
{
    // The scope condition is attached with "and", so it has to follow the where conditions and
    // precede the order by.
    return departmentsOf(db.select(QStringLiteral("select BM, MC, FL, QY_FLAG from BM_BM where FL=? and QY_FLAG='T'")
                                       + DeptScopeSql(ctx, QStringLiteral("BM"), QStringLiteral("and"))
                                       + QStringLiteral(" order by ") + db.dialect().codeOrder(QStringLiteral("BM")),
                                   {parent}));
}

QList<EmployeeNode> DepartmentEmployees(Connection &db, const QString &dept)
{
    QList<EmployeeNode> out;
    const RowSet rs = db.select(QStringLiteral("select BM, MC from BM_YG where BMBM=? and QY_FLAG='T' order by ")
                                    + db.dialect().codeOrder(QStringLiteral("BM")),
                                {dept});
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.text(r, u"BM"), rs.text(r, u"MC")});
    return out;
}

static QString tableOf(const RightsSubject &subject)
{
    return subject.isGroup() ? QStringLiteral("BM_QXZ") : QStringLiteral("BM_YG");
}

RightTexts LoadRights(Connection &db, const RightsSubject &subject, QString *groupCode)
{
    // QXZ is asked for only from the employee table; the group query leaves it out, and the code
    // below reads it under the same condition.
    const QString columns = subject.isGroup() ? QStringLiteral("QX_CD, QX_DJ, QX_BM, QX_QT")
                                              : QStringLiteral("QX_CD, QX_DJ, QX_BM, QX_QT, QXZ");
    const RowSet rs =
        db.select(QStringLiteral("select %1 from %2 where BM=?").arg(columns, tableOf(subject)), {subject.code});
    RightTexts t;
    // Cleared before the row is looked at, so a missing row or a group subject leaves the caller
    // with an empty code and not an earlier value.
    if (groupCode)
        groupCode->clear();
    if (rs.isEmpty())
        return t;
    t.QX_CD = rs.text(0, u"QX_CD");
    t.QX_DJ = rs.text(0, u"QX_DJ");
    t.QX_BM = rs.text(0, u"QX_BM");
    t.QX_QT = rs.text(0, u"QX_QT");
    if (groupCode && !subject.isGroup())
        *groupCode = rs.text(0, u"QXZ");
    return t;
}

bool LoadGroupRights(Connection &db, const QString &groupCode, RightTexts &texts)
{
    // The existence test is needed because LoadRights returns empty texts both for a missing row
    // and for a group without rights. When it fails, the caller's texts stay as they were.
    if (!db.exists(QStringLiteral("select 1 from BM_QXZ where BM=?"), {groupCode}))
        return false;
    texts = LoadRights(db, {RightsSubjectKind::Group, groupCode});
    return true;
}

// An empty list is stored as the empty text, never as a null.
static QString stored(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("") : text;
}

// This only updates: a code without a row changes nothing, and an empty code returns at once. For
// an employee QXZ is written every time, so leaving out groupCode clears the employee's group; for
// a group the argument is ignored.
void SaveRights(Connection &db, const RightsSubject &subject, const RightTexts &given, const QString &groupCode)
{
    if (subject.code.isEmpty())
        return;
    const RightTexts texts{stored(given.QX_CD), stored(given.QX_DJ), stored(given.QX_BM), stored(given.QX_QT)};
    if (subject.isGroup())
        db.execute(QStringLiteral("update BM_QXZ set QX_CD=?, QX_DJ=?, QX_BM=?, QX_QT=? where BM=?"),
                   {texts.QX_CD, texts.QX_DJ, texts.QX_BM, texts.QX_QT, subject.code});
    else
        db.execute(QStringLiteral("update BM_YG set QX_CD=?, QX_DJ=?, QX_BM=?, QX_QT=?, QXZ=? where BM=?"),
                   {texts.QX_CD, texts.QX_DJ, texts.QX_BM, texts.QX_QT, stored(groupCode), subject.code});
}

int PushGroupRights(Connection &db, const QString &groupCode)
{
    // Employees without a group are stored with an empty QXZ, so an empty code must not reach the
    // update, whose condition compares QXZ with it.
    if (groupCode.isEmpty())
        return 0;
    Transaction tx(db);
    RightTexts texts;
    // The texts are read inside the transaction from the group's saved row, so edits still open in
    // the editor must be saved first. An unknown group ends here before anything is written.
    if (!LoadGroupRights(db, groupCode, texts))
        return 0;
    // The four texts are overwritten as a whole, so rights given to a single employee beyond the
    // group's are lost. Employees not in use are updated too, as the condition looks at QXZ alone.
    const int n = db.execute(QStringLiteral("update BM_YG set QX_CD=?, QX_DJ=?, QX_BM=?, QX_QT=? where QXZ=?"),
                             {stored(texts.QX_CD), stored(texts.QX_DJ), stored(texts.QX_BM), stored(texts.QX_QT),
                              groupCode});
    tx.commit();
    return n;
}

void RefreshUserRights(Connection &db, LoginContext &ctx)
{
    if (!IsAdministrator(ctx)) {
        const RightTexts t = LoadRights(db, {RightsSubjectKind::Employee, ctx.UserCode});
        ctx.UserQX_CD = t.QX_CD;
        ctx.UserQX_DJ = t.QX_DJ;
        ctx.UserQX_BM = t.QX_BM;
        ctx.UserQX_QT = t.QX_QT;
    }
    // The two flags are derived after the texts have been replaced, so that they reflect the new
    // rights. They are recomputed for the administrator as well, whose texts were skipped above.
    ctx.HideCost = IsRightDenied(ctx, QStringLiteral("SEE_CB"), RightNotice::Silent, &db);
    ctx.LockDocDate = IsRightDenied(ctx, QStringLiteral("ChangeBillRQ"), RightNotice::Silent, &db);
}

static QList<PermissionGroup> groupsOf(const RowSet &rs)
{
    QList<PermissionGroup> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.text(r, u"BM"), rs.text(r, u"MC"), rs.flag(r, u"QY_FLAG")});
    return out;
}

QList<PermissionGroup> GroupsInUse(Connection &db)
{
    return groupsOf(db.select(QStringLiteral("select BM, MC, QY_FLAG from BM_QXZ where QY_FLAG='T' order by BM")));
}

QList<PermissionGroup> AllGroups(Connection &db)
{
    return groupsOf(db.select(QStringLiteral("select BM, MC, QY_FLAG from BM_QXZ order by BM")));
}

QString NextGroupCode(Connection &db, const QString &lastCode)
{
    return NextCode(db, lastCode, QStringLiteral("*"), QStringLiteral("01"), QString(), QStringLiteral("BM_QXZ"));
}

int SaveGroups(Connection &db, const QList<PermissionGroup> &groups, const QStringList &originalCodes)
{
    // All codes are checked before the transaction opens, so a refused list leaves the table
    // untouched. A code of blanks counts as empty.
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups[i].BM.trimmed().isEmpty())
            return static_cast<int>(i);
    Transaction tx(db);
    QStringList kept;
    for (const PermissionGroup &g : groups)
        kept << g.BM;
    // Deletions are worked out from the codes the caller started with, not from the table, so a
    // group added elsewhere in the meantime survives. With original codes 01 and 02 and a new list
    // of 01 and 03, 02 is deleted, 01 updated and 03 inserted. A changed code is thus a deletion
    // plus a new group with empty rights.
    for (const QString &code : originalCodes)
        if (!kept.contains(code))
            db.execute(QStringLiteral("delete from BM_QXZ where BM=?"), {code});
    for (const PermissionGroup &g : groups) {
        const QString flag = g.inUse ? QStringLiteral("T") : QStringLiteral("F");
        // The table itself decides between update and insert, so an existing group keeps its four
        // right texts. If a code occurs twice in the list, the second entry finds the row just
        // written and its name and flag win.
        if (db.exists(QStringLiteral("select 1 from BM_QXZ where BM=?"), {g.BM}))
            db.execute(QStringLiteral("update BM_QXZ set MC=?, QY_FLAG=? where BM=?"), {g.MC, flag, g.BM});
        else
            db.execute(QStringLiteral("insert into BM_QXZ(BM, MC, QY_FLAG, QX_CD, QX_DJ, QX_BM, QX_QT) "
                                      "values(?,?,?,'','','','')"),
                       {g.BM, g.MC, flag});
    }
    tx.commit();
    return -1;
}

} // namespace meddesk
