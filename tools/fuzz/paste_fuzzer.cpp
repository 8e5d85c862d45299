/*
 * Decodes the input as UTF-8 and hands it to the parser.
 */
#include "customers/paste_parser.h"
#include "fuzzer.h"

namespace teskar {

void fuzz(const QByteArray& input)
{
    parse_pasted_customer(QString::fromUtf8(input.constData(), input.size()));
}

} // namespace teskar
