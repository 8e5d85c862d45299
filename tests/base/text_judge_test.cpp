#include "base/encoding.h"
#include "base/gbk.h"
#include "base/text.h"
#include "base/text_judge.h"
#include "support/testing.h"

#include <functional>

namespace teskar::test {
namespace {

TEST(TextJudge, WeighsTheListOfItsWorkedExampleAsItsHeaderSays)
{
    // A weight that changes these figures changes the example in the header too.
    const QString list = "1~~瀚凱~~M8×20";
    const struct {
        const char* encoding;
        QByteArray bytes;
        bool utf8_valid;
        int gbk;
        int utf8;
        int utf8_run;
    } cases[] = {{"GBK", encode_gbk(list), false, 8, 0, 0}, {"UTF-8", list.toUtf8(), true, 0, 16, 0}};
    for (const auto& [encoding, bytes, utf8_valid, gbk, utf8, utf8_run] : cases) {
        SCOPED_TRACE(encoding);
        const TextEvidence evidence = weigh_text(bytes);
        EXPECT_TRUE(evidence.gbk_valid);
        EXPECT_EQ(evidence.utf8_valid, utf8_valid);
        EXPECT_EQ(evidence.gbk, gbk);
        EXPECT_EQ(evidence.utf8, utf8);
        EXPECT_EQ(evidence.gbk_run, 0);
        EXPECT_EQ(evidence.utf8_run, utf8_run);
        EXPECT_FALSE(evidence.mixed());
        EXPECT_EQ(likely_encoding(evidence), encoding);
    }
}

/// What the readers make of a file: the text, or the first line of the refusal.
QString outcome_of(const QByteArray& bytes)
{
    const TextReading reading = read_text(bytes);
    return reading.text ? *reading.text : "refused: " + encoding_refusal_text(reading).section('\n', 0, 0);
}

QString customer_list(const char* declaration, const QString& name)
{
    return (*declaration ? fill(R"(<?xml version="1.0" encoding="{}"?>)", declaration) + "\r\n" : QString()) +
           fill(R"(<Data TYPE="KEHUBIANMA"><KHXX><Row MC="{}" NSRSBH="" DZ="" YHZH="" YJDZ=""/>)", name) +
           "\r\n</KHXX></Data>";
}

TEST(TextJudge, ReadsAWordOfUtf8LettersUnderItsMarkOrDeclarationAndRefusesItUnderOneOfGbk)
{
    // GBK reads UTF-8 Müller as M眉ller, a Chinese character inside a Latin word: UTF-8, whatever it says. Kříž reads
    // better as GBK (K艡铆啪) by more than one value may, but its mark or declaration of UTF-8 stands against it.
    const QString gbk_refusal = "refused: 文件的XML声明（第一行）标明为GBK编码，但其中有不是GBK的内容，无法读取。";
    const QStringList in_latin_words = {"Müller", "São Paulo", "Kučerová", "Marešová a.s.", "Fogaça Cardoso S.A."};
    const QStringList utf8_words = {
        "Kříž",  "Đức", "Vương Quốc Mo-ro-cô",         "Quốc gia Ca-tă", "צ׳כית", "ג׳רזי", "צ׳אד",
        "Ṣààdì", "×Φ",  "Ishujt Periferikë të SHBA-së"};
    const struct {
        const char* labelling;
        std::function<QByteArray(const QString&)> bytes;
        bool refused_in_latin_words; ///< else read
    } labellings[] = {
        {"the mark of UTF-8", [](const QString& name) { return "\xEF\xBB\xBF" + customer_list("", name).toUtf8(); },
         false},
        {"a declaration of UTF-8", [](const QString& name) { return customer_list("UTF-8", name).toUtf8(); }, false},
        {"a declaration of GBK", [](const QString& name) { return customer_list("GBK", name).toUtf8(); }, true},
        {"none", [](const QString& name) { return customer_list("", name).toUtf8(); }, false},
        {"a 航信 list with the mark of UTF-8",
         [](const QString& name) {
             return "\xEF\xBB\xBF" + fill("{客户编码}\r\n1~~{}~~~~91~~~~~~\r\n", name).toUtf8();
         },
         false},
    };
    for (const auto& [labelling, bytes, refused_in_latin_words] : labellings) {
        for (const QString& name : in_latin_words + utf8_words) {
            SCOPED_TRACE(fill("{} under {}", name, labelling));
            const bool in_a_latin_word = in_latin_words.contains(name);
            // Undeclared, a word of letters alone reads as GBK or UTF-8 by its weights, beside nothing else.
            if (!in_a_latin_word && QString(labelling) == "none")
                continue;
            const QString outcome = outcome_of(bytes(name));
            if (in_a_latin_word && refused_in_latin_words) {
                EXPECT_EQ(outcome, gbk_refusal);
            } else if (in_a_latin_word || QString(labelling) != "a declaration of GBK") {
                EXPECT_THAT(outcome, Holds(name));
            }
        }
    }
    // A 航信 list names no encoding; its lines are read in the one that the whole text favours.
    for (const QString& name : in_latin_words)
        EXPECT_EQ(list_encoding(fill("{客户编码}\r\n1~~{}~~~~91~~~~~~\r\n", name).toUtf8()), "UTF-8") << name;
}

TEST(TextJudge, ReadsACatalogueOfShortNamesThatReadAsUtf8InTheGbkThatItDeclares)
{
    // 盛Max and 源S read as UTF-8 ʢMax and ԵS, each one short value; four of them are no run of UTF-8.
    for (const char* declaration : {"GBK", ""}) {
        for (const char* line_end : {"\r\n", ""}) {
            SCOPED_TRACE(fill("declared \"{}\", entries parted by \"{}\"", declaration, line_end));
            QString text =
                (*declaration ? fill(R"(<?xml version="1.0" encoding="{}"?>)", declaration) + "\r\n" : QString()) +
                "<Data>" + line_end;
            for (const auto& [name, short_name] : {std::pair{"佛山彧源凱网络厂", "盛Max"}, std::pair{"凱Pro", "源S"}})
                text += fill("<E><SPBM>1</SPBM><SPMC>{}</SPMC><SPBMJC>{}</SPBMJC><ZZSSL>9%</ZZSSL><GJZ>{}</GJZ>"
                             "<HZX>N</HZX><PID>1</PID></E>",
                             name, short_name, short_name) +
                        line_end;
            text += "</Data>";
            EXPECT_EQ(outcome_of(encode_gbk(text)), text);
        }
    }
}

TEST(TextJudge, NamesTheOneLineThatHoldsBothEncodingsOnce)
{
    EXPECT_EQ(encoding_refusal_text({.gbk_line = 1, .utf8_line = 1}).section('\n', 0, 0),
              "文件中的文字用了两种编码：第1行中既有GBK编码的内容，也有UTF-8编码的内容，无法读取。");
    EXPECT_THAT(encoding_refusal_text({.gbk_line = 2, .utf8_line = 3}), Holds("第2行是GBK编码，第3行是UTF-8编码"));
}

} // namespace
} // namespace teskar::test
