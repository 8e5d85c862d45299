#pragma once

#include "base/clock.h"
#include "base/program_folder.h"
#include "codes/smart_codes.h"
#include "jobs/worker_message.h"
#include "storage/main_row.h"
#include "storage/settings.h"

#include <functional>
#include <vector>

namespace teskar {

/// What a list job works with. It is copied into the job's thread; the clock must outlive the job.
struct ListJob {
    Settings settings;
    ProgramFolder folder;
    const Clock& clock;
    /// Without one, new goods names simply stay without a code.
    SmartCoder smart_coder;
    /// Gets the names of the goods that have no code. The window puts them on the clipboard.
    std::function<void(const QString&)> to_clipboard;
    /// Stored with the documents, for the window that started the job to know its list by.
    QString list_mark;
};

/// What an import says when another program holds the database, with "{}" for the words of `held_database_text`.
inline constexpr auto list_not_imported = "导入失败：{}，清单未导入。\n请关闭占用数据库的程序后，再次导入。";

/// Turns imported lines into priced documents: finds their buyers, codes and rates, prices, merges and splits them,
/// and repairs the tax differences. The lines need no ids and need not have been through the table.
///
/// Returns the job's final message and never throws. On success the documents have replaced the lines of `main` and
/// `shadow`, and carry the job's list mark; otherwise neither table has changed. Warnings and the smart-coding quota go
/// to `sink`.
WorkerMessage organize_data(std::vector<MainRow> lines, const ListJob& job, MessageSink& sink);

} // namespace teskar
