/*
 * Checks how the bytes of a result become a flag and a text: read_result judges bytes, get_kp_res
 * a file at a path. A result is either XML with response codes or lines of text, and it may come
 * in several encodings, damaged, or not yet written to its end. expect_results runs tables of
 * contents through a GBK file, while the other tests make bytes of their own. Flag 1 means issued;
 * content that gives no result yields flag 0 and a message with the path.
 */
#include "base/gbk.h"
#include "base/text.h"
#include "batch/kp_res.h"
#include "support/encodings.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <random>

namespace teskar::test {
namespace {

constexpr auto unreadable = "获取开票结果文件：{0}的开票结果失败！";
constexpr auto issued_before = "该单据已成功填开过发票，不可重复开具！";

struct Case {
    QString content;
    int flag;
    const char* text;
};

void expect_results(std::initializer_list<Case> cases)
{
    const ScratchFolder folder;
    for (const auto& [content, flag, text] : cases) {
        const QString path = folder.put("a_开票结果.txt", encode_gbk(content));
        const KpRes result = get_kp_res(path);
        EXPECT_EQ(result.flag, flag) << content;
        EXPECT_EQ(result.text, fill(text, path)) << content;
    }
}

// A line end and an empty BZ element stand between code and message, so a reader that expects the
// two side by side would fail.
QString response(const char* code, const char* message)
{
    return fill("<RETURNCODE>{}</RETURNCODE>\r\n<BZ/><RETURNMSG>{}</RETURNMSG>", code, message);
}

// A response with code 0000 wins wherever it stands: the codes 1, 0000, 2 give “成功”. Failing that,
// a message that says the request was issued already gives 1 as well, even before a later refusal.
// Otherwise the last response decides, its blanks and entities kept and CR LF turned into LF. The
// code must match exactly, so “ 0000” is no success. Once a declaration or root has begun, the
// document must be closed before its responses count.
TEST(KpRes, ReadsTheXmlForm)
{
    expect_results({
        {response("0000", "成功"), 1, "成功"},
        {response("1", "当前单据已开具") + response("0000", "成功") + response("2", "错"), 1, "成功"},
        {response("1", "当前单据已开具。") + response("2", "错"), 1, "当前单据已开具。"},
        {response("1", "已成功填开发票，勿重复"), 1, "已成功填开发票,勿重复"},
        {response("1", "甲") + response("2", " 乙\r\n&lt;丙 "), 0, " 乙\n&lt;丙 "},
        {response(" 0000", "成功"), 0, "成功"},
        {"<RETURNCODE>0000</RETURNCODE><RETURNMSG>成", 0, unreadable},
        {"<RETURNCODE>\n开具结果:1,发票,1\n", 0, unreadable},
        // Not a document yet: the rest of it is still being written.
        {"<?xml version=\"1.0\"?><business>" + response("9999", "离线开票时间超限"), 0, unreadable},
        {"<?xml version=\"1.0\"?><business>" + response("9999", "甲") + "</business>\r\n", 0, "甲"},
        {"<business>" + response("0000", "成功") + "</busi", 0, unreadable},
        {"<business>" + response("0000", "成功") + "</business>", 1, "成功"},
        // What follows the root that holds the last response does not hide it: the tail of an older, longer file.
        {"<business>" + response("0000", "成功") + "</business>\r\nNSE_COMMON_FPKJ>\r\n</business>", 1, "成功"},
        {"<business>" + response("9999", "甲") + "</business>\r\n<RESPONSE_COMMON_FPKJ></business>", 0, "甲"},
        // A second document below the first, whole or still being written.
        {"<?xml version=\"1.0\"?><business>" + response("9999", "甲") + "</business>\r\n<?xml version=\"1.0\"?>" +
             "<business>" + response("0000", "成功") + "</business>\r\n",
         1, "成功"},
        {"<business>" + response("9999", "甲") + "</business>\r\n<business>" + response("9999", "乙") + "</business>",
         0, "乙"},
        {"<business>" + response("9999", "甲") + "</business>\r\n<?xml version=\"1.0\"?><busi", 0, unreadable},
        {"<business>" + response("9999", "甲") + "</business><business>" + response("9999", "乙"), 0, unreadable},
        // Not XML, so never whole.
        {"<business>" + response("0000", "成功") + "</RESPONSE></business>", 0, unreadable},
    });
}

// The first line with result 1 decides, whatever comes before or after it: “01” is kept, not “02”.
// With none, the last result line does, so “乙” replaces “甲”. The digit may be full-width: “９”
// gives flag 9. On success, the text is all that follows the invoice type, so the comma in
// “0440,01” stays. The phrase 已成功填开 counts only in the deciding line. A full-width colon after
// 开具失败原因 does not separate the reason, and the whole line becomes the text.
TEST(KpRes, ReadsTheTextForm)
{
    expect_results({
        {"单据1,开具结果：1,普通发票， 0440,01　\r\n", 1, "0440,01"},
        {"开具结果:0,开具失败原因:甲\r开具结果:1,发票,01\r开具结果:1,发票,02\r开具结果:0\r", 1, "01"},
        {"开具结果:0,开具失败原因:甲\n开具结果:0,开具失败原因: 乙 \n结束\n", 0, "乙"},
        {"开具结果:2,开具失败原因:甲\r\n", 2, "甲"},
        {"开具结果:９,开具失败原因:甲\n", 9, "甲"},
        {"开具结果=1,发票,01\n", 1, "01"},
        {"开具结果:0,开具失败原因:已成功填开\n", 1, issued_before},
        {"已成功填开\n开具结果:0,开具失败原因:甲\n", 0, "甲"},
        {" 开具结果:0,开具失败原因：存在未上传发票\n", 0, "开具结果:0,开具失败原因：存在未上传发票"},
        {"开具结果:\n", 0, unreadable},
        {"开具结果:是\n", 0, unreadable},
        {"1111111111\n", 0, unreadable},
        {"", 0, unreadable},
        // Read as they stand, with or without the line end of the last line.
        {"开具结果:0", 0, "开具结果:0"},
        {"开具结果:0,开具失败原因:离线开票时间超限", 0, "离线开票时间超限"},
        {"开具结果:1,发票,01\r\n开具结果:0,开具失败原因:甲\r\n ", 1, "01"},
    });
}

TEST(KpRes, TellsAResultThatIsNotWholeYetFromOneThatMakesNoSense)
{
    using enum ResultReading::State;
    // being_written is for a document that is not closed, where waiting may still bring a result;
    // meaningless is for content that is no such beginning and gives no result. unended marks text
    // without a final line end, which is read all the same. success_line needs a line with result
    // 1, so the issued phrase in a refusal leaves it false.
    const struct {
        QByteArray content;
        ResultReading::State state;
        bool unended;
        bool success_line = false;
    } cases[] = {
        {"开具结果:1,发票,01\r\n", read, false, true},
        {"开具结果:1,发票,01", read, true, true},
        // Issued by the phrase of the deciding line, which a later line could still undo.
        {"开具结果:0,开具失败原因:已成功填开", read, true},
        {"开具结果:0,开具失败原因:甲\r", read, false},
        {"", meaningless, true},
        {"\r\n", meaningless, false},
        {"1111", meaningless, true},
        {"<business><RETURNCODE>0000</RETURNCODE><RETURNMSG>成功</RETURNMSG>", being_written, false},
        {"<business><RETURNCODE>0000</RETURNCODE><RETURNMSG>成功</RETURNMSG></business>", read, false},
        {"<business><RETURNCODE>0000</RETURNCODE></business>", meaningless, false},
        {"<business><RETURNCODE>0000</RETURNCODE><RETURNMSG>&</RETURNMSG></business>", meaningless, false},
        // A document that has not come as far as its first response yet.
        {"<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=", being_written, false},
        {"<business/>", meaningless, true},
    };
    for (const auto& [content, state, unended, success_line] : cases) {
        const ResultReading reading = read_result(encode_gbk(QString::fromUtf8(content)));
        EXPECT_EQ(reading.state, state) << content.toStdString();
        EXPECT_EQ(reading.unended, unended) << content.toStdString();
        EXPECT_EQ(reading.success_line, success_line) << content.toStdString();
    }
}

TEST(KpRes, ReadsTheEncodingThatTheResultNames)
{
    const struct {
        const char* name;
        QString form; ///< "{}" for the encoding that an XML declaration names
        int flag;
        const char* text;
    } forms[] = {
        {"issued", "单据1,开具结果：1，发票，12345678,0001\r\n", 1, "12345678,0001"},
        {"not issued", "单据1,开具结果:0,开具失败原因:离线开票时间超限\r\n", 0, "离线开票时间超限"},
        {"issued XML",
         R"(<?xml version="1.0" encoding="{}"?><business><RESPONSE_COMMON_FPKJ><RETURNCODE>0000</RETURNCODE>)"
         "<RETURNMSG>开具成功</RETURNMSG></RESPONSE_COMMON_FPKJ></business>",
         1, "开具成功"},
        {"XML not issued",
         R"(<?xml version="1.0" encoding="{}"?><business><RESPONSE_COMMON_FPKJ><RETURNCODE>9999</RETURNCODE>)"
         "<RETURNMSG>开票异常，离线开票时间超限</RETURNMSG></RESPONSE_COMMON_FPKJ></business>",
         0, "开票异常，离线开票时间超限"},
    };
    // encoding is how the bytes are written, declared what the XML claims. Where the two differ,
    // the result must still read the same, so the declaration alone cannot decide. The text forms
    // have no placeholder and leave declared unused.
    const struct {
        const char* encoding;
        const char* declared;
        const char* damage; ///< put before the first 离 or 成, if any
    } writings[] = {
        {"GBK", "gbk", ""},
        {"UTF-8", "utf-8", ""},
        {"UTF-8 BOM", "utf-8", ""},
        {"UTF-16LE BOM", "UTF-16", ""},
        {"UTF-16BE BOM", "utf-16", ""},
        {"GBK", "utf-8", ""},
        {"UTF-8", "gbk", ""},
        {"UTF-8", "utf-8", "\xFF"},
        {"GBK", "gbk", "\xFF"},
    };
    const ScratchFolder folder;
    for (const auto& [name, form, flag, text] : forms) {
        for (const auto& [encoding, declared, damage] : writings) {
            QByteArray bytes = encoded(fill(form, declared), encoding);
            // The damage goes in after encoding, since a lone 0xFF stands for no character. One
            // character here takes two bytes in GBK and three in UTF-8, so the last three hold it
            // whole.
            const QByteArray first = encoded(form.contains("离") ? "离" : "成", encoding).right(3);
            bytes.insert(bytes.indexOf(first), damage);
            const KpRes result = get_kp_res(folder.put("a_开票结果.xml", bytes));
            EXPECT_EQ(fill("{} {}", result.flag, result.text), fill("{} {}", flag, text))
                << name << " in " << encoding << " declared " << declared << " " << damage;
        }
    }
}

TEST(KpRes, SkipsBytesThatAreNotGbk)
{
    const ScratchFolder folder;
    // The stray byte splits the word that marks a result line; it must be dropped alone, without
    // taking the first byte of 结 along.
    const KpRes result = get_kp_res(folder.put("a", encode_gbk("开具") + "\xff" + encode_gbk("结果:1,发票,01\r\n")));
    EXPECT_TRUE(result.issued());
    EXPECT_EQ(result.text, "01");
}

TEST(KpRes, NoContentMakesItThrowButAnUnreadableFileDoes)
{
    const ScratchFolder folder;
    // Pieces of both forms, so that random joins make half-built responses and lines rather than
    // mere noise.
    const QStringList pieces = QString("<RETURNCODE>|</RETURNCODE>|<RETURNMSG>|</RETURNMSG>|0000|开具结果|:|：|1|7|"
                                       "发票,|开具失败原因:|\r|\n| ")
                                   .split('|');
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        QByteArray content;
        // 0 to 11 pieces, so empty content can occur as well; about one draw in five is a raw
        // byte.
        for (auto count = random() % 12; count > 0; --count)
            content += random() % 5 ? encode_gbk(pieces[random() % pieces.size()]) : QByteArray(1, char(random()));
        ASSERT_NO_THROW(get_kp_res(folder.put("a", content))) << content.toHex().constData();
    }
    // A missing file is no content to judge, so it throws, and the message names the path.
    EXPECT_THAT(error_of([&] { get_kp_res(folder.path("gone")); }), Holds("gone"));
}

} // namespace
} // namespace teskar::test
