#pragma once

#include <QString>

#include <pugixml.hpp>

// A list of customers or goods as the 百望 software exports it: an XML document.
namespace teskar {

/// Reads the file as `read_text` reads it. Throws a Refusal if its bytes do not decode in that encoding, and Error if
/// it cannot be read or is not well-formed.
pugi::xml_document read_baiwang_list(const QString& path);

} // namespace teskar
