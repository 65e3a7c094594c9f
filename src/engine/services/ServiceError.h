#pragma once

#include <QString>

#include <stdexcept>

namespace meddesk {

// A shared routine refused to go on (a missing partner row, a used-up number series, ...).
// The text is the one the calling window shows after its own failure wording, so it is
// written for the user.
class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A rule refused the step as the plain warning it names (no failure wording before it), found
// only inside the write's transaction (e.g. a cancel refused by what is stored).
class RuleRefusal : public ServiceError {
public:
    using ServiceError::ServiceError;
};

} // namespace meddesk
