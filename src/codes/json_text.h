#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace teskar {

using Json = nlohmann::ordered_json;

/// Throws if the bytes are not JSON, or nest deeper than any reply of a service does.
Json parse_json(const QByteArray& bytes);

/// A text as it stands, or a number in decimal notation. Throws for anything else.
QString json_text(const Json& value);

} // namespace teskar
