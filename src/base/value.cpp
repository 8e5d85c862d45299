/*
 * Converts cell values to text and text back to numbers. Every text to be read as a number first
 * goes through one clean-up into bytes, so the double, integer and decimal readers start from the
 * same input. They differ in failure: the first two return nothing, the decimal one throws. No
 * state is kept between calls.
 */
#include "base/value.h"

#include "base/error.h"
#include "base/text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace teskar {
namespace {

/// The text as the number readers take it. Whatever is not Latin-1 becomes "?", which is in no number.
QByteArray number_bytes(const QString& text)
{
    return ascii_digits(trim(text)).toLatin1();
}

template <class Number>
std::optional<Number> read_number(const QString& text)
{
    const QByteArray bytes = number_bytes(text);
    // from_chars accepts a minus but no plus, so "+5" is read from its second byte. "+-5" keeps
    // its plus and fails; skipping it would yield -5.
    const bool plus = bytes.startsWith('+') && !bytes.startsWith("+-");
    Number number{};
    const auto [end, status] = std::from_chars(bytes.begin() + (plus ? 1 : 0), bytes.end(), number);
    // An empty or out-of-range number sets the status; "12abc" sets none, but stops before the
    // end.
    if (status != std::errc() || end != bytes.end())
        return std::nullopt;
    return number;
}

} // namespace

QString double_text(double value)
{
    const double size = std::abs(value);
    // NaN fails these comparisons and, like infinity, goes the scientific way, so neither gets
    // ".0".
    const bool fixed = size == 0 || (size >= 1e-4 && size < 1e16);
    std::array<char, 32> buffer{};
    const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    fixed ? std::chars_format::fixed : std::chars_format::scientific)
                          .ptr;
    const QString text = QString::fromLatin1(buffer.data(), static_cast<int>(end - buffer.data()));
    return fixed && !text.contains('.') ? text + ".0" : text;
}

QString fixed_text(double number, int places)
{
    std::array<char, 330> buffer; // the largest double has 309 digits
    // At 18 places the longest text is 329 characters: sign, 309 digits, point, 18 decimals.
    const char* end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::fixed, places).ptr;
    return QString::fromLatin1(buffer.data(), static_cast<int>(end - buffer.data()));
}

QString value_text(const Value& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* number = std::get_if<double>(&value))
        return double_text(*number);
    if (const auto* integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    return {};
}

Decimal text2decimal(const Value& value)
{
    if (const auto* number = std::get_if<double>(&value))
        return Decimal::from_double(*number);
    if (const auto* integer = std::get_if<qint64>(&value))
        return *integer;
    // Only a text or nothing gets here; nothing becomes empty bytes, hence 0.
    const QByteArray bytes = number_bytes(value_text(value));
    if (bytes.isEmpty())
        return 0;
    const auto number = Decimal::parse({bytes.begin(), bytes.end()});
    if (!number)
        throw Error(fill("“{}”不是数字（InvalidOperation）。", value));
    return *number;
}

std::optional<double> read_double(const QString& text)
{
    const auto number = read_number<double>(text);
    // from_chars also reads "inf" and "nan", which are dropped here.
    return number && std::isfinite(*number) ? number : std::nullopt;
}

std::optional<qint64> read_integer(const QString& text)
{
    return read_number<qint64>(text);
}

} // namespace teskar
