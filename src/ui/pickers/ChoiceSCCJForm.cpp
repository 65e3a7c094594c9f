/*
 * Lets the user pick one manufacturer by region and edit the list in place. The selected tree node
 * sets the region, the region decides which rows are loaded, and the search text then narrows the
 * rows already in memory. Taking a row copies its code, name and licence number into members that
 * the caller reads through the getters. New rows use the same region, both for the proposed code
 * and for their region field.
 */
#include "ui/pickers/ChoiceSCCJForm.h"

#include "base/MessageRoutines.h"
#include "services/CategoryTree.h"
#include "services/Codes.h"
#include "services/ListRoutines.h"
#include "services/Pinyin.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridRoutines.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace meddesk {

namespace {

GridColumn col(const QString &field, const QString &caption, int width, bool visible = true)
{
    GridColumn c = MakeColumn(field, caption, width);
    c.visible = visible;
    return c;
}

} // namespace

TFormChoiceSCCJ::TFormChoiceSCCJ(QWidget *owner, Connection &db, const QString &filter)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceSCCJ"), QStringLiteral("<<生产企业>>选择"),
                   Options{true, false, false, true, true, true, QStringLiteral("BM")})
{
    setLeaveQuestion(QStringLiteral("数据没有保存，您确信要退出吗"));
    GridColumn qy = col(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40);
    qy.checkBox = true;
    setColumns({col(QStringLiteral("BM"), QStringLiteral("编码"), 80), col(QStringLiteral("MC"), QStringLiteral("名称"), 180),
                col(QStringLiteral("DZ"), QStringLiteral("地址"), 160), col(QStringLiteral("DH"), QStringLiteral("电话"), 90),
                col(QStringLiteral("LXR"), QStringLiteral("联系人"), 70),
                col(QStringLiteral("XKZH"), QStringLiteral("许可证号(备案凭证号)"), 130),
                col(QStringLiteral("WEBSITE"), QStringLiteral("网址"), 90, false),
                col(QStringLiteral("EMAIL"), QStringLiteral("邮箱"), 90, false),
                col(QStringLiteral("JP"), QStringLiteral("简拼"), 60), col(QStringLiteral("DQ"), QStringLiteral("地区"), 60),
                qy});
    // The constructor parameter db hides the db() accessor, so this->db() is needed here and in
    // the tree loading below.
    connect(jpButton(), &QPushButton::clicked, this, [this] {
        RegenerateAbbreviations(this, this->db(), model(), QStringLiteral("BM_SCCJ"), QStringLiteral("BM"),
                                QStringLiteral("MC"), QStringLiteral("JP"));
    });
    searchField()->addItems(ManufacturerPickerFilterItems());
    LoadCodeTree(this->db(), tree(), kTreeRootAll, QStringLiteral("地区资料"), {}, QStringLiteral("BM_DQ"), false, true,
                 kTreeRootTop);
    reload();
    ApplyGridLayout(grid(), objectName());
    // The filter goes in last, when the columns, the search items and the rows it applies to are
    // all in place.
    searchBox()->setText(filter);
}

RowSet TFormChoiceSCCJ::loadRows(int, int, int &, int &)
{
    // The whole region is read at once: the page arguments are ignored and the two counts are left
    // as they came in.
    return OpenManufacturerPickerRows(db(), m_region);
}

QList<int> TFormChoiceSCCJ::filterRows(const RowSet &rows, const QString &item, const QString &text)
{
    return FilterManufacturerPickerRows(rows, item, text);
}

void TFormChoiceSCCJ::treeNodeChanged(QTreeWidgetItem *item)
{
    // While the tree's Tag is 1 a node change is ignored, so neither the region nor the rows move.
    if (!item || tree()->property("Tag").toInt() == 1)
        return;
    m_region = TreeNodeData(item);
    if (m_region != kTreeRootAll)
        ExpandCodeTreeNode(db(), false, tree(), m_region, {}, QStringLiteral("BM_DQ"), true);
    reload();
}

bool TFormChoiceSCCJ::takeCurrent()
{
    const int row = currentRow();
    // On false the three result members keep their earlier values; they are only written together,
    // for a row that has a code.
    if (row < 0 || model()->rowCount() == 0 || codeAt(row).isEmpty())
        return false;
    m_code = codeAt(row);
    m_name = valueAt(row, QStringLiteral("MC"));
    m_licence = valueAt(row, QStringLiteral("XKZH"));
    setChosen({m_code});
    return true;
}

bool TFormChoiceSCCJ::initNewRow(int sourceRow)
{
    if (!newRowCategoryAllowed(m_region, QStringLiteral("BM_DQ")))
        return false;
    const RowSet &rows = model()->rowSet();
    // Only rows of the current region lead the proposal, so a higher code listed under another
    // region does not affect the numbering.
    const QString last = greatestListedCode(sourceRow, [&](int r) { return rows.text(r, u"DQ") == m_region; });
    setRowValue(sourceRow, QStringLiteral("BM"),
                NextCode(db(), last, m_region, QStringLiteral("001"), QStringLiteral("dq"), QStringLiteral("BM_SCCJ")));
    setRowValue(sourceRow, QStringLiteral("DQ"), m_region);
    setRowValue(sourceRow, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    return true;
}

bool TFormChoiceSCCJ::saveRows()
{
    return saveEditedList(QStringLiteral("BM_SCCJ"), ManufacturerPickerColumns(),
                          {{QStringLiteral("BM"), QStringLiteral("编码")}, {QStringLiteral("DQ"), QStringLiteral("地区")}});
}

void TFormChoiceSCCJ::valueChanged(int sourceRow, const QString &field)
{
    // A new name replaces the abbreviation, even one typed by hand. Editing JP itself changes
    // nothing else.
    if (field == u"MC")
        setRowValue(sourceRow, QStringLiteral("JP"), PinyinInitials(db(), model()->rowSet().text(sourceRow, u"MC")));
}

QString TFormChoiceSCCJ::helpText() const
{
    return QStringLiteral("热键：[F1过滤][F2明细][F3地区]");
}

bool TFormChoiceSCCJ::acceptValue(int row, const QString &field, const QVariant &value)
{
    if (field != u"BM")
        return true;
    const QString code = value.toString().trimmed();
    // The row's own stored code must pass before the lookup, because CodeExists would find that
    // very record. With 01003 stored, typing 01003 again is accepted, while changing it to an
    // existing 01004 is refused.
    return code.isEmpty() || code == originalKey(model()->sourceRow(row)) ||
           !CodeExists(this->db(), QStringLiteral("BM_SCCJ"), code);
}

} // namespace meddesk
