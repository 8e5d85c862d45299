#include "net/json.h"

#include "base/decimal.h"
#include "base/error.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace teskar {
namespace {

/// Marks the binary values that hold a long whole number's digits. A JSON text yields no binary value of its own.
constexpr std::uint64_t digits_subtype = 10;

/// Builds the value as the library's own reader does, but keeps the digits of a whole number that is too large for
/// 64 bits, which the library reads as a double. A repeated member keeps its first place and takes the last value.
class DigitsKeeper final : public nlohmann::json_sax<Json> {
public:
    explicit DigitsKeeper(Json& root) : root_(root) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }

    bool number_float(number_float_t value, const string_t& text) override
    {
        if (text.find_first_of(".eE") != string_t::npos)
            return add(value);
        return add(Json::binary(Json::binary_t::container_type(text.begin(), text.end()), digits_subtype));
    }

    bool string(string_t& value) override { return add(value); }
    bool binary(binary_t& value) override { return add(std::move(value)); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& name) override
    {
        member_ = &(*open_.back())[name];
        return true;
    }
    bool end_object() override { return close(); }

    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

private:
    /// Puts the value where the text has reached: the whole, the next element of an array, or the member just named.
    template <class Value>
    Json& place(Value&& value)
    {
        if (open_.empty())
            return root_ = Json(std::forward<Value>(value));
        if (Json& container = *open_.back(); container.is_array()) {
            container.push_back(Json(std::forward<Value>(value)));
            return container.back();
        }
        return *member_ = Json(std::forward<Value>(value));
    }

    template <class Value>
    bool add(Value&& value)
    {
        place(std::forward<Value>(value));
        return true;
    }

    bool open(Json&& container)
    {
        open_.push_back(&place(std::move(container)));
        return true;
    }

    bool close()
    {
        open_.pop_back();
        return true;
    }

    Json& root_;
    /// The objects and arrays that have begun and not yet ended, the innermost last. Each stays where it is while it is
    /// open, since the one that holds it grows only after it has ended.
    std::vector<Json*> open_;
    Json* member_ = nullptr;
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
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &keeper))
        throw Error("内容不是有效的JSON。");
    return json;
}

std::optional<QString> long_whole_digits(const Json& value)
{
    if (!value.is_binary() || !value.get_binary().has_subtype() || value.get_binary().subtype() != digits_subtype)
        return std::nullopt;
    const Json::binary_t& digits = value.get_binary();
    return QString::fromLatin1(reinterpret_cast<const char*>(digits.data()), qsizetype(digits.size()));
}

QString json_string(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

QString json_text(const Json& value)
{
    if (auto digits = long_whole_digits(value))
        return *std::move(digits);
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
