/*
 * Hands the region table's columns, captions, tree name and leave question to the shared
 * code-table form and overrides none of its rules; start() is called last, when the base already
 * holds the setup.
 */
#include "ui/master/ZL_DQForm.h"

namespace meddesk {

namespace {

CodeTableForm::Setup regionSetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::Region;
    s.objectName = QStringLiteral("FormZL_DQ");
    s.caption = QStringLiteral("地区资料");
    s.treeName = QStringLiteral("tv_dq");
    s.rootCaption = QStringLiteral("地区资料");
    s.leaveQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    s.columns = {CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 100),
                 CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 200),
                 CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true)};
    return s;
}

} // namespace

TFormZL_DQ::TFormZL_DQ(Connection *db, QWidget *parent) : CodeTableForm(regionSetup(), db, parent)
{
    start();
}

} // namespace meddesk
