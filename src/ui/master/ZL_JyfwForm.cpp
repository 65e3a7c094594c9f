/*
 * Gives the shared code-table form the code, name and in-use columns of the business scope table,
 * leaves the tree settings at their defaults and sets a starting window size before start().
 */
#include "ui/master/ZL_JyfwForm.h"

namespace meddesk {

namespace {

CodeTableForm::Setup scopeSetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::BusinessScope;
    s.objectName = QStringLiteral("FormZL_Jyfw");
    s.caption = QStringLiteral("经营范围");
    s.columns = {CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80),
                 CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 300),
                 CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true)};
    return s;
}

} // namespace

TFormZL_Jyfw::TFormZL_Jyfw(Connection *db, QWidget *parent) : CodeTableForm(scopeSetup(), db, parent)
{
    resize(560, 460);
    start();
}

} // namespace meddesk
