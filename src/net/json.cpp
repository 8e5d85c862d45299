#include "net/json.h"

#include "base/decimal.h"
#include "base/error.h"

namespace teskar {
namespace {

/// Builds the value as the library does, but keeps the digits of a whole number that is too large for 64 bits, which
/// the library reads as a double.
class DigitsKeeper : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using json_sax_dom_parser::json_sax_dom_parser;

    bool number_float(double value, const std::string& text)
    {
        if (text.find_first_of(".eE") != std::string::npos)
            return json_sax_dom_parser::number_float(value, text);
        std::string digits = text;
        return string(digits);
    }
};

} // namespace

Json parse_json(const QByteArray& bytes)
{
    // Copying and writing a value recurse, so a reply could be nested deep enough to overflow the stack.
    constexpr int deepest = 64;
    const auto limit_depth = [](int depth, Json::parse_event_t, Json&) {
        if (depth > deepest)
            throw Error("JSON嵌套过深。");
        return true;
    };
    Json json = Json::parse(bytes.begin(), bytes.end(), limit_depth, /*allow_exceptions=*/false);
    if (json.is_discarded())
        throw Error("内容不是有效的JSON。");
    return json;
}

Json parse_json_keeping_digits(const QByteArray& bytes)
{
    parse_json(bytes); // refuses the same bytes, with the same errors
    Json json;
    DigitsKeeper keeper(json);
    Json::sax_parse(bytes.begin(), bytes.end(), &keeper);
    return json;
}

QString json_string(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

QString json_text(const Json& value)
{
    // The library writes a large or small double with an exponent, as 1e+20.
    if (value.is_number_float())
        return Decimal::from_double(value.get<double>()).plain_text();
    return value.is_number() ? QString::fromStdString(value.dump()) : json_string(value);
}

std::optional<QString> text_member(const Json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    return json_string(*member);
}

} // namespace teskar
