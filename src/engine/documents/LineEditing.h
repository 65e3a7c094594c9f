#pragma once

#include "services/LineArithmetic.h"

#include <functional>

namespace meddesk {

class DocumentRows;
struct LoginContext;

// The line settings of the signed-in user: decimals and the two price tracking fields.
LineSettings LineSettingsOf(const LoginContext &login);

// Runs a RowSet routine on a one-row copy of a line (its row 0) and records what it changed as
// pending changes of the line.
void ApplyOnLine(DocumentRows &lines, int row, const std::function<void(RowSet &line, int lineRow)> &routine);

} // namespace meddesk
