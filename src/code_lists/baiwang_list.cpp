/*
 * Reads the bytes, decodes them to text and parses that; exceptions reach the caller.
 */
#include "code_lists/baiwang_list.h"

#include "base/encoding.h"
#include "base/files.h"
#include "code_lists/xml_nodes.h"

namespace teskar {

pugi::xml_document read_baiwang_list(const QString& path)
{
    return parse_xml(readable_text(read_bytes(path)));
}

} // namespace teskar
