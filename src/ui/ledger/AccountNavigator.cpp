/*
 * Builds the account tree and fills it one level at a time as nodes are opened.
 * MakeAccountNavigator creates the category nodes with an expand marker but no children;
 * LoadNavigatorOnOpen ties clicks and expansion to LoadNavigatorChildren, which reads the accounts
 * under the node's id. The code, id, loaded and category marks live in the item data, so no state
 * is kept outside the tree.
 */
#include "ui/ledger/AccountNavigator.h"

#include "base/MessageRoutines.h"
#include "ledger/Accounts.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"

#include <QTreeWidget>

namespace meddesk {

namespace {

constexpr int kCodeRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kLoadedRole = Qt::UserRole + 2;
constexpr int kCategoryRole = Qt::UserRole + 3;

} // namespace

QTreeWidget *MakeAccountNavigator(QWidget *parent, bool withRoot)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("tv_km"));
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    // Every account node shows its expand marker until its children are read.
    tree->setRootIsDecorated(true);
    tree->setMaximumWidth(260);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTreeWidgetItem *root = nullptr;
    if (withRoot) {
        root = new QTreeWidgetItem(tree, {QStringLiteral("全部")});
        root->setData(0, kCodeRole, QStringLiteral("%"));
        root->setData(0, kCategoryRole, true);
        // The root carries no id to read by and gets its categories right below, so it counts as
        // loaded.
        root->setData(0, kLoadedRole, true);
    }
    for (const AccountCategory &c : AccountCategories()) {
        const QString caption = c.number + u'.' + c.name + QStringLiteral("科目");
        auto *node = root ? new QTreeWidgetItem(root, {caption}) : new QTreeWidgetItem(tree, {caption});
        node->setData(0, kCodeRole, c.number);
        node->setData(0, kIdRole, c.number);
        node->setData(0, kCategoryRole, true);
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (root) {
        root->setExpanded(true);
        tree->setCurrentItem(root);
    }
    return tree;
}

// db is called at each click or expansion, so the connection is the one current at that moment. A
// null one leaves the node unmarked, and a later click can still load it.
void LoadNavigatorOnOpen(QTreeWidget *tree, std::function<Connection *()> db)
{
    auto load = [db](QTreeWidgetItem *item) { LoadNavigatorChildren(db(), item); };
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, load);
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, load);
}

QString NavigatorCode(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kCodeRole).toString() : QString();
}

bool IsNavigatorCategory(const QTreeWidgetItem *item)
{
    return item && item->data(0, kCategoryRole).toBool();
}

void LoadNavigatorChildren(Connection *db, QTreeWidgetItem *item)
{
    if (!db || !item || item->childCount() > 0 || item->data(0, kLoadedRole).toBool())
        return;
    // Childless accounts need this mark: their childCount() stays 0, and without it each click
    // would query again.
    item->setData(0, kLoadedRole, true);
    try {
        const RowSet children = ListAccountChildren(*db, item->data(0, kIdRole).toString());
        for (int r = 0; r < children.rowCount(); ++r) {
            auto *child = new QTreeWidgetItem(item, {children.text(r, u"BM") + u'.' + children.text(r, u"MC")});
            child->setData(0, kCodeRole, children.text(r, u"BM"));
            child->setData(0, kIdRole, children.text(r, u"ID"));
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    // Drops the forced marker: from here the arrow shows only if children were found, and a
    // childless node is not left expanded.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    item->setExpanded(item->childCount() > 0);
}

} // namespace meddesk
