#pragma once

#include "base/error.h"

#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace teskar {

/// A text that ends before its document does. Its text is that of any XML that is not well-formed.
class XmlEndsEarly : public Error {
public:
    enum class Kind {
        blank,      ///< nothing but white space
        no_element, ///< a declaration or comments, say, but no element
        cut_off,    ///< sound as far as it goes, but it ends inside an element or a piece of markup
    };

    XmlEndsEarly(const QString& text, Kind kind, int last_line,
                 std::source_location where = std::source_location::current())
        : Error(text, where), kind(kind), last_line(last_line)
    {
    }

    Kind kind;
    /// The line (from 1) of the last character that is no white space; 0 for a blank text.
    int last_line;
};

/// A whole document followed by more than white space, comments and processing instructions: junk, a lone "<", a
/// second root or a second copy of the document. Its text is that of any XML that is not well-formed.
class XmlGoesOn : public Error {
public:
    XmlGoesOn(const QString& text, int line, std::source_location where = std::source_location::current())
        : Error(text, where), line(line)
    {
    }

    /// The line (from 1) where what follows the document stops being well-formed.
    int line;
};

/// The text is decoded already, so the encoding that its declaration names does not matter. White space is kept.
/// Throws XmlEndsEarly if it is blank, or sound as far as it goes but ends too early, XmlGoesOn if more follows its
/// document, and Error if it is not well-formed otherwise.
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
