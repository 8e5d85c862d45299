/*
 * Checks the last character of an 18-character number against the 17 before it. Both public
 * methods trim and upper-case the input, test its layout, let `gen_check_code` form a weighted sum
 * and compare the character that follows from it with the last one. A number that fails the layout
 * is refused without any output.
 */
#include "base/tax_number_checker.h"

#include "base/console.h"
#include "base/text.h"

#include <array>
#include <optional>

namespace teskar {
namespace {

using Weights = std::array<int, 17>;

/// The characters of a credit code, each at the index of its value.
constexpr QStringView base_string = u"0123456789ABCDEFGHJKLMNPQRTUWXY";
constexpr Weights social_credit_weighting_factor{1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};
constexpr Weights id_card_weighting_factor{7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr QStringView id_card_code = u"10X98765432";

/// The check value, from 1 to `modulus`; nothing if one of the weighted characters has no value.
std::optional<int> gen_check_code(const Weights& weighting_factor, const QString& code, int modulus)
{
    int total = 0;
    // Reads one character for each of the 17 weights, so the caller must have tested the length.
    for (int i = 0; const int weight : weighting_factor) {
        const auto value = static_cast<int>(base_string.indexOf(code[i++]));
        if (value < 0)
            return std::nullopt;
        total += value * weight;
    }
    // A total divisible by the modulus gives the modulus itself, not 0, and the callers have to
    // fold that back.
    return modulus - total % modulus;
}

} // namespace

bool TaxNumberChecker::check_tax_number(const QString& tax_number)
{
    // `\w` also admits the underscore; among the first 17 characters it has no value, and
    // `gen_check_code` returns nothing.
    static const QRegularExpression layout(R"(^(?!.*[IOSVZ])(1[1239]|5[1239]|9[123]|Y1)\d{6}\w{10}$)");
    const QString number = trim(tax_number).toUpper();
    if (!layout.match(number).hasMatch())
        return false;

    const auto aim_check_code = gen_check_code(social_credit_weighting_factor, number, 31);
    if (!aim_check_code) {
        print_line(fill("{} -- 包含非组成字符！", number));
        return false;
    }
    // A total of 62 gives 31, which wraps to index 0.
    const QChar expected = base_string[*aim_check_code % 31];
    print_line(QString("self.base_string[aim_check_code]: ") + expected);
    print_line(expected == number.back() ? "统一社会信用代码校验正确！" : "统一社会信用代码校验错误！");
    return expected == number.back();
}

bool TaxNumberChecker::check_id_card(const QString& id_card)
{
    // Province, district, date of birth (any day from 01 to 31 passes), sequence, check character.
    static const QRegularExpression layout(R"(^(1[1-5]|2[1-3]|3[1-7]|4[1-6]|5[0-4]|6[1-5])\d{4})"
                                           R"((19|20)\d\d(0[1-9]|1[0-2])(0[1-9]|[12]\d|3[01])\d{3}[\dX]$)");
    const QString number = trim(id_card).toUpper();
    if (!layout.match(number).hasMatch())
        return false;

    // Undoes the subtraction: a total of 35 gives 11 - 2 = 9, then 11 - 9 = 2, the index of X.
    // `value()` cannot throw, since the layout lets only ASCII digits into the first 17 places.
    const int remainder = 11 - gen_check_code(id_card_weighting_factor, number, 11).value();
    const QChar expected = id_card_code[remainder];
    print_line(fill("mod: {}\ncheck_code: {}", remainder, QString(expected)));
    print_line(expected == number.back() ? "证件号校验正确！" : "证件号校验错误！");
    return expected == number.back();
}

} // namespace teskar
