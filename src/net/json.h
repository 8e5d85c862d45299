#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace teskar {

/// Keeps the members of an object in their order.
using Json = nlohmann::ordered_json;

/// Throws Error if the bytes are not JSON, or nest deeper than any reply of a service does. It never quotes them, since
/// they may hold a secret.
Json parse_json(const QByteArray& bytes);

/// As parse_json, except that a whole number too large for 64 bits, which `Json` holds only as a double near it, comes
/// as the text of its digits. For showing a number as the sender wrote it; read anything else with parse_json, since
/// here such a number would pass for a text.
Json parse_json_keeping_digits(const QByteArray& bytes);

/// A text as it stands. Throws for anything else.
QString json_string(const Json& value);

/// The same, or a number in decimal notation without an exponent: 25, 2.5, 25.0, 100000000000000000000.
QString json_text(const Json& value);

/// The member of that name, if it is a text. A number never counts as one.
std::optional<QString> text_member(const Json& object, const char* name);

} // namespace teskar
