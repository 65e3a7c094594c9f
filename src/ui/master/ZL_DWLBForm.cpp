/*
 * Runs one code-table form over two category trees, one per tab, where m_kind is the tab index
 * plus one. A tab change goes from the tab bar's signal to selectTab(), which settles pending
 * edits, sets m_kind and calls start(); the tree loading, new rows and export title then work from
 * m_kind.
 */
#include "ui/master/ZL_DWLBForm.h"

#include "base/MessageRoutines.h"
#include "ui/kit/CategoryTreeKit.h"

#include <QPlainTextEdit>
#include <QTabBar>
#include <QVBoxLayout>

namespace meddesk {

namespace {

CodeTableForm::Setup categorySetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::PartnerCategory;
    s.objectName = QStringLiteral("FormZL_DWLB");
    s.caption = QStringLiteral("往来单位类别");
    s.treeName = QStringLiteral("tv_lb");
    s.rootCaption = QStringLiteral("供货商类别");
    s.columns = {CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 100),
                 CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 200),
                 CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true)};
    return s;
}

} // namespace

TFormZL_DWLB::TFormZL_DWLB(Connection *db, QWidget *parent) : CodeTableForm(categorySetup(), db, parent)
{
    TC = new QTabBar(this);
    TC->setObjectName(QStringLiteral("TC"));
    TC->addTab(QStringLiteral("供货商类别"));
    TC->addTab(QStringLiteral("客户类别"));
    bodyLayout()->insertWidget(2, TC);
    auto *help = new QPlainTextEdit(this);
    help->setObjectName(QStringLiteral("Memo1"));
    help->setReadOnly(true);
    help->setMaximumHeight(60);
    help->setPlainText(QStringLiteral("说明：下级类别的编码必须以上级类别的编码开头；供货商的顶级类别编码以1开头，"
                                      "客户的顶级类别编码以2开头。有下级类别的类别不能删除。"));
    bodyLayout()->addWidget(help);
    // Connected after the tabs are added: the first tab of an empty bar becomes current by itself
    // and would signal before start() has run.
    connect(TC, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_switching)
            selectTab(tab);
    });
    start();
}

void TFormZL_DWLB::selectTab(int tab)
{
    if (tab < 0 || tab >= TC->count())
        return;
    // With m_kind 1, tab 0 gives 1 and asks nothing, while tab 1 gives 2 and asks if changes are
    // pending.
    if (tab + 1 != m_kind && hasPendingChanges()) {
        const int answer = ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::QuestionYesDefault);
        // Only a Yes whose save failed stays on the old kind. The bar may have moved already, so
        // it is set back, with m_switching keeping its signal from re-entering selectTab(). Any
        // other answer goes on, and the changes are dropped below.
        if (answer == IdYes && !tbSaveClick()) {
            m_switching = true;
            TC->setCurrentIndex(m_kind - 1);
            m_switching = false;
            return;
        }
    }
    m_switching = true;
    TC->setCurrentIndex(tab);
    m_switching = false;
    m_kind = tab + 1;
    // The list of the new kind starts at its root: the tree is rebuilt without asking again.
    model()->clearPending();
    start();
}

void TFormZL_DWLB::loadTree()
{
    LoadPartnerCategoryTree(*db(), tree(), TC->tabText(m_kind - 1), m_kind, 0);
}

void TFormZL_DWLB::expandNode(bool reload)
{
    ExpandPartnerCategoryNode(*db(), reload, tree(), m_kind, false, nodeCode());
}

void TFormZL_DWLB::initNewRow(RowSet &rows, int row)
{
    rows.setValue(row, u"LX", m_kind);
}

QString TFormZL_DWLB::exportTitle() const
{
    return setup().caption + u'-' + TC->tabText(m_kind - 1);
}

} // namespace meddesk
