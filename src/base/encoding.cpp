#include "base/encoding.h"

#include "base/decoder.h"
#include "base/error.h"
#include "base/gbk.h"
#include "base/text.h"

#include <QTextCodec>

#include <uchardet.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace teskar {
namespace {

bool holds_hanzi(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

/// Empty if the bytes look like no encoding.
QByteArray guess_encoding(const QByteArray& bytes)
{
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    uchardet_handle_data(detector.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    uchardet_data_end(detector.get());
    return uchardet_get_charset(detector.get());
}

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

struct Utf8Scan {
    bool valid = true;
    bool hanzi = false;
};

/// The length of the UTF-8 sequence that the byte starts; 0 if it starts none.
int sequence_length(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead < 0xE0)
        return 2;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    return lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
}

/// The character of a sequence of that length; nothing if it is not a shortest, valid one.
std::optional<char32_t> sequence_code(const uchar* in, int length)
{
    char32_t code = length == 1 ? in[0] : in[0] & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((in[k] & 0xC0) != 0x80)
            return std::nullopt;
        code = code << 6 | (in[k] & 0x3F);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return std::nullopt;
    return code;
}

/// The same as decoding with iconv, without its cost for each of many short stretches.
Utf8Scan scan_utf8(const QByteArray& bytes)
{
    Utf8Scan scan;
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 0; i < bytes.size();) {
        const int length = sequence_length(in[i]);
        const auto code = length > 0 && i + length <= bytes.size() ? sequence_code(in + i, length) : std::nullopt;
        if (!code)
            return {.valid = false};
        scan.hanzi = scan.hanzi || (*code >= 0x4E00 && *code <= 0x9FFF);
        i += length;
    }
    return scan;
}

/// Whether bytes that are valid GBK hold a character beyond GB2312, the part of GBK that everyday text keeps to. UTF-8
/// Chinese read as GBK nearly always does, since its second and third bytes lie below GB2312's 0xA1.
bool holds_gbk_beyond_gb2312(const QByteArray& bytes)
{
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 0; i < bytes.size(); i += in[i] < 0x80 ? 1 : 2) {
        if (in[i] >= 0x80 && (in[i] < 0xA1 || in[i] > 0xF7 || i + 1 >= bytes.size() || in[i + 1] < 0xA1))
            return true;
    }
    return false;
}

/// Whether bytes that name no encoding are UTF-8. Short texts are often valid both ways: UTF-8 北京 as GBK, and GBK
/// 瀚风 as UTF-8. What is valid both ways is UTF-8 only if it reads as Chinese in UTF-8 and as more than everyday
/// text in GBK.
bool reads_as_utf8(const QByteArray& bytes, bool valid_gbk)
{
    const Utf8Scan utf8 = scan_utf8(bytes);
    return utf8.valid && (!valid_gbk || (utf8.hanzi && holds_gbk_beyond_gb2312(bytes)));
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

std::optional<QString> decode_unknown(const QByteArray& bytes)
{
    // Short texts are often valid both ways: UTF-8 北京 as GBK, and GBK 台 as UTF-8. Only true UTF-8 yields Chinese.
    auto utf8 = decode_utf8(bytes);
    if (utf8 && holds_hanzi(*utf8))
        return utf8;
    if (auto gbk = decode_gbk(bytes))
        return gbk;
    if (utf8)
        return utf8;
    const QByteArray guess = guess_encoding(bytes);
    // GBK is the code page of the users' systems.
    return guess.isEmpty() ? decode_gbk_dropping(bytes) : decode_dropping(bytes, guess.constData());
}

std::optional<QString> decode_strictly(const QByteArray& bytes, const QString& encoding)
{
    if (encoding == "GBK")
        return decode_gbk(bytes);
    return Decoder(encoding.toLatin1().constData()).decode(bytes, Decoder::BadBytes::fail);
}

QString unmarked_encoding(const QByteArray& bytes)
{
    const bool gbk = decode_gbk(bytes).has_value();
    if (reads_as_utf8(bytes, gbk))
        return "UTF-8";
    return gbk ? "GBK" : QString();
}

EncodingLines encoding_lines(const QByteArray& bytes)
{
    EncodingLines lines;
    int line = 1;
    int start = 0;
    bool wide = false;
    // No character of GBK or UTF-8 holds a byte below 0x40, so the stretches between such bytes are whole.
    for (int i = 0; i <= bytes.size(); ++i) {
        const auto byte = static_cast<uchar>(i < bytes.size() ? bytes[i] : 0);
        if (byte >= 0x40) {
            wide = wide || byte >= 0x80;
            continue;
        }
        if (wide) {
            const QByteArray stretch = QByteArray::fromRawData(bytes.constData() + start, i - start);
            const bool gbk = decode_gbk(stretch).has_value();
            if (reads_as_utf8(stretch, gbk)) {
                if (lines.utf8 == 0)
                    lines.utf8 = line;
            } else if (gbk && !scan_utf8(stretch).valid && lines.gbk == 0) {
                lines.gbk = line;
            }
        }
        if (byte == '\n' || (byte == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
        start = i + 1;
        wide = false;
    }
    return lines;
}

TextReading read_text(const QByteArray& bytes)
{
    if (const Mark* mark = mark_of(bytes)) {
        std::optional<QString> text = decode_strictly(bytes.mid(static_cast<int>(mark->bytes.size())), mark->encoding);
        if (text && QString(mark->encoding).startsWith("UTF-16") && !is_plain_text(*text))
            text.reset();
        return {.named = TextReading::Named::by_mark, .encoding = mark->encoding, .text = std::move(text)};
    }
    TextReading reading;
    if (const QString declared = declared_encoding(bytes); !declared.isEmpty()) {
        const QString name = readable_name(declared);
        reading = {.named = TextReading::Named::by_declaration,
                   .encoding = name.isEmpty() ? declared : name,
                   .text = name.isEmpty() ? std::nullopt : decode_strictly(bytes, name)};
    } else {
        const QString encoding = unmarked_encoding(bytes);
        reading = {.encoding = encoding, .text = encoding.isEmpty() ? std::nullopt : decode_strictly(bytes, encoding)};
    }
    // A file put together from two may be valid GBK throughout: UTF-8 上海 reads as GBK 涓婃捣. So may UTF-8 that
    // an editor saved under the declaration of GBK that it found.
    const bool maybe_mixed =
        reading.encoding == "GBK" || (reading.named == TextReading::Named::by_content && !reading.text);
    const EncodingLines lines = maybe_mixed ? encoding_lines(bytes) : EncodingLines();
    const bool mislabelled = reading.named == TextReading::Named::by_declaration && lines.utf8 > 0;
    if ((lines.gbk > 0 && lines.utf8 > 0) || mislabelled) {
        reading.text.reset();
        reading.gbk_line = lines.gbk;
        reading.utf8_line = lines.utf8;
    }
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
    if (reading.gbk_line > 0)
        return fill("文件中的文字用了两种编码：第{}行是GBK编码，第{}行是UTF-8编码，无法读取。\n{}", reading.gbk_line,
                    reading.utf8_line, encodings_read_text());
    if (reading.utf8_line > 0)
        return fill("文件的XML声明（第一行）标明为{}编码，但第{}行的内容是UTF-8编码，无法读取。\n{}", encoding,
                    reading.utf8_line, encodings_read_text());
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
        problem = "文件的文字编码无法识别：其中有既不是GBK、也不是UTF-8编码的内容，无法读取。";
        break;
    }
    return problem + "\n" + encodings_read_text();
}

bool has_byte_order_mark(const QByteArray& bytes)
{
    return mark_of(bytes) != nullptr;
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
