/*
 * Hosts the shared VoucherPane in two windows: an entry window with a template tree beside it and
 * a dialog that loads one voucher at once. Clicks in the tree are told apart by a node kind stored
 * in each item, and a template's code goes to the pane, which changes the lines. Both windows let
 * the pane's mayClose decide whether they may close.
 */
#include "ui/ledger/ZW_JzpzForm.h"

#include "ledger/Vouchers.h"
#include "sql/Connection.h"
#include "ui/kit/MdiChild.h"
#include "ui/ledger/ZW_JzpzMBForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {
constexpr int kNodeRole = Qt::UserRole;
constexpr int kCodeRole = Qt::UserRole + 1;
// Starts at 1 because an item without the role reads as 0, which then matches no kind and does
// nothing when clicked.
enum Node { Root = 1, Template, AddTemplate, Refresh };
} // namespace

TFormZW_Jzpz::TFormZW_Jzpz(QWidget *parent, Connection *db) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFormZW_Jzpz"));
    setWindowTitle(kVoucherCaption);
    // An accepted close deletes the window, so pointers to it, including the one from CreateForDJ,
    // must not be used afterwards. A close refused in closeEvent deletes nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tv_mb"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setMaximumWidth(180);
    layout->addWidget(m_tree);
    m_pane = new VoucherPane(VoucherEditor::Entry, this, db);
    layout->addWidget(m_pane, 1);
    connect(m_pane, &VoucherPane::closeRequested, this, &QWidget::close);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { templateClicked(item); });
    buildTemplateTree();
}

TFormZW_Jzpz *TFormZW_Jzpz::CreateForDJ(QWidget *owner, const QString &number)
{
    auto *w = new TFormZW_Jzpz(owner);
    w->m_pane->numberBox()->setText(number);
    return w;
}

void TFormZW_Jzpz::buildTemplateTree()
{
    // Deletes every item, so item pointers taken earlier are invalid from here on. The templates
    // go under the first node, while the two action entries are its siblings: 3 templates give 3
    // children and still 3 top-level items.
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("凭证模版")});
    root->setData(0, kNodeRole, Root);
    const RowSet templates = TemplatesInUse(*AccountConnection());
    for (int r = 0; r < templates.rowCount(); ++r) {
        auto *item = new QTreeWidgetItem(root, {templates.text(r, u"MC")});
        item->setData(0, kNodeRole, Template);
        item->setData(0, kCodeRole, templates.text(r, u"BM"));
        item->setToolTip(0, templates.text(r, u"MC"));
    }
    auto *add = new QTreeWidgetItem(m_tree, {QStringLiteral("新增模板")});
    add->setData(0, kNodeRole, AddTemplate);
    auto *refresh = new QTreeWidgetItem(m_tree, {QStringLiteral("刷新列表")});
    refresh->setData(0, kNodeRole, Refresh);
    root->setExpanded(true);
    // Selecting in code does not emit itemClicked, so rebuilding triggers no action.
    m_tree->setCurrentItem(root);
}

void TFormZW_Jzpz::templateClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    switch (item->data(0, kNodeRole).toInt()) {
    case Template:
        m_pane->applyTemplate(item->data(0, kCodeRole).toString(), item->text(0));
        break;
    case AddTemplate: {
        // The dialog has this window as parent and would otherwise live as long as it does; the
        // unique_ptr frees it after each use.
        std::unique_ptr<TFormZW_JzpzMB> dlg(new TFormZW_JzpzMB(this));
        dlg->exec();
        break;
    }
    case Refresh:
        // The rebuild deletes the clicked item itself, so item must not be read after this call.
        buildTemplateTree();
        break;
    default:
        break;
    }
}

void TFormZW_Jzpz::closeEvent(QCloseEvent *event)
{
    if (!m_pane->mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

TFormZW_JzpzShow::TFormZW_JzpzShow(QWidget *owner, const QString &number, Connection *db) : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormZW_JzpzShow"));
    setWindowTitle(kVoucherCaption);
    auto *layout = new QVBoxLayout(this);
    m_pane = new VoucherPane(VoucherEditor::View, this, db);
    layout->addWidget(m_pane);
    connect(m_pane, &VoucherPane::closeRequested, this, &QDialog::close);
    // Centres the dialog on the main frame, using the size it has at this moment. Without a host
    // or frame the default placement stays.
    if (const MdiHost *host = CurrentMdiHost(); host && host->frame)
        move(host->frame->geometry().center() - rect().center());
    // Loads within the constructor, so unlike the entry window's CreateForDJ the caller has no
    // Edit_IDExit to call.
    m_pane->openNumber(number);
}

void TFormZW_JzpzShow::reject()
{
    // QDialog's own close handling calls reject() and ignores the close event while the dialog
    // stays visible. This one override therefore covers close() as well as Esc, and no closeEvent
    // is needed.
    if (m_pane->mayClose())
        QDialog::reject();
}

} // namespace meddesk
