#pragma once

#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace meddesk {

class Connection;

// The account navigator tree "tv_km" of the ledgers and the balance table: the five categories
// ("1.资产类科目" ... "5.损益类科目"), under a root "全部" (code "%") when asked; a click on a node
// without children loads its accounts once, captioned "BM.MC", in code order.
QTreeWidget *MakeAccountNavigator(QWidget *parent, bool withRoot);
// The code (BM) a node carries; empty for none.
QString NavigatorCode(const QTreeWidgetItem *item);
// True for a category node (or the root).
bool IsNavigatorCategory(const QTreeWidgetItem *item);
// Loads the node's children once and expands it; a failing read is shown.
void LoadNavigatorChildren(Connection *db, QTreeWidgetItem *item);
// A click on a node, or its expand marker, reads and shows the node's children.
void LoadNavigatorOnOpen(QTreeWidget *tree, std::function<Connection *()> db);

} // namespace meddesk
