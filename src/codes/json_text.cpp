#include "codes/json_text.h"

#include "base/error.h"

namespace teskar {

Json parse_json(const QByteArray& bytes)
{
    // Copying and writing a value recurse, so its depth must not be the sender's choice.
    constexpr int deepest = 64;
    return Json::parse(bytes.begin(), bytes.end(), [](int depth, Json::parse_event_t, Json&) {
        if (depth > deepest)
            throw Error("JSON嵌套过深。");
        return true;
    });
}

QString json_text(const Json& value)
{
    return QString::fromStdString(value.is_number() ? value.dump() : value.get<std::string>());
}

} // namespace teskar
