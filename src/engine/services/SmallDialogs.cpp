/*
 * Supplies data and rules for several small dialogs: settlement history, vouchers, picture size,
 * signers and business scopes. These parts are independent and only read the database. For
 * signing, SignerNames gives the list, PreselectedSigner picks from it and CheckSignature verifies
 * the typed password. For scopes, BusinessScopes turns a text into ticked rows and
 * ComposeScopeText turns ticked rows back into text.
 */
#include "services/SmallDialogs.h"

#include "base/Secrets.h"
#include "services/LikeText.h"
#include "sql/Connection.h"

namespace meddesk {

RowSet SettlementHistory(Connection &db, const QString &kind, const QString &id, const QDate &date, const Decimal &paid)
{
    RowSet out({{QStringLiteral("RQ"), FieldType::DateTime},
                {QStringLiteral("SORT"), FieldType::Integer},
                {QStringLiteral("ID"), FieldType::Text},
                {QStringLiteral("LX"), FieldType::Text},
                {QStringLiteral("JE"), FieldType::Number},
                {QStringLiteral("JBRMC"), FieldType::Text},
                {QStringLiteral("BZ"), FieldType::Text}});
    Decimal sum;
    static const QStringList noSpot = {QStringLiteral("DHD"), QStringLiteral("XDD"), QStringLiteral("SKD"),
                                       QStringLiteral("FKD")};
    // The amount paid on the spot gets its own row and starts the total. It is appended before the
    // sorted rows, so it stays on top whatever its date.
    if (!noSpot.contains(kind)) {
        out.appendRow({QDateTime(date, QTime(0, 0)), 0, id, QStringLiteral("现结算"), QVariant::fromValue(paid), QVariant(),
                       QVariant()});
        sum = sum + paid;
    }
    struct Source {
        QString table;
        QString caption;
        int sort;
    };
    // The number orders entries of equal time: a receipt (1) precedes a payment (2).
    const QList<Source> sources = {{QStringLiteral("SKD"), QStringLiteral("收款单"), 1},
                                   {QStringLiteral("FKD"), QStringLiteral("付款单"), 2},
                                   {QStringLiteral("HXD"), QStringLiteral("核销单"), 3}};
    QList<QList<QVariant>> found;
    for (const Source &s : sources) {
        // Table names come from the fixed list above, while kind and number are bound. Each
        // matching line yields a row, so a receipt with two lines for the document appears twice.
        const RowSet rows = db.select(QStringLiteral("select Z.ID, Z.RQ, Z.JBRMC, Z.BZ, M.XJS from %1_ZB Z join %1_MX M "
                                                     "on M.ID = Z.ID where Z.SH = 'T' and M.DJLX = ? and M.DJID = ?")
                                          .arg(s.table),
                                      {kind, id});
        for (int r = 0; r < rows.rowCount(); ++r) {
            found.append({rows.dateTime(r, u"RQ"), s.sort, rows.text(r, u"ID"), s.caption,
                          QVariant::fromValue(rows.decimal(r, u"XJS")), rows.text(r, u"JBRMC"), rows.text(r, u"BZ")});
            sum = sum + rows.decimal(r, u"XJS");
        }
    }
    // Rows arrive table by table, so they are merged here by time, then source, then ID.
    std::stable_sort(found.begin(), found.end(), [](const QList<QVariant> &a, const QList<QVariant> &b) {
        if (a[0].toDateTime() != b[0].toDateTime())
            return a[0].toDateTime() < b[0].toDateTime();
        if (a[1].toInt() != b[1].toInt())
            return a[1].toInt() < b[1].toInt();
        return a[2].toString() < b[2].toString();
    });
    for (const auto &row : found)
        out.appendRow(row);
    // Added after the sort to stay last; with 100 paid on the spot, 50 received and 30 written off
    // it shows 180.
    out.appendRow({QVariant(), QVariant(), QVariant(), QStringLiteral("合  计"), QVariant::fromValue(sum), QVariant(), QVariant()});
    return out;
}

QStringList VoucherIds(Connection &db, const QString &pzh)
{
    QStringList ids;
    // Without this, an empty number would match vouchers whose PZH is empty.
    if (pzh.isEmpty())
        return ids;
    const RowSet rows = db.select(QStringLiteral("select ID from JZPZ_ZB where PZH = ?"), {pzh});
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << rows.text(r, u"ID");
    return ids;
}

RowSet VoucherLines(Connection &db, const QString &voucherId)
{
    return db.select(QStringLiteral("select XH, ZY, KMBM, KMQC, JFJE, DFJE from JZPZ_MX where ID = ? order by XH"), {voucherId});
}

QSize PictureWindowSize(int w, int h)
{
    // Each side is raised on its own: 600 by 300 becomes 600 by 445.
    return {qMax(512, w), qMax(445, h)};
}

QStringList SignerNames(Connection &db, const QString &dept, const QString &post)
{
    const RowSet rows = db.select(QStringLiteral("select MC from BM_YG where BMBM like ?") + kLikeEscapeClause
                                      + QStringLiteral(" and GW like ?") + kLikeEscapeClause + QStringLiteral(" order by BM"),
                                  {PrefixPattern(dept), ContainsPattern(post)});
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r)
        names << rows.text(r, u"MC");
    return names;
}

QString PreselectedSigner(const QStringList &names, const QString &userName)
{
    // With several names and the user not among them, nothing is preselected.
    if (!userName.isEmpty() && names.contains(userName))
        return userName;
    return names.size() == 1 ? names.first() : QString();
}

// `signer` is written only on Signed. A name not found under the department gives the same result
// as a wrong password.
SignatureResult CheckSignature(Connection &db, const QString &dept, const QString &name, const QString &typed, Signer &signer)
{
    if (name.isEmpty())
        return SignatureResult::NoName;
    // The order makes the one fetched row predictable: of two employees with this name only the
    // first by BM is tried.
    const RowSet rows = db.select(QStringLiteral("select BM, MC, MM from BM_YG where MC = ? and BMBM like ?")
                                      + kLikeEscapeClause + QStringLiteral(" order by BM") + db.dialect().limit(1),
                                  {name, PrefixPattern(dept)});
    if (rows.isEmpty())
        return SignatureResult::WrongPassword;
    const PasswordCheck check = CheckPassword(rows.text(0, u"MM"), typed);
    if (check == PasswordCheck::Wrong)
        return SignatureResult::WrongPassword;
    signer = {rows.text(0, u"BM"), rows.text(0, u"MC")};
    return SignatureResult::Signed;
}

RowSet BusinessScopes(Connection &db, const QString &scopeText)
{
    RowSet rows = db.select(QStringLiteral("select BM, MC, 'F' as XZ from BM_JYFW order by BM"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.text(r, u"MC");
        // contains() is true for an empty string, so a nameless scope needs the extra test to stay
        // unticked.
        rows.setValue(r, u"XZ", !name.isEmpty() && scopeText.contains(name) ? QStringLiteral("T") : QStringLiteral("F"));
    }
    return rows;
}

// Keeps row order: ticking the first and third of A, B, C gives "A、C".
QString ComposeScopeText(const RowSet &scopes)
{
    QStringList names;
    for (int r = 0; r < scopes.rowCount(); ++r)
        if (scopes.flag(r, u"XZ"))
            names << scopes.text(r, u"MC");
    return names.join(QStringLiteral("、"));
}

} // namespace meddesk
