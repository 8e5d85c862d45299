#include "code_lists/baiwang_list.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "code_lists/xml_nodes.h"

namespace teskar {

pugi::xml_document read_baiwang_list(const QString& path)
{
    const TextReading reading = read_text(read_bytes(path));
    if (!reading.text)
        throw Refusal(encoding_refusal_text(reading));
    return parse_xml(*reading.text);
}

} // namespace teskar
