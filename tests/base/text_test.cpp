/*
 * Checks the text helpers with tables of inputs and expected results: measuring and cleaning text,
 * filling placeholders, GBK and UTF-8 detection, cell conversion, amounts in Chinese words, and
 * tax and identity numbers. Where a table would be too small, the GBK codes are compared with
 * Python's over a whole range of characters, and the encoding detection with the strict decoders
 * on random bytes. The tests share no state and can run in any order.
 */
#include "base/capitals.h"
#include "base/cell.h"
#include "base/encoding.h"
#include "base/gbk.h"
#include "base/tax_number_checker.h"
#include "base/text.h"
#include "support/outside_programs.h"
#include "support/testing.h"

#include <limits>
#include <random>

namespace teskar::test {
namespace {

TEST(Text, MeasuresAndCutsInGbkBytes)
{
    // A Chinese character counts two, ¥ and €, which have no GBK code, three. A character that
    // would cross the limit goes whole: AB北京 cut to 5 keeps AB北, which is 4, as 京 would make 6.
    // For an emoji the two functions count differently: my_len gives 😀ABC 8, five of them for the
    // emoji, yet a limit of 6 lets 😀AB through.
    const struct {
        const char* text;
        int length;
        int limit;
        const char* reduced;
    } cases[] = {{"", 0, 0, ""},           {"ABCDEFGHIJK", 11, 10, "ABCDEFGHIJ"},
                 {"AB北京", 6, 5, "AB北"}, {"北", 2, 1, ""},
                 {"5¥", 4, 4, "5¥"},       {"5€", 4, 3, "5"},
                 {"ABC😀", 8, 4, "ABC"},    {"😀ABC", 8, 6, "😀AB"}};
    for (const auto& [text, length, limit, reduced] : cases) {
        EXPECT_EQ(my_len(text), length) << text;
        EXPECT_EQ(reduce_str(text, limit), reduced);
    }
}

TEST(Text, CleansWithoutTrimmingTwice)
{
    const struct {
        const char* text;
        const char* cleaned;
        const char* parted; ///< with the words kept apart
    } cases[] = {{"  ABC\t有限公司\r\n", "ABC有限公司", "ABC 有限公司"},
                 {"\u3000北京\u00a0市\u3000", "北京 市", "北京 市"},
                 {"\u200b 张\x7f三", " 张三", " 张三"},
                 {"\x1c \u0085a\u2003b\u0085 ", "a\u2003b", "a\u2003b"},
                 {"138\r\nap@x.cn\x0bTom\x1dLi", "138ap@x.cnTomLi", "138  ap@x.cn Tom Li"}};
    for (const auto& [text, cleaned, parted] : cases) {
        EXPECT_EQ(replace_special_word(text), cleaned) << text;
        EXPECT_EQ(replace_special_word_parted(text), parted) << text;
    }
}

TEST(Text, DropsWhatCleaningDropsButKeepsWhiteSpaceAndTheEnds)
{
    // Added as a QChar, because a zero byte inside the literal would end the text there.
    const QString nul(QChar(0));
    EXPECT_EQ(without_invisible(" 甲\t乙\r\n丙" + nul + "\x01\x0e\x1b\x7f\u200b丁\x1c\u00a0\u3000 "),
              " 甲\t乙\r\n丙丁\x1c\u00a0\u3000 ");
}

TEST(Text, FillsPlaceholdersOnlyInTheForm)
{
    // The first argument itself contains {} and %1, and both must come out as they are: inserted
    // text is not searched for placeholders. The double 2.0 and the decimal 1.50 keep their zeros.
    EXPECT_EQ(fill("{}|{}|{}|{}", "{}%1", 2.0, 1.50_d, -3), "{}%1|2.0|1.50|-3");
    // Numbered placeholders may repeat and come in any order. An unknown name, a number without an
    // argument and a lone brace stay as written.
    EXPECT_EQ(fill("{1}{0}{1} {x} {7} {", "a", "b"), "bab {x} {7} {");
}

TEST(Gbk, HasTheCodesThatPythonHas)
{
    QString every_character;
    // Adding one to 0xFFFF wraps the 16-bit character round to 0, which ends the loop. It thus
    // covers 1 to 0xFFFF, the same range as the Python call below.
    for (char16_t character = 1; character != 0; ++character)
        if (!QChar::isSurrogate(character))
            every_character += QChar(character);
    // Characters without a GBK code are left out, as Python does with ignore; otherwise the two
    // byte strings would not match.
    const QByteArray bytes = encode_gbk(every_character);
    const QString expected = run_python("print(''.join(map(chr, range(1, 0x10000))).encode('gbk', 'ignore').hex())");
    EXPECT_TRUE(bytes == QByteArray::fromHex(expected.toLatin1()));
    // The way back must lose nothing either: each code decodes to a character that is encoded to
    // the same two bytes, or one for ASCII.
    EXPECT_TRUE(encode_gbk(decode_gbk(bytes).value()) == bytes);
}

TEST(Gbk, RefusesOrDropsBadBytes)
{
    for (const char* bytes : {"\xb1\xb1\x80", "\xb1\xb1\xb1", "\xff\xb1\xb1"})
        EXPECT_EQ(decode_gbk(bytes), std::nullopt);
    // The bytes \xff and \x80 are dropped alone, so the z after \x80 survives; the last \xb1 goes
    // because its second byte is missing.
    EXPECT_EQ(decode_gbk_dropping("\xff\xb1\xb1\x80z\xb1"), "北z");
}

TEST(Encoding, TellsUtf8FromGbkAsDecodingBothWouldAndInEveryStretchOfAText)
{
    // Overlong, surrogate, beyond U+10FFFF, cut short; then whole characters of both.
    const QByteArray pieces[] = {"\xC0\xAF",
                                 "\xE0\x80\xAF",
                                 "\xED\xA0\x80",
                                 "\xF4\x90\x80\x80",
                                 "\xE4\xB8",
                                 "\xF0\x9F\x98\x80",
                                 "\xE4\xB8\x80",
                                 "\xC3\xA9",
                                 "\xB1\xB1",
                                 "\x81\x7E",
                                 "\xFF",
                                 "a",
                                 "~",
                                 "<"};
    // The fixed seed gives the same byte strings on each run. Each string joins up to five pieces,
    // so broken and whole characters meet, and a string may be empty.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        for (auto count = random() % 6; count > 0; --count)
            bytes += pieces[random() % std::size(pieces)];
        const bool utf8 = decode_utf8(bytes).has_value();
        const bool gbk = decode_gbk(bytes).has_value();
        const QString encoding = unmarked_encoding(bytes);
        // Bytes valid in one encoding alone are read in it, or refused on strong evidence of the other.
        const QString expected = utf8 && gbk ? encoding : utf8 ? "UTF-8" : gbk ? "GBK" : "";
        // If both decoders accept the bytes, expected is the answer itself and either encoding
        // passes. If neither does, the answer must be empty.
        ASSERT_TRUE(encoding == expected || (utf8 != gbk && encoding.isEmpty())) << bytes.toHex().constData();
    }

    const struct {
        QByteArray bytes;
        int gbk, utf8;
    } texts[] = {
        // Values of four characters: one short value is no evidence of two encodings.
        {encode_gbk("北京海淀\n\n") + QString("上海浦东").toUtf8(), 1, 3},
        {QString("<a>上海浦东</a>\r").toUtf8() + encode_gbk("<b>北京海淀</b>"), 2, 1},
    };
    for (const auto& [bytes, gbk, utf8] : texts) {
        const TextReading reading = read_text(bytes);
        EXPECT_EQ(fill("{} {}", reading.gbk_line, reading.utf8_line), fill("{} {}", gbk, utf8))
            << bytes.toHex().constData();
    }
}

TEST(Cell, ConvertsToTheWantedType)
{
    using enum CellType;
    // An empty Value marks a cell that cannot be converted. A blank cell is no failure: it gives
    // an empty text.
    const Value failed;
    // Numbers are rounded to 16 significant digits, so 0.1 + 0.2 becomes 0.3 and
    // 1234.5678901234567 ends in 3457, while the text type keeps all 17 digits. For integers the
    // source matters: the text 12.0 is refused, but the double -2.7 loses its fraction and gives
    // -2.
    const struct {
        Value cell;
        CellType type;
        Value result;
    } cases[] = {{{}, number, ""},
                 {"   ", number, ""},
                 {"\ufeff北\ufeff京 ", text, "北京"},
                 {91, text, "91"},
                 {12.0, text, "12"},
                 {1e20, text, "100000000000000000000"},
                 {0.1 + 0.2, text, "0.30000000000000004"},
                 {5e-05, text, "5e-05"},
                 {" 3 % ", number, 0.03},
                 {"1,000%", number, 10.0},
                 {"+１,２３４.56", number, 1234.56},
                 {0.1 + 0.2, number, 0.3},
                 {1234.5678901234567, number, 1234.567890123457},
                 {5, number, 5.0},
                 {",", number, failed},
                 {"%", number, failed},
                 {"12a", number, failed},
                 {"nan", number, failed},
                 {"-Infinity", number, failed},
                 {"1e999", number, failed},
                 {" -3 ", integer, -3},
                 {"12.0", integer, failed},
                 {-2.7, integer, -2}};
    for (const auto& [cell, type, result] : cases)
        EXPECT_EQ(cell2type(cell, type), result) << value_text(cell);
}

TEST(Cell, GivesLongNumbersTheDigitsThatWereTyped)
{
    // A double is written without an exponent and with at most 15 significant digits:
    // 9.131011512345679e+17 gives 913101151234568 followed by three zeros. Infinity gives an empty
    // text, and a cell that is already text keeps its leading zeros.
    const struct {
        Value cell;
        const char* text;
    } cases[] = {{3010101020100000000.0, "3010101020100000000"},
                 {9.131011512345679e+17, "913101151234568000"},
                 {12.5, "12.5"},
                 {std::numeric_limits<double>::infinity(), ""},
                 {-std::numeric_limits<double>::infinity(), ""},
                 {"0012", "0012"}};
    for (const auto& [cell, text] : cases)
        EXPECT_EQ(cell_digits(cell), text) << value_text(cell);
}

TEST(Capitals, WritesZerosOnceAndInTheirPlace)
{
    // A run of zeros gives a single 零, as in 100000001, and a zero amount loses its minus sign.
    // Halves go to the even digit: 2.675 becomes 2.68, but 1.005 becomes 1.00 and so has no fen.
    const std::pair<const char*, const char*> cases[] = {{"-0.00", "零元"},
                                                         {"-0.05", "负伍分"},
                                                         {"0.10", "壹角整"},
                                                         {"1.05", "壹元零伍分"},
                                                         {"10.05", "壹拾元零伍分"},
                                                         {"10.50", "壹拾元零伍角整"},
                                                         {"1010", "壹仟零壹拾元整"},
                                                         {"20003000", "贰仟万零叁仟元整"},
                                                         {"100000001", "壹亿零壹元整"},
                                                         {"100010001", "壹亿零壹万零壹元整"},
                                                         {"1200030000", "壹拾贰亿零叁万元整"},
                                                         {"1000000000000", "壹万亿元整"},
                                                         {"1000000010000000.01", "壹仟万亿零壹仟万元零壹分"},
                                                         {"2.675", "贰元陆角捌分"},
                                                         {"1.005", "壹元整"}};
    for (const auto& [amount, words] : cases)
        EXPECT_EQ(cncurrency(QString(amount)), words);

    // The cell conversion has to come first, since text2decimal refuses the grouping comma.
    EXPECT_EQ(cncurrency(text2decimal(cell2type("1,234.56", CellType::number))), "壹仟贰佰叁拾肆元伍角陆分");
    // The double nearest to 2.675 lies slightly below it, so it rounds to 2.67, unlike the same
    // amount given as text above.
    EXPECT_EQ(cncurrency(2.675), "贰元陆角柒分");
    EXPECT_EQ(cncurrency(-101_d, {.capital = false, .prefix = true}), "人民币负一百〇一圆整");
    EXPECT_EQ(error_of([] { cncurrency(1E+16_d); }), "金额太大了，不知道该怎么表达。");
}

TEST(TaxNumber, ChecksLayoutAndCheckCharacter)
{
    // Blanks around the number and small letters are accepted.
    EXPECT_TRUE(TaxNumberChecker::check_tax_number(" 91350100m000100y43 "));
    // In turn: a wrong check character, one character too few, a changed first digit and an
    // underscore.
    for (const char* number : {"91350100M000100Y44", "91350100M000100Y4", "31350100M000100Y43", "91350100M00_100Y43"})
        EXPECT_FALSE(TaxNumberChecker::check_tax_number(number)) << number;

    EXPECT_TRUE(TaxNumberChecker::check_id_card("11010519491231002x"));
    EXPECT_TRUE(TaxNumberChecker::check_id_card("110105194902300020")); // 30 February
    // In turn: 1 where the check character is X, the short form of 15 digits, a region that begins
    // with 7, and the year 1880. The last two have a correct check character, so only the region
    // and the year can refuse them.
    for (const char* number : {"110105194912310021", "110105491231002", "710105194912310021", "440524188001010014"})
        EXPECT_FALSE(TaxNumberChecker::check_id_card(number)) << number;
}

} // namespace
} // namespace teskar::test
