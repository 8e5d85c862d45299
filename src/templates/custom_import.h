#pragma once

#include "base/program_folder.h"
#include "jobs/worker_message.h"
#include "templates/mapping.h"

namespace teskar {

/// What a custom import works with. It is copied into the job's thread, so the dialog may go on changing its own.
struct CustomImport {
    QString zdy_excel_path;
    SheetChoice choice;
    Mapping mapping;
    Settings settings;
    ProgramFolder folder;
};

/// Reads the chosen sheet through the mapping and checks its lines. Returns the job's final message and never throws.
/// On success `lines` are ready to be organized and the working tables are empty; otherwise no table has changed.
WorkerMessage import_custom_list(const CustomImport& job, std::vector<MainRow>& lines, MessageSink& sink);

} // namespace teskar
