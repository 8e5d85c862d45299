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
/// with its digits, as a binary value that `long_whole_digits` reads. It passes neither for a text nor for a number,
/// so one reading serves for the digits and for everything else.
Json parse_json_keeping_digits(const QByteArray& bytes);

/// The digits, with a minus sign for a negative one, of a whole number that parse_json_keeping_digits has kept; nothing
/// for any other value.
std::optional<QString> long_whole_digits(const Json& value);

/// A text as it stands. Throws for anything else.
QString json_string(const Json& value);

/// The same, or a number in decimal notation without an exponent: 25, 2.5, 25.0, 100000000000000000000.
QString json_text(const Json& value);

/// The member of that name, if it is a text. A number never counts as one.
std::optional<QString> text_member(const Json& object, const char* name);

} // namespace teskar
