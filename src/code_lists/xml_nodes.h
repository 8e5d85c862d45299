#pragma once

#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace teskar {

/// The text is decoded already, so the encoding that its declaration names does not matter. White space is kept.
/// Throws Error if it is not well-formed.
pugi::xml_document parse_xml(const QString& text);

/// Whether the element has that name and no default namespace of its own.
bool is_element(pugi::xml_node node, const char* name);

/// The elements of that name at any depth below `parent`, in document order.
std::vector<pugi::xml_node> elements_below(pugi::xml_node parent, const char* name);

/// The attribute's value, uncleaned. Throws Error if the element lacks it.
QString required_attribute(pugi::xml_node element, const char* name);

/// The character data before the element's first child element, uncleaned; empty for a null node.
QString own_text(pugi::xml_node element);

} // namespace teskar
