#pragma once

#include "base/program_folder.h"

#include <QStringList>

#include <optional>

namespace teskar {

/// The queue: the folder of the requests that a batch has yet to issue.
QString file_pool(const ProgramFolder& folder);

/// Makes those of the queue and the three exchange folders that are missing, for the user to point the invoicing
/// software at. Throws an Error if one cannot be made.
void make_batch_folders(const ProgramFolder& folder);

/// The names of all entries of a folder, in the order in which Windows lists them. Throws an Error if it cannot be
/// listed: that must never pass for an empty queue.
QStringList entry_names(const QString& directory);

/// The first entry of the queue whose name ends in ".xml", in lower case. Throws as `entry_names` does.
std::optional<QString> get_next_file_path(const ProgramFolder& folder);

/// Empties the queue, then moves the requests of the import folder into it, but for the request that a batch has in
/// hand: that one stays where it is, for the next run to account for, and its path is returned if it lies in the queue
/// or in the import folder. Throws a Refusal, before any has moved, if the queue cannot be emptied or the record of
/// that request cannot be read, and an Error for any other failure.
std::optional<QString> fill_queue(const ProgramFolder& folder);

} // namespace teskar
