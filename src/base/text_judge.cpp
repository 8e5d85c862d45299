#include "base/text_judge.h"

#include "base/decoder.h"
#include "base/gbk.h"

#include <QChar>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace teskar {
namespace {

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

// The classes of characters, from the standard sets themselves: the first levels of GB2312 and Big5 hold the everyday
// characters of simplified and of traditional Chinese, their second levels the rarer ones. UTF-8 Chinese read as GBK
// gives one and a half characters for each, mostly rare ones and lone symbols (家庭 as 瀹跺涵). GBK read as UTF-8 gives
// a character close to random in U+4000 to U+9FFF, or a letter of some script, each with a stray ASCII byte glued to
// it: the second byte of a GBK character (瀚凱 as 嫄P).
//
// Lists carry more than Chinese: foreign names, whose letters are cheap beside letters of their own script and dear
// where a run of a script other than Latin starts (ООО Ромашка; as GBK 袨袨袨 袪芯屑邪褕泻邪), and goods
// specifications, whose symbols are cheap beside ASCII and digits (M8×20, 10kΩ; as GBK M8脳20, 10k惟).
//
// Every word of the test of real words that decodes both ways is read in the encoding that it was written in, but for
// three tone marks alone in UTF-8 (ˊ, ˋ, ˙) and some short foreign names. A valid file is refused only for a run of
// text that favours the other encoding by `strong_evidence`, beside another that favours its own, for a declared
// encoding that the whole file disfavours by as much beyond one short value, or for a declaration of GBK over UTF-8
// letters that GBK would read as Chinese inside a Latin word. The counts of random lists of these words, valid,
// mislabelled, in two encodings and damaged, stand beside the test that draws them.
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
// ASCII costs nothing by its class: only a stray glued to Chinese text costs something (`ascii_cost`).
constexpr int class_cost[] = {0,
                              text_weights.common_hanzi,
                              text_weights.less_common_hanzi,
                              text_weights.other_hanzi,
                              text_weights.chinese_punctuation,
                              text_weights.symbol,
                              text_weights.latin_symbol,
                              text_weights.letter,
                              text_weights.foreign,
                              text_weights.impossible};
static_assert(std::size(class_cost) == impossible + 1);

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

/// What the judge asks of a character: its class, its script as `script_of` gives it, whether it is a combining mark
/// of the Inherited script (U+0300 and the like, not the vowel signs of the scripts of India, which are letters of
/// their own script), and whether it is a rare letter.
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
    const int rare = character.traits.rare ? text_weights.rare_letter : 0;
    // A combining mark of the Inherited script is priced as a start even after the letter that it signs: GBK read as
    // UTF-8 gives such marks after letters too, as 谈 (CC B8) gives U+0338. Latin text comes composed.
    if (script == QChar::Script_Inherited)
        return text_weights.script_start;
    if (script == QChar::Script_Latin)
        // In a word that holds two ASCII letters or more, as Nestlé, São or Alžírsko. The letters of GBK characters
        // read as UTF-8 stand together, beside at most the one ASCII letter that stood beside the Chinese text.
        return rare + (ascii_letters() >= 2 ? 0 : text_weights.latin_start);
    if (previous.traits.script == script)
        return rare;
    if (script == QChar::Script_Katakana)
        return text_weights.kana_start;
    if (next.traits.script != script && glued_alone(character.c, previous.c, next.c))
        return rare + text_weights.glued_letter;
    return rare + text_weights.script_start;
}

/// What an ASCII character costs: a letter or symbol glued after Chinese text is a stray. A stretch holds no ASCII
/// below 0x40; "~" is the separator of the 航信 lists.
int ascii_cost(char32_t character, Seen previous, char32_t next)
{
    if (!ends_stray(previous.c, previous.traits) || character >= 0x7E)
        return 0;
    return is_ascii_alnum(next) ? text_weights.stray : text_weights.lone_stray;
}

/// What a symbol costs beside its neighbours: little beside a number, as in M8×20 or 120℃, or apart; a symbol of
/// Latin-1 that GBK lacks also beside ASCII letters, as in m² or 50µm.
int symbol_context_cost(Class of, char32_t previous, char32_t next)
{
    const auto glued = [&](char32_t c) {
        return c == 0 || c == ' ' || (c < 0x80 && std::isdigit(static_cast<int>(c))) ||
               (of == latin_symbol && is_ascii_alnum(c));
    };
    return glued(previous) || glued(next) ? 0 : text_weights.symbol_among_text;
}

/// What a punctuation mark or symbol costs beside its neighbours, beyond its class; 0 for another character.
int punctuation_or_symbol_cost(Class of, Seen previous, Seen next)
{
    if (of == punctuation)
        return is_east_asian(previous.traits) || is_east_asian(next.traits) ? 0 : text_weights.lone_punctuation;
    return of == symbol || of == latin_symbol ? symbol_context_cost(of, previous.c, next.c) : 0;
}

/// The traits of a character, from the table below U+10000.
struct TraitsOf {
    const Traits* table = trait_table();

    Traits operator()(char32_t c) const { return c < 0x10000 ? table[c] : traits_of(c, unicode_class(c)); }
};

/// What the letters of a reading cost beside their neighbours, beyond their class, with what they need to know of the
/// text before and after them: the letter that combining marks of the Inherited script sign, and the ASCII letters of
/// the run of Latin letters that a letter stands in, at[-1] and at[size] among them. Each is kept as the text is read,
/// and a Latin run is counted once, for the first of its letters that asks, so that the work per character is bounded.
template <class Char>
class LetterCosts {
public:
    /// For a reading of at[0] to at[size - 1], where at[-1] is `before`.
    LetterCosts(const Char* at, qsizetype size, const TraitsOf& traits, Seen before)
        : at_(at), size_(size), traits_(traits), signed_by_marks_(before)
    {
    }

    /// What the letter at i costs.
    int at(qsizetype i, Seen previous, Seen here, Seen next)
    {
        // A letter after combining marks stands beside the letter that they sign.
        if (here.traits.mark && !previous.traits.mark)
            signed_by_marks_ = previous;
        return letter_context_cost(here, previous.traits.mark ? signed_by_marks_ : previous, next,
                                   [&] { return latin_ascii_letters(i); });
    }

private:
    /// For the Latin letter at i.
    int latin_ascii_letters(qsizetype i)
    {
        if (i >= latin_end_) {
            latin_count_ = 0;
            for (qsizetype k = i - 1; k >= -1 && is_latin(k); --k)
                latin_count_ += at_[k] < 0x80 ? 1 : 0;
            for (latin_end_ = i + 1; latin_end_ <= size_ && is_latin(latin_end_); ++latin_end_)
                latin_count_ += at_[latin_end_] < 0x80 ? 1 : 0;
        }
        return latin_count_;
    }

    bool is_latin(qsizetype k) const { return traits_(at_[k]).script == QChar::Script_Latin; }

    const Char* at_;
    qsizetype size_;
    const TraitsOf& traits_;
    Seen signed_by_marks_;     ///< the character before the latest run of marks
    qsizetype latin_end_ = -1; ///< where the run that `latin_count_` counts ends
    int latin_count_ = 0;
};

/// How unlikely the characters at[0] to at[size - 1] are as text, by the classes above. at[-1] and at[size] are the
/// ASCII bytes that stand beside them, or 0.
template <class Char>
int surprise(const Char* at, qsizetype size)
{
    const TraitsOf traits;
    int total = 0;
    Seen previous{at[-1], traits(at[-1])};
    Seen here{at[0], traits(at[0])};
    LetterCosts letters(at, size, traits, previous);
    for (qsizetype i = 0; i < size; ++i) {
        const Seen next{at[i + 1], traits(at[i + 1])};
        const Class of = here.traits.of;
        if (of == ascii)
            total += ascii_cost(here.c, previous, next.c);
        else if (of == letter)
            total += class_cost[of] + letters.at(i, previous, here, next);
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

/// What a reading of the stretch costs, its bytes that do not decode dropped and paid for.
struct Reading {
    int cost = 0;
    bool decodes = false;
};

/// Whether the reading of at[0] to at[size - 1], with the ASCII bytes beside them at[-1] and at[size], puts a Chinese
/// character inside a Latin word, between two of its letters or after two or more, as GBK reads the two bytes of a
/// UTF-8 letter: Müller as M眉ller, São as S茫o, café as caf茅. A Chinese name stands before a Latin suffix (陆A,
/// 毛Pro), or after one letter (A股), not inside a word.
bool breaks_a_latin_word(const char16_t* at, qsizetype size, const TraitsOf& traits)
{
    const auto latin = [&](qsizetype i) { return traits(at[i]).script == QChar::Script_Latin; };
    int letters_before = latin(-1) ? 1 : 0;
    for (qsizetype i = 0; i < size; ++i) {
        const Traits here = traits(at[i]);
        if (is_hanzi(here.of) && (letters_before >= 2 || (letters_before == 1 && latin(i + 1))))
            return true;
        letters_before = here.script == QChar::Script_Latin ? letters_before + 1 : 0;
    }
    return false;
}

/// What a character beyond ASCII is in a word of letters as UTF-8 names carry it: the script that it binds the word
/// to (no_script for one that a word of any script may hold), and whether it is one of the letters.
struct InAWord {
    uchar script = no_script;
    bool letter = false;
};

/// What at[i] is in such a word, or nothing if no such word holds it.
std::optional<InAWord> in_a_word(const char32_t* at, qsizetype i, const TraitsOf& traits)
{
    // The multiplication sign of specifications (×Φ), the middle dot of Catalan, the apostrophes of Uzbek.
    if (at[i] == U'×' || at[i] == U'·' || at[i] == 0x2BB || at[i] == 0x2BC)
        return InAWord{};
    const Traits of = traits(at[i]);
    if (of.mark) {
        // Latin, Greek and Cyrillic names come composed: a combining mark of their own block is GBK's.
        if ((at[i] >= 0x300 && at[i] < 0x370) || traits(at[i - 1]).of != letter)
            return std::nullopt;
        return InAWord{};
    }
    if (of.of == letter)
        return at[i] >= 0x250 && at[i] < 0x300 ? std::nullopt : std::optional(InAWord{of.script, true});
    const QChar::Category category = QChar::category(at[i]);
    const QChar::Script own = QChar::script(at[i]);
    if (category < QChar::Punctuation_Connector || category > QChar::Punctuation_Other || own <= QChar::Script_Common ||
        own == QChar::Script_Han)
        return std::nullopt;
    return InAWord{static_cast<uchar>(own)};
}

/// Whether the characters beyond ASCII of at[0] to at[size - 1] are the letters of one script, with the marks that
/// sign them, its punctuation (the geresh of Hebrew, the tsheg of Tibetan) and the symbols of Latin-1: a word as UTF-8
/// names carry it, such as Kříž, Đức or צ׳כית, which GBK reads as Chinese characters only because each of its letters
/// takes two bytes. GBK read as UTF-8 gives the letters of IPA, spacing modifiers and marks after no letter too.
bool is_a_word_of_letters(const char32_t* at, qsizetype size, const TraitsOf& traits)
{
    uchar script = no_script;
    int letters = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (at[i] < 0x80)
            continue;
        const std::optional<InAWord> here = in_a_word(at, i, traits);
        if (!here || (here->script != no_script && script != no_script && here->script != script))
            return false;
        script = here->script == no_script ? script : here->script;
        letters += here->letter ? 1 : 0;
    }
    return letters > 0;
}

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
    return {surprise(characters.data() + 1, std::ssize(characters) - 2) + dropped * text_weights.dropped_byte,
            dropped == 0};
}

Reading utf8_reading(const Stretch& stretch, std::u32string& characters)
{
    characters.assign(1, stretch.before);
    const int dropped = utf8_characters_dropping(stretch.bytes, characters);
    characters += stretch.after;
    return {surprise(characters.data() + 1, std::ssize(characters) - 2) + dropped * text_weights.dropped_byte,
            dropped == 0};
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
Weight weigh_stretch(const Stretch& stretch, TextEvidence& evidence, std::u16string& gbk_characters,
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
    // What each reading reads as beyond its cost, asked only where it may tell, so that a long field is read once.
    const TraitsOf traits;
    if (utf8.decodes && !evidence.latin_word_broken_in_gbk)
        evidence.latin_word_broken_in_gbk =
            breaks_a_latin_word(gbk_characters.data() + 1, std::ssize(gbk_characters) - 2, traits);
    if (net > 0) {
        evidence.gbk += net;
        evidence.gbk_bytes += stretch.wide;
        if (utf8.decodes && is_a_word_of_letters(utf8_characters.data() + 1, std::ssize(utf8_characters) - 2, traits)) {
            evidence.gbk_of_utf8_words += net;
            evidence.gbk_of_utf8_words_bytes += stretch.wide;
        }
    } else if (net < 0) {
        evidence.utf8 -= net;
        evidence.utf8_bytes += stretch.wide;
    }
    return {net, utf8.decodes};
}

/// The bytes that a Chinese character takes in "GBK" or "UTF-8".
int chinese_character_bytes(const QString& encoding)
{
    return encoding == "GBK" ? 2 : 3;
}

/// Adds a stretch's evidence to the run of stretches that favour the same encoding, or starts a new run.
struct Runs {
    int run = 0; ///< for GBK above 0
    int run_line = 1;
    int run_bytes = 0;

    void add(int net, int bytes, int line, TextEvidence& evidence)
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
        if (run_bytes < text_weights.strong_run_bytes)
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
} // namespace

TextEvidence weigh_text(const QByteArray& bytes)
{
    TextEvidence evidence;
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
            // The one place of the rule of two encodings: a stretch that is UTF-8 too is no evidence of GBK in a run,
            // nor is one short value of either, which may read either way.
            const bool short_value =
                wide < text_weights.short_value_characters * chinese_character_bytes(weight.net > 0 ? "GBK" : "UTF-8");
            runs.add(short_value || (weight.net > 0 && weight.utf8_decodes) ? 0 : weight.net, wide, line, evidence);
        }
        if (byte == '\n' || (byte == '\r' && (end + 1 >= size || in[end + 1] != '\n')))
            ++line;
        start = end + 1;
    }
    return evidence;
}

/// The encoding of bytes that name none: the one that the text favours, unless it does not decode and the other
/// does, on weak evidence. Ties go to GBK, the code page of the users' systems.
QString likely_encoding(const TextEvidence& evidence)
{
    if (evidence.utf8_valid && evidence.latin_word_broken_in_gbk)
        return "UTF-8";
    const QString favoured = evidence.utf8 > evidence.gbk ? "UTF-8" : "GBK";
    const QString other = favoured == "GBK" ? "UTF-8" : "GBK";
    if (!evidence.valid(favoured) && evidence.valid(other) &&
        evidence.favouring(favoured) - evidence.favouring(other) < text_weights.strong_evidence)
        return other;
    return favoured;
}

QString xml_encoding(const TextEvidence& evidence)
{
    return evidence.utf8_valid && !evidence.gbk_valid ? "UTF-8" : likely_encoding(evidence);
}

bool TextEvidence::overturns(const QString& named) const
{
    const QString other = named == "GBK" ? "UTF-8" : "GBK";
    if (!valid(other))
        return false;
    if (named == "GBK" && latin_word_broken_in_gbk)
        return true;
    const bool against_utf8 = other == "GBK";
    const int bits = favouring(other) - (against_utf8 ? gbk_of_utf8_words : 0);
    const int bytes = bytes_favouring(other) - (against_utf8 ? gbk_of_utf8_words_bytes : 0);
    return bits - favouring(named) >= text_weights.strong_evidence &&
           bytes >= text_weights.short_value_characters * chinese_character_bytes(other);
}

bool TextEvidence::mixed() const
{
    return gbk_run >= text_weights.strong_evidence && utf8_run >= text_weights.strong_evidence;
}

bool TextEvidence::valid(const QString& encoding) const
{
    return encoding == "GBK" ? gbk_valid : utf8_valid;
}

int TextEvidence::favouring(const QString& encoding) const
{
    return encoding == "GBK" ? gbk : utf8;
}

int TextEvidence::bytes_favouring(const QString& encoding) const
{
    return encoding == "GBK" ? gbk_bytes : utf8_bytes;
}

} // namespace teskar
