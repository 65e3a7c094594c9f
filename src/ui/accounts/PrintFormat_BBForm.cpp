/*
 * Binds the shared registry window to the "BB" registry, with its own object name and caption.
 */
#include "ui/accounts/PrintFormat_BBForm.h"

namespace meddesk {

TFormPrintFormat_BB::TFormPrintFormat_BB(Connection *db, QWidget *parent)
    : TFormPrintFormatBase(QStringLiteral("BB"), QStringLiteral("FormPrintFormat_BB"),
                           QStringLiteral("业务报表打印格式设置 ( 全局打印格式 )"), db, parent)
{
}

} // namespace meddesk
