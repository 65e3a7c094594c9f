#pragma once

#include <QTreeWidget>

namespace meddesk {

// A tree whose nodes carry check boxes. A box the user ticks or clears carries its state to
// every descendant, at every depth, and to its parent (one level only): a ticked node ticks its
// parent, a cleared node clears its parent when none of the parent's children is ticked any
// more. Changes made through SetNodeChecked do not spread. Every node keeps a text as its data.
class TMyTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMyTreeView(QWidget *parent = nullptr);

    bool IsNodeChecked(const QTreeWidgetItem *node) const;
    void SetNodeChecked(QTreeWidgetItem *node, bool ticked);

    // A node with a check box, below `parent` (at the top when null).
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, const QString &data, bool ticked = false);
    static QString nodeData(const QTreeWidgetItem *node);

    // The data of every ticked node in tree order (depth first, parents before children).
    QStringList checkedData() const;
    // Ticks or clears every node.
    void setAllChecked(bool ticked);

signals:
    // The user ticked or cleared a node's box.
    void checkClick(QTreeWidgetItem *node, bool ticked);

private:
    void userChanged(QTreeWidgetItem *node);
    void setSubtree(QTreeWidgetItem *node, bool ticked);
    int m_silent = 0;
};

} // namespace meddesk
