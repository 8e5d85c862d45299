#pragma once

#include <QString>

#include <pugixml.hpp>

// A list of customers or goods as the 百望 software exports it: an XML document.
namespace teskar {

/// Reads the file as UTF-8 if it declares UTF-8 and is valid as such, and else in whatever encoding its bytes show.
/// Throws Error if it cannot be read or is not well-formed.
pugi::xml_document read_baiwang_list(const QString& path);

} // namespace teskar
