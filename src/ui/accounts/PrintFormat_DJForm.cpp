/*
 * Binds the shared registry window to the "DJ" registry, with its own object name and caption.
 */
#include "ui/accounts/PrintFormat_DJForm.h"

namespace meddesk {

TFormPrintFormat_DJ::TFormPrintFormat_DJ(Connection *db, QWidget *parent)
    : TFormPrintFormatBase(QStringLiteral("DJ"), QStringLiteral("FormPrintFormat_DJ"),
                           QStringLiteral("单据打印格式设置 ( 全局打印格式 )"), db, parent)
{
}

} // namespace meddesk
