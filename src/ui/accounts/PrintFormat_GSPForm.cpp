/*
 * Binds the shared registry window to the "GSP" registry, with its own object name and caption.
 */
#include "ui/accounts/PrintFormat_GSPForm.h"

namespace meddesk {

TFormPrintFormat_GSP::TFormPrintFormat_GSP(Connection *db, QWidget *parent)
    : TFormPrintFormatBase(QStringLiteral("GSP"), QStringLiteral("FormPrintFormat_GSP"),
                           QStringLiteral("GSP报表打印格式设置 ( 全局打印格式 )"), db, parent)
{
}

} // namespace meddesk
