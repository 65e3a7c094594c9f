#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// Settlement history of one document: SORT, RQ, LX, ID, JE, JBRMC, BZ; the "现结算" row (unless the
// kind is DHD, XDD, SKD or FKD), one row per line of an audited receipt, payment or write-off that
// settles the document, and the total row "合  计".
RowSet SettlementHistory(Connection &db, const QString &kind, const QString &id, const QDate &date, const Decimal &paid);

// The vouchers booked for a document: every JZPZ_ZB.ID whose PZH is the number.
QStringList VoucherIds(Connection &db, const QString &pzh);
// A voucher's lines by XH.
RowSet VoucherLines(Connection &db, const QString &voucherId);

// The picture window's size from the remembered one: at least 512 by 445.
QSize PictureWindowSize(int rememberedWidth, int rememberedHeight);

// The signers a document step offers: names of the employees whose department begins with the
// code and whose post contains the text, by BM.
QStringList SignerNames(Connection &db, const QString &dept, const QString &post);
// The preselected name: the signed-in user when listed, else the only name; empty otherwise.
QString PreselectedSigner(const QStringList &names, const QString &userName);
struct Signer {
    QString code;
    QString name;
};
enum class SignatureResult { Signed, NoName, WrongPassword };
// Checks the typed password against the digest of the employee of that name under the
// department (the first by BM when names repeat).
SignatureResult CheckSignature(Connection &db, const QString &dept, const QString &name, const QString &typed,
                               Signer &signer);

// Business scopes BM, MC, XZ by BM, XZ "T" where the name occurs in the scope text.
RowSet BusinessScopes(Connection &db, const QString &scopeText);
// The ticked names joined by "、"; empty when none is ticked.
QString ComposeScopeText(const RowSet &scopes);

} // namespace meddesk
