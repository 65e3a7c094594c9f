#pragma once

#include <QString>

namespace meddesk {

// Reopens a document from a report row in its own window (kinds, rights and the windows'
// registration: services/DocumentOpenerRegistry.h), on the account connection and the login context.
void OpenDJ(const QString &kind, const QString &number);

} // namespace meddesk
