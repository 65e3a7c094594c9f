#pragma once

#include "documents/DocumentKind.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

class Catalogue;
class Connection;

// The one registry of the program's document kinds: one declaration each, written in its
// family's folder (documents/purchase/, ...) and listed once in DocumentKindRegistry.cpp. A new
// kind is added there and nowhere else.
QList<const DocumentKind *> DocumentKinds();
// The kind of a code ("RKD", any case); null for a code no kind has.
const DocumentKind *FindDocumentKind(const QString &kind);

// Every registered kind checked against a catalogue; each problem names the kind and the table
// or column. Empty when every kind fits.
QStringList CheckDocumentKinds(const Catalogue &catalogue);
// The same against the tables of an open account set as they are (their real columns): the
// start-up check once the account set is open.
QStringList CheckDocumentKinds(Connection &db);

} // namespace meddesk
