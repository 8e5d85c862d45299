#pragma once

#include <QByteArray>

// The container of an .xls file: a small file system, one of whose streams holds the workbook's records.

namespace teskar {

bool is_compound_file(const QByteArray& bytes);

/// The result may point into `file`, which must outlive it.
/// Throws Error if the file is damaged, encrypted or no workbook.
QByteArray read_workbook_stream(const QByteArray& file);

/// A compound file with this workbook stream and, if `old_file` is given, all the other streams of that file.
QByteArray compound_file_with(const QByteArray& workbook_stream, const QByteArray& old_file = {});

} // namespace teskar
