#pragma once

#include "services/CategoryTree.h"

#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace meddesk {

class Connection;
class GridModel;

// The code a tree node stands for (a category code, "%" or "*" for the root, a command text).
QString TreeNodeData(const QTreeWidgetItem *item);
// The first node of the tree (collapsed ones included) whose data is `data`; null when none.
QTreeWidgetItem *FindTreeNode(const QTreeWidget *tree, const QString &data);

// Fills a tree with the top-level partner categories of a partner kind. Mode 0: every category,
// root data "*"; mode 1 and above: categories in use only, root data "%"; mode 1 also adds the
// uncategorised nodes and the command nodes "新增类别" and "刷新列表".
void LoadPartnerCategoryTree(Connection &db, QTreeWidget *tree, const QString &rootCaption, int partnerKind, int mode);
// Loads the sub-categories under the selected node (with `reload`, its children go first).
void ExpandPartnerCategoryNode(Connection &db, bool reload, QTreeWidget *tree, int partnerKind, bool inUseOnly,
                               const QString &parentCode);

// Fills a tree from a levelled code table under the caller's condition; with `withUncategorised`
// (device categories) the uncategorised nodes and the command nodes follow.
void LoadCodeTree(Connection &db, QTreeWidget *tree, const QString &rootData, const QString &rootCaption,
                  const SqlCondition &condition, const QString &table, bool withUncategorised, bool inUseOnly,
                  const QString &parentCode = {});
void ExpandCodeTreeNode(Connection &db, bool reload, QTreeWidget *tree, const QString &parentCode,
                        const SqlCondition &condition, const QString &table, bool inUseOnly);

// Asks "您确信要重新生成简拼吗？" and recomputes the initials column of the rows a grid shows,
// saving them in one transaction; "生成简拼成功！" or "生成简拼失败！原因：" and the error.
using YesNoQuestion = std::function<bool(QWidget *parent, const QString &text, const QString &caption)>;
bool RegenerateAbbreviations(QWidget *parent, Connection &db, GridModel *model, const QString &table,
                             const QString &keyField, const QString &nameField, const QString &initialsField,
                             const YesNoQuestion &ask = {});

} // namespace meddesk
