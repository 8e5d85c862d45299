#pragma once

#include "base/clock.h"
#include "base/in_flight.h"
#include "base/program_folder.h"
#include "jobs/worker_message.h"

#include <optional>

namespace teskar {

/// The first words of a line that reports a failure.
inline constexpr auto failure_marker = "开票异常";

/// The line that reports a failure for this reason.
QString failure_line(const QString& reason);

/// How a batch ended.
struct BatchEnd {
    /// The closing line, whatever went wrong.
    WorkerMessage closing;
    /// The request in hand, as its record holds it, if the closing line asks the user whether it is to go out again,
    /// since the invoicing software may have issued it. Once the user has seen the question, `InFlight::ask_user`
    /// keeps that, and the next start is the user's word; until then the next start asks again.
    std::optional<HandedOver> question;
};

/// Empties the import folder, then hands the queue to the invoicing software one request at a time, trying again while
/// an offline limit is in the way. Each step goes to `sink` as a notice.
BatchEnd run_batch(const ProgramFolder& folder, const Clock& clock, MessageSink& sink);

} // namespace teskar
