#include "code_lists/xml_element.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace teskar {
namespace {

// The fields of a goods line lie this far below the root, and nothing that is read lies deeper.
constexpr int deepest_level = 4;

XmlElement read_element(QXmlStreamReader& xml, int level)
{
    XmlElement element{.name = xml.qualifiedName().toString()};
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::EndElement) {
        if (xml.isCharacters() && element.children.empty())
            element.text += xml.text();
        else if (xml.isStartElement() && level < deepest_level)
            element.children.push_back(read_element(xml, level + 1));
        else if (xml.isStartElement())
            xml.skipCurrentElement();
    }
    return element;
}

} // namespace

XmlField XmlElement::field(const char* child_name) const
{
    const auto child = std::ranges::find(children, QString(child_name), &XmlElement::name);
    return child == children.end() ? XmlField() : child->text;
}

std::optional<XmlElement> read_exchange_xml(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = read_bytes(path);
    } catch (const Error&) {
        return std::nullopt;
    }

    return parse_exchange_xml(with_line_feeds(read_exchange_text(bytes)));
}

std::optional<XmlElement> parse_exchange_xml(const QString& text)
{
    // Qt's reader, because pugixml lets a bare "&" or a second root pass, and a damaged file must be refused.
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement())
        return std::nullopt;
    XmlElement root = read_element(xml, 0);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return root;
}

} // namespace teskar
