#pragma once

#include "base/program_folder.h"

#include <optional>

namespace teskar {

/// The record of the request that is in the invoicing software's hands: its file name, in a small file of the program
/// folder. It is written before a request is handed over and removed once its outcome has been judged, so that a later
/// run can account for a request whose run ended in between, by a kill as much as by a failure.
class InFlight {
public:
    explicit InFlight(const ProgramFolder& folder) : path_(folder.path("batch_request.txt")) {}

    /// The name of the request in hand, if any. Throws an Error if the record exists but cannot be read.
    std::optional<QString> name() const;
    /// Throws an Error if it cannot be written.
    void hand_over(const QString& name);
    /// The request is accounted for. Throws an Error if the record cannot be removed.
    void settle();

private:
    QString path_;
};

} // namespace teskar
