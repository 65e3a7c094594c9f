#pragma once

#include <QApplication>
#include <QString>

#include <optional>
#include <utility>

namespace meddesk {

namespace waiting_detail {
template <typename Work>
std::optional<QString> caught(Work &work)
{
    work();
    return std::nullopt;
}

template <typename Error, typename... More, typename Work>
std::optional<QString> caught(Work &work)
{
    try {
        return caught<More...>(work);
    } catch (const Error &e) {
        return e.message();
    }
}
} // namespace waiting_detail

// Runs work under the wait cursor. Returns the message of an error of one of the listed types,
// nothing when the work ran through; any other exception passes on.
template <typename... Errors, typename Work>
std::optional<QString> RunWaiting(Work &&work)
{
    struct Cursor {
        Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    return waiting_detail::caught<Errors...>(work);
}

} // namespace meddesk
