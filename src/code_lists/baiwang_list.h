#pragma once

#include <QString>

#include <pugixml.hpp>

#include <vector>

// A list of customers or goods as the 百望 software exports it: an XML document.
namespace teskar {

/// Reads the file as UTF-8 if it declares UTF-8 and is valid as such, and else in whatever encoding its bytes show.
/// Throws Error if it cannot be read or is not well-formed.
pugi::xml_document read_baiwang_list(const QString& path);

/// Whether the element has that name and no default namespace of its own.
bool is_element(pugi::xml_node node, const char* name);

/// The elements of that name at any depth below `parent`, in document order.
std::vector<pugi::xml_node> elements_below(pugi::xml_node parent, const char* name);

/// The attribute's value, uncleaned. Throws Error if the element lacks it.
QString required_attribute(pugi::xml_node element, const char* name);

} // namespace teskar
