#pragma once

#include "base/clock.h"
#include "base/in_flight.h"
#include "base/program_folder.h"
#include "jobs/worker_message.h"

#include <QHash>

#include <chrono>
#include <optional>

namespace teskar {

/// What became of a request that was handed to the invoicing software.
struct HandOff {
    enum class Outcome {
        not_issued, ///< back in the queue; `text` says why
        issued,     ///< in the backup folder
        stopped,    ///< back in the queue, at the user's request
        unanswered, ///< back in the queue, but the software may have issued it; `text` tells the user what to do
        /// still in the queue, since an earlier result of it has not become whole within the longest wait; `text`
        /// tells the user what to do
        being_written
    };

    Outcome outcome = Outcome::not_issued;
    QString text;
};

/// How long a hand-off waits for the invoicing software to take a request, and how long after a take-back the answer to
/// the request that was taken back is still waited for.
inline constexpr std::chrono::seconds longest_wait{301};

/// Tells how long each result file has held the same bytes, by the batch's steady clock, which a change of the time of
/// day does not move. One serves a whole run, so that a result that an earlier hand-off has seen need not stand again.
class Settling {
public:
    explicit Settling(const Clock& clock) : clock_(clock) {}

    /// Whether the file has held what it holds now for `duration` at least, as far as this has seen, without being
    /// written again. Throws an Error if it cannot be read.
    bool settled(const QString& path, std::chrono::seconds duration);

private:
    struct Seen {
        FileState state;
        std::optional<std::chrono::milliseconds> since;
    };

    const Clock& clock_;
    QHash<QString, Seen> seen_;
};

/// Moves one request from the queue into the import folder, waits `longest_wait` at most for the invoicing software to
/// take it, and reads its answer: a result file, in either form, that differs from what the result files held at the
/// hand-over, which the record keeps, or what a file has grown by since; one that says issued wins. An answer that is
/// not whole yet, or makes no sense yet, is waited for where the request stands, at most `longest_wait`, and the user
/// may stop the wait; after it, the request goes back to the queue and stays in hand, as `unanswered`. A request whose
/// result says issued is never handed over, and never queued again, even if the wait was given up a moment before the
/// software took it: it is filed in the backup folder and counts as issued. Nor is one whose result is not whole yet,
/// which the software may be writing for an earlier hand-off: it is waited for in the queue, and if it stays so for
/// `longest_wait`, the hand-off ends as `being_written`. A request taken back before any answer says so stays in hand
/// for `recover_in_flight`, with the time of the take-back, since the software may still be issuing it: one taken back
/// on a stop or at the time-out, and one that the software has taken without any answer, which goes back to the queue
/// as not issued. Throws an Error if a move or the reading fails, or if a move would replace a file of the same name;
/// the request then stays where the last move has put it, and stays in hand for `recover_in_flight`.
HandOff import_single_file(const QString& xml_file_path, const ProgramFolder& folder, Settling& settling,
                           const Clock& clock, MessageSink& sink);

/// Accounts for the request that an earlier run left in hand, wherever it lies, before anything else is handed over: if
/// it still waits in the import folder, the wait goes on as in `import_single_file`; if the invoicing software has
/// taken it, it is judged by its answer as there, and without one that can be read it stays in hand. If it was taken
/// back into the queue, or its record keeps only its name, as earlier versions wrote it, the software may still be
/// issuing it: until the software answers, or until `longest_wait` has passed since the take-back (and at most
/// `longest_wait` from now, the whole of it if the record does not say when), it waits and hands nothing over; a stop
/// then ends the run with the request still in hand. An answer that says issued files it in the backup folder; a
/// refusal goes to the log, and the request is handed over as any other. So is one that the software never had, when
/// the wait has run out; but if the software took it or began to answer it, or the record does not say whether it took
/// it, it may have issued it, and the wait ends as `unanswered`: it stays in the queue, and in hand, for the user to
/// say whether it is to go out again. Once the user has seen that question (`InFlight::ask_user`), the next start is
/// the user's word, and hands it over as any other. Nothing to judge if no request was in hand. Throws a Refusal if the
/// record cannot be read, and an Error as `import_single_file` does, or if two of the folders hold a file of its name;
/// the request then stays in hand.
std::optional<HandOff> recover_in_flight(const ProgramFolder& folder, Settling& settling, const Clock& clock,
                                         MessageSink& sink);

} // namespace teskar
