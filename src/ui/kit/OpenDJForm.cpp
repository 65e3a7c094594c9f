/*
 * Opens a document through the four-argument OpenDJ, then handles pending events before returning
 * to the caller.
 */
#include "ui/kit/OpenDJForm.h"

#include "context/LoginContext.h"
#include "services/DocumentOpenerRegistry.h"

#include <QApplication>

namespace meddesk {

void OpenDJ(const QString &kind, const QString &number)
{
    OpenDJ(AccountConnection(), CurrentLogin(), kind, number);
    QApplication::processEvents();
}

} // namespace meddesk
