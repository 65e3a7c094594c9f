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
    tree->setRootIsDecorated(false);
    tree->setMaximumWidth(260);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTreeWidgetItem *root = nullptr;
    if (withRoot) {
        root = new QTreeWidgetItem(tree, {QStringLiteral("全部")});
        root->setData(0, kCodeRole, QStringLiteral("%"));
        root->setData(0, kCategoryRole, true);
        root->setData(0, kLoadedRole, true);
    }
    for (const AccountCategory &c : AccountCategories()) {
        const QString caption = c.number + u'.' + c.name + QStringLiteral("科目");
        auto *node = root ? new QTreeWidgetItem(root, {caption}) : new QTreeWidgetItem(tree, {caption});
        node->setData(0, kCodeRole, c.number);
        node->setData(0, kIdRole, c.number);
        node->setData(0, kCategoryRole, true);
    }
    if (root) {
        root->setExpanded(true);
        tree->setCurrentItem(root);
    }
    return tree;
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
    item->setData(0, kLoadedRole, true);
    try {
        const RowSet children = ListAccountChildren(*db, item->data(0, kIdRole).toString());
        for (int r = 0; r < children.rowCount(); ++r) {
            auto *child = new QTreeWidgetItem(item, {children.text(r, u"BM") + u'.' + children.text(r, u"MC")});
            child->setData(0, kCodeRole, children.text(r, u"BM"));
            child->setData(0, kIdRole, children.text(r, u"ID"));
        }
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    item->setExpanded(true);
}

} // namespace meddesk
