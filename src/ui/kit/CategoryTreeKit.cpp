/*
 * Fills category trees from database rows and tells which code a tree node stands for. A load
 * clears the tree, sets up a root node, hangs the queried nodes under it, then expands and selects
 * the root; deeper levels are added later, one selected node at a time, by the expand functions.
 * Nodes carry their code in the user-role data of column 0, where the lookups read it again. The
 * abbreviation function stands apart: it asks the user, then has the initials of a grid's rows
 * recomputed and reports the outcome.
 */
#include "ui/kit/CategoryTreeKit.h"

#include "base/Messages.h"
#include "services/Codes.h"
#include "sql/Connection.h"
#include "ui/kit/GridModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>

namespace meddesk {

namespace {

const QIcon &nodeIcon()
{
    // A closed folder, and an open one while the node is selected.
    static const QIcon icon = [] {
        QIcon i;
        // Built on the first call and not at program start, because the style and its pixmaps need
        // a running QApplication; later calls share the one icon.
        QStyle *style = QApplication::style();
        i.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
        i.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        return i;
    }();
    return icon;
}

// The new node has no owner until the caller adds it to a parent node or a tree, which then
// deletes it.
QTreeWidgetItem *makeNode(const TreeNodeItem &node)
{
    auto *item = new QTreeWidgetItem(QStringList{node.caption});
    item->setData(0, Qt::UserRole, node.data);
    item->setToolTip(0, node.caption);
    item->setIcon(0, nodeIcon());
    return item;
}

void addNodes(QTreeWidgetItem *parent, const QList<TreeNodeItem> &nodes)
{
    for (const TreeNodeItem &n : nodes)
        parent->addChild(makeNode(n));
}

void addTopNodes(QTreeWidget *tree, const QList<TreeNodeItem> &nodes)
{
    for (const TreeNodeItem &n : nodes)
        tree->addTopLevelItem(makeNode(n));
}

// Repainting is still off when this returns. The caller must reach endTree, or switch updates on
// itself when a query throws, or the tree would stay frozen.
QTreeWidgetItem *beginTree(QTreeWidget *tree, const QString &rootData, const QString &rootCaption)
{
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
    tree->setUpdatesEnabled(false);
    // Deletes the old nodes, so item pointers taken before this call must not be used afterwards.
    tree->clear();
    QTreeWidgetItem *root = makeNode({rootData, rootCaption});
    tree->addTopLevelItem(root);
    return root;
}

void endTree(QTreeWidget *tree, QTreeWidgetItem *root)
{
    root->setExpanded(true);
    tree->setCurrentItem(root);
    tree->setUpdatesEnabled(true);
}

// The selected node, ready for its children: none when it has them already and this is no reload.
QTreeWidgetItem *nodeToExpand(QTreeWidget *tree, bool reload)
{
    QTreeWidgetItem *node = tree->currentItem();
    if (!node)
        return nullptr;
    // takeChildren only detaches the children, so they are deleted here. Without a reload, a node
    // that turned out to have no children is queried again each time it is expanded.
    if (reload)
        qDeleteAll(node->takeChildren());
    else if (node->childCount() > 0)
        return nullptr;
    return node;
}

} // namespace

QString TreeNodeData(const QTreeWidgetItem *item)
{
    // A null item gives an empty string, so callers may pass currentItem() unchecked.
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem *FindTreeNode(const QTreeWidget *tree, const QString &data)
{
    if (!tree)
        return nullptr;
    // The iterator accepts only a non-const tree, hence the cast; the walk just reads. Parents
    // come before their children, and the comparison is case-sensitive.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if (TreeNodeData(*it) == data)
            return *it;
    return nullptr;
}

void LoadPartnerCategoryTree(Connection &db, QTreeWidget *tree, const QString &rootCaption, int partnerKind, int mode)
{
    QTreeWidgetItem *root = beginTree(tree, mode > 0 ? kTreeRootAll : kTreeRootTop, rootCaption);
    try {
        addNodes(root, PartnerCategoryTop(db, partnerKind, mode));
        if (mode == 1) {
            addNodes(root, UncategorisedPartnerNodes(db, partnerKind));
            // The command nodes become siblings of the root, so collapsing the root does not hide
            // them.
            addTopNodes(tree, TreeCommandNodes());
        }
    } catch (...) {
        // beginTree switched the updates off. After a failed query the tree keeps its root and the
        // nodes added so far, and the caller gets the exception.
        tree->setUpdatesEnabled(true);
        throw;
    }
    endTree(tree, root);
}

void ExpandPartnerCategoryNode(Connection &db, bool reload, QTreeWidget *tree, int partnerKind, bool inUseOnly,
                               const QString &parentCode)
{
    // The new nodes go under the selected node, but the query uses parentCode; the caller must
    // pass the code of that same node.
    QTreeWidgetItem *node = nodeToExpand(tree, reload);
    if (!node)
        return;
    addNodes(node, PartnerCategoryChildren(db, partnerKind, inUseOnly, parentCode));
    node->setExpanded(true);
}

void LoadCodeTree(Connection &db, QTreeWidget *tree, const QString &rootData, const QString &rootCaption,
                  const SqlCondition &condition, const QString &table, bool withUncategorised, bool inUseOnly,
                  const QString &parentCode)
{
    // Tag 1 while filling: the windows' change handlers ignore the changes.
    tree->setProperty("Tag", 1);
    tree->setIndentation(19);
    QTreeWidgetItem *root = beginTree(tree, rootData, rootCaption);
    try {
        addNodes(root, CodeTreeRows(db, table, condition, parentCode, inUseOnly));
        if (withUncategorised) {
            addNodes(root, UncategorisedGoodsNodes(db));
            addTopNodes(tree, TreeCommandNodes());
        }
    } catch (...) {
        tree->setUpdatesEnabled(true);
        // The tag has to fall on failure too, or the change handlers would go on ignoring the
        // user's selections.
        tree->setProperty("Tag", 0);
        throw;
    }
    // endTree selects the root while Tag is still 1, so handlers do not take this for a user's
    // choice. The caller has to act on the new root itself.
    endTree(tree, root);
    tree->setProperty("Tag", 0);
}

void ExpandCodeTreeNode(Connection &db, bool reload, QTreeWidget *tree, const QString &parentCode,
                        const SqlCondition &condition, const QString &table, bool inUseOnly)
{
    QTreeWidgetItem *node = nodeToExpand(tree, reload);
    if (!node)
        return;
    addNodes(node, CodeTreeRows(db, table, condition, parentCode, inUseOnly));
    node->setExpanded(true);
}

bool RegenerateAbbreviations(QWidget *parent, Connection &db, GridModel *model, const QString &table,
                             const QString &keyField, const QString &nameField, const QString &initialsField,
                             const YesNoQuestion &ask)
{
    if (!model)
        return false;
    const QString question = QStringLiteral("您确信要重新生成简拼吗？");
    // The caller may bring its own way of asking. The message box has No as its default button, so
    // a stray Enter changes nothing.
    const bool yes = ask ? ask(parent, question, QStringLiteral("提示"))
                         : QMessageBox::question(parent, QStringLiteral("提示"), question, QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::No)
                               == QMessageBox::Yes;
    if (!yes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        RegenerateAbbreviations(db, table, keyField, nameField, initialsField, model->rowSet());
        done = true;
    } catch (const std::exception &e) {
        // The cursor is restored before the message, so the box does not open under the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        showMessage(MessageKind::Warning, QStringLiteral("生成简拼失败！原因：") + QString::fromUtf8(e.what()),
                    QStringLiteral("提示："));
        return false;
    }
    QApplication::restoreOverrideCursor();
    model->updateColumn(model->columnOf(initialsField), [](GridColumn &) {});
    showInformation(QStringLiteral("生成简拼成功！"), QStringLiteral("提示："));
    return done;
}

} // namespace meddesk
