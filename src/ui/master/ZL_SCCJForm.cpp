/*
 * Runs the manufacturer list: regions in the tree, the manufacturers of the chosen region in an
 * editable grid. Choosing a node calls nodeChosen(), which settles pending changes, stores the
 * code in m_region, expands the node and calls refreshList(); that reads the rows and puts the
 * filter back on. New rows, and imported rows without a region, take m_region, and proposed codes
 * are based on it. Edits stay pending in the model until writeRows() hands them to
 * SaveManufacturers().
 */
#include "ui/master/ZL_SCCJForm.h"

#include "base/MessageRoutines.h"
#include "master/Manufacturers.h"
#include "services/CategoryTree.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ImportDataForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeWidget>

namespace meddesk {

TFormZL_SCCJ::TFormZL_SCCJ(QWidget *parent, Connection *db) : TMasterListForm(db, parent)
{
    setObjectName(QStringLiteral("FormZL_SCCJ"));
    setCaption(QStringLiteral("生产企业"));
    m_tree->setObjectName(QStringLiteral("tv_dq"));

    addTool("tbSave", QStringLiteral("保存[&S]"), [this] { tbSaveClick(); });
    addTool("tbImport", QStringLiteral("导入[&I]"), [this] { tbImportClick(); });
    addTool("tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); });
    addTool("tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); });
    addTool("tbJP", QStringLiteral("简拼[&J]"), [this] { tbJPClick(); });
    addTool("tbBL", QStringLiteral("表栏[&B]"), [this] { tbBLClick(); });
    addTool("tbExit", QStringLiteral("退出[&E]"), [this] { tbExitClick(); });

    m_topBar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->addItems(ManufacturerFilterItems());
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_topBar->addWidget(ComboBox_FilterItems);
    m_topBar->addWidget(Edit_FilterContent);
    m_topBar->addStretch();

    QList<GridColumn> cols = {column(QStringLiteral("BM"), QStringLiteral("编码"), 80),
                              column(QStringLiteral("MC"), QStringLiteral("名称"), 200),
                              column(QStringLiteral("DZ"), QStringLiteral("地址"), 180),
                              column(QStringLiteral("DH"), QStringLiteral("电话"), 100),
                              column(QStringLiteral("LXR"), QStringLiteral("联系人"), 70),
                              column(QStringLiteral("XKZH"), QStringLiteral("许可证号(备案凭证号)"), 140),
                              column(QStringLiteral("WEBSITE"), QStringLiteral("网址"), 100),
                              column(QStringLiteral("EMAIL"), QStringLiteral("邮箱"), 100),
                              column(QStringLiteral("JP"), QStringLiteral("简拼"), 70),
                              column(QStringLiteral("DQ"), QStringLiteral("地区"), 60),
                              column(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40)};
    cols.last().checkBox = true;
    m_model->setColumns(cols);
    m_model->setEditFilter([this](int row, int column, const QVariant &value) { return acceptEdit(row, column, value); });
    m_grid->setFrozenColumns(2);

    auto *help = new QPlainTextEdit(this);
    help->setReadOnly(true);
    help->setMaximumHeight(60);
    help->setPlainText(QStringLiteral("先在左侧选择最下一级地区，再新增生产企业；修改后点击[保存]按钮保存。"));
    m_right->addWidget(help);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { nodeChosen(); });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // Clearing the text also removes the row filter, since textChanged runs applyFilter(). If the
    // text is empty already there is no signal, and no filter to remove.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });

    // The selection signal is connected by now, so the tree is loaded quietly: nodeChosen()
    // returns while m_loadingTree is set, and the refreshList() call below reads the list.
    changeTreeQuietly(
        [this] {
            LoadCodeTree(m_db, m_tree, QStringLiteral("%"), QStringLiteral("地区资料"), {}, QStringLiteral("BM_DQ"), false,
                         true, QStringLiteral("*"));
        },
        true);
    refreshList(false);
    ApplyGridLayout(m_grid, gridKey());
}

void TFormZL_SCCJ::selectRegion(const QString &code)
{
    selectTreeNode(code);
}

void TFormZL_SCCJ::nodeChosen()
{
    // Quiet tree changes return first and so raise no question. When mayLeaveNode() refuses,
    // m_region keeps the old code, which matches the node the tree goes back to.
    if (m_loadingTree || !mayLeaveNode(m_region))
        return;
    m_region = TreeNodeData(m_tree->currentItem());
    // A database error while expanding is passed over (report is false), and the region's list is
    // read all the same.
    if (m_region != u"%")
        changeTreeQuietly([this] { ExpandCodeTreeNode(m_db, false, m_tree, m_region, {}, QStringLiteral("BM_DQ"), true); },
                          false);
    m_model->clearPending();
    refreshList(false);
}

void TFormZL_SCCJ::refreshList(bool ask)
{
    if (ask && !saveBeforeDropping())
        return;
    if (!openRows([this] { return OpenManufacturers(m_db, m_region); }))
        return;
    // The filter is worked out from the contents of the rows, so it has to be built again for the
    // rows just read.
    applyFilter();
}

void TFormZL_SCCJ::applyFilter()
{
    const QString text = Edit_FilterContent->text();
    if (text.isEmpty())
        m_model->setRowFilter(std::nullopt);
    else
        m_model->setRowFilter(FilterManufacturerRows(m_model->rowSet(), ComboBox_FilterItems->currentText(), text));
}

bool TFormZL_SCCJ::mayAddRow()
{
    return nodeAllowsInsert(QStringLiteral("%"));
}

void TFormZL_SCCJ::addRowAt(int sourceRow)
{
    QString code;
    try {
        // A failed proposal shows no message: the code stays empty and the row is filled in
        // regardless, leaving the code to the user.
        code = ProposeManufacturerCode(m_db, codeAbove(sourceRow), m_region);
    } catch (const DbError &) {
    }
    FillNewManufacturer(m_model->rowSet(), sourceRow, code, m_region);
}

bool TFormZL_SCCJ::acceptEdit(int row, int column, const QVariant &value)
{
    const QString field = m_model->column(column).field.toUpper();
    const int r = m_model->sourceRow(row);
    if (field == u"BM")
        return acceptCodeEdit(r, value, kManufacturerTable);
    // A changed name rewrites JP at once, even over an abbreviation typed by hand. An edit of JP
    // itself matches neither test and is accepted as it is.
    if (field == u"MC")
        m_model->rowSet().setValue(r, u"JP", PinyinInitials(m_db, value.toString()));
    return true;
}

bool TFormZL_SCCJ::mayDeleteRow(int sourceRow)
{
    try {
        // Asks with the name from the original-value column, not the one in the grid, because
        // after an unsaved rename other records still go by the old name. If the lookup fails the
        // answer is no and the row stays.
        return !ManufacturerInUse(m_db, m_model->rowSet().text(sourceRow, OriginalColumn(QStringLiteral("MC"))));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return false;
    }
}

MissingField TFormZL_SCCJ::checkRows()
{
    return CheckManufacturerRows(m_model->rowSet(), m_model->rowOrder());
}

void TFormZL_SCCJ::writeRows()
{
    SaveManufacturers(m_db, m_model->rowSet(), pending());
}

void TFormZL_SCCJ::tbImportClick()
{
    if (!mayAddRow())
        return;
    // Rows past the old count are taken as the imported ones: with 5 rows before and 8 after, grid
    // rows 5, 6 and 7 are completed. Only empty fields get a default; imported values are kept.
    const int before = m_model->rowCount();
    {
        TFormImportData dlg(this, m_db, QStringLiteral("FormZL_SCCJ"), m_grid);
        dlg.exec();
    }
    RowSet &rows = m_model->rowSet();
    for (int i = before; i < m_model->rowCount(); ++i) {
        const int r = m_model->sourceRow(i);
        if (rows.text(r, u"DQ").isEmpty())
            rows.setValue(r, u"DQ", m_region);
        // Going from the top down matters here: codeAbove() reads the row above, so the code just
        // given to one row is the basis of the next proposal.
        if (rows.text(r, u"BM").isEmpty())
            rows.setValue(r, u"BM", ProposeManufacturerCode(m_db, codeAbove(r), m_region));
        if (rows.text(r, u"QY_FLAG").isEmpty())
            rows.setValue(r, u"QY_FLAG", QStringLiteral("T"));
    }
}

void TFormZL_SCCJ::tbJPClick()
{
    if (RegenerateAbbreviations(this, m_db, m_model, kManufacturerTable, QStringLiteral("BM"), QStringLiteral("MC"),
                                QStringLiteral("JP")))
        refreshList(false);
}

} // namespace meddesk
