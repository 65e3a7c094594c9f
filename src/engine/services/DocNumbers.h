#pragma once

#include "base/RowSet.h"
#include "services/ServiceError.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;

// What the numbering routines need of the login context. The login context fills it; the
// routines never read the login form or BM_YG themselves.
struct DocNoContext {
    QString userCode;        // BM of BM_YG ("000" for the built-in administrator)
    QString userNumber;      // ID of BM_YG, four characters; empty: the last four of userCode
    QString userDisplayName; // MC of BM_YG, compared with a document's maker ZDR
    QString numberMarker;    // database kind and account-set position
    QDate workingDate;       // the database server's date
    int idlx = 0;            // GG_XTBL.IDLX: 0 yymmdd, 1 yymm, anything else yy

    // Which documents AdjacentDocNo may step to.
    bool seeAllDocuments = false; // holds the other right SEE_ALL_DJ (the administrator does)
    bool allDepartments = false;  // no department limit (the administrator)
    QStringList departments;      // the departments whose data the user sees; empty: none
};

// The period part, serial width and serial cycle of AdjacentDocNo for a number rule.
struct DocNoRule {
    QString period;     // "yymmdd", "yymm" or "yy" of the working date
    int width = 4;      // 4, 6 or 8 digits
    int cycleLimit = 999; // 999, 99999 or 9999999
    long long maxSerial() const; // the largest serial the width holds
};

DocNoRule DocNoRuleFor(int idlx, const QDate &workingDate);
// The user number that goes into numbers: userNumber, or the last four characters of userCode.
QString EffectiveUserNumber(const DocNoContext &ctx);
// Period part + user number + marker: what every number of the user's current series begins with.
QString DocNoPrefix(const DocNoContext &ctx);

// Text of the refusal when a period's serials are used up.
inline const QString kDocNoExhaustedMessage = QStringLiteral("本期的单据流水号已经用完，不能再新增单据！");
// Text of the refusal when a number is stored already ("%s" is the number).
inline const QString kDocNoTakenMessage = QStringLiteral("单号[%s]已经被其他单据使用，请重新取号！");
inline const QString kNoEarlierDocMessage = QStringLiteral("不好意思，前面已经没有单据了！");
// Said after kDocNoTakenMessage when the new document was given the next number ("%s").
inline const QString kDocNoRetakenMessage = QStringLiteral("已重新取号[%s]，请再次保存！");

// A new document's number that another document holds already (kDocNoTakenMessage).
class DocNoTakenError : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// The number a new document of the counter kind gets now: period part, user number, marker and
// the user's last saved serial of the period plus one. Starting a new period clears the user's
// older counter rows of the kind. Nothing is advanced. With a header table, numbers already
// stored there (typed by hand, or saved from another computer under the same user) are skipped.
// Throws ServiceError when the period's serials are used up.
QString NextDocNo(Connection &db, const DocNoContext &ctx, const QString &counterKind,
                  const QString &headerTable = {});

// Records the serial of a saved new document's number as the user's last serial of the period.
// Only a number of the user's current series counts, and the counter only ever moves forward:
// a lower or foreign number leaves it as it is. Returns true when the counter moved.
// Call it after the save (or inside the save's transaction), never after re-saving a document.
bool SaveDocNo(Connection &db, const DocNoContext &ctx, const QString &counterKind, const QString &number);

// Refuses (DocNoTakenError with kDocNoTakenMessage) a number already stored in the header table.
// Called inside the save transaction of a new document; the table's key refuses a number that
// another computer stores at the same moment.
void CheckDocNoFree(Connection &db, const QString &headerTable, const QString &number);

enum class DocDirection { Prior, Next };

// The header column the department scope limits for a document kind: DCBMBM (the sending
// department) for transfers, none for vouchers, BMBM for every other kind.
QString DocScopeColumn(const QString &kind);
// Whether the user's department scope holds a department: always for the administrator, else
// when the department is one of the user's (an empty list holds none).
bool InDeptScope(const DocNoContext &ctx, const QString &department);

// The number of the previous or next document of the kind that the user may see, else a number
// derived in the user's own series (see the numbering rules); "prior" outside the user's series
// with nothing before says kNoEarlierDocMessage and keeps the number.
QString AdjacentDocNo(Connection &db, const DocNoContext &ctx, const QString &kind, const QString &current,
                      DocDirection direction);

// The header table of a document kind (the kind followed by "_ZB"), checked against the account
// set's catalogue copy; throws ServiceError for a name that is not a catalogued table.
QString DocHeaderTable(Connection &db, const QString &kind);

// Sets the summary ZY of a header row to the kind's document name from GG_PZ without "单",
// followed by "[text]" when the text is not empty. Returns false (and changes nothing) when
// GG_PZ has no such kind.
bool FillDocSummary(Connection &db, const QString &kind, RowSet &header, int row, const QString &text);

// The two halves of FillDocSummary, for callers that keep the name: the kind's document name
// without "单" (none when GG_PZ has no such kind), and the summary built from it.
std::optional<QString> DocSummaryHead(Connection &db, const QString &kind);
QString DocSummary(const QString &head, const QString &text);

} // namespace meddesk
