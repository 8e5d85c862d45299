/*
 * Runs a table of XML documents, sound and malformed, through two readers and compares the event
 * strings that xml_events makes of them. Expat's reading of the uncut document sets the
 * expectation for each case. The fastest reader must then give the same string for the uncut
 * document, for each single cut and for a cut at every offset at once. A refusal is compared in
 * the same way, since it too comes back as a string, "malformed".
 */
#include "support/testing.h"
#include "xml_events.h"

namespace teskar::test {
namespace {

// Opens all levels before it closes any, so nested(2) is two start tags followed by two end tags.
// The table asks for depths 100 and 101.
std::string nested(int depth)
{
    std::string document;
    for (int level = 0; level < depth; ++level)
        document += "<a>";
    for (int level = 0; level < depth; ++level)
        document += "</a>";
    return document;
}

// Our scanner must report what expat reports, and refuse what it refuses, wherever the pieces are cut.
TEST(XmlStream, ReadsAndRefusesAsExpatDoesWhereverThePiecesAreCut)
{
    const struct {
        // A std::string rather than a pointer, because the UTF-16 case holds null bytes: its
        // length of 10 is given outright, where a plain literal would end at the first of them.
        std::string document;
        const char* events; // as both report them; null where only expat is asked
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<x:a xmlns:x=\"u\" r=\"A1\"><b>1 &lt; 2 "
         "&amp;&#20013;&#x6587;</b><c/></x:a>",
         "<a xmlns:x=[u] r=[A1]><b>1 < 2 &中文</b><c></c></a>"},
        {"\xEF\xBB\xBF<a b='x&quot;y' c=\"1&#10;2\t3\r\n4\">x\r\ny\rz&#xD;</a>",
         "<a b=[x\"y] c=[1\n2 3 4]>x\ny\nz\r</a>"},
        {"<a><![CDATA[<&]]]]><![CDATA[>\r\n]]><!-- c - d --><?pi data?>汉字𠮷 ]] ></a><!-- after -->\n",
         "<a><&]]>\n汉字𠮷 ]] ></a>"},
        {"<?xml version='1.0'?><a\n  b = \"1\"\n/>", "<a b=[1]></a>"},
        {"<?xml version='9.0'?><a/>", nullptr},
        {"<?xml version=''?><a/>", nullptr},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", "<a>é</a>"},
        {"<?xml version=\"1.0\" encoding=\"GBK\"?><a>\xBA\xBA</a>", nullptr},
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), "<a></a>"},
        {nested(100), nullptr},
        {"<a></b>", nullptr},
        {"<a>", nullptr},
        {"", nullptr},
        {"<a/><b/>", nullptr},
        {"text<a/>", nullptr},
        {"<a/>text", nullptr},
        {"<![CDATA[x]]><a/>", nullptr},
        {"</a>", nullptr},
        {"<1a/>", nullptr},
        {"<a b=\"1\" b=\"2\"/>", nullptr},
        {"<a b=\"1\"c=\"2\"/>", nullptr},
        {"<a b=\"<\"/>", nullptr},
        {"<a b=1/>", nullptr},
        {"<a b/>", nullptr},
        {"<a>&unknown;</a>", nullptr},
        {"<a>&amp</a>", nullptr},
        {"<a>&#0;</a>", nullptr},
        {"<a>&#xD800;</a>", nullptr},
        {"<a>&#x110000;</a>", nullptr},
        {"<a>&#99999999999;</a>", nullptr},
        {"<a>]]></a>", nullptr},
        {"<a>\x01</a>", nullptr},
        {"<a>\xC0\x80</a>", nullptr},
        {"<a>\xED\xA0\x80</a>", nullptr},
        {"<a>\xEF\xBF\xBE</a>", nullptr},
        {"<a>\xE4\xB8</a>", nullptr},
        {"<!DOCTYPE a><a/>", nullptr},
        {"<a><!-- x -- y --></a>", nullptr},
        {"<a><!-- x ---></a>", nullptr},
        {"<a><?xml version=\"1.0\"?></a>", nullptr},
        {" <?xml version=\"1.0\"?><a/>", nullptr},
        {"<?xml encoding=\"UTF-8\"?><a/>", nullptr},
        {"<a></a >", nullptr},
        {"<a></a b>", nullptr},
        {nested(101), nullptr},
    };
    for (const auto& [document, events] : cases) {
        QString error;
        const std::string expected = xml_events(document, XmlStream::Reader::expat, {}, &error);
        // A null does not mark a document as malformed. Expat decides that, and the comparison
        // below still holds the other reader to its answer.
        if (events) {
            EXPECT_EQ(expected, events) << document;
        }
        EXPECT_EQ(xml_events(document, XmlStream::Reader::fastest, {}, &error), expected) << document;
        if (expected == "malformed") {
            EXPECT_EQ(error, "excel文件已损坏或不完整：x.xml的XML格式有误。");
        }
        std::vector<size_t> every_byte;
        // Offset 0 and the document's size count as cuts too, so a document of 4 bytes is read
        // five times here and the empty one once. Offsets count bytes, so a cut also falls inside
        // a character such as 汉, which takes three bytes in UTF-8.
        for (size_t cut = 0; cut <= document.size(); ++cut) {
            every_byte.push_back(cut);
            EXPECT_EQ(xml_events(document, XmlStream::Reader::fastest, {cut}), expected) << document << cut;
        }
        EXPECT_EQ(xml_events(document, XmlStream::Reader::fastest, every_byte), expected) << document;
    }
}

} // namespace
} // namespace teskar::test
