#pragma once

#include <QString>

#include <source_location>
#include <stdexcept>

namespace teskar {

/// A failure: what went wrong, and where in the program it was noticed.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text, std::source_location where = std::source_location::current());

    QString text() const { return QString::fromUtf8(what()); }
    /// The place and the text, for a message that a user may pass on to a developer.
    QString trace() const;

private:
    std::source_location where_;
};

/// A check has stopped the operation. The text is written for the user and is shown as it stands.
class Refusal : public Error {
public:
    using Error::Error;
};

/// The message for a caught exception. A Refusal gives its own text. Anything else gives `form`, with "{}" replaced
/// by the error's text and "{trace}" by its trace.
QString describe(const std::exception& error, const QString& form);

/// Runs `body`. If it throws, hands `describe(error, form)` to `report` and returns false.
template <class Body, class Report>
bool guarded(const QString& form, Body&& body, Report&& report)
{
    QString message;
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        message = describe(error, form);
    }
    report(message);
    return false;
}

} // namespace teskar
