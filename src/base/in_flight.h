#pragma once

#include "base/program_folder.h"

#include <optional>

namespace teskar {

/// The record of the request that a batch has handed to the invoicing software and not yet judged: its file name, in
/// `batch_request.txt` in the program folder. It is written before the request is handed over and removed once its
/// outcome has been judged, so that a later run can account for a request whose run ended in between, by a kill as
/// much as by a failure. Until then the request and its result are the batch's: no other command of this copy of the
/// program or of another one moves or deletes them.
class InFlight {
public:
    static constexpr auto file_name = "batch_request.txt";

    explicit InFlight(const ProgramFolder& folder) : path_(folder.path(file_name)) {}

    /// The file name of the request in hand, if any, without a byte order mark and blanks that an editor may have put
    /// around it. Throws a Refusal that tells the user what to do if the record exists but names no plain file name:
    /// nobody can then tell which request is in hand.
    std::optional<QString> name() const;
    /// Returns once the record is on the disk. Throws an Error if it cannot be written, or if the name has blanks
    /// around it, which `name` would not give back.
    void hand_over(const QString& name);
    /// The request is accounted for. Throws an Error if the record cannot be removed.
    void settle();

private:
    QString path_;
};

/// What a command that leaves the request in hand where it is says of it.
QString kept_request_text(const QString& name);

} // namespace teskar
