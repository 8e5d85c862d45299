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

// How unlikely a character is in the lists that users import, in rough bits of surprise. GBK and UTF-8 readings of
// the same bytes are told apart by the sum over a text: the reading that is more coherent text costs less. The
// classes come from the standard sets themselves: the first levels of GB2312 and Big5 hold the everyday characters of
// simplified and of traditional Chinese, their second levels the rarer ones. Every character costs something, as a
// reading must pay for its length: UTF-8 Chinese read as GBK gives one and a half characters for each, mostly rare
// ones and lone symbols (家庭 as 瀹跺涵). GBK read as UTF-8 gives a character close to random in U+4000 to U+9FFF, or
// a letter of some script, each with a stray ASCII byte glued to it: the second byte of a GBK character (瀚凱 as 嫄P).
//
// Lists carry more than Chinese: foreign names, whose letters are cheap beside letters of their own script and dear
// where a run of a script other than Latin starts (ООО Ромашка; as GBK 袨袨袨 袪芯屑邪褕泻邪), and goods
// specifications, whose symbols are cheap beside ASCII and digits (M8×20, 10kΩ; as GBK M8脳20, 10k惟). A Chinese
// character that no Chinese text stands beside is dearer, as the GBK reading of such a UTF-8 letter or symbol is one.
//
// Measured on real words: the nouns and names of places and bodies of a word-segmentation dictionary, their
// traditional forms, the given names of its person names and every GBK character beyond GB2312, each alone between
// ASCII bytes in GBK and in UTF-8, and the names of countries, languages and currencies in the languages of the
// world. Every one that decodes both ways is read in the encoding that it was written in, but for three tone marks
// alone in UTF-8 (ˊ, ˋ, ˙).
//
// A valid file is refused only for a run of text that favours the other encoding by 8 bits, beside another that
// favours its own, or for a declared encoding that the whole file disfavours by 8 bits. The counts of random lists of
// these words, valid, mislabelled, in two encodings and damaged, stand beside the test that draws them.
enum Class : uchar {
    ascii,
    common,
    less_common,
    other_hanzi,
    punctuation,
    symbol,
    latin_symbol,
    letter,
    foreign,
    impossible
};
constexpr int class_cost[] = {0, 6, 8, 11, 6, 6, 6, 2, 20, 36};
// A symbol that stands beside no number, as where UTF-8 Chinese read as GBK gives one.
constexpr int symbol_among_text_cost = 6;
// Chinese punctuation with no Chinese text beside it, as GBK gives · for UTF-8 bytes.
constexpr int lone_punctuation_cost = 4;
// Where a run of letters of one script starts: Latin beside Chinese text is common in names, other scripts are not.
constexpr int latin_start_cost = 10;
constexpr int script_start_cost = 12;
// Kana come from GBK read as UTF-8 only through its rarest characters.
constexpr int kana_start_cost = 6;
constexpr int rare_letter_cost = 6;
// A Greek letter glued to ASCII, as Φ12 or 10kΩ.
constexpr int glued_letter_cost = 3;
// An ASCII letter or symbol glued to a Chinese character: alone, as a GBK trail byte becomes, or before others.
constexpr int lone_stray_cost = 12;
constexpr int stray_cost = 4;
// A byte that does not decode, in the reading of a stretch that the other encoding decodes.
constexpr int dropped_byte_cost = 4;
// Evidence of this many bits is strong: four characters of the other encoding gave it in every sample (see above).
constexpr int strong_evidence = 8;
// What tells an XML document that names no encoding for GBK rather than UTF-8.
constexpr int xml_gbk_evidence = 0;
// A run of evidence that holds fewer bytes beyond ASCII comes from one short value, which may read either way.
constexpr int strong_run_bytes = 8;
// Evidence against a mark or declaration comes from one short value, which may read either way, where its stretches
// hold fewer bytes beyond ASCII than this many Chinese characters take in the encoding that it favours: 4 in GBK, 6 in
// UTF-8. So GBK 陆A, 毛Pro and 一元A stand, though they read better as UTF-8 ½A, ëPro and һԪA, and UTF-8 亜S
// stands against GBK 浜淪; UTF-8 北京 under a declaration of GBK is refused.
constexpr int short_value_characters = 2;

bool is_alphabetic(QChar::Category category)
{
    return (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
           category == QChar::Number_DecimalDigit || category == QChar::Mark_NonSpacing ||
           category == QChar::Mark_SpacingCombining;
}

/// Whether the character belongs to the scripts that names of the world are written in, from Latin to those of
/// India, Africa and Southeast Asia, kana and Hangul; not the syllables of Yi and the like, which UTF-8 takes for
/// GBK's rarest characters. Full-width letters and digits are symbols of GBK, as ① is.
bool in_living_alphabet(char32_t c)
{
    return c < 0xA000 || (c >= 0xAC00 && c < 0xD7A4);
}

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
    // The apostrophes of Uzbek and Navajo (Afgʻoniston, Haʼaʼaahjí) among them.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7 || c == 0x2BB || c == 0x2BC)
        return latin_symbol;
    // Letters of no script of their own are symbols, or foreign.
    const QChar::Script script = QChar::script(c);
    if (is_alphabetic(category) && in_living_alphabet(c) &&
        (script != QChar::Script_Common || (c >= 0x3040 && c < 0x3100)))
        return letter;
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

/// The class of a character in that row of GB2312: the rows of symbols hold letters too, as Greek and kana.
Class gb2312_class(int lead, Class by_unicode)
{
    if (lead >= 0xB0)
        return lead >= 0xD8 ? less_common : common;
    return by_unicode == letter ? letter : symbol;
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
                    of[c] = gb2312_class(lead, of[c]);
        for (const QChar c : QString("，。、：；？！（）“”‘’《》【】—…·"))
            of[c.unicode()] = punctuation;
    }
};

bool is_hanzi(Class of)
{
    return of == common || of == less_common || of == other_hanzi;
}

constexpr uchar no_script = 0xFF;
static_assert(QChar::ScriptCount < no_script);

/// The script by which letters stand together, hiragana and katakana as one; Chinese punctuation goes with Chinese.
uchar script_of(char32_t c, Class of)
{
    const auto byte_of = [](QChar::Script script) { return static_cast<uchar>(script); };
    if (c < 0x80)
        return std::isalpha(static_cast<int>(c)) ? byte_of(QChar::Script_Latin) : no_script;
    if (is_hanzi(of) || of == punctuation)
        return byte_of(QChar::Script_Han);
    if (of != letter)
        return no_script;
    return byte_of(c >= 0x3040 && c < 0x3100 ? QChar::Script_Katakana : QChar::script(c));
}

/// Beyond the letters of the major languages of Europe: IPA, Vietnamese, Greek with old accents and the like, but for
/// the pinyin that GBK has.
bool is_rare_letter(char32_t c)
{
    return ((c >= 0x180 && c < 0x2B0) || c >= 0x1D00) && c < 0x2000 && !has_gbk_code(c);
}

/// What the judge asks of a character: its class, its script as `script_of` gives it, whether it is a vowel sign or
/// other mark that signs the letter before it, and whether it is a rare letter.
struct Traits {
    Class of = ascii;
    uchar script = no_script;
    bool mark = false;
    bool rare = false;
};

Traits traits_of(char32_t c, Class of)
{
    return {.of = of,
            .script = script_of(c, of),
            .mark = of == letter && QChar::script(c) == QChar::Script_Inherited,
            .rare = is_rare_letter(c)};
}

/// The traits of every character below U+10000, which a text is read by a character at a time.
struct TraitTable {
    std::vector<Traits> of = std::vector<Traits>(0x10000);

    TraitTable()
    {
        const Classes classes;
        for (char32_t c = 0; c < 0x10000; ++c)
            of[c] = traits_of(c, classes.of[c]);
    }
};

const Traits* trait_table()
{
    static const TraitTable table;
    return table.of.data();
}

/// Whether the character is Chinese text or kana, which stands beside it in Japanese names.
bool is_east_asian(Traits traits)
{
    return traits.script == QChar::Script_Han || traits.script == QChar::Script_Katakana;
}

bool is_ascii_letter(char32_t c)
{
    return c < 0x80 && std::isalpha(static_cast<int>(c));
}

bool is_ascii_alnum(char32_t c)
{
    return c < 0x80 && std::isalnum(static_cast<int>(c));
}

/// Whether an ASCII letter or symbol glued after the character is a stray, as the second byte of a GBK character
/// becomes in a reading as UTF-8: after Chinese text or a letter of a script that ASCII letters do not stand beside.
bool ends_stray(char32_t c, Traits traits)
{
    // A GBK character read as UTF-8 gives a stray only after a character of three bytes.
    if (is_hanzi(traits.of))
        return true;
    return traits.of == letter && c >= 0x800 && (traits.script != QChar::Script_Latin || traits.rare);
}

/// The Greek letters of units and specifications: Φ12, 10kΩ, 5μm.
bool is_technical_letter(char32_t c)
{
    static const std::u32string letters = U"ΦΩΣμαβγδεθλπρστφω";
    return letters.find(c) != std::u32string::npos;
}

/// Whether a Greek letter stands beside a number, or Ω and μ beside the letters of a unit (kΩ, μm).
bool glued_to_unit(char32_t letter, char32_t neighbour)
{
    return (neighbour < 0x80 && std::isdigit(static_cast<int>(neighbour))) ||
           ((letter == U'Ω' || letter == U'μ') && is_ascii_letter(neighbour));
}

/// Whether a letter alone beside the character stands in a word broken by punctuation, as in Ε.Π.Ε. or אזרביג'ן.
bool in_abbreviation(char32_t neighbour)
{
    return neighbour == '.' || neighbour == '\'' || neighbour == '-';
}

/// Whether a letter that no letter of its script stands beside is glued to its neighbours as a symbol: a Greek one
/// to a unit or number, or a letter in an abbreviation.
bool glued_alone(char32_t letter, char32_t previous, char32_t next)
{
    return (is_technical_letter(letter) && (glued_to_unit(letter, previous) || glued_to_unit(letter, next))) ||
           in_abbreviation(previous) || in_abbreviation(next);
}

/// A character with its traits.
struct Seen {
    char32_t c = 0;
    Traits traits;
};

/// What a letter beyond ASCII costs beside its neighbours. A Latin one stands among ASCII letters (Nestlé, Ärzte);
/// a letter of another script stands beside others of its own, or a Greek one alone glued to ASCII as a symbol
/// (Φ12, 10kΩ). `ascii_letters` gives the ASCII letters of the run of Latin letters that it stands in.
template <class AsciiLetters>
int letter_context_cost(Seen character, Seen previous, Seen next, const AsciiLetters& ascii_letters)
{
    const int script = character.traits.script;
    const int rare = character.traits.rare ? rare_letter_cost : 0;
    // A vowel sign or other mark is priced as a start even after the letter that it signs: GBK read as UTF-8 gives
    // marks after letters too, as 谈 (CC B8) gives U+0338. Latin text comes composed.
    if (script == QChar::Script_Inherited)
        return script_start_cost;
    if (script == QChar::Script_Latin)
        // In a word that holds two ASCII letters or more, as Nestlé, São or Alžírsko. The letters of GBK characters
        // read as UTF-8 stand together, beside at most the one ASCII letter that stood beside the Chinese text.
        return rare + (ascii_letters() >= 2 ? 0 : latin_start_cost);
    if (previous.traits.script == script)
        return rare;
    if (script == QChar::Script_Katakana)
        return kana_start_cost;
    if (next.traits.script != script && glued_alone(character.c, previous.c, next.c))
        return rare + glued_letter_cost;
    return rare + script_start_cost;
}

/// What an ASCII character costs: a letter or symbol glued after Chinese text is a stray. "~" is the separator of the
/// 航信 lists.
int ascii_cost(char32_t character, Seen previous, char32_t next)
{
    if (!ends_stray(previous.c, previous.traits) || character < 0x40 || character >= 0x7E)
        return 0;
    return is_ascii_alnum(next) ? stray_cost : lone_stray_cost;
}

/// What a symbol costs beside its neighbours: little beside a number, as in M8×20 or 120℃, or apart; a symbol of
/// Latin-1 that GBK lacks also beside ASCII letters, as in m² or 50µm.
int symbol_context_cost(Class of, char32_t previous, char32_t next)
{
    const auto glued = [&](char32_t c) {
        return c == 0 || c == ' ' || (c < 0x80 && std::isdigit(static_cast<int>(c))) ||
               (of == latin_symbol && is_ascii_alnum(c));
    };
    return glued(previous) || glued(next) ? 0 : symbol_among_text_cost;
}

/// What a punctuation mark or symbol costs beside its neighbours, beyond its class; 0 for another character.
int punctuation_or_symbol_cost(Class of, Seen previous, Seen next)
{
    if (of == punctuation)
        return is_east_asian(previous.traits) || is_east_asian(next.traits) ? 0 : lone_punctuation_cost;
    return of == symbol || of == latin_symbol ? symbol_context_cost(of, previous.c, next.c) : 0;
}

/// The traits of a character, from the table below U+10000.
struct TraitsOf {
    const Traits* table = trait_table();

    Traits operator()(char32_t c) const { return c < 0x10000 ? table[c] : traits_of(c, unicode_class(c)); }
};

/// The ASCII letters of the run of Latin letters that the character at i stands in, at[-1] and at[size] among them.
template <class Char>
int latin_run_ascii_letters(const Char* at, qsizetype i, qsizetype size, const TraitsOf& traits)
{
    const auto is_latin = [&](qsizetype k) { return traits(at[k]).script == QChar::Script_Latin; };
    int count = 0;
    for (qsizetype k = i - 1; k >= -1 && is_latin(k); --k)
        count += at[k] < 0x80 ? 1 : 0;
    for (qsizetype k = i + 1; k <= size && is_latin(k); ++k)
        count += at[k] < 0x80 ? 1 : 0;
    return count;
}

/// What the letter at i costs beside its neighbours, beyond its class.
template <class Char>
int letter_cost_at(const Char* at, qsizetype i, qsizetype size, Seen here, Seen next, const TraitsOf& traits)
{
    // A letter after vowel signs stands beside the letter that they sign.
    qsizetype base = i - 1;
    while (base >= 0 && traits(at[base]).mark)
        --base;
    return letter_context_cost(here, {at[base], traits(at[base])}, next,
                               [&] { return latin_run_ascii_letters(at, i, size, traits); });
}

/// How unlikely the characters at[0] to at[size - 1] are as text, by the classes above. at[-1] and at[size] are the
/// ASCII bytes that stand beside them, or 0.
template <class Char>
int surprise(const Char* at, qsizetype size)
{
    const TraitsOf traits;
    int total = 0;
    Seen previous{at[-1], traits(at[-1])};
    Seen here{at[0], traits(at[0])};
    for (qsizetype i = 0; i < size; ++i) {
        const Seen next{at[i + 1], traits(at[i + 1])};
        const Class of = here.traits.of;
        if (of == ascii)
            total += ascii_cost(here.c, previous, next.c);
        else if (of == letter)
            total += class_cost[of] + letter_cost_at(at, i, size, here, next, traits);
        else
            total += class_cost[of] + punctuation_or_symbol_cost(of, previous, next);
        previous = here;
        here = next;
    }
    return total;
}

/// The characters of UTF-8 bytes after those of `characters`, without the sequences that are not valid; how many bytes
/// those hold.
int utf8_characters_dropping(std::string_view bytes, std::u32string& characters)
{
    int dropped = 0;
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const auto size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const int length = sequence_length(in[i]);
        const auto code = length > 0 && i + length <= size ? sequence_code(in + i, length) : std::nullopt;
        if (code) {
            characters += *code;
            i += length;
        } else {
            ++dropped;
            ++i;
        }
    }
    return dropped;
}

struct Evidence {
    bool gbk_valid = true;
    bool utf8_valid = true;
    /// Bits by which the stretches that read better in each encoding favour it, over the whole text.
    int gbk = 0;
    int utf8 = 0;
    /// The most that a run of stretches favours each, and the line where that run starts. A file put together from
    /// two has a long run of each; in one file, a name that reads a little better the other way stands alone.
    int gbk_run = 0;
    int utf8_run = 0;
    int gbk_line = 0;
    int utf8_line = 0;
    /// The bytes beyond ASCII of the stretches that read better in each encoding.
    int gbk_bytes = 0;
    int utf8_bytes = 0;

    /// A text that decodes as UTF-8 throughout is in one encoding: GBK text of any length hardly ever does.
    bool mixed() const { return !utf8_valid && gbk_run >= strong_evidence && utf8_run >= strong_evidence; }
    bool valid(const QString& encoding) const { return encoding == "GBK" ? gbk_valid : utf8_valid; }
    int favouring(const QString& encoding) const { return encoding == "GBK" ? gbk : utf8; }
    int bytes_favouring(const QString& encoding) const { return encoding == "GBK" ? gbk_bytes : utf8_bytes; }

    /// Adds what a stretch of so many bytes beyond ASCII weighs: by how many bits it favours GBK, less than 0 for
    /// UTF-8.
    void add(int net, int bytes)
    {
        if (net > 0) {
            gbk += net;
            gbk_bytes += bytes;
        } else if (net < 0) {
            utf8 -= net;
            utf8_bytes += bytes;
        }
    }
};

/// What a reading of the stretch costs, its bytes that do not decode dropped and paid for.
struct Reading {
    int cost = 0;
    bool decodes = false;
};

/// What the readings weigh: the characters of the stretch between the ASCII bytes beside it, or 0. The room of the
/// strings serves from one stretch to the next.
struct Stretch {
    std::string_view bytes;
    char32_t before = 0;
    char32_t after = 0;
    int wide = 0; ///< bytes beyond ASCII
};

Reading gbk_reading(const Stretch& stretch, std::u16string& characters)
{
    characters.assign(1, static_cast<char16_t>(stretch.before));
    const int dropped = decode_gbk_dropping(stretch.bytes, characters);
    characters += static_cast<char16_t>(stretch.after);
    return {surprise(characters.data() + 1, std::ssize(characters) - 2) + dropped * dropped_byte_cost, dropped == 0};
}

Reading utf8_reading(const Stretch& stretch, std::u32string& characters)
{
    characters.assign(1, stretch.before);
    const int dropped = utf8_characters_dropping(stretch.bytes, characters);
    characters += stretch.after;
    return {surprise(characters.data() + 1, std::ssize(characters) - 2) + dropped * dropped_byte_cost, dropped == 0};
}

/// What a stretch weighs: by how many bits it reads better in GBK than in UTF-8 (less than 0 for UTF-8), and whether
/// it decodes as UTF-8.
struct Weight {
    int net = 0;
    bool utf8_decodes = false;
};

/// Weighs the stretch, and adds its evidence and whether each reading decodes to `evidence`. A reading that does not
/// decode is no evidence for its encoding: where only one decodes, it is evidence for that one as far as it reads
/// better than the other without its bad bytes, so a damaged record of a UTF-8 list, which reads as GBK only as a
/// jumble, favours neither.
Weight weigh_stretch(const Stretch& stretch, Evidence& evidence, std::u16string& gbk_characters,
                     std::u32string& utf8_characters)
{
    const Reading gbk = gbk_reading(stretch, gbk_characters);
    const Reading utf8 = utf8_reading(stretch, utf8_characters);
    evidence.gbk_valid = evidence.gbk_valid && gbk.decodes;
    evidence.utf8_valid = evidence.utf8_valid && utf8.decodes;
    if (!gbk.decodes && !utf8.decodes)
        return {0, false};
    int net = utf8.cost - gbk.cost;
    if (!utf8.decodes)
        net = std::max(net, 0);
    else if (!gbk.decodes)
        net = std::min(net, 0);
    evidence.add(net, stretch.wide);
    return {net, utf8.decodes};
}

/// Adds a stretch's evidence to the run of stretches that favour the same encoding, or starts a new run.
struct Runs {
    int run = 0; ///< for GBK above 0
    int run_line = 1;
    int run_bytes = 0;

    void add(int net, int bytes, int line, Evidence& evidence)
    {
        if (net == 0)
            return;
        if (run == 0 || (net > 0) != (run > 0)) {
            run = 0;
            run_bytes = 0;
            run_line = line;
        }
        run += net;
        run_bytes += bytes;
        if (run_bytes < strong_run_bytes)
            return;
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
/// 0x40, so the stretches between such bytes decode on their own. A stretch that reads as coherent text one way and
/// not the other is evidence; one that reads well both ways, such as a short name, is hardly any. Runs go by stretch,
/// not by line, since a list may stand on one line.
Evidence weigh(const QByteArray& bytes)
{
    Evidence evidence;
    Runs runs;
    std::u16string gbk_characters;
    std::u32string utf8_characters;
    int line = 1;
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype start = 0; start <= size;) {
        qsizetype end = start;
        int wide = 0;
        for (; end < size && in[end] >= 0x40; ++end)
            wide += in[end] >> 7;
        const uchar byte = end < size ? in[end] : 0;
        if (wide > 0) {
            const Stretch stretch{.bytes = {bytes.constData() + start, static_cast<std::size_t>(end - start)},
                                  .before = start > 0 ? in[start - 1] : 0u,
                                  .after = byte,
                                  .wide = wide};
            const Weight weight = weigh_stretch(stretch, evidence, gbk_characters, utf8_characters);
            // A stretch that is UTF-8 too is no sign of a second encoding beside UTF-8: GBK text of any length
            // hardly ever decodes as UTF-8, while UTF-8 in a script that GBK lacks often reads as GBK characters.
            runs.add(weight.net > 0 && weight.utf8_decodes ? 0 : weight.net, wide, line, evidence);
        }
        if (byte == '\n' || (byte == '\r' && (end + 1 >= size || in[end + 1] != '\n')))
            ++line;
        start = end + 1;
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

/// Whether the bytes start as an XML document does.
bool looks_like_xml(const QByteArray& bytes)
{
    const auto first = std::ranges::find_if(bytes, [](char byte) { return !std::isspace(static_cast<uchar>(byte)); });
    return first != bytes.end() && *first == '<';
}

/// The encoding of an XML document that names none: UTF-8, by the rule of XML itself, unless it does not decode as
/// UTF-8 or reads as GBK by the evidence of its text. A short GBK name often decodes as UTF-8 too.
QString xml_encoding(const Evidence& evidence)
{
    if (!evidence.utf8_valid || (evidence.gbk_valid && evidence.gbk - evidence.utf8 >= xml_gbk_evidence))
        return likely_encoding(evidence);
    return "UTF-8";
}

/// Reads bytes that name no encoding in the one that their text favours, or none if it decodes in neither.
void read_by_content(TextReading& reading, const Evidence& evidence, const QByteArray& body)
{
    const QString encoding = looks_like_xml(body) ? xml_encoding(evidence) : likely_encoding(evidence);
    const bool decodes = evidence.valid(encoding);
    const bool other_decodes = evidence.valid(encoding == "GBK" ? "UTF-8" : "GBK");
    reading.encoding = decodes || other_decodes ? encoding : QString();
    reading.text = decodes ? decode_strictly(body, encoding) : std::nullopt;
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
    // names is believed unless the whole text reads far better in the other encoding, and more than one short value
    // says so; a file put together from two shows strong evidence of each.
    const Evidence evidence = weigh(body);
    if (evidence.mixed()) {
        refuse_for_lines(reading, evidence, true);
        return reading;
    }
    if (reading.named == TextReading::Named::by_content) {
        read_by_content(reading, evidence, body);
        return reading;
    }
    const QString other = reading.encoding == "GBK" ? "UTF-8" : "GBK";
    const int chinese_character_bytes = other == "GBK" ? 2 : 3;
    if (reading.text && evidence.valid(other) &&
        evidence.favouring(other) - evidence.favouring(reading.encoding) >= strong_evidence &&
        evidence.bytes_favouring(other) >= short_value_characters * chinese_character_bytes)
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
