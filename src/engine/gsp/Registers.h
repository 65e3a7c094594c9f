#pragma once

#include "base/RowSet.h"
#include "gsp/RegisterDef.h"
#include "services/PagedList.h"
#include "services/PrintFormat.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace meddesk {

class Catalogue;
class Connection;
struct ColumnDef;
struct LoginContext;

// ---- Stored values -------------------------------------------------------------------------

// A value in the form the column stores: decimals rounded to the column's places, dates as
// date-times, integers as integers, texts as text; null stays null.
QVariant StoredColumnValue(const ColumnDef *c, const QVariant &value);
// "[caption]最多N个字符，现有M个字符" when a text is wider than its varchar column (which the file
// kind would keep), else empty.
QString TextWidthProblem(const ColumnDef *c, const QVariant &value, const QString &caption);

// A list's department condition on `column`: the chosen code as a prefix, or under 全部 ("%" or
// empty) the user's department scope as bound codes.
SqlCondition DeptPrefixOrScope(const LoginContext &ctx, const QString &column, const QString &dept);
// Updates row `id` of `table` (by `key`) with the values, or inserts it when `id` is 0 or the row
// is gone; the caller holds the transaction. The row's key.
long long WriteTableRow(Connection &db, const QString &table, const QString &key, const QStringList &columns,
                        const QVariantList &values, long long id);

// ---- The declarations ----------------------------------------------------------------------

// Every GSP register, in menu order.
const QList<RegisterDef> &RegisterDefs();
const RegisterDef *FindRegisterDef(const QString &code);

// What is wrong with a declaration against the table catalogue (a missing table or column, a
// check, filter or list column that names something the register does not write or have, a
// non-date date column); empty when it is sound.
QStringList CheckRegisterDef(const RegisterDef &def, const Catalogue &catalogue);
QStringList CheckRegisterDefs(const Catalogue &catalogue);

// The columns a save writes, in the table's terms (department, device, boxes, dates, defaults,
// operator, stamps).
QStringList RegisterWrittenColumns(const RegisterDef &def);

// ---- The list ------------------------------------------------------------------------------

struct RegisterQuery {
    QDate from;
    QDate to;
    QString dept = QStringLiteral("%");   // the department box's code; "%" for 全部
    SqlCondition extra;                   // the condition dialog's condition
    QStringList filterTexts;              // one per declared filter, in order
};

// The from and to texts of a query as the print header and the report variables show them:
// "yyyy-mm-dd", with " 00:00:00" and " 23:59:59" where the date column holds a time.
QString RegisterFromText(const RegisterDef &def, const QDate &from);
QString RegisterToText(const RegisterDef &def, const QDate &to);

// False (after "请先填写[label]！") when a required filter is empty; `failed` names it.
bool RegisterQueryReady(const RegisterDef &def, const RegisterQuery &query, int *failed = nullptr);

// The list's where clause: the date range on the date column (both days whole), the department
// (the chosen code as a prefix pattern, or the user's scope under 全部), the filters and the
// condition dialog's condition, every value bound.
SqlCondition RegisterListCondition(const RegisterDef &def, const LoginContext &ctx, const RegisterQuery &query);
// What the list reads from: the table, or its join as the derived table S.
QString RegisterListSource(const RegisterDef &def);
// The selected columns: the key, the department code and every list column.
QString RegisterColumnList(const RegisterDef &def);
// A slice of the list in the register's order, or in a title's order (the register's order
// breaking ties is left to the key).
RowSet FetchRegisterRows(Connection &db, const RegisterDef &def, const SqlCondition &condition,
                         const QString &orderField, bool descending, int offset, int limit);
int CountRegisterRows(Connection &db, const RegisterDef &def, const SqlCondition &condition);
// Every listed row at once (prints and tests).
RowSet ListRegister(Connection &db, const RegisterDef &def, const LoginContext &ctx, const RegisterQuery &query);

// A document register's per-document mode: the audited documents of the range (plain dates) and
// department, newest first; and the condition listing one document's lines, with the kept
// condition and no date, department, audit or mark condition.
RowSet ListRegisterDocuments(Connection &db, const RegisterDef &def, const LoginContext &ctx, const RegisterQuery &query);
SqlCondition RegisterDocumentLinesCondition(const QString &number, const SqlCondition &extra);

// The catalogue column a document register's list column (by index) shows, null when unknown.
const ColumnDef *RegisterSourceColumn(const RegisterDef &def, int column);

// A report variable of the register's print format; `deptText` is the department box's text as
// shown. Unknown names give an invalid QVariant.
QVariant RegisterReportVariable(const RegisterDef &def, const QString &name, const QString &fromText,
                                const QString &toText, const QString &deptText, const QStringList &filterTexts);

// Deletes one entry by its key in one transaction; false when none was there. An audited entry
// of a register with an audit column is refused (ServiceError, the register's text or
// kDeleteAuditedText), unless the register lets the administrator `ctx` delete it. A database
// error propagates (DbError) with nothing deleted.
bool DeleteRegisterEntry(Connection &db, const RegisterDef &def, const QVariant &key,
                         const LoginContext *ctx = nullptr);

// The list's audit toggle in one transaction: an unaudited entry takes the user's display name
// and the working date, an audited one loses both. True when the entry is audited afterwards;
// an entry deleted meanwhile is a ServiceError. The entry stays editable either way.
bool ToggleRegisterAudit(Connection &db, const RegisterDef &def, const LoginContext &ctx, const QVariant &key);

// ---- The entry -----------------------------------------------------------------------------

// The entry of `id` (every written column), or a new one (key 0): the user's department (none
// for registers without), the defaults, every date at the working date; a temperature reading
// takes the server's date and time (which refreshes the working date).
RowSet LoadRegisterEntry(Connection &db, const RegisterDef &def, LoginContext &ctx, long long id);
long long RegisterEntryId(const RegisterDef &def, const RowSet &entry);

// The department choice: the code and the department's plain name.
void SetRegisterDepartment(const RegisterDef &def, RowSet &entry, const QString &code, const QString &plainName);

// The devices a text finds: BM equal; typed also TM equal, JP or MC containing it (bound,
// matched literally); by LB, BM.
RowSet FindRegisterDevices(Connection &db, const QString &text, bool typed);
// The partners in use a supplier text finds: BM equal, JP, DH or SJ containing it (bound), by BM.
RowSet FindRegisterPartners(Connection &db, const QString &text);
// The entry's supplier code and name take partner `row` (BM, MC); a row outside the rows empties both.
void FillRegisterPartner(const RegisterDef &def, RowSet &entry, const RowSet &partners, int row);
// The names kept for a supplier in the staff register (GSP_RYZZ), each once, in the order kept.
QStringList SupplierStaffNames(Connection &db, const QString &supplier);

// The entry takes device `row`: the standard device columns and the register's fill.
void FillRegisterDevice(const RegisterDef &def, RowSet &entry, const RowSet &devices, int row);

// Runs the checks in order; the first that fails warns ("请先选择[..]！", "请先填写[..]！",
// "[..]不能为零！") and its column is returned. Empty when every check passes.
QString FailingRegisterCheck(const RegisterDef &def, const RowSet &entry);

// A save the engine refuses before writing (a text longer than its column holds).
class RegisterSaveError : public std::runtime_error {
public:
    explicit RegisterSaveError(const QString &reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// Writes the operator (and a reading's AddTime, the server's time), refuses a text longer than
// its catalogue width alike on both kinds, then inserts or updates in one transaction; a new
// entry gets its key. Throws RegisterSaveError or DbError with the entry as it was.
void SaveRegisterEntry(Connection &db, const RegisterDef &def, LoginContext &ctx, RowSet &entry);

// A signed entry (the person in charge filled) is locked for every user but the signer.
bool RegisterEntryLocked(const RegisterDef &def, const RowSet &entry, const QString &userName);
// The column the signature fills, empty for registers without.
QString RegisterSignatureColumn(const RegisterDef &def);

// The non-empty distinct values already stored in a written column of the register, in order;
// with a department code only those of that department.
QStringList RegisterDistinctValues(Connection &db, const RegisterDef &def, const QString &column,
                                   const QString &deptCode = {});

// The print format a register is delivered with: its listed columns as a landscape table under
// its caption, the date range (and the department or the register's text boxes) above.
PrintFormat RegisterPrintFormat(const RegisterDef &def);

// The key maintenance varieties of a department: one new row per device whose maintenance type
// BYFS is "重点养护" and that has no row yet in the department or a sub-department (the device
// columns, YXQX, the working date, the user as maintainer, reviewer and operator). One
// transaction; the number of rows added.
int GenerateKeyVarieties(Connection &db, const LoginContext &ctx, const QString &dept);

// The first day the personal health file lists: 1 January of the working date's year.
QDate PersonalFileStart(const QDate &working);

} // namespace meddesk
