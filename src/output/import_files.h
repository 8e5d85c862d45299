#pragma once

#include "base/installation.h"
#include "output/import_xml.h"

#include <optional>

// The steps of a run that writes import files, in their order; `check_main_table` comes after the first.
namespace teskar {

/// Makes the import folder and the history folder, and removes the old import files, which the invoicing software would
/// otherwise issue. The request that a batch has in hand stays for the batch, and its name is returned if it is there.
/// Throws a Refusal if one of them is in use, or if the record of that request cannot be read.
std::optional<QString> prepare_import_folder(const ProgramFolder& folder, const Settings& settings);

/// Whether a run of electronic requests may have been cut off after entering its rows in table `invoice`.
bool run_was_cut(const ProgramFolder& folder);

/// Settles a run of electronic requests that was cut off between entering their rows in table `invoice` and writing
/// their last file: withdraws the rows of those whose files were never written, and returns what the user is told.
/// Nothing if no run was cut off. A request whose file was written, in the import folder or wherever it has gone since
/// under its name, keeps its row, since its result must still find it. To be called while the batch lock is held, so
/// that no run of another copy is under way. Throws Error if the record cannot be read or the rows cannot be changed.
std::optional<QString> settle_cut_run(const ProgramFolder& folder);

/// A deduction or the reduced rate 0.015 must be alone on its invoice. Throws a Refusal if any line has one and any
/// document has a second line: the repair of tax differences is skipped for such a list as a whole.
void check_single_line_rules(std::span<const MainRow> lines);

/// Writes one import file for each document, then their history copies. The folders must exist.
///
/// Electronic requests are entered in table `invoice` before their files appear, so no request is ever without its
/// row. Throws Error; the files written by then stay, each with its row.
void write_import_files(const ProgramFolder& folder, std::span<const MainRow> lines, const XmlRun& run,
                        const Installation& installation);

/// The closing report, with the count and totals of `lines`, which are those written.
QString import_files_summary(const ProgramFolder& folder, std::span<const MainRow> lines, const Settings& settings);

} // namespace teskar
