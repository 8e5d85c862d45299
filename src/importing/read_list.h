#pragma once

#include "base/program_folder.h"
#include "jobs/worker_message.h"
#include "storage/main_row.h"
#include "storage/settings.h"

// Both readers return checked lines with ids from 1, as table `main` would give them back, and write nothing.
// They throw a Refusal for a list that cannot be taken.
namespace teskar {

/// The lines of the full template. Warns through `sink` of rows without a goods name.
std::vector<MainRow> read_full_list(const ProgramFolder& folder, const Settings& settings, MessageSink& sink);

/// The lines of the simple template, all in document 1. The price type says whether its prices and amounts include tax.
std::vector<MainRow> read_simple_list(const ProgramFolder& folder, const Settings& settings, MessageSink& sink);

} // namespace teskar
