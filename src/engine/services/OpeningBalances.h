#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariantList>

namespace meddesk {

class Connection;

// Reopens an account list (the caller's fixed select over BM_KM with ID, BM, MC, CC, FX, FL,
// FZ_DW, FZ_BM, FZ_YG, NC_JF, NC_DF, LJ_JF, LJ_DF, NC and YE) and, with a year above 0, applies
// the audited opening account-balance lines of that year in memory. With mode "fc" every MC is
// indented by two blanks per level CC. Nothing is written back.
RowSet OpenOpeningBalances(Connection &db, const QString &accountSql, const QVariantList &params, const QString &mode,
                           int year);
// The in-memory step: for each audited QCKMD line of the year whose FL is not "*", the account
// row whose ID is the line's KMID (appended when missing) takes the line's NC_JF, NC_DF, LJ_JF
// and LJ_DF added, and NC / YE set to the line's opening and enabling balance on its side when
// that balance is not 0 (so the account's last such line wins).
void ApplyOpeningBalances(Connection &db, RowSet &accounts, int year);
// MC indented by two blanks per level CC.
void IndentAccountNames(RowSet &accounts);

} // namespace meddesk
