#pragma once

#include "base/RowSet.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// The chart of accounts BM_KM. An account's ID is the codes from its top-level account down
// joined by ","; FL is the parent's ID (the category number "1" to "5" for a top-level account,
// "*" for a category row); QC is the names from the top-level account down joined by " - ".

struct AccountCategory {
    QString number;     // "1" to "5"
    QString name;       // "资产类", ...
    QString direction;  // "借" or "贷"
};
const QList<AccountCategory> &AccountCategories();
// "&1.资产类", ...
QString AccountCategoryTabCaption(int index);
// The account types of the LX pick list.
const QStringList &AccountTypes();

// Inserts the category rows that are missing, in one transaction; returns how many.
int EnsureAccountCategories(Connection &db);

// The selected tree node as the parent of the listed rows.
struct AccountParent {
    QString id;         // the node's ID (the category number for the root)
    QString code;       // BM of the node's row; empty when the row is missing
    QString fullName;   // QC of the node's row
    QString direction;  // FX of the node's row
    int depth = 0;      // 0 the root, 1 a top-level account, 2 a second-level, 3 a third-level one
    bool isRoot() const { return depth == 0; }
};
// Reads the node's row; `root` marks the category node.
AccountParent ReadAccountParent(Connection &db, const QString &nodeId, bool root);

// The rows listed under a node: ID, BM, MC, QC, FL, CC, FX, LX, FZ_DW, FZ_BM, FZ_YG, QY_FLAG by BM.
RowSet ListAccountChildren(Connection &db, const QString &parentId);

// "科目编码不能超过三级！" while a third-level account is selected, else empty.
QString AddAccountRefusal(const AccountParent &parent);
// The code proposed for a new row: after the last listed child's code at the same width, or the
// parent's code followed by "001".
QString ProposeAccountCode(const AccountParent &parent, const QString &lastChildCode);
// Appends a row with the insert defaults (FL, FX of the parent, flags "F", in use "T").
int AppendAccountRow(RowSet &rows, const AccountParent &parent, const QString &code, const QString &name = {});

// Ticking one auxiliary flag clears the other two.
void SetAuxiliaryFlag(RowSet &rows, int row, const QString &field, bool on);

// The first listed row that stops a save and its warning; row -1 when all pass.
struct AccountRowProblem {
    int row = -1;
    QString message;
};
AccountRowProblem CheckAccountRows(const AccountParent &parent, const RowSet &rows);

// Why an account cannot be deleted, or empty.
QString DeleteAccountRefusal(Connection &db, const QString &id);
// The first refusal among the listed rows ("清空科目"), or empty.
QString ClearAccountsRefusal(Connection &db, const RowSet &rows);

// Writes the listed rows under `parent` and removes `deletedIds`, in one transaction. Every row
// is rewritten: its ID, QC and CC follow the parent. A row whose ID or full name changes takes
// its sub-accounts along: their IDs, parents, code prefixes and full names follow it.
void SaveAccountList(Connection &db, const AccountParent &parent, RowSet &rows, const QStringList &deletedIds);

// Sources of "提取...": suppliers, customers, employees, warehouses, departments.
enum class AccountSource { Suppliers, Customers, Employees, Warehouses, Departments };
// The word of the question "您确信要提取" + word + "吗?".
QString AccountSourceWord(AccountSource source);
// Appends an account p + source code for every source row in use not yet listed by code;
// returns the number appended.
int TakeAccountsFromMasterData(Connection &db, AccountSource source, const AccountParent &parent, RowSet &rows);

// What choosing an account returns.
struct ChosenAccount {
    QStringList path;   // the codes of the ID
    QString code;       // the last of them
    QString fullName;   // QC
    QString auxKind;    // "DW", "BM", "YG" or empty
};
// Reads the chosen account; false when no row has the ID.
bool ReadChosenAccount(Connection &db, const QString &id, ChosenAccount &out);

} // namespace meddesk
