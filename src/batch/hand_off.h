#pragma once

#include "base/clock.h"
#include "base/program_folder.h"
#include "jobs/worker_message.h"

namespace teskar {

/// What became of a request that was handed to the invoicing software.
struct HandOff {
    enum class Outcome {
        not_issued, ///< back in the queue; `text` says why
        issued,     ///< in the backup folder
        stopped     ///< back in the queue, at the user's request
    };

    Outcome outcome = Outcome::not_issued;
    QString text;
};

/// Moves one request from the queue into the import folder, waits about five minutes at most for the invoicing software
/// to take it, and reads its result. Throws an Error if a move or the reading fails; the request then stays where the
/// last move has put it.
HandOff import_single_file(const QString& xml_file_path, const ProgramFolder& folder, const Clock& clock,
                           MessageSink& sink);

} // namespace teskar
