#include "base/encoding.h"

#include "base/decoder.h"
#include "base/error.h"
#include "base/gbk.h"
#include "base/text.h"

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

/// The characters of UTF-8 bytes, the same as decoding with iconv without its cost for each of many short stretches;
/// nothing if they are not valid UTF-8.
std::optional<std::u32string> utf8_characters(const QByteArray& bytes)
{
    std::u32string characters;
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequence_length(in[i]);
        const auto code = length > 0 && i + length <= bytes.size() ? sequence_code(in + i, length) : std::nullopt;
        if (!code)
            return std::nullopt;
        characters += *code;
        i += length;
    }
    return characters;
}

// How unlikely a character is in the lists that users import, in rough bits of surprise. GBK and UTF-8 readings of
// the same bytes are told apart by the sum over a text. The classes come from the standard sets themselves: the first
// levels of GB2312 and Big5 hold the everyday characters of simplified and of traditional Chinese, their second levels
// the rarer ones. Every character costs something, as a reading must pay for its length: UTF-8 Chinese read as GBK
// gives one and a half characters for each, mostly rare ones and symbols (家庭 as 瀹跺涵). GBK read as UTF-8 gives a
// character close to random in U+4000 to U+9FFF, a letter of another script or a character beyond U+FFFF, each with
// a stray ASCII byte glued to it: the second byte of a GBK character (瀚凱 as 嫄P). The comparison is of totals, not
// per character or byte, since the two readings of the same bytes differ in length.
//
// Measured on real words: the nouns and names of places and bodies of a word-segmentation dictionary (139,232),
// their traditional forms (98,406), the given names of its person names (44,034) and every GBK character beyond
// GB2312 (14,313), each alone between ASCII bytes in GBK and in UTF-8. 219,902 of these texts decode both ways, and
// every one is read in the encoding that it was written in, but for three tone marks alone in UTF-8 (ˊ, ˋ, ˙). The
// right reading wins by at least one bit. The wrong reading of four characters costs at least 10 bits more, of five
// at least 21 (12,444 and 10,954 random texts of these words).
//
// A valid file is refused only for a run of lines that favours the other encoding by 8 bits, beside another that
// favours its own, or for a declared encoding that the whole file disfavours by 8 bits. No word alone does the first
// even by one bit. In 11,478 random lists of these words (5 seeds of the list test: 1 to 300 records, both vendors'
// layouts and the catalogue, GBK declared and not, UTF-8 with and without mark or declaration, UTF-16), none was
// refused or stored otherwise than written: by chance alone, fewer than 3 in 10,000 valid files are refused (at 95%).
// Mislabelled ones with four Chinese characters or more were all refused; 6 of 231 shorter ones were read.
enum Class : uchar { ascii, common, less_common, other_hanzi, punctuation, symbol, latin_symbol, foreign, impossible };
constexpr int character_cost = 6;
constexpr int class_cost[] = {0, 0, 2, 5, 0, 6, 7, 14, 30};
// An ASCII letter or symbol glued to a Chinese character: alone, as a GBK trail byte becomes, or before others.
constexpr int lone_stray_cost = 12;
constexpr int stray_cost = 4;
// Evidence of this many bits is strong: four characters of the other encoding gave it in every sample (see above).
constexpr int strong_evidence = 8;

/// The class of a character by Unicode alone, before the sets of Chinese characters say more.
Class unicode_class(char32_t c)
{
    if (c < 0x80)
        return ascii;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse ||
        category == QChar::Other_Surrogate || category == QChar::Other_Control)
        return impossible;
    if ((c >= 0x3400 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00))
        return other_hanzi;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return latin_symbol;
    return has_gbk_code(c) ? symbol : foreign;
}

/// The character of the two bytes of `code` by the decoding function; 0 if they are none.
template <class Decode>
char16_t pair_character(int code, Decode decode)
{
    const char pair[] = {static_cast<char>(code >> 8), static_cast<char>(code)};
    const std::optional<QString> text = decode(QByteArray::fromRawData(pair, 2));
    return text && text->size() == 1 ? text->front().unicode() : 0;
}

struct Classes {
    std::vector<Class> of = std::vector<Class>(0x10000);

    Classes()
    {
        for (char32_t c = 0; c < 0x10000; ++c)
            of[c] = unicode_class(c);
        // Big5's two levels of hanzi, then GB2312's symbols and levels, which decide for characters in both.
        Decoder big5("BIG5");
        const auto big5_text = [&](const QByteArray& bytes) { return big5.decode(bytes, Decoder::BadBytes::fail); };
        for (int code = 0xA440; big5.is_valid() && code <= 0xF9D5; ++code)
            if (const char16_t c = code < 0xC67F || code >= 0xC940 ? pair_character(code, big5_text) : 0)
                of[c] = code < 0xC67F ? common : less_common;
        for (int lead = 0xA1; lead <= 0xF7; ++lead)
            for (int trail = 0xA1; trail < 0xFF; ++trail)
                // GBK as the invoicing software knows it, which has no private-use characters in these rows.
                if (const char16_t c = pair_character(lead << 8 | trail, decode_gbk))
                    of[c] = lead >= 0xD8 ? less_common : lead >= 0xB0 ? common : symbol;
        for (const QChar c : QString("，。、：；？！（）“”‘’《》【】—…·"))
            of[c.unicode()] = punctuation;
    }
};

Class class_of(char32_t character)
{
    static const Classes classes;
    return character < 0x10000 ? classes.of[character] : unicode_class(character);
}

char32_t code_of(QChar character)
{
    return character.unicode();
}

char32_t code_of(char32_t character)
{
    return character;
}

/// How unlikely the characters are as text, by the classes above.
template <class Characters>
int surprise(const Characters& characters)
{
    int total = 0;
    bool after_hanzi = false;
    for (auto i = std::begin(characters); i != std::end(characters); ++i) {
        const char32_t character = code_of(*i);
        const Class of = class_of(character);
        if (of == ascii) {
            // "~" is the separator of the 航信 lists.
            if (after_hanzi && character >= 0x40 && character < 0x7E) {
                const char32_t next = std::next(i) == std::end(characters) ? U' ' : code_of(*std::next(i));
                total += next < 0x80 && std::isalnum(static_cast<int>(next)) ? stray_cost : lone_stray_cost;
            }
            after_hanzi = false;
            continue;
        }
        total += character_cost + class_cost[of];
        after_hanzi = of == common || of == less_common || of == other_hanzi;
    }
    return total;
}

/// What a reading that does not decode costs: as if every two bytes were a rare character.
int undecoded_surprise(qsizetype bytes)
{
    return static_cast<int>(bytes) * (character_cost + class_cost[other_hanzi]) / 2;
}

struct Evidence {
    bool gbk_valid = true;
    bool utf8_valid = true;
    /// Bits by which the stretches that read better in each encoding favour it, over the whole text.
    int gbk = 0;
    int utf8 = 0;
    /// The most that a run of lines favours each, and the line where that run starts. A file put together from two
    /// has a long run of each; in one file, a name that reads a little better the other way stands alone.
    int gbk_run = 0;
    int utf8_run = 0;
    int gbk_line = 0;
    int utf8_line = 0;

    bool mixed() const { return gbk_run >= strong_evidence && utf8_run >= strong_evidence; }
    bool valid(const QString& encoding) const { return encoding == "GBK" ? gbk_valid : utf8_valid; }
    int favouring(const QString& encoding) const { return encoding == "GBK" ? gbk : utf8; }
};

/// By how many bits the stretch reads better in GBK than in UTF-8 (less than 0 for UTF-8), and whether each decodes.
int weigh_stretch(const QByteArray& stretch, Evidence& evidence)
{
    const std::optional<QString> gbk = decode_gbk(stretch);
    const std::optional<std::u32string> utf8 = utf8_characters(stretch);
    evidence.gbk_valid = evidence.gbk_valid && gbk;
    evidence.utf8_valid = evidence.utf8_valid && utf8;
    const int gbk_cost = gbk ? surprise(*gbk) : undecoded_surprise(stretch.size());
    const int utf8_cost = utf8 ? surprise(*utf8) : undecoded_surprise(stretch.size());
    evidence.gbk += std::max(utf8_cost - gbk_cost, 0);
    evidence.utf8 += std::max(gbk_cost - utf8_cost, 0);
    return utf8_cost - gbk_cost;
}

/// Adds a line's evidence to the run of lines that favour the same encoding, or starts a new run.
struct Runs {
    int run = 0; ///< for GBK above 0
    int run_line = 1;

    void add(int line_net, int line, Evidence& evidence)
    {
        if (line_net == 0)
            return;
        if (run == 0 || (line_net > 0) != (run > 0)) {
            run = 0;
            run_line = line;
        }
        run += line_net;
        if (run > evidence.gbk_run) {
            evidence.gbk_run = run;
            evidence.gbk_line = run_line;
        } else if (-run > evidence.utf8_run) {
            evidence.utf8_run = -run;
            evidence.utf8_line = run_line;
        }
    }
};

/// Weighs GBK against UTF-8 over the whole text, a stretch at a time. No character of GBK or UTF-8 holds a byte below
/// 0x40, so the stretches between such bytes decode on their own. A stretch that reads as everyday text one way and
/// as unlikely text the other is evidence; one that reads well both ways, such as a short name, is hardly any.
Evidence weigh(const QByteArray& bytes)
{
    Evidence evidence;
    Runs runs;
    int line = 1;
    int line_net = 0;
    int start = 0;
    bool wide = false;
    for (int i = 0; i <= bytes.size(); ++i) {
        const auto byte = static_cast<uchar>(i < bytes.size() ? bytes[i] : 0);
        if (byte >= 0x40) {
            wide = wide || byte >= 0x80;
            continue;
        }
        if (wide)
            line_net += weigh_stretch(QByteArray::fromRawData(bytes.constData() + start, i - start), evidence);
        if (byte == '\n' || (byte == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) || i == bytes.size()) {
            runs.add(line_net, line, evidence);
            line_net = 0;
            ++line;
        }
        start = i + 1;
        wide = false;
    }
    return evidence;
}

/// The encoding of bytes that name none: the one that the text favours, unless it does not decode and the other
/// does, on weak evidence. Ties go to GBK, the code page of the users' systems.
QString likely_encoding(const Evidence& evidence)
{
    const QString favoured = evidence.utf8 > evidence.gbk ? "UTF-8" : "GBK";
    const QString other = favoured == "GBK" ? "UTF-8" : "GBK";
    if (!evidence.valid(favoured) && evidence.valid(other) &&
        evidence.favouring(favoured) - evidence.favouring(other) < strong_evidence)
        return other;
    return favoured;
}

/// The reading refused for the lines of two encodings, or of the other encoding than the one named.
void refuse_for_lines(TextReading& reading, const Evidence& evidence, bool mixed)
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
    const Evidence evidence = weigh(bytes);
    const QString encoding = likely_encoding(evidence);
    return evidence.valid(encoding) && !evidence.mixed() ? encoding : QString();
}

QString list_encoding(const QByteArray& bytes)
{
    const Evidence evidence = weigh(bytes);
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
    } else if (const QString declared = declared_encoding(bytes); !declared.isEmpty()) {
        const QString name = readable_name(declared);
        reading = {.named = TextReading::Named::by_declaration,
                   .encoding = name.isEmpty() ? declared : name,
                   .text = name.isEmpty() ? std::nullopt : decode_strictly(bytes, name)};
    }
    if (reading.encoding != "GBK" && reading.encoding != "UTF-8" && reading.named != TextReading::Named::by_content)
        return reading;
    // Short values often decode both ways: UTF-8 家庭 as GBK 瀹跺涵, GBK 瀚凱 as UTF-8 嫄P. What a mark or declaration
    // names is believed unless the whole text reads far better in the other encoding; a file put together from two
    // shows strong evidence of each.
    const Evidence evidence = weigh(body);
    if (evidence.mixed()) {
        refuse_for_lines(reading, evidence, true);
        return reading;
    }
    if (reading.named == TextReading::Named::by_content) {
        const QString encoding = likely_encoding(evidence);
        const bool decodes = evidence.valid(encoding);
        const bool other_decodes = evidence.valid(encoding == "GBK" ? "UTF-8" : "GBK");
        reading.encoding = decodes || other_decodes ? encoding : QString();
        reading.text = decodes ? decode_strictly(body, encoding) : std::nullopt;
        return reading;
    }
    const QString other = reading.encoding == "GBK" ? "UTF-8" : "GBK";
    if (reading.text && evidence.valid(other) &&
        evidence.favouring(other) - evidence.favouring(reading.encoding) >= strong_evidence)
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
