#include "code_lists/xml_nodes.h"

#include "base/error.h"
#include "base/text.h"

#include <cstring>

namespace teskar {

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
