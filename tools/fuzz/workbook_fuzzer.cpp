#include "fuzzer.h"
#include "sheets/workbook.h"
#include "sheets/zip_archive.h"

#include <algorithm>

namespace teskar {
namespace {

/// Hardly a mutation survives a zip archive's compression and checksums, so an .xlsx input may also come unpacked:
/// "unpacked", then names and contents in turn, each after a zero byte.
QByteArray packed(const QByteArray& input)
{
    const QByteArrayList fields = input.split('\0');
    std::vector<ZipEntry> entries;
    for (int index = 1; index + 1 < fields.size(); index += 2)
        entries.push_back({QString::fromLatin1(fields[index]), fields[index + 1].toStdString()});
    return entries.empty() ? input : zip_bytes(entries);
}

} // namespace

void fuzz(const QByteArray& input)
{
    const Workbook workbook = Workbook::from_bytes(input.startsWith("unpacked") ? packed(input) : input);
    // A file may list one large sheet a thousand times; the program reads one or two.
    for (int index = 0; index < std::min(workbook.sheet_count(), 4); ++index)
        workbook.sheet(index);
}

} // namespace teskar
