#pragma once

#include "base/RowSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace meddesk {

class Connection;
struct LoginContext;

// The code tables edited in place through the code-table editor.
enum class CodeTable {
    Department,       // BM_BM, levelled, with department types
    Warehouse,        // BM_CK, below departments
    Region,           // BM_DQ, levelled, no depth written
    PartnerCategory,  // BM_DWLB, levelled within a partner kind
    BusinessScope,    // BM_JYFW
    SettlementMethod, // BM_JSFS
    PinyinTable,      // GG_HZ
    AssetType,        // FA_Type, fixed-asset categories
};

// A loaded row keeps its stored key in this hidden column, so that a row whose code was edited
// updates its own record; it is null for a row that was never saved.
inline const QString kStoredKeyColumn = QStringLiteral("_STORED_KEY");

// Which rows the editor's list shows.
struct CodeListScope {
    QString parentCode;  // levelled tables: FL of the rows; warehouses: the department ("%" for all)
    int partnerKind = 0; // partner categories: LX
};

struct CodeTableInfo {
    QString table;
    QString key;          // BM, or HZ for the pinyin table
    QStringList columns;  // the stored columns loaded and written, the key first
    bool levelled = false;
    bool writesDepth = false; // CC takes the depth of the selected tree node
    QString startText;        // of the proposed codes; empty: none proposed
    QString initials;         // the initials column kept from MC, empty for none
};
const CodeTableInfo &CodeTableInfoOf(CodeTable table);

// The rows of the list for a scope, in code order, with kStoredKeyColumn set. Warehouses are
// limited to the user's department scope.
RowSet LoadCodeRows(Connection &db, CodeTable table, const CodeListScope &scope, const LoginContext &ctx);

// The code proposed for a row added after `lastCode` (the last row of the list) under the scope;
// empty when none can be proposed or the proposal exists already.
QString ProposeCode(Connection &db, CodeTable table, const QString &lastCode, const CodeListScope &scope);

// Department types.
inline const QString kDeptHeadOffice = QStringLiteral("总部");
inline const QString kDeptOwnStore = QStringLiteral("自营");
inline const QString kDeptFranchise = QStringLiteral("加盟");
inline const QString kDeptSection = QStringLiteral("科室");
QStringList DepartmentTypes();
// LX of a department; "*" for the root "*"; empty when the department is missing.
QString DepartmentTypeOf(Connection &db, const QString &code);
// The type a new department gets below a parent of the given type ("*" for the top).
QString DefaultDepartmentType(const QString &parentType);
// The type rule's message for a department of `type` below a parent of `parentType`; empty when
// the type is allowed.
QString DepartmentTypeMessage(const QString &parentType, const QString &type);
// The levelled-code message for a code below `parentCode`; empty when the code passes. Of the
// prefix, empty and "*" rules the last that applies is given.
QString LevelledCodeMessage(const QString &code, const QString &parentCode);

// The rows of the list checked before a save, in the order the list shows them (`order`
// holds RowSet rows). The first offending row stops the check. Valid rows get what the save
// adds to them: CC = `depth` for tables that write it, an emptied default account for
// settlement methods of kind 9 ("多帐户"), the initials from the name.
struct CodeRowProblem {
    int row = -1; // RowSet row
    QString message;
};
struct CodeCheckScope {
    QString parentCode;        // the selected node's code
    QString parentType;        // departments: the selected node's type ("*" at the root)
    int depth = 0;             // the selected node's depth (the root is 0)
};
std::optional<CodeRowProblem> CheckCodeRows(Connection &db, CodeTable table, RowSet &rows, const QList<int> &order,
                                            const CodeCheckScope &scope);

// Writes the pending changes of a list in one transaction: the deleted rows (values in the
// RowSet's column order), then the changed and inserted rows. Rolls back whole and rethrows on
// any error; on success the stored keys of the rows are brought up to date.
void SaveCodeChanges(Connection &db, CodeTable table, RowSet &rows, const QList<int> &changedRows,
                     const QList<QList<QVariant>> &deletedRows);

// Whether a row may be deleted: false, after the table's message, when a row has the code as
// its parent or, for departments, warehouses and settlement methods, when a table of the
// account set uses the code.
bool CanDeleteCode(Connection &db, CodeTable table, const QString &code, int partnerKind = 0);

// Settlement methods.
// The kinds the window offers (PaymentKindCodes) with their names: columns BM, MC.
RowSet SettlementKindList();
inline constexpr int kMultiAccountKind = 9;
// ID, BM, MC, QC, CC of the accounts with CC 0 or more, by code, MC indented two blanks per level.
RowSet SettlementAccountList(Connection &db);
// The chosen account (its code path ID joined by ",", and its full name) goes into a method row:
// KMQC, KM1BM.. KM3BM along the path, KMBM the path's last code.
void ApplyAccountPath(RowSet &rows, int row, const QStringList &path, const QString &fullName);
QStringList SplitAccountPath(const QString &id);

} // namespace meddesk
