#pragma once

#include <QString>

namespace meddesk {

// Writes the program resource ":/<type>/<name>" to a file; false on any error. Type and name
// are plain names (no path characters).
bool SaveResourceToFile(const QString &name, const QString &type, const QString &path);

} // namespace meddesk
