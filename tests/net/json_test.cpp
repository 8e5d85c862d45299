/*
 * Tests the parser that keeps the digits of whole numbers too long for 64 bits, by comparing it
 * with the plain parse_json and with expected dumps. Kept numbers are a kind of value of their
 * own, neither text nor number, so shown() first turns them into marked texts that a dump can
 * display. Both parsers must refuse the same input with the same message.
 */
#include "net/json.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

/// The value, with each number whose digits were kept written as a text of them between angle brackets.
Json shown(Json value)
{
    if (const auto digits = long_whole_digits(value))
        return '<' + digits->toStdString() + '>';
    // Iterating over a scalar yields the scalar itself, so without this check the recursion would
    // not end.
    if (value.is_structured()) {
        for (Json& member : value)
            member = shown(member);
    }
    return value;
}

TEST(JsonKeepingDigits, BuildsTheValueAsTheLibraryDoesSaveForWholeNumbersBeyond64Bits)
{
    // The bounds are those of 64 bits: 18446744073709551615 is the largest unsigned number and
    // stays one, while the next keeps its digits; below zero, -9223372036854775808 is the last
    // that fits. A fraction or an exponent makes a double, however long the number. Of a repeated
    // key the last value counts, so "a" ends as [3].
    const struct {
        const char *body, *dump;
    } cases[] = {
        {R"({"z":1,"a":[true,null,-2,18446744073709551615,2.50],"m":{"y":"文\n","b":{}}})",
         R"({"z":1,"a":[true,null,-2,18446744073709551615,2.5],"m":{"y":"文\n","b":{}}})"},
        {R"([[[],[1,[2,{"k":[3,{"j":[]}]}]]],{},"x"])", R"([[[],[1,[2,{"k":[3,{"j":[]}]}]]],{},"x"])"},
        {R"({"a":1,"b":2,"a":[3]})", R"({"a":[3],"b":2})"},
        {R"([18446744073709551616,-9223372036854775809,-9223372036854775808,0,-0])",
         R"(["<18446744073709551616>","<-9223372036854775809>",-9223372036854775808,0,0])"},
        {R"([1.8446744073709551616E19,123456789012345678901.0,1e2,-0.0])",
         R"([1.8446744073709552e+19,1.2345678901234568e+20,100.0,-0.0])"},
        {R"({"n":{"big":[99999999999999999999]},"after":"text"})",
         R"({"n":{"big":["<99999999999999999999>"]},"after":"text"})"},
        {" 100000000000000000000 ", R"("<100000000000000000000>")"},
        {R"("\u4e00\"")", R"("一\"")"},
    };
    for (const auto& [body, dump] : cases)
        EXPECT_EQ(shown(parse_json_keeping_digits(body)).dump(), dump) << body;
}

TEST(JsonKeepingDigits, AKeptNumberGivesItsDigitsAndPassesForNoText)
{
    // The same digits once as a text and once as a number: only the second is a kept number, and
    // json_string() must refuse it, while json_text() takes it.
    const Json kept = parse_json_keeping_digits(R"(["18446744073709551616", 18446744073709551616])");
    EXPECT_EQ(json_string(kept[0]), "18446744073709551616");
    EXPECT_FALSE(long_whole_digits(kept[0]));
    EXPECT_EQ(json_text(kept[1]), "18446744073709551616");
    EXPECT_FALSE(kept[1].is_string() || kept[1].is_number());
    EXPECT_THROW(json_string(kept[1]), std::exception);
}

TEST(JsonKeepingDigits, RefusesWhatParseJsonRefuses)
{
    // A hundred levels are too many, and this has a message of its own although the brackets
    // match.
    const QByteArray deep = QByteArray(100, '[') + QByteArray(100, ']');
    const struct {
        QByteArray body;
        const char* error;
    } cases[] = {{"", "内容不是有效的JSON。"},
                 {R"({"a":1,})", "内容不是有效的JSON。"},
                 {"[1,2", "内容不是有效的JSON。"},
                 {"[01]", "内容不是有效的JSON。"},
                 {"[1e400]", "内容不是有效的JSON。"},
                 {"[1] x", "内容不是有效的JSON。"},
                 {"18446744073709551616x", "内容不是有效的JSON。"},
                 {deep, "JSON嵌套过深。"}};
    for (const auto& [body, error] : cases) {
        // Both parsers get the same body, so a difference between them fails here. "[1e400]" is
        // refused because it exceeds a double, and "18446744073709551616x" because something
        // follows a number that would be kept.
        EXPECT_EQ(error_of([&] { parse_json(body); }), error) << body.data();
        EXPECT_EQ(error_of([&] { parse_json_keeping_digits(body); }), error) << body.data();
    }
}

} // namespace
} // namespace teskar::test
