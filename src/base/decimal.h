#pragma once

#include <QString>

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

namespace teskar {

enum class Rounding { half_even, half_up, down };

/// A number of the General Decimal Arithmetic model. Results keep 28 digits and round half to even.
///
/// The exponent belongs to the value: 1.50 equals 1.5 but prints with two places, and -0.00 prints with its sign.
/// An invalid operation, a division by zero and an overflow throw Error. No operation allocates.
class Decimal {
public:
    static constexpr int precision = 28;

    constexpr Decimal() = default;
    template <std::integral Integer>
    constexpr Decimal(Integer value)
        : low_(value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value)),
          negative_(value < 0)
    {
    }
    /// A double enters only on purpose, through from_double.
    Decimal(std::floating_point auto) = delete;

    /// Reads ASCII text such as "-12.30", "1e3" or "Infinity", keeping its places; nothing if it is no number.
    static std::optional<Decimal> parse(std::string_view text);
    /// The decimal of the double's shortest text: 0.1 gives 0.1, and 5.0 gives 5.0.
    static Decimal from_double(double value);

    /// The scientific text: "12.300", "-0.00", "1E+3", "1.5E-7".
    QString text() const;
    /// The same value and places without an exponent: "1000", "0.00000015".
    QString plain_text() const;
    /// The nearest double.
    double to_double() const;
    /// The value if it is a whole number that fits.
    std::optional<qint64> to_integer() const;

    bool is_finite() const { return kind_ == Kind::finite; }
    bool is_zero() const { return is_finite() && low_ == 0 && high_ == 0; }
    /// -2 for a number with two places.
    int exponent() const { return exponent_; }
    /// The power of ten of the first digit: 2 for 123.4, -1 for 0.05, and the exponent for a zero.
    int magnitude() const;

    /// The number with exactly `places` places. Throws if that takes more than 28 digits.
    Decimal quantize(int places, Rounding rounding) const;
    Decimal abs() const;

    /// The negation of a zero is a positive zero.
    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

    /// By value. Not-a-number equals nothing, and ordering it throws.
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    enum class Kind : std::uint8_t { finite, infinity, nan };
    struct Parts;

    // The halves of the coefficient. They are plain words so that this header stays cheap to include.
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
    int exponent_ = 0;
    bool negative_ = false;
    Kind kind_ = Kind::finite;
};

/// 0.13_d. The literal keeps its places.
Decimal operator""_d(const char* digits);

/// Rounds half away from zero: the rounding of all money figures.
Decimal my_round(const Decimal& num, int ndigits = 2);
/// Cuts toward zero.
Decimal round_down(const Decimal& num, int ndigits);

} // namespace teskar
