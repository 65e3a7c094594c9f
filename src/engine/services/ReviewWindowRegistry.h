#pragma once

#include <QString>

#include <functional>

namespace meddesk {

// The review windows of the approval centre, one per document kind ("DHD", "THD", ...): each
// shows the document read-only for audit, modally, and returns when the user closes it. The
// document windows register theirs where their subsystem is built; a kind without one keeps
// its approval item disabled.
using ReviewWindowOpener = std::function<void(const QString &number)>;
void RegisterReviewWindow(const QString &kind, ReviewWindowOpener opener);
void UnregisterReviewWindow(const QString &kind);
bool HasReviewWindow(const QString &kind);
// Opens the kind's review window on the number; false when the kind has none.
bool OpenReviewWindow(const QString &kind, const QString &number);

} // namespace meddesk
