#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariantList>

namespace meddesk {

class Connection;

// ---- Opening account balances --------------------------------------------------------------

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

// ---- Lookups by typed text ------------------------------------------------------------------

// What a typed device text matches besides BM equal to it and JP containing it.
struct GoodsTextMatch {
    bool activeOnly = true;   // QY_FLAG "T"
    bool barcode = true;      // TM equal to the text
    bool name = false;        // MC containing the text
};
// The BM_SP rows a typed code, barcode or abbreviation finds, by LB, BM. The text is bound and
// its wildcards match literally.
RowSet FindGoodsByText(Connection &db, const QString &text, const GoodsTextMatch &match = {});
// The BM_WLDW rows whose BM equals the text or whose JP contains it (and, with `phones`, whose
// DH or SJ contains it), by BM; with `activeOnly` only those in use.
RowSet FindPartnersByText(Connection &db, const QString &text, bool activeOnly = false, bool phones = false);
// The one BM_WLDW row of a code (the list a partner choice is reopened on).
RowSet PartnerRow(Connection &db, const QString &code);

// ---- Connection, resources ------------------------------------------------------------------

// The command time-out of the connection's statements in seconds; 0 means none. The server kind
// sets the session's statement_timeout; the file kind sets how long a statement waits for a
// locked database (0: the connection's own time-out). A negative value throws
// std::invalid_argument.
void ApplyCommandTimeout(Connection &db, int seconds = 0);
// The session's command time-out as the database reports it: statement_timeout in
// milliseconds on the server kind, busy_timeout in milliseconds on the file kind.
int CommandTimeoutMs(Connection &db);

// Writes the program resource ":/<type>/<name>" to a file; false on any error. Type and name
// are plain names (no path characters).
bool SaveResourceToFile(const QString &name, const QString &type, const QString &path);

} // namespace meddesk
