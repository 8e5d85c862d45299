#include "code_lists/xml_nodes.h"

#include "base/error.h"
#include "base/text.h"
#include "code_lists/xml_check.h"

#include <cstring>
#include <memory>

namespace teskar {
namespace {

/// The line of the last character that is no white space; 0 if there is none.
int last_line(const QString& text)
{
    for (int i = text.size() - 1; i >= 0; --i)
        if (!text[i].isSpace())
            return text.left(i).count('\n') + 1;
    return 0;
}

void require_well_formed(const QString& text, const QByteArray& utf8)
{
    const XmlCheck check = check_xml(utf8);
    if (!check.fault)
        return;
    const QString words = fill("XML文件第{}行格式错误：{}", check.fault->line, check.fault->reason);
    const int line = last_line(text);
    // Expat takes only the ASCII blanks for white space, but a text of the others looks just as empty.
    if (line == 0)
        throw XmlEndsEarly(words, XmlEndsEarly::Kind::blank, line);
    // The first fault ends the check, so one after the root's end lies in what follows the document.
    if (check.root_end)
        throw XmlGoesOn(words, check.fault->line);
    if (!check.cut_short)
        throw Error(words);
    throw XmlEndsEarly(words, check.no_element ? XmlEndsEarly::Kind::no_element : XmlEndsEarly::Kind::cut_off, line);
}

} // namespace

pugi::xml_document parse_xml(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    require_well_formed(text, utf8);
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(
        utf8.constData(), utf8.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!result)
        throw Error(fill("XML文件格式错误：{}", result.description()));
    return document;
}

bool is_element(pugi::xml_node node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0 &&
           *node.attribute("xmlns").value() == '\0';
}

std::vector<pugi::xml_node> elements_below(pugi::xml_node parent, const char* name)
{
    std::vector<pugi::xml_node> found;
    parent.find_node([&](pugi::xml_node node) {
        if (is_element(node, name))
            found.push_back(node);
        return false;
    });
    return found;
}

QString required_attribute(pugi::xml_node element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        throw Error(fill("XML元素{}缺少属性{}。", element.name(), name));
    return QString::fromUtf8(attribute.value());
}

QString own_text(pugi::xml_node element)
{
    QString text;
    for (auto node = element.first_child(); node && node.type() != pugi::node_element; node = node.next_sibling())
        text += QString::fromUtf8(node.value());
    return text;
}

} // namespace teskar
