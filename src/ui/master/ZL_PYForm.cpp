/*
 * Gives the shared code-table form just two columns, the character HZ and its initial SZM, with
 * neither a BM code nor a QY_FLAG check box, and sets a narrow window before start().
 */
#include "ui/master/ZL_PYForm.h"

namespace meddesk {

namespace {

CodeTableForm::Setup pinyinSetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::PinyinTable;
    s.objectName = QStringLiteral("FormZL_PY");
    s.caption = QStringLiteral("拼音首字");
    s.columns = {CodeColumn(QStringLiteral("HZ"), QStringLiteral("汉字"), 80),
                 CodeColumn(QStringLiteral("SZM"), QStringLiteral("首字母"), 80)};
    return s;
}

} // namespace

TFormZL_PY::TFormZL_PY(Connection *db, QWidget *parent) : CodeTableForm(pinyinSetup(), db, parent)
{
    resize(360, 460);
    start();
}

} // namespace meddesk
