/*
 * Keeps one process-wide map from document kind to a callback, so a window can be opened by kind
 * alone.
 */
#include "services/ReviewWindowRegistry.h"

#include <QHash>

namespace meddesk {

namespace {

QHash<QString, ReviewWindowOpener> &openers()
{
    static QHash<QString, ReviewWindowOpener> map;
    return map;
}

} // namespace

void RegisterReviewWindow(const QString &kind, ReviewWindowOpener opener)
{
    openers().insert(kind, std::move(opener));
}

void UnregisterReviewWindow(const QString &kind)
{
    openers().remove(kind);
}

bool HasReviewWindow(const QString &kind)
{
    return openers().contains(kind);
}

bool OpenReviewWindow(const QString &kind, const QString &number)
{
    // Works on a copy, so the callback may unregister its own kind while it runs; an unknown kind
    // yields an empty function.
    const ReviewWindowOpener opener = openers().value(kind);
    if (!opener)
        return false;
    opener(number);
    return true;
}

} // namespace meddesk
