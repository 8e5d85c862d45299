#pragma once

#include "base/error.h"

#include <QMetaType>
#include <QString>

#include <functional>

namespace teskar {

/// What a job tells the window.
struct WorkerMessage {
    enum class Code {
        ended,     ///< final: a refusal, an error, or the closing report of an issuing or mail job
        succeeded, ///< final: a list job has succeeded
        notice,    ///< a warning or a progress line
        stopped,   ///< why automatic issuing leaves the rest undone; its closing report follows
        quota      ///< what is left of the smart-coding quota
    };

    Code code = Code::ended;
    QString text;

    bool is_final() const { return code == Code::ended || code == Code::succeeded; }
    bool operator==(const WorkerMessage&) const = default;
};

/// A running job's line to the window.
class MessageSink {
public:
    virtual ~MessageSink() = default;

    /// Never a final message: that is what the job returns.
    virtual void send(const WorkerMessage& message) = 0;
    /// Whether the window wants the job to end. A long job asks between its units of work.
    virtual bool stop_requested() const = 0;

    void notice(const QString& text) { send({WorkerMessage::Code::notice, text}); }
};

/// A job returns its final message, so it cannot end without one.
using Job = std::function<WorkerMessage(MessageSink&)>;

/// The final message that `body` returns or, if it throws, the job's end with `describe(error, form)`.
template <class Body>
WorkerMessage guarded_job(const QString& form, Body&& body)
{
    WorkerMessage outcome;
    guarded(
        form, [&] { outcome = body(); },
        [&](const QString& text) {
            outcome = {WorkerMessage::Code::ended, text};
        });
    return outcome;
}

} // namespace teskar

Q_DECLARE_METATYPE(teskar::WorkerMessage)
