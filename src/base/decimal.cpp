#include "base/decimal.h"

#include "base/error.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace teskar {
namespace {

// 77 digits: room for the product of two coefficients.
using Wide = boost::multiprecision::uint256_t;

constexpr int wide_digits = 77;
// A number read from a text keeps more digits than a result does, as many as the two words hold.
constexpr int stored_digits = 38;
constexpr int max_exponent = 999'999;
constexpr int tiny_exponent = -max_exponent - Decimal::precision + 1;

const Wide& power_of_ten(int exponent)
{
    static const auto powers = [] {
        std::array<Wide, wide_digits + 1> table{1};
        for (std::size_t i = 1; i < table.size(); ++i)
            table[i] = table[i - 1] * 10U;
        return table;
    }();
    return powers[static_cast<std::size_t>(exponent)];
}

int digit_count(const Wide& number)
{
    if (number.is_zero())
        return 1;
    // 1233 / 4096 is just below log10(2).
    const int estimate = static_cast<int>((msb(number) + 1) * 1233 / 4096);
    return number < power_of_ten(estimate) ? estimate : estimate + 1;
}

Wide drop_digits(const Wide& number, int count, Rounding rounding)
{
    if (count > digit_count(number))
        return 0;
    const Wide& unit = power_of_ten(count);
    Wide kept;
    Wide dropped;
    divide_qr(number, unit, kept, dropped);
    if (rounding == Rounding::down)
        return kept;
    const int against_half = (dropped << 1).compare(unit);
    if (against_half > 0 || (against_half == 0 && (rounding == Rounding::half_up || bit_test(kept, 0))))
        ++kept;
    return kept;
}

/// Marks a coefficient whose lower digits were cut off, so that rounding it later never sees a false tie.
void mark_inexact(Wide& coefficient)
{
    if (integer_modulus(coefficient, 5U) == 0)
        ++coefficient;
}

bool is_digit(char character)
{
    return character >= '0' && character <= '9';
}

bool take_sign(std::string_view& text)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    return negative;
}

bool spells(std::string_view text, std::string_view lower_case)
{
    return std::ranges::equal(text, lower_case, [](char a, char b) { return (a | 0x20) == b; });
}

std::optional<int> read_exponent(std::string_view text)
{
    const bool negative = take_sign(text);
    unsigned value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value > max_exponent)
        return std::nullopt;
    return negative ? -static_cast<int>(value) : static_cast<int>(value);
}

[[noreturn]] void invalid_operation(std::source_location where = std::source_location::current())
{
    throw Error("数值运算无效（InvalidOperation）。", where);
}

} // namespace

/// A finite number unpacked for arithmetic, with room for an exact result.
struct Decimal::Parts {
    Wide coefficient;
    int exponent = 0;
    bool negative = false;

    static Parts of(const Decimal& number)
    {
        Parts parts{number.low_, number.exponent_, number.negative_};
        if (number.high_ != 0)
            parts.coefficient |= Wide(number.high_) << 64;
        return parts;
    }

    static Decimal special(Kind kind, bool negative)
    {
        Decimal number;
        number.kind_ = kind;
        number.negative_ = negative;
        return number;
    }

    /// The exponent of the first digit.
    int magnitude() const { return exponent + digit_count(coefficient) - 1; }

    void lower_exponent_to(int target)
    {
        if (target != exponent && !coefficient.is_zero())
            coefficient *= power_of_ten(exponent - target);
        exponent = target;
    }

    void strip_zeros_up_to(int target)
    {
        for (const int step : {16, 8, 4, 2, 1}) {
            while (exponent + step <= target) {
                Wide shorter;
                Wide rest;
                divide_qr(coefficient, power_of_ten(step), shorter, rest);
                if (!rest.is_zero())
                    break;
                coefficient = shorter;
                exponent += step;
            }
        }
    }

    Decimal exact() const
    {
        constexpr auto word = std::numeric_limits<std::uint64_t>::max();
        Decimal number;
        number.low_ = static_cast<std::uint64_t>(coefficient & word);
        number.high_ = static_cast<std::uint64_t>(coefficient >> 64);
        number.exponent_ = exponent;
        number.negative_ = negative;
        return number;
    }

    Decimal rounded()
    {
        const int excess = std::max(digit_count(coefficient) - precision, tiny_exponent - exponent);
        if (excess > 0) {
            coefficient = drop_digits(coefficient, excess, Rounding::half_even);
            exponent += excess;
            if (coefficient == power_of_ten(precision)) {
                coefficient = power_of_ten(precision - 1);
                ++exponent;
            }
        }
        if (coefficient.is_zero())
            exponent = std::min(exponent, max_exponent);
        else if (exponent > max_exponent - precision && magnitude() > max_exponent)
            throw Error("数值太大（Overflow）。");
        return exact();
    }

    static Decimal sum(const Decimal& a, Decimal b, bool subtract)
    {
        if (a.kind_ == Kind::nan || b.kind_ == Kind::nan)
            return a.kind_ == Kind::nan ? a : b;
        b.negative_ = b.negative_ != subtract;
        if (!a.is_finite() && !b.is_finite() && a.negative_ != b.negative_)
            invalid_operation();
        if (!a.is_finite() || !b.is_finite())
            return a.is_finite() ? b : a;

        Parts coarse = of(a.exponent_ >= b.exponent_ ? a : b);
        Parts fine = of(a.exponent_ >= b.exponent_ ? b : a);
        if (coarse.exponent - fine.exponent > precision && !coarse.coefficient.is_zero()) {
            // An operand wholly below the digits of the result counts only as "not quite nothing".
            const int floor = std::min(coarse.exponent - 1, coarse.magnitude() - precision - 1);
            if (fine.magnitude() < floor) {
                fine.coefficient = fine.coefficient.is_zero() ? 0U : 1U;
                fine.exponent = floor;
            }
        }
        coarse.lower_exponent_to(fine.exponent);

        if (coarse.negative == fine.negative) {
            coarse.coefficient += fine.coefficient;
            return coarse.rounded();
        }
        if (coarse.coefficient < fine.coefficient)
            std::swap(coarse, fine);
        coarse.coefficient -= fine.coefficient;
        coarse.negative = coarse.negative && !coarse.coefficient.is_zero();
        return coarse.rounded();
    }

    static std::weak_ordering compare_sizes(const Decimal& a, const Decimal& b)
    {
        if (!a.is_finite() || !b.is_finite())
            return b.is_finite() <=> a.is_finite();
        Parts x = of(a);
        Parts y = of(b);
        if (const auto order = x.magnitude() <=> y.magnitude(); order != 0)
            return order;
        const int common = std::min(x.exponent, y.exponent);
        x.lower_exponent_to(common);
        y.lower_exponent_to(common);
        return x.coefficient.compare(y.coefficient) <=> 0;
    }

    static QString digits(const Decimal& number)
    {
        return number.high_ == 0 ? QString::number(number.low_) : QString::fromStdString(of(number).coefficient.str());
    }
};

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    Parts parts{.negative = take_sign(text)};
    if (spells(text, "inf") || spells(text, "infinity"))
        return Parts::special(Kind::infinity, parts.negative);
    if (spells(text, "nan"))
        return Parts::special(Kind::nan, parts.negative);

    const std::size_t mark = text.find_first_of("eE");
    const auto exponent = mark == std::string_view::npos ? 0 : read_exponent(text.substr(mark + 1));
    const std::string_view mantissa = text.substr(0, mark);
    if (!exponent || mantissa.empty() || mantissa == "." || mantissa.size() > max_exponent)
        return std::nullopt;

    parts.exponent = *exponent;
    bool after_point = false;
    bool inexact = false;
    const Wide& full = power_of_ten(stored_digits - 1);
    for (const char character : mantissa) {
        if (character == '.' && !after_point) {
            after_point = true;
            continue;
        }
        if (!is_digit(character))
            return std::nullopt;
        if (parts.coefficient < full) {
            parts.coefficient *= 10U;
            parts.coefficient += static_cast<unsigned>(character - '0');
        } else {
            ++parts.exponent;
            inexact = inexact || character != '0';
        }
        if (after_point)
            --parts.exponent;
    }
    if (inexact)
        mark_inexact(parts.coefficient);
    return parts.exact();
}

Decimal Decimal::from_double(double value)
{
    if (!std::isfinite(value))
        return Parts::special(std::isnan(value) ? Kind::nan : Kind::infinity, value < 0);

    // The shortest text has the form "1.25e+02", and its 17 digits at most fit one word.
    std::array<char, 32> buffer{};
    const char* end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::abs(value), std::chars_format::scientific).ptr;
    const std::string_view text(buffer.data(), end);
    const std::size_t mark = text.find('e');
    Decimal number;
    number.negative_ = std::signbit(value);
    number.exponent_ = read_exponent(text.substr(mark + 1)).value() + 1;
    for (const char character : text.substr(0, mark)) {
        if (is_digit(character)) {
            number.low_ = number.low_ * 10 + static_cast<unsigned>(character - '0');
            --number.exponent_;
        }
    }
    // Below 10^16 a whole double is written with ".0".
    return number.exponent_ >= 0 && std::abs(value) < 1e16 ? number.quantize(1, Rounding::down) : number;
}

QString Decimal::text() const
{
    const int magnitude = Parts::of(*this).magnitude();
    if (exponent_ <= 0 && magnitude >= -6)
        return plain_text();
    QString text = Parts::digits(*this);
    if (text.size() > 1)
        text.insert(1, '.');
    return (negative_ ? "-" : "") + text + (magnitude < 0 ? "E" : "E+") + QString::number(magnitude);
}

QString Decimal::plain_text() const
{
    QString text = is_finite() ? Parts::digits(*this) : QString(kind_ == Kind::nan ? "NaN" : "Infinity");
    if (exponent_ < 0) {
        text = text.rightJustified(1 - exponent_, '0');
        text.insert(text.size() + exponent_, '.');
    } else if (exponent_ > 0 && !is_zero()) {
        text += QString(exponent_, '0');
    }
    return negative_ ? text.prepend('-') : text;
}

double Decimal::to_double() const
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr int exact_powers = 22;
    double size = kind_ == Kind::nan ? std::numeric_limits<double>::quiet_NaN() : infinity;
    if (is_finite() && high_ == 0 && low_ >> 53 == 0 && exponent_ <= 0 && exponent_ >= -exact_powers) {
        // Both operands are exact doubles, so the one division rounds correctly.
        double divisor = 1;
        for (int i = exponent_; i < 0; ++i)
            divisor *= 10;
        size = static_cast<double>(low_) / divisor;
    } else if (is_finite()) {
        const QByteArray text = Parts::digits(*this).toLatin1() + 'e' + QByteArray::number(exponent_);
        if (std::from_chars(text.begin(), text.end(), size).ec != std::errc())
            size = exponent_ < 0 ? 0 : infinity;
    }
    return negative_ ? -size : size;
}

std::optional<qint64> Decimal::to_integer() const
{
    if (is_zero())
        return 0;
    Parts parts = Parts::of(*this);
    if (!is_finite() || parts.magnitude() > std::numeric_limits<qint64>::digits10)
        return std::nullopt;
    parts.strip_zeros_up_to(0);
    if (parts.exponent < 0)
        return std::nullopt;
    parts.lower_exponent_to(0);
    if (parts.coefficient > std::numeric_limits<qint64>::max())
        return std::nullopt;
    const auto size = static_cast<qint64>(parts.coefficient);
    return negative_ ? -size : size;
}

Decimal Decimal::quantize(int places, Rounding rounding) const
{
    if (kind_ == Kind::nan)
        return *this;
    Parts parts = Parts::of(*this);
    if (!is_finite() || places > -tiny_exponent || (!is_zero() && parts.magnitude() >= precision - places))
        invalid_operation();
    if (parts.exponent >= -places) {
        parts.lower_exponent_to(-places);
        return parts.exact();
    }
    parts.coefficient = drop_digits(parts.coefficient, -places - parts.exponent, rounding);
    parts.exponent = -places;
    if (parts.coefficient == power_of_ten(precision))
        invalid_operation();
    return parts.exact();
}

int Decimal::magnitude() const
{
    return Parts::of(*this).magnitude();
}

Decimal Decimal::abs() const
{
    Decimal size = *this;
    size.negative_ = false;
    return size;
}

Decimal Decimal::operator-() const
{
    Decimal opposite = *this;
    opposite.negative_ = !negative_ && !is_zero();
    return opposite;
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    return Decimal::Parts::sum(a, b, false);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return Decimal::Parts::sum(a, b, true);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    using Kind = Decimal::Kind;
    using Parts = Decimal::Parts;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan)
        return a.kind_ == Kind::nan ? a : b;
    const bool negative = a.negative_ != b.negative_;
    if (a.is_finite() && b.is_finite())
        return Parts{Parts::of(a).coefficient * Parts::of(b).coefficient, a.exponent_ + b.exponent_, negative}
            .rounded();
    if (a.is_zero() || b.is_zero())
        invalid_operation();
    return Parts::special(Kind::infinity, negative);
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    using Kind = Decimal::Kind;
    using Parts = Decimal::Parts;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan)
        return a.kind_ == Kind::nan ? a : b;
    const bool negative = a.negative_ != b.negative_;
    if ((!a.is_finite() && !b.is_finite()) || (a.is_zero() && b.is_zero()))
        invalid_operation();
    if (!a.is_finite())
        return Parts::special(Kind::infinity, negative);
    if (!b.is_finite())
        return Parts{0, tiny_exponent, negative}.exact();
    if (b.is_zero())
        throw Error("除数为零（DivisionByZero）。");

    const int ideal_exponent = a.exponent_ - b.exponent_;
    if (a.is_zero())
        return Parts{0, ideal_exponent, negative}.rounded();

    // Scaled so that the quotient has at least one digit more than is kept.
    const Wide dividend = Parts::of(a).coefficient;
    const Wide divisor = Parts::of(b).coefficient;
    const int shift = std::max(0, digit_count(divisor) - digit_count(dividend) + Decimal::precision + 1);
    Parts quotient{.exponent = ideal_exponent - shift, .negative = negative};
    Wide remainder;
    divide_qr(dividend * power_of_ten(shift), divisor, quotient.coefficient, remainder);
    if (remainder.is_zero())
        quotient.strip_zeros_up_to(ideal_exponent);
    else
        mark_inexact(quotient.coefficient);
    return quotient.rounded();
}

bool operator==(const Decimal& a, const Decimal& b)
{
    return a.kind_ != Decimal::Kind::nan && b.kind_ != Decimal::Kind::nan && (a <=> b) == 0;
}

std::weak_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    if (a.kind_ == Decimal::Kind::nan || b.kind_ == Decimal::Kind::nan)
        invalid_operation();
    const auto sign = [](const Decimal& number) { return number.is_zero() ? 0 : number.negative_ ? -1 : 1; };
    if (sign(a) != sign(b) || a.is_zero())
        return sign(a) <=> sign(b);
    return a.negative_ ? Decimal::Parts::compare_sizes(b, a) : Decimal::Parts::compare_sizes(a, b);
}

Decimal operator""_d(const char* digits)
{
    return Decimal::parse(digits).value();
}

Decimal my_round(const Decimal& num, int ndigits)
{
    return num.quantize(std::max(ndigits, 0), Rounding::half_up);
}

Decimal round_down(const Decimal& num, int ndigits)
{
    return num.quantize(std::max(ndigits, 0), Rounding::down);
}

} // namespace teskar
