#pragma once

#include "sheets/compound_file.h"

namespace teskar {

/// A compound file with this workbook stream and, if `old_file` is given, all the other streams of that file.
QByteArray compound_file_with(const QByteArray& workbook_stream, const CompoundFile* old_file = nullptr);

} // namespace teskar
