#pragma once

#include "base/program_folder.h"

#include <QDateTime>
#include <QStringList>

#include <map>
#include <optional>

// The folders through which an invoice passes once it is issued. Paths are relative to the program folder, which is
// how the messages show them. A failure of the file system throws Error.
namespace teskar {

inline constexpr auto log_dir = "日志";
inline constexpr auto bak_dir = ProgramFolder::backup_dir_name; ///< requests that the invoicing software has taken
inline constexpr auto old_bak_dir = "历史备份文件";
inline constexpr auto res_dir = ProgramFolder::result_dir_name; ///< its results
inline constexpr auto old_res_dir = "历史回写文件";
inline constexpr auto invoice_pdf_dir = "电子发票文件";
inline constexpr auto invoice_pdf_rename_dir = "电子发票文件改名";

inline constexpr auto download_invoice_log_file = "下载日志.txt";
inline constexpr auto send_email_log_file = "邮件日志.txt";

/// Makes those of the folders above that are missing.
void make_exchange_folders(const ProgramFolder& folder);

/// Appends a line to one of the two logs, making their folder if it is missing.
void write_log(const ProgramFolder& folder, const QString& log_file, const QString& text, const QDateTime& now);

/// The path of a file directly in one of the folders.
QString exchange_path(const QString& dir, const QString& file_name);

/// Moves a file directly into one of the folders, over any file of its name.
void move_into(const ProgramFolder& folder, const QString& path, const QString& dir);

/// Moves a file into one of the folders as `move_into` does, unless a file of its name is there already: then it goes
/// in beside that one, with `mark` added to its base name.
void move_beside(const ProgramFolder& folder, const QString& path, const QString& dir, const QString& mark);

/// The result files at any depth of `dir`, folder by folder and by name.
QStringList list_results(const ProgramFolder& folder, const QString& dir);

/// Whether the result file is the one that the invoicing software writes for the request of that file name.
bool is_result_of(const QString& res_file_path, const QString& request_name);

/// Whether the invoicing software has taken a request that is not in the history yet.
bool requests_are_waiting(const ProgramFolder& folder);

/// The request files at any depth of a folder, listed once.
class RequestList {
public:
    RequestList(const ProgramFolder& folder, const QString& dir);

    /// The request whose name begins with the serial number and "-".
    std::optional<QString> find(const QString& fpqqlsh) const;
    /// The request after which a result file is named.
    std::optional<QString> answered_by(const QString& res_file_path) const;
    /// Moves a request as `move_into` does, and drops it from the list.
    void move(const QString& path, const QString& dir);

private:
    QStringList starting_with(const QString& prefix) const;

    ProgramFolder folder_;
    std::multimap<QString, QString> paths_by_name_;
};

/// Brings the result and the request of an invoice back from the history folders, so that the next run fetches its PDF
/// again: the result of `invoice_number`, where the number is known. Throws a Refusal while that PDF exists or other
/// results wait.
void requeue_invoice(const ProgramFolder& folder, const QString& fpqqlsh, const QString& invoice_number,
                     const QString& pdf_path);

} // namespace teskar
