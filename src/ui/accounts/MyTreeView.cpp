/*
 * A tree with check boxes in which a user's tick spreads to all nodes beneath and adjusts the
 * parent. The class makes its own changes under Silence, so they neither spread further nor emit
 * checkClick. Each node also carries a string in Qt::UserRole, which checkedData collects from the
 * ticked nodes.
 */
#include "ui/accounts/MyTreeView.h"

#include <QTreeWidgetItemIterator>

namespace meddesk {

namespace {
// A depth count rather than a flag, so that nested guards stay silent until the outermost one
// goes.
struct Silence {
    explicit Silence(int &depth) : d(depth) { ++d; }
    ~Silence() { --d; }
    int &d;
};
} // namespace

TMyTreeView::TMyTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Qt emits itemChanged for other changes too, so a node's text set without Silence would count
    // as a user's tick.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int column) {
        if (column == 0 && m_silent == 0)
            userChanged(node);
    });
}

bool TMyTreeView::IsNodeChecked(const QTreeWidgetItem *node) const
{
    return node && node->checkState(0) == Qt::Checked;
}

void TMyTreeView::SetNodeChecked(QTreeWidgetItem *node, bool ticked)
{
    if (!node)
        return;
    Silence s(m_silent);
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem *TMyTreeView::addNode(QTreeWidgetItem *parent, const QString &text, const QString &data, bool ticked)
{
    Silence s(m_silent);
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, data);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    return node;
}

QString TMyTreeView::nodeData(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QStringList TMyTreeView::checkedData() const
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<TMyTreeView *>(this)); *it; ++it)
        if (IsNodeChecked(*it))
            out << nodeData(*it);
    return out;
}

void TMyTreeView::setAllChecked(bool ticked)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        SetNodeChecked(*it, ticked);
}

void TMyTreeView::setSubtree(QTreeWidgetItem *node, bool ticked)
{
    for (int i = 0; i < node->childCount(); ++i) {
        SetNodeChecked(node->child(i), ticked);
        setSubtree(node->child(i), ticked);
    }
}

void TMyTreeView::userChanged(QTreeWidgetItem *node)
{
    const bool ticked = IsNodeChecked(node);
    // Emitted before the spread: a directly connected receiver sees the node's new state but the
    // old ones of its parent and children.
    emit checkClick(node, ticked);
    if (QTreeWidgetItem *parent = node->parent()) {
        if (ticked) {
            SetNodeChecked(parent, true);
        } else {
            // The parent loses its tick only with its last ticked child: with two of three still
            // ticked it stays ticked.
            bool any = false;
            for (int i = 0; i < parent->childCount() && !any; ++i)
                any = IsNodeChecked(parent->child(i));
            if (!any)
                SetNodeChecked(parent, false);
        }
    }
    setSubtree(node, ticked);
}

} // namespace meddesk
