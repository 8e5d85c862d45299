#pragma once

#include "base/program_folder.h"

// The goods lists that the invoicing software exports. Each reader stores all goods of the file, in place of the rows
// of the same names, and returns what to tell the user. It throws Refusal for a file of the wrong kind and Error for a
// damaged one; the library is then unchanged.
namespace teskar {

/// The text file of the 航信 software. Records of fewer than 17 fields are skipped, and counted in the report; a file
/// that has no other record is refused.
QString read_hx_spbm(const ProgramFolder& folder, const QString& filepath);

/// The XML file of the 百望 software, in either of its layouts.
QString read_bw_spbm(const ProgramFolder& folder, const QString& filepath);

} // namespace teskar
