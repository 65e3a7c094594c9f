/*
 * Describes the department table to the shared code-table form and adds the rules that depend on
 * the type of the chosen tree node. nodeChanged() looks that type up and keeps it in m_nodeType;
 * listClosed(), checkScope() and initNewRow() then read the kept value instead of the database, so
 * they are right only once nodeChanged() has run for the current node.
 */
#include "ui/master/ZL_BMForm.h"

#include "base/MessageRoutines.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"

namespace meddesk {

namespace {

CodeTableForm::Setup departmentSetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::Department;
    s.objectName = QStringLiteral("FormZL_BM");
    s.caption = QStringLiteral("部门资料");
    s.treeName = QStringLiteral("tv_lb");
    s.rootCaption = QStringLiteral("部门资料");
    s.leaveQuestion = QStringLiteral("数据没有保存，您确信要退出吗？");
    s.columns = {CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80),
                 CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160),
                 CodeColumn(QStringLiteral("DZ"), QStringLiteral("地址"), 200),
                 CodeColumn(QStringLiteral("DH"), QStringLiteral("电话"), 100),
                 CodeColumn(QStringLiteral("LXR"), QStringLiteral("联系人"), 70),
                 CodeColumn(QStringLiteral("LX"), QStringLiteral("部门类型"), 70),
                 CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true)};
    return s;
}

} // namespace

TFormZL_BM::TFormZL_BM(Connection *db, QWidget *parent) : CodeTableForm(departmentSetup(), db, parent)
{
    SetPickList(grid(), QStringLiteral("LX"), DepartmentTypes());
    start();
}

bool TFormZL_BM::listClosed() const
{
    return m_nodeType == kDeptSection;
}

void TFormZL_BM::nodeChanged()
{
    // Reset before the lookup, so that without a connection or after a DbError the type is "*" and
    // not that of the node just left.
    m_nodeType = QStringLiteral("*");
    try {
        if (Connection *c = db())
            m_nodeType = DepartmentTypeOf(*c, nodeCode());
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
}

CodeCheckScope TFormZL_BM::checkScope() const
{
    CodeCheckScope scope = CodeTableForm::checkScope();
    scope.parentType = m_nodeType;
    return scope;
}

void TFormZL_BM::initNewRow(RowSet &rows, int row)
{
    rows.setValue(row, u"LX", DefaultDepartmentType(m_nodeType));
}

} // namespace meddesk
