/*
 * Lists warehouses beside a tree that is not their own: the tree shows departments from BM_BM, and
 * the chosen node's code becomes BMBM, the owning department, of a new row. That is why loading
 * and expanding the tree are overridden here, both with the same department condition. canAddRow()
 * accepts only a node below the root that has no children.
 */
#include "ui/master/ZL_CKForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/PagedList.h"
#include "ui/kit/CategoryTreeKit.h"

#include <QApplication>
#include <QTreeWidget>

namespace meddesk {

namespace {

CodeTableForm::Setup warehouseSetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::Warehouse;
    s.objectName = QStringLiteral("FormZL_CK");
    s.caption = QStringLiteral("仓库资料");
    s.treeName = QStringLiteral("tv_bm");
    s.rootCaption = QStringLiteral("部门");
    s.rootCode = QStringLiteral("%");
    s.columns = {CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80),
                 CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160),
                 CodeColumn(QStringLiteral("DZ"), QStringLiteral("地址"), 200),
                 CodeColumn(QStringLiteral("DH"), QStringLiteral("电话"), 100),
                 CodeColumn(QStringLiteral("LXR"), QStringLiteral("联系人"), 70),
                 CodeColumn(QStringLiteral("CCTJ"), QStringLiteral("存储条件"), 70),
                 CodeColumn(QStringLiteral("BMBM"), QStringLiteral("所属部门"), 70),
                 CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true)};
    return s;
}

// Departments in use, in the user's scope, that can own warehouses.
SqlCondition departmentCondition()
{
    // coalesce turns a NULL type into an empty string; a bare comparison with NULL is not true in
    // SQL and would drop the departments that have no type.
    return {QStringLiteral("coalesce(LX, '') <> '科室'") + DeptScopeSql(CurrentLogin(), QStringLiteral("BM"), QStringLiteral("and")),
            {}};
}

} // namespace

TFormZL_CK::TFormZL_CK(Connection *db, QWidget *parent) : CodeTableForm(warehouseSetup(), db, parent)
{
    SetPickList(grid(), QStringLiteral("CCTJ"),
                {QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"), QStringLiteral("冷冻")});
    start();
}

void TFormZL_CK::loadTree()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        LoadCodeTree(*db(), tree(), setup().rootCode, setup().rootCaption, departmentCondition(), QStringLiteral("BM_BM"),
                     false, true, QStringLiteral("*"));
    } catch (...) {
        // Qt keeps override cursors on a stack, so the one set above needs its restore on this
        // path too; the error then goes on to the caller.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TFormZL_CK::expandNode(bool reload)
{
    // The tree holds departments: a save of warehouses leaves it as it is.
    if (reload || nodeCode() == setup().rootCode)
        return;
    ExpandCodeTreeNode(*db(), false, tree(), nodeCode(), departmentCondition(), QStringLiteral("BM_BM"), true);
}

bool TFormZL_CK::canAddRow()
{
    const QTreeWidgetItem *node = tree()->currentItem();
    if (!node)
        return false;
    if (!node->parent()) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择具体的[") + node->text(0) + QStringLiteral("]！"));
        return false;
    }
    // The test counts tree items and does not ask the table: a department passes as the lowest
    // level while no child item hangs below it.
    if (node->childCount() > 0) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择[") + node->text(0) + QStringLiteral("]的最下一级类别！"));
        return false;
    }
    return true;
}

void TFormZL_CK::initNewRow(RowSet &rows, int row)
{
    rows.setValue(row, u"BMBM", nodeCode());
}

} // namespace meddesk
