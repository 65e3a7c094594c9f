#pragma once

#include "master/PendingRowWriter.h"
#include "services/PagedList.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// The partner list of the partner window (BM_WLDW): suppliers (kind 1) and customers (kind 2).
inline const QString kPartnerTable = QStringLiteral("BM_WLDW");
inline constexpr int kSupplierKind = 1;
inline constexpr int kCustomerKind = 2;
QString PartnerKindName(int kind);   // "供货商", "客户"

// The columns the window writes (the balances apart), and the five balance columns.
const QStringList &PartnerColumns();
const QStringList &PartnerBalanceFields(); // YUSYE, YUFYE, YINSYE, YINFYE, WLYE

// Category node codes of the tree: "%" the root, "??" partners without a category, "@@" those
// whose category is "%".
struct PartnerListRequest {
    int kind = kSupplierKind;
    QString category = QStringLiteral("%");
    QString filterItem;   // one of PartnerFilterItems(Plain)
    QString filterText;
    int pageSize = 0;     // 0: no paging
    int page = 1;
};
SqlCondition PartnerListCondition(const PartnerListRequest &request);
// One page in code order, every column, with the originals kept for the save.
RowSet OpenPartnerList(Connection &db, const PartnerListRequest &request, int &recordCount, int &pageCount);

// The code proposed for a partner added after `lastCode` in a category ("1010001" first).
QString ProposePartnerCode(Connection &db, const QString &lastCode, const QString &category);
// A new row: code, category, kind, 360 credit days, the working date, in use.
void FillNewPartner(RowSet &rows, int row, const QString &code, const QString &category, int kind, const QDate &workingDate);
// An imported row: the selected category (none for the root), the kind, in use.
void FillImportedPartner(RowSet &rows, int row, const QString &category, int kind);

// WLYE of a row from its four balances.
void RecomputeWLYE(RowSet &rows, int row);

// The save check over the rows in the order shown: a row without BM names "编码", one without
// LB "类别".
MissingField CheckPartnerRows(const RowSet &rows, const QList<int> &order);

// Writes the pending changes in one transaction. The balance columns are written only for the
// administrator, with WLYE recomputed, and only for rows whose balances he changed, so a save
// never puts back balances that documents moved meanwhile. A deleted partner that a document
// names raises ServiceError with the refusal text.
void SavePartners(Connection &db, RowSet &rows, const PendingRows &pending, bool administrator);

// "该[往来单位]在[<table>]中已使用，不能删除！" (shown) when a document names the partner.
bool PartnerInUse(Connection &db, const QString &code);
QString PartnerInUseMessage(const QString &tableName);

// The folder of a partner's attached files: "W" + the code with every path character
// (separators, drive colons, wildcards, control characters) dropped, so that it always lies
// directly inside `accessoryRoot`. Empty when the code is empty or holds nothing else.
QString PartnerAccessoryFolderName(const QString &code);
QString PartnerAccessoryPath(const QString &accessoryRoot, const QString &code);
// Creates the folder (and the root) when missing; the path, or empty when it cannot be made.
QString MakePartnerAccessoryFolder(const QString &accessoryRoot, const QString &code);

} // namespace meddesk
