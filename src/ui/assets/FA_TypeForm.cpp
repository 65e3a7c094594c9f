/*
 * Sets up the asset category list as a CodeTableForm by filling a Setup with the table, the texts
 * and three columns; start() comes last, after the base has taken that Setup and the window has
 * its size.
 */
#include "ui/assets/FA_TypeForm.h"

namespace meddesk {

namespace {

CodeTableForm::Setup typeSetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::AssetType;
    s.objectName = QStringLiteral("FormFA_Type");
    s.caption = QStringLiteral("固定资产分类");
    s.leaveQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    s.columns = {CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80),
                 CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 240),
                 CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true)};
    return s;
}

} // namespace

TFormFA_Type::TFormFA_Type(Connection *db, QWidget *parent) : CodeTableForm(typeSetup(), db, parent)
{
    resize(460, 420);
    start();
}

} // namespace meddesk
