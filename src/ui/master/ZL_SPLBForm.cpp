/*
 * Edits a tree of category codes one level at a time: the tree picks a parent code, the grid lists
 * its sub-categories, and added, changed and deleted rows stay pending in the GridModel until one
 * save writes them together. A tree selection settles pending changes first, then sets m_parent
 * and loads the rows below it. Methods that read the model commit the open cell editor beforehand,
 * otherwise the value being typed would be missed. The tree's "Tag" property is shared state:
 * while it is 1, moves of the current item are not taken as a selection. A separate command copies
 * the listed categories' values to their devices.
 */
#include "ui/master/ZL_SPLBForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "master/Devices.h"
#include "services/CategoryTree.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/master/GridFormRoutines.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const char kHelpText[] =
    "1.在左侧选择[器械类别]根节点时，可增加第一级类别；选择某一类别时，可增加它的下一级类别。\n"
    "2.下级类别的编码必须以上级类别的编码开头，例如上级为[01]，下级可为[0101]、[0102]。\n"
    "3.编码不能为空，也不能为[*]。\n"
    "4.有下级类别或已有器械资料的类别不能删除。\n"
    "5.[更新]将列表中各类别已填写的[价格生成幅度]和[提成率]写入该类别的全部器械资料。";

} // namespace

// Falls back to AccountConnection() when no connection is passed. The methods that reach the
// database still test m_db, so without one the window opens with an empty tree and list. The tree
// is loaded last, because selecting its first node runs onTreeSelection, which needs the grid and
// model.
TFormZL_SPLB::TFormZL_SPLB(Connection *db, QWidget *parent) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormZL_SPLB"));
    setWindowTitle(QStringLiteral("器械类别"));
    resize(900, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormZL_SPLB::tbSaveClick);
    // Export and print read the grid's model, so a cell still being edited is committed first.
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this, [this] {
        postEdit();
        ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
    });
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this, [this] {
        postEdit();
        PrintGridTable(this, *m_grid, windowTitle());
    });
    connect(AddBarButton(bar, QStringLiteral("tbUpdate"), QStringLiteral("更新[&U]")), &QToolButton::clicked, this,
            &TFormZL_SPLB::tbUpdateClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);
    bar->addSeparator();
    auto navButton = [&](const char *name, const QString &caption) {
        QToolButton *b = AddBarButton(bar, QString::fromLatin1(name), caption);
        return b;
    };
    // These buttons work on grid rows, not RowSet rows. With no current row, currentIndex().row()
    // is -1: "<" then gives max(0, -2) = 0 and ">" gives -1 + 1 = 0, so both land on the first
    // row.
    connect(navButton("nbFirst", QStringLiteral("|<")), &QToolButton::clicked, this, [this] { setCurrentRow(0); });
    connect(navButton("nbPrior", QStringLiteral("<")), &QToolButton::clicked, this,
            [this] { setCurrentRow(std::max(0, m_grid->currentIndex().row() - 1)); });
    connect(navButton("nbNext", QStringLiteral(">")), &QToolButton::clicked, this,
            [this] { setCurrentRow(m_grid->currentIndex().row() + 1); });
    connect(navButton("nbLast", QStringLiteral(">|")), &QToolButton::clicked, this,
            [this] { setCurrentRow(m_model->rowCount() - 1); });
    connect(navButton("nbInsert", QStringLiteral("+")), &QToolButton::clicked, this, [this] { addCategory(); });
    connect(navButton("nbDelete", QStringLiteral("-")), &QToolButton::clicked, this, [this] { deleteCategory(); });
    layout->addWidget(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("tv_lb"));
    m_tree->setHeaderHidden(true);
    m_grid = new DataGrid(split);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    m_model->setClientDataSet(false);
    auto column = [](const QString &field, const QString &caption, int width) {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        return c;
    };
    QList<GridColumn> columns = {column(QStringLiteral("BM"), QStringLiteral("编码"), 80),
                                 column(QStringLiteral("MC"), QStringLiteral("名称"), 160)};
    const QStringList captions = {QStringLiteral("批发价"), QStringLiteral("零售价"), QStringLiteral("售价一"),
                                  QStringLiteral("售价二"), QStringLiteral("售价三"), QStringLiteral("售价四"),
                                  QStringLiteral("售价五")};
    // Captions and fields are paired by position: captions[i] heads the column of defaults[i]. A
    // change of order in CategoryDefaultFields() has to be repeated in the captions, or values
    // would appear under the wrong price.
    const QStringList &defaults = CategoryDefaultFields();
    for (int i = 0; i < 7; ++i)
        columns << column(defaults[i], QStringLiteral("所属器械价格生成幅度(%)|") + captions[i], 70);
    columns << column(QStringLiteral("TCL_LR"), QStringLiteral("所属器械提成率(额)|毛利(%)"), 70)
            << column(QStringLiteral("TCL_JE"), QStringLiteral("所属器械提成率(额)|销售额(%)"), 70)
            << column(QStringLiteral("TCL_SL"), QStringLiteral("所属器械提成率(额)|数量"), 70);
    GridColumn inUse = column(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40);
    inUse.checkBox = true;
    columns << inUse;
    m_model->setColumns(columns);
    m_model->setInsertAllowed(true);
    // Runs when a cell value is about to be taken; false refuses it. BM is the one field checked,
    // and an empty code passes here. A lookup that fails also refuses the value, since it is then
    // unknown whether the code is taken.
    m_model->setEditFilter([this](int, int c, const QVariant &value) {
        if (m_inRule || !m_db || m_model->column(c).field != u"BM")
            return true;
        const QString code = value.toString().trimmed();
        try {
            if (!code.isEmpty() && CategoryCodeExists(*m_db, code)) {
                WarnPrompt(QStringLiteral("该编码已存在!"));
                return false;
            }
        } catch (const DbError &e) {
            WarnPrompt(e.message());
            return false;
        }
        return true;
    });
    m_grid->setGridModel(m_model);
    m_grid->setTitleSort(true);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    layout->addWidget(split, 1);
    auto *help = new QPlainTextEdit(this);
    help->setObjectName(QStringLiteral("Memo1"));
    help->setReadOnly(true);
    help->setPlainText(QString::fromUtf8(kHelpText));
    help->setMaximumHeight(100);
    layout->addWidget(help);

    // Two separate signals: a change of the current item reloads the list, while a click fetches
    // the children of a node that shows none yet. Clicking the node that is already current
    // therefore still expands it.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { onTreeSelection(); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->childCount() == 0)
            expandNode(item, false);
    });
    // Has to follow the connections and the model setup above, as the first selection already
    // loads rows.
    loadTree();
}

void TFormZL_SPLB::loadTree()
{
    if (!m_db)
        return;
    try {
        LoadCodeTree(*m_db, m_tree, kTreeRootTop, QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), false, false,
                     kTreeRootTop);
    } catch (const DbError &e) {
        WarnPrompt(e.message());
        return;
    }
    // The selection handler is passed along so that the list is filled for the first node. After a
    // failed load this is skipped and m_parent keeps its initial root code.
    SelectFirstTreeNode(m_tree, [this] { onTreeSelection(); });
}

// Loads the children of a node, or loads them again when reload is true. The root is skipped
// without reload, so a click on it costs no query. The current item is moved to the node for the
// duration and put back afterwards, and Tag keeps both moves from reaching onTreeSelection, which
// would ask about saving and reload the list.
void TFormZL_SPLB::expandNode(QTreeWidgetItem *item, bool reload)
{
    if (!m_db || !item)
        return;
    const QString code = TreeNodeData(item);
    if (code == kTreeRootTop && !reload)
        return;
    QTreeWidgetItem *current = m_tree->currentItem();
    m_tree->setProperty("Tag", 1);
    // ExpandCodeTreeNode receives the tree and a code but no item, so the node is made current
    // before the call.
    m_tree->setCurrentItem(item);
    try {
        if (code == kTreeRootTop) {
            // The children are detached before they are deleted and then rebuilt from the table,
            // which makes newly saved first-level categories appear. The caller that asks for a
            // reload passes the current item itself, so the pointer restored below is not one of
            // the deleted children.
            qDeleteAll(item->takeChildren());
            for (const TreeNodeItem &n : CodeTreeRows(*m_db, QStringLiteral("BM_SPLB"), {}, kTreeRootTop, false)) {
                auto *child = new QTreeWidgetItem(item, {n.caption});
                child->setData(0, Qt::UserRole, n.data);
            }
            item->setExpanded(true);
        } else {
            ExpandCodeTreeNode(*m_db, reload, m_tree, code, {}, QStringLiteral("BM_SPLB"), false);
        }
    } catch (const DbError &e) {
        WarnPrompt(e.message());
    }
    // Restore the item first, clear Tag second; in the opposite order this move would count as a
    // selection by the user.
    m_tree->setCurrentItem(current);
    m_tree->setProperty("Tag", 0);
}

// Counts the steps from the current node up to its top-level node: with root > 01 > 0101, the root
// gives 0, 01 gives 1 and 0101 gives 2. No current node gives 0 as well.
int TFormZL_SPLB::depthOfSelection() const
{
    int depth = 0;
    for (QTreeWidgetItem *i = m_tree->currentItem(); i && i->parent(); i = i->parent())
        ++depth;
    return depth;
}

void TFormZL_SPLB::onTreeSelection()
{
    if (m_tree->property("Tag").toInt() == 1)
        return;
    // Commits the open editor before isModified() is asked, so that a value typed just before the
    // click on the tree counts as a change.
    postEdit();
    if (m_model->isModified() && AskYesNo(QStringLiteral("数据没有保存，现在保存吗？"), true))
        tbSaveClick();
    // m_parent changes only after the question about saving, because tbSaveClick passes it on as
    // the parent of the listed rows. A node without data counts as the root. Answering no lets
    // loadRows below replace the changed rows.
    m_parent = TreeNodeData(m_tree->currentItem());
    if (m_parent.isEmpty())
        m_parent = kTreeRootTop;
    loadRows();
}

// Walks down from the root along the nodes whose code is a prefix of the wanted one, fetching
// children as it goes. For 0102 the walk enters 01, because "0102" starts with "01", and passes by
// 02. This relies on the rule that a sub-category's code begins with its parent's code.
bool TFormZL_SPLB::selectCategory(const QString &code)
{
    return WalkTreeToCode(
        m_tree, code, kTreeRootTop, [&code](const QString &d) { return code.startsWith(d); },
        [this](QTreeWidgetItem *next) {
            if (next->childCount() == 0)
                expandNode(next, false);
        });
}

void TFormZL_SPLB::loadRows()
{
    if (!m_db)
        return;
    try {
        // The new rows go in before the pending lists are cleared: marks that belonged to the
        // previous node's rows must not be saved against these.
        m_model->setRowSet(LoadSubCategories(*m_db, m_parent));
        m_model->clearPending();
        ApplyDecimalFormats(m_model);
    } catch (const DbError &e) {
        WarnPrompt(e.message());
    }
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
}

void TFormZL_SPLB::setCurrentRow(int gridRow)
{
    SetCurrentGridRow(m_grid, m_model, gridRow);
}

void TFormZL_SPLB::postEdit()
{
    CommitGridEdit(m_grid);
}

// Appends a row to the list, with a proposed code built from the last listed code and the parent.
// The code is proposed before the row is inserted, so a database error leaves the list as it was.
bool TFormZL_SPLB::addCategory()
{
    if (!m_db)
        return false;
    postEdit();
    const int last = m_model->rowCount() - 1;
    // "Last" means last in grid order, which sorting can change; sourceRow turns that position
    // into the RowSet row. An empty list gives an empty last code.
    m_lastCode = last >= 0 ? m_model->rowSet().text(m_model->sourceRow(last), u"BM") : QString();
    QString code;
    try {
        code = ProposeCategoryCode(*m_db, m_lastCode, m_parent);
    } catch (const DbError &e) {
        WarnPrompt(e.message());
        return false;
    }
    const int at = m_model->rowCount();
    if (!m_model->insertRows(at, 1))
        return false;
    RowSet &rows = m_model->rowSet();
    // The mapping is read after insertRows, because the new grid row has no source row before
    // that.
    const int r = m_model->sourceRow(at);
    // Without a proposal BM stays unset and the user types the code. These writes go straight into
    // the RowSet, past the edit filter, so rowChanged has to tell the grid about them.
    if (!code.isEmpty())
        rows.setValue(r, u"BM", code);
    rows.setValue(r, u"FL", m_parent);
    rows.setValue(r, u"QY_FLAG", QStringLiteral("T"));
    m_model->rowChanged(r);
    // Column 1 is MC, the name, which is the next thing to type.
    m_grid->setCurrentIndex(m_model->index(at, 1));
    return true;
}

bool TFormZL_SPLB::deleteCategory()
{
    if (!m_db)
        return false;
    // The callback gets a RowSet row and decides whether it may go. It looks the category up by
    // the kDeviceStoredKey column and not by BM, which can be edited in the grid. An empty refusal
    // text means the row may be deleted.
    return DeleteCurrentGridRow(m_grid, m_model, [this](int r) {
        const QString refusal = CategoryDeleteRefusal(*m_db, m_model->rowSet().text(r, kDeviceStoredKey));
        if (refusal.isEmpty())
            return true;
        WarnPrompt(refusal);
        return false;
    });
}

// Writes all pending changes of the list in one call. Pending marks are cleared only after
// success, so after an error or a refusal the user can correct the rows and save again.
bool TFormZL_SPLB::tbSaveClick()
{
    if (!m_db)
        return false;
    postEdit();
    ListSaveResult result;
    try {
        result = SaveCategories(*m_db, m_model->rowSet(), m_model->rowOrder(), m_model->modifiedRows(),
                                m_model->deletedRows(), m_parent, depthOfSelection());
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    // The result names a RowSet row while setCurrentRow expects a grid row. rowOrder() lists the
    // RowSet rows in grid order, so the index of the row in it is its grid position: with order 2,
    // 0, 1, RowSet row 0 is at grid row 1.
    if (!ShowListSaveResult(result, [this](int row) { setCurrentRow(static_cast<int>(m_model->rowOrder().indexOf(row))); }))
        return false;
    m_model->clearPending();
    // Reloads the selected node's children so that the tree shows the categories just added,
    // renamed or removed.
    expandNode(m_tree->currentItem(), true);
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZL_SPLB::tbUpdateClick()
{
    if (!m_db)
        return;
    postEdit();
    if (!AskYesNo(QStringLiteral("您确信要更新器械资料中的[价格生成幅度]和[提成率]吗?"), false))
        return;
    try {
        // Takes the values from the list as they stand, including edits not yet saved. The pending
        // marks are left alone, so those edits still have to be saved to the categories
        // themselves.
        UpdateDevicesFromCategories(*m_db, m_model->rowSet(), m_model->rowOrder());
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("更新失败！"), e.message());
        return;
    }
    ShowMessageBox(QStringLiteral("更新成功！"), kPromptCaptionColon, mb::Information);
}

// Commits the open editor first so that its value counts as pending. The event is handed to
// MayCloseWithPending because a close event arrives already accepted: just leaving out accept()
// would not keep the window open.
void TFormZL_SPLB::closeEvent(QCloseEvent *event)
{
    postEdit();
    if (MayCloseWithPending(m_model, event))
        event->accept();
}

void TFormZL_SPLB::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through close() so that closeEvent still asks about pending changes.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
