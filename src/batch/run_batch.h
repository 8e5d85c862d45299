#pragma once

#include "base/clock.h"
#include "base/program_folder.h"
#include "jobs/worker_message.h"

namespace teskar {

/// The first words of a line that reports a failure.
inline constexpr auto failure_marker = "开票异常";

/// The line that reports a failure for this reason.
QString failure_line(const QString& reason);

/// Empties the import folder, then hands the queue to the invoicing software one request at a time, trying again while
/// an offline limit is in the way. Each step goes to `sink` as a notice. Returns the closing line, whatever went wrong.
WorkerMessage run_batch(const ProgramFolder& folder, const Clock& clock, MessageSink& sink);

} // namespace teskar
