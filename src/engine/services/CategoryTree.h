#pragma once

#include "services/PagedList.h"

#include <QList>
#include <QString>

namespace meddesk {

class Connection;

// One node of a category tree: its data (a code, or a command text) and its caption.
struct TreeNodeItem {
    QString data;
    QString caption;
};

// Data of the root node the callers pass, and of the two command nodes.
inline const QString kTreeRootAll = QStringLiteral("%");
inline const QString kTreeRootTop = QStringLiteral("*");
inline const QString kAddNewCodeNode = QStringLiteral("AddNewCode");
inline const QString kRefreshTreeViewNode = QStringLiteral("RefreshTreeView");
inline const QString kUncategorisedSuffix = QStringLiteral(".请归类");

// "code.name".
QString TreeCaption(const QString &code, const QString &name);

// The two command nodes "新增类别" and "刷新列表".
QList<TreeNodeItem> TreeCommandNodes();

// The shown value of an uncategorised category value: "??" for none, "@@" for "%".
QString UncategorisedValue(const QString &value);

// Top-level partner categories of a partner kind (mode 0: all, mode 1 and above: in use only),
// in code order. Without any, the first category (kind + "01", "第一类") is added and saved;
// a failure to save it is ignored.
QList<TreeNodeItem> PartnerCategoryTop(Connection &db, int partnerKind, int mode);
// The category values of the kind's partners that name no category of the kind ("??" and "@@"
// as UncategorisedValue shows them), each captioned with ".请归类".
QList<TreeNodeItem> UncategorisedPartnerNodes(Connection &db, int partnerKind);
// The sub-categories under a parent code, in code order.
QList<TreeNodeItem> PartnerCategoryChildren(Connection &db, int partnerKind, bool inUseOnly, const QString &parentCode);

// Rows of a levelled code table (BM_SPLB, BM_DWLB, BM_BM, BM_DQ, BM_KM, ...) under the caller's
// condition, FL equal to the parent code when one is given, in use only when asked, in code order.
QList<TreeNodeItem> CodeTreeRows(Connection &db, const QString &table, const SqlCondition &condition, const QString &parentCode,
                                 bool inUseOnly);
// The category values LB of BM_SP that name no row of BM_SPLB.
QList<TreeNodeItem> UncategorisedGoodsNodes(Connection &db);

} // namespace meddesk
