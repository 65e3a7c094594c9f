#pragma once

#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <QString>

#include <exception>

namespace meddesk {

// The text a window shows after its failure wording: a routine's refusal, the database's own
// error text, or the exception's.
inline QString FailureReason(const std::exception &e)
{
    if (const auto *s = dynamic_cast<const ServiceError *>(&e))
        return s->message();
    if (const auto *d = dynamic_cast<const DbError *>(&e))
        return d->message();
    return QString::fromStdString(e.what());
}

} // namespace meddesk
