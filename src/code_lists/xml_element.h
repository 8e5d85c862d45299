#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace teskar {

/// The text of an element, untrimmed. An absent element is not an empty one: the PDF service is told the difference.
using XmlField = std::optional<QString>;

/// An element of a file of the invoicing software. Attributes and comments are not kept.
struct XmlElement {
    QString name;
    QString text; ///< up to the first child
    std::vector<XmlElement> children;

    /// The text of the first child of that name.
    XmlField field(const char* child_name) const;
};

/// The root of an XML file of the invoicing software, read as `read_exchange_text` reads it.
/// Nothing if the file cannot be read or is not well-formed.
std::optional<XmlElement> read_exchange_xml(const QString& path);
/// The root of one XML document that has been read as text already. Nothing if it is not well-formed.
std::optional<XmlElement> parse_exchange_xml(const QString& text);

} // namespace teskar
