/*
 * Holds Decimal to the results of Python's decimal module on random operands, then to fixed cases
 * for reading cells and writing numbers. The random part runs a script that prints operands and
 * results, repeats each calculation from the printed operands and compares whole lines of text, so
 * digits, trailing zeros and exponents must agree, not just values.
 */
#include "base/decimal.h"
#include "base/text.h"
#include "support/outside_programs.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

// Each line: two operands, a number of places, then what Python's decimal makes of them.
constexpr auto oracle = R"(
import random
from decimal import *
random.seed(1)

def operand():
    if random.random() < 0.02:
        return random.choice(['Infinity', '-Inf', 'NaN', '9E+999990', '3E-999990'])
    length = random.choice([1, 2, 3, 8, 17, 27, 28, 28, 29, 36])
    digits = ''.join(random.choices(random.choice(['0123456789', '0123456789', '9', '0', '05', '09']), k=length))
    return random.choice(['', '-']) + digits + random.choice(['', '5']) + 'E%d' % random.choice(
        [0, -1, -2, -2, -3, -18, -length, random.randint(-70, 40)])

def attempt(operation):
    try:
        return str(operation())
    except DecimalException:
        return 'error'

for _ in range(20000):
    x, y, places = operand(), operand(), random.choice([0, 2, 2, 6, 18])
    a, b, unit = Decimal(x), Decimal(y), Decimal(1).scaleb(-places)
    print(x, y, places, a, *map(attempt, [
        lambda: a + b, lambda: a - b, lambda: a * b, lambda: a / b, lambda: int(a < b), lambda: int(a == b),
        lambda: a.quantize(unit, ROUND_HALF_EVEN), lambda: a.quantize(unit, ROUND_HALF_UP),
        lambda: a.quantize(unit, ROUND_DOWN), lambda: float(a), lambda: Decimal(repr(float(a)))]))
)";

TEST(Decimal, AgreesWithPythonOnRandomOperands)
{
    // The script's fixed seed repeats the same operands on each run, so a failure can be
    // reproduced. Many operands have about 28 digits, the default precision of Python's decimal,
    // where results begin to be rounded.
    const QStringList lines = run_python(oracle).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 20000);
    for (const QString& line : lines) {
        QStringList ours = line.split(' ').mid(0, 3);
        const Decimal a = text2decimal(ours[0]);
        const Decimal b = text2decimal(ours[1]);
        const int places = ours[2].toInt();
        // A failed operation adds the word error, as the script's attempt does, so both sides must
        // also fail in the same places.
        const auto attempt = [&](const auto& operation) {
            guarded(
                "error", [&] { ours << fill("{}", operation()); }, [&](const QString& text) { ours << text; });
        };
        // From here the order must follow the script's print call, since fields are matched by
        // position alone.
        ours << a.text();
        attempt([&] { return a + b; });
        attempt([&] { return a - b; });
        attempt([&] { return a * b; });
        attempt([&] { return a / b; });
        attempt([&] { return a < b ? 1 : 0; });
        attempt([&] { return a == b ? 1 : 0; });
        attempt([&] { return a.quantize(places, Rounding::half_even); });
        // Compared with ROUND_HALF_UP: 0.125 to two places is 0.13 here, but 0.12 with half_even
        // above.
        attempt([&] { return my_round(a, places); });
        attempt([&] { return round_down(a, places); });
        attempt([&] { return a.to_double(); });
        attempt([&] { return Decimal::from_double(a.to_double()); });
        ASSERT_EQ(ours.join(' '), line);
    }
}

TEST(Decimal, ReadsCellsAndKeepsTheirPlaces)
{
    // A double shows its decimal point, so 5.0 stays 5.0 while the integer 5 gives 5. Empty and
    // blank cells count as zero.
    const struct {
        Value value;
        const char* text;
    } cases[] = {{{}, "0"},     {"\u3000", "0"}, {" 12.300 ", "12.300"}, {"-0", "-0"}, {"+4.0", "4.0"},
                 {".5", "0.5"}, {"1e3", "1E+3"}, {"１３.５", "13.5"},    {0.1, "0.1"}, {5.0, "5.0"},
                 {5, "5"},      {1e16, "1E+16"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(text2decimal(value).text(), text);
    for (const char* text : {"1,234.5", "12 5", "12元", "50%", ".", "-", "1e", "1..2", "e5", "1e99999999999"})
        EXPECT_THROW(text2decimal(text), Error) << text;
}

TEST(Decimal, WritesPlainTextAndIntegers)
{
    EXPECT_EQ((8.0E+2_d).plain_text(), "800");
    EXPECT_EQ((-1.50E-7_d).plain_text(), "-0.000000150");
    EXPECT_EQ((0E+3_d).plain_text(), "0");
    EXPECT_EQ((-100.00_d).to_integer(), -100);
    EXPECT_EQ((1E+3_d).to_integer(), 1000);
    EXPECT_EQ((100.01_d).to_integer(), std::nullopt);
    // Just above 9223372036854775807, the largest signed 64-bit integer.
    EXPECT_EQ((9.3E+18_d).to_integer(), std::nullopt);
}

} // namespace
} // namespace teskar::test
