/*
 * Reads the input as a catalogue file, then parses and queries each entry's rate text.
 */
#include "codes/catalogue_file.h"
#include "codes/tax_rates.h"
#include "fuzzer.h"

namespace teskar {

void fuzz(const QByteArray& input)
{
    for (const CatalogueEntry& entry : read_catalogue_entries(input))
        read_catalogue_rates(value_text(entry.zzssl)).allows(Decimal(1));
}

} // namespace teskar
