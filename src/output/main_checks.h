#pragma once

#include "base/error.h"
#include "base/program_folder.h"
#include "storage/main_row.h"
#include "storage/settings.h"

namespace teskar {

/// What is about to be made of the working lines.
enum class OutputKind { import_files, platform_workbooks, paper_lists };

/// Some lines have no valid goods code. Tables `main` and `shadow` now hold only those, for the user to look at.
class LinesWithoutCode : public Refusal {
public:
    using Refusal::Refusal;
};

/// The last look at table `main` before invoices are made of it. Returns its lines, of which there is at least one,
/// or throws a Refusal for the first fault found: first, if they are not the list of the window whose mark is
/// `list_mark` (see storage/list_mark.h).
///
/// For import files it first fills the goods codes to full length and clears those that the catalogue lacks; that
/// change stays, whatever follows. They are GBK, so it refuses any text that they carry and GBK cannot write.
std::vector<MainRow> check_main_table(const ProgramFolder& folder, const Settings& settings, OutputKind kind,
                                      const QString& list_mark);

} // namespace teskar
