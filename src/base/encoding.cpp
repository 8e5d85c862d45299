#include "base/encoding.h"

#include "base/decoder.h"
#include "base/error.h"
#include "base/gbk.h"
#include "base/text.h"
#include "base/text_judge.h"

#include <QTextCodec>

#include <algorithm>
#include <memory>
#include <string_view>

namespace teskar {
namespace {

struct Mark {
    std::string_view bytes;
    const char* encoding;
};

constexpr Mark byte_order_marks[] = {{"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};

const Mark* mark_of(const QByteArray& bytes)
{
    for (const Mark& mark : byte_order_marks)
        if (bytes.startsWith(QByteArray::fromRawData(mark.bytes.data(), static_cast<int>(mark.bytes.size()))))
            return &mark;
    return nullptr;
}

/// Any bytes of an even number pass for UTF-16. Text does not hold these, but UTF-8 or GBK read as UTF-16 does.
bool is_plain_text(const QString& text)
{
    // By whole characters: a character beyond U+FFFF, such as 𠀀, comes in two halves.
    const QVector<uint> characters = text.toUcs4();
    return std::none_of(characters.begin(), characters.end(), [](uint c) {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse ||
               category == QChar::Other_Surrogate ||
               (category == QChar::Other_Control && c != '\t' && c != '\n' && c != '\r');
    });
}

/// The encoding that the XML declaration at the start names, as written; empty if there is none.
QString declared_encoding(const QByteArray& bytes)
{
    static const QRegularExpression declaration =
        regex(R"(\A<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z][A-Za-z0-9._-]*)["'])");
    return declaration.match(QString::fromLatin1(bytes.left(256))).captured(1);
}

/// The name under which a declared encoding is read; empty if it cannot be.
QString readable_name(const QString& declared)
{
    const QString name = declared.toUpper();
    if (name == "UTF-8" || name == "UTF8")
        return "UTF-8";
    // GB2312 is a part of GBK, and the users' systems call GBK code page 936.
    if (name == "GBK" || name == "GB2312" || name == "CP936" || name == "X-GBK" || name == "WINDOWS-936")
        return "GBK";
    // The declaration was read as ASCII, so the bytes cannot be in a wider encoding.
    if (name.startsWith("UTF-16") || name.startsWith("UTF-32") || name.startsWith("UCS") || name.isEmpty())
        return {};
    return Decoder(name.toLatin1().constData()).is_valid() ? name : QString();
}

/// Whether the bytes start as an XML document does.
bool looks_like_xml(const QByteArray& bytes)
{
    const auto first = std::ranges::find_if(bytes, [](char byte) { return !std::isspace(static_cast<uchar>(byte)); });
    return first != bytes.end() && *first == '<';
}

/// Reads bytes that name no encoding in the one that their text favours, or none if it decodes in neither.
void read_by_content(TextReading& reading, const TextEvidence& evidence, const QByteArray& body)
{
    const QString encoding = looks_like_xml(body) ? xml_encoding(evidence) : likely_encoding(evidence);
    const bool decodes = evidence.valid(encoding);
    const bool other_decodes = evidence.valid(encoding == "GBK" ? "UTF-8" : "GBK");
    reading.encoding = decodes || other_decodes ? encoding : QString();
    reading.text = decodes ? decode_strictly(body, encoding) : std::nullopt;
}

/// The reading refused for the lines of two encodings, or of the other encoding than the one named.
void refuse_for_lines(TextReading& reading, const TextEvidence& evidence, bool mixed)
{
    reading.text.reset();
    reading.gbk_line = mixed || reading.encoding != "GBK" ? evidence.gbk_line : 0;
    reading.utf8_line = mixed || reading.encoding == "GBK" ? evidence.utf8_line : 0;
}

/// Only UTF-16 has its own name for the two byte orders.
QString shown_name(const QString& encoding)
{
    return encoding.startsWith("UTF-16") ? "UTF-16" : encoding;
}

} // namespace

std::optional<QString> decode_utf8(const QByteArray& bytes)
{
    return Decoder("UTF-8").decode(bytes, Decoder::BadBytes::fail);
}

std::optional<QString> decode_dropping(const QByteArray& bytes, const char* encoding)
{
    return Decoder(encoding).decode(bytes, Decoder::BadBytes::drop);
}

std::optional<QString> decode_strictly(const QByteArray& bytes, const QString& encoding)
{
    if (encoding == "GBK")
        return decode_gbk(bytes);
    return Decoder(encoding.toLatin1().constData()).decode(bytes, Decoder::BadBytes::fail);
}

QString unmarked_encoding(const QByteArray& bytes)
{
    const TextEvidence evidence = weigh_text(bytes);
    const QString encoding = likely_encoding(evidence);
    return evidence.valid(encoding) && !evidence.mixed() ? encoding : QString();
}

QString list_encoding(const QByteArray& bytes)
{
    const TextEvidence evidence = weigh_text(bytes);
    if (evidence.mixed())
        throw Refusal(encoding_refusal_text({.gbk_line = evidence.gbk_line, .utf8_line = evidence.utf8_line}));
    return likely_encoding(evidence);
}

TextReading read_text(const QByteArray& bytes)
{
    const Mark* mark = mark_of(bytes);
    const QByteArray body = mark ? bytes.mid(static_cast<int>(mark->bytes.size())) : bytes;
    TextReading reading;
    if (mark) {
        reading = {.named = TextReading::Named::by_mark,
                   .encoding = mark->encoding,
                   .text = decode_strictly(body, mark->encoding)};
        if (reading.text && reading.encoding.startsWith("UTF-16") && !is_plain_text(*reading.text))
            reading.text.reset();
        // A mark settles the encoding of a text that decodes in it, whatever its values would read as otherwise.
        if (reading.text)
            return reading;
    } else if (const QString declared = declared_encoding(bytes); !declared.isEmpty()) {
        const QString name = readable_name(declared);
        reading = {.named = TextReading::Named::by_declaration,
                   .encoding = name.isEmpty() ? declared : name,
                   .text = name.isEmpty() ? std::nullopt : decode_strictly(bytes, name)};
    }
    if (reading.encoding != "GBK" && reading.encoding != "UTF-8" && reading.named != TextReading::Named::by_content)
        return reading;
    // Short values often decode both ways: UTF-8 家庭 as GBK 瀹跺涵, GBK 瀚凱 as UTF-8 嫄P. What a mark or declaration
    // names is believed unless the whole text reads far better in the other encoding, and more than one short value
    // says so; a file put together from two shows strong evidence of each.
    const TextEvidence evidence = weigh_text(body);
    if (evidence.mixed()) {
        refuse_for_lines(reading, evidence, true);
        return reading;
    }
    if (reading.named == TextReading::Named::by_content) {
        read_by_content(reading, evidence, body);
        return reading;
    }
    if (reading.text && evidence.overturns(reading.encoding))
        refuse_for_lines(reading, evidence, false);
    return reading;
}

QString encodings_read_text()
{
    return "本程序能读取GBK（ANSI）、UTF-8和UTF-16编码的文件。请用记事本打开文件，另存为ANSI（GBK）编码后再导入。";
}

QString encoding_refusal_text(const TextReading& reading)
{
    const QString encoding = shown_name(reading.encoding);
    QString problem;
    if (reading.gbk_line > 0 && reading.gbk_line == reading.utf8_line)
        return fill("文件中的文字用了两种编码：第{}行中既有GBK编码的内容，也有UTF-8编码的内容，无法读取。\n{}",
                    reading.gbk_line, encodings_read_text());
    if (reading.gbk_line > 0 && reading.utf8_line > 0)
        return fill("文件中的文字用了两种编码：第{}行是GBK编码，第{}行是UTF-8编码，无法读取。\n{}", reading.gbk_line,
                    reading.utf8_line, encodings_read_text());
    if (reading.gbk_line > 0 || reading.utf8_line > 0)
        return fill("{}标明为{}编码，但第{}行的内容是{}编码，无法读取。\n{}",
                    reading.named == TextReading::Named::by_mark ? "文件开头" : "文件的XML声明（第一行）", encoding,
                    std::max(reading.gbk_line, reading.utf8_line), reading.gbk_line > 0 ? "GBK" : "UTF-8",
                    encodings_read_text());
    switch (reading.named) {
    case TextReading::Named::by_mark:
        problem = fill("文件开头标明为{0}编码，但其中有不是{0}的内容，无法读取。", encoding);
        break;
    case TextReading::Named::by_declaration:
        problem = readable_name(reading.encoding).isEmpty() && !encoding.startsWith("UTF-16")
                      ? fill("文件的XML声明（第一行）标明为{}编码，本程序不能读取这种编码。", encoding)
                      : fill("文件的XML声明（第一行）标明为{0}编码，但其中有不是{0}的内容，无法读取。", encoding);
        break;
    case TextReading::Named::by_content:
        problem = encoding.isEmpty() ? "文件的文字编码无法识别：其中有既不是GBK、也不是UTF-8编码的内容，无法读取。"
                                     : fill("文件的内容是{0}编码，但其中有不是{0}的内容，无法读取。", encoding);
        break;
    }
    return problem + "\n" + encodings_read_text();
}

bool has_byte_order_mark(const QByteArray& bytes)
{
    return mark_of(bytes) != nullptr;
}

QByteArray byte_order_mark(const QByteArray& bytes)
{
    const Mark* mark = mark_of(bytes);
    return mark ? QByteArray(mark->bytes.data(), static_cast<int>(mark->bytes.size())) : QByteArray();
}

QString readable_text(const QByteArray& bytes)
{
    TextReading reading = read_text(bytes);
    if (!reading.text)
        throw Refusal(encoding_refusal_text(reading));
    return *std::move(reading.text);
}

QString read_exchange_text(const QByteArray& bytes)
{
    const TextReading reading = read_text(bytes);
    if (reading.text)
        return *reading.text;
    const Mark* mark = mark_of(bytes);
    if (mark && QString(mark->encoding).startsWith("UTF-16"))
        return decode_dropping(bytes.mid(static_cast<int>(mark->bytes.size())), mark->encoding).value_or("");
    const QByteArray body = mark ? bytes.mid(static_cast<int>(mark->bytes.size())) : bytes;
    // A mark or declaration that is wrong about the whole file, as when GBK says it is UTF-8.
    if (const QString encoding = unmarked_encoding(body); !encoding.isEmpty())
        return decode_strictly(body, encoding).value();
    // Damaged bytes: of the two, the encoding that loses fewer.
    const QString gbk = decode_gbk_dropping(body);
    const QString utf8 = decode_dropping(body, "UTF-8").value_or("");
    return utf8.toUtf8().size() > encode_gbk(gbk).size() ? utf8 : gbk;
}

QString with_line_feeds(QString text)
{
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

void use_utf8_file_names()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

} // namespace teskar
