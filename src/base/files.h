#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Unless a function says otherwise, a failure throws an Error that names the file and the reason.
namespace teskar {

/// The system's words for the error `code`: an errno value, or on Windows one of GetLastError.
QString system_reason(unsigned long code);

QByteArray read_bytes(const QString& path);

/// Writes the file under a temporary name beside it and renames it, so that nobody ever sees half of it and a failure
/// leaves an older file whole. The temporary name ends in ".part".
void replace_file(const QString& path, const QByteArray& bytes);
/// The same by way of the file `temporary` on the same disk, for a folder that must never hold anything unfinished.
void replace_file(const QString& path, const QByteArray& bytes, const QString& temporary);

/// Writes the text and a line end in GBK with CR LF, dropping the characters that have no code.
void write_file(const QString& text, const QString& path);

/// Appends the time, a blank and the text as one UTF-8 line. The file's folder must exist.
void add_log(const QString& text, const QString& path, const QDateTime& now);

/// Makes the folder and its parents, unless they exist.
void make_folder(const QString& path);

/// Moves a file, in one step, over whatever file has the name `to`.
void move_file(const QString& from, const QString& to);
/// Moves a file in one step, unless something has the name `to` already; that failure names both.
void move_new_file(const QString& from, const QString& to);
/// Throws the Error of `move_new_file` if something has the name `to`.
void refuse_to_replace(const QString& from, const QString& to);

/// Writes the file as `replace_file` does, and returns once the file and its new name are on the disk, so that neither
/// a kill nor a power cut can leave it empty or half written: a power cut leaves the old file or the new one, whole.
/// The file is flushed before the rename; after it, POSIX systems flush the folder, and Windows renames with write
/// through.
void write_durably(const QString& path, const QByteArray& bytes);

/// Removes the file, if it exists.
void remove_file(const QString& path);

/// Every file under `root_dir` whose extension, in lower case and with its dot, is in `ext_list`. A folder's own
/// files come before those of its subfolders; nothing is sorted. A missing folder gives none.
QStringList get_file_list(const QString& root_dir, const QStringList& ext_list);

/// The name without the characters that Windows refuses in a file name, and without "→".
QString get_legal_filename(const QString& filename);

/// The name under which the PDF of an issued invoice is filed.
QString get_invoice_filename(const QString& invoice_code, const QString& invoice_number, const QString& buyer_name);

} // namespace teskar
