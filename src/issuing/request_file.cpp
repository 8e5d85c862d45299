#include "issuing/request_file.h"

#include "base/text.h"

#include <algorithm>
#include <span>

namespace teskar {
namespace {

constexpr std::size_t most_goods_lines = 100;

bool has_children(const XmlElement& element, std::initializer_list<QString> names)
{
    return std::ranges::equal(element.children, names, {}, &XmlElement::name);
}

/// Nothing if a field that has to be tidied is absent.
std::optional<std::vector<XmlField>> read_fields(const XmlElement& element, std::span<const char* const> names)
{
    static const QRegularExpression pattern = regex(R"(^\s*\*.*?\*)");

    std::vector<XmlField> values;
    for (const std::string_view name : names) {
        XmlField value = element.field(name.data());
        const bool is_tax_number = name.ends_with("NSRSBH");
        if (is_tax_number || name == "XMMC") {
            if (!value)
                return std::nullopt;
            value = is_tax_number ? value->toUpper() : value->mid(pattern.match(*value).capturedLength());
        }
        values.push_back(std::move(value));
    }
    return values;
}

} // namespace

const XmlField& IssuedRequest::head(std::string_view field) const
{
    const auto position = std::find(head_fields.begin(), head_fields.end(), field) - head_fields.begin();
    return invoice_head_list.at(position);
}

std::optional<IssuedRequest> parse_invoice_xml_file(const QString& xml_file)
{
    const std::optional<XmlElement> root = read_exchange_xml(xml_file);
    if (!root || root->name != "business" || !has_children(*root, {"REQUEST_COMMON_FPKJ"}))
        return std::nullopt;
    const XmlElement& body = root->children.front();
    if (!has_children(body, {"COMMON_FPKJ_FPT", "COMMON_FPKJ_XMXXS"}))
        return std::nullopt;

    auto head = read_fields(body.children.front(), head_fields);
    const std::vector<XmlElement>& lines = body.children.back().children;
    if (!head || lines.empty() || lines.size() > most_goods_lines)
        return std::nullopt;

    IssuedRequest request{.invoice_head_list = std::move(*head)};
    for (const XmlElement& line : lines) {
        auto values = read_fields(line, goods_fields);
        if (!values)
            return std::nullopt;
        request.invoice_goods_row_list.push_back(std::move(*values));
    }
    return request;
}

} // namespace teskar
