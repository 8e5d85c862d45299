#pragma once

#include <QByteArray>
#include <QString>

namespace teskar {

// The judge of whether bytes that may be GBK or UTF-8 are the one or the other. Each stretch of bytes between two
// bytes below 0x40 (digits, blanks, line ends, the punctuation of XML) decodes on its own, as no character of either
// encoding holds such a byte. The judge reads each stretch both ways and prices each reading by `text_weights`: what
// a character costs by its class and beside its neighbours, in rough bits of surprise. The reading that costs less
// wins the stretch by the difference; a reading that does not decode pays for its dropped bytes and is no evidence for
// its encoding. Ties go to GBK, the code page of the users' systems.
//
// A worked example, with the figures that the judge gives: a 航信 list of one record, 1~~瀚凱~~M8×20, in GBK and in
// UTF-8. Its stretches are the name between the separators, with the M after them, and the ×.
//
// In GBK, 31 7E 7E E5 AB 84 50 7E 7E 4D 38 A1 C1 32 30:
//   ~~瀚凱~~M  as GBK, 14: 瀚 is less common (8), 凱 common (6).
//              as UTF-8, ~~嫄P~~M, 20: 嫄 is less common (8), and P alone after it a stray (12). GBK by 6.
//   ×          as GBK, 6: a symbol beside digits.
//              as UTF-8, 8: A1 C1 is no UTF-8, and its two bytes are dropped (4 each). GBK by 2.
//   The list favours GBK by 8 and is read as GBK.
// In UTF-8, 31 7E 7E E7 80 9A E5 87 B1 7E 7E 4D 38 C3 97 32 30:
//   ~~瀚凱~~M  as UTF-8, 14, as above.
//              as GBK, ~~鐎氬嚤~~M, 25: 鐎 is less common (8), 氬 common (6), 嚤 other Chinese (11). UTF-8 by 11.
//   ×          as UTF-8, 6: a symbol beside digits.
//              as GBK, 脳, 11: other Chinese. UTF-8 by 5.
//   The list favours UTF-8 by 16 and is read as UTF-8.
// Neither is in two encodings, nor holds a run of evidence: in the GBK one, × is one short value, and its name, which
// decodes as UTF-8 too, is no evidence of GBK beside UTF-8 in any case; in the UTF-8 one, × is one short value too,
// and 瀚凱 alone holds 6 bytes beyond ASCII.
//
// A file is in two encodings only where a run of stretches favours each by `strong_evidence` and holds at least
// `strong_run_bytes` bytes beyond ASCII, and a stretch of fewer bytes than `short_value_characters` Chinese characters
// take in the encoding that it favours counts in no run: one short value, which may read either way, never makes a
// mix, nor do several (盛Max, 源S in a GBK catalogue, as UTF-8 ʢMax, ԵS).
//
// A mark of UTF-8 or UTF-16 settles the encoding of a text that decodes in it. Against a declaration, see
// `TextEvidence::overturns`.

/// The weights of the judge, in rough bits of surprise, with the evidence that it calls strong.
struct TextWeights {
    // What a character costs by its class, wherever it stands. Every character costs something, so that a reading
    // pays for its length: UTF-8 Chinese read as GBK gives one and a half characters for each.
    int common_hanzi;
    int less_common_hanzi;
    int other_hanzi;
    int chinese_punctuation;
    int symbol;
    int latin_symbol;
    int letter;
    int foreign;
    int impossible;
    // What a character costs beyond its class, by its neighbours.
    int symbol_among_text;
    int lone_punctuation;
    int latin_start;
    int script_start;
    int kana_start;
    int rare_letter;
    int glued_letter;
    int lone_stray;
    int stray;
    int dropped_byte;
    // What the sums are weighed against.
    int strong_evidence;
    int strong_run_bytes;
    int short_value_characters;
};

/// Each value with what it stands for, and what moving it does to the test of real words alone (330,000 words and
/// names, each between ASCII bytes as text and as XML, in GBK where it has them and in UTF-8: no Chinese word and 520
/// short foreign names are misread as the table stands) and to the tests of lists. Where moving a value by one or two
/// changes neither, no test pins it yet.
inline constexpr TextWeights text_weights{
    // The first levels of GB2312 and Big5, the everyday characters of simplified and traditional text. At 5, 60
    // Chinese words alone are misread; at 7, 21, and a list in two encodings passes.
    .common_hanzi = 6,
    // Their second levels: rarer, yet written in names (瀚, 婧). At 7, 2 Chinese words alone are misread; at 9, 16.
    .less_common_hanzi = 8,
    // Chinese characters of neither level: what UTF-8 makes of most GBK characters beyond GB2312, and GBK of UTF-8
    // letters (嫄 of 瀚凱). At 12, 60 Chinese words alone are misread; at 10, 20 more foreign names.
    .other_hanzi = 11,
    // ，。、：；and the like, as GBK's symbols, which share their rows. From 4 to 8 no Chinese word moves; at 5, 18
    // fewer foreign names are misread.
    .chinese_punctuation = 6,
    // GBK's symbols (× ① ℃ ～) and the characters of no script that GBK has. At 5, 10 Chinese words alone are
    // misread; at 7, 5 fewer foreign names.
    .symbol = 6,
    // The symbols of Latin-1 and the apostrophes of Uzbek and Navajo (ʻ ʼ), which UTF-8 names carry. At 5, 3 Chinese
    // words alone are misread; at 7, 4 more foreign names.
    .latin_symbol = 6,
    // A letter of a living alphabet, cheap among letters of its own script. At 1, 30 Chinese words alone are misread
    // and a list test fails; at 3, 276 more foreign names.
    .letter = 2,
    // A character that GBK lacks and no alphabet of names holds, such as the syllables of Yi, which UTF-8 makes of
    // GBK's rarest characters. At 19, 23 fewer foreign names are misread; at 21, 18 more.
    .foreign = 20,
    // Private use, unassigned and control characters, which no text holds: from 34 to 38 nothing moves.
    .impossible = 36,
    // A symbol that stands beside no number or blank, as GBK gives for UTF-8 Chinese. At 4, 4 Chinese words alone
    // are misread; at 7, 5 fewer foreign names; at 8, 6 Chinese words.
    .symbol_among_text = 6,
    // Chinese punctuation with no Chinese text beside it, as GBK gives · for UTF-8 bytes. At 3, 18 fewer foreign
    // names are misread; at 5, none moves.
    .lone_punctuation = 4,
    // Where a run of Latin letters beyond ASCII starts outside a word of two ASCII letters or more (Nestlé): the
    // letters that UTF-8 makes of GBK characters stand together too. At 8, 74 Chinese words alone are misread; at 9,
    // 27 fewer foreign names; at 11, 15 more.
    .latin_start = 10,
    // Where a run of letters of another script starts, and every combining mark of the Inherited script (U+0300 and
    // the like), even after the letter that it signs: GBK read as UTF-8 gives such marks after letters too, as 谈
    // (CC B8) gives U+0338. At 11, 28 Chinese words alone are misread and a list test fails; at 13, 28 more foreign
    // names.
    .script_start = 12,
    // Kana come from GBK read as UTF-8 only through its rarest characters, so their start costs less. At 4, 2
    // Chinese words alone are misread; at 7, 2 fewer foreign names.
    .kana_start = 6,
    // A letter beyond those of the major languages of Europe (IPA, Vietnamese, Greek with old accents), but for the
    // pinyin that GBK has. At 5, 21 fewer foreign names are misread; at 7, 7 more.
    .rare_letter = 6,
    // A Greek letter alone glued to a number or unit (Φ12, 10kΩ), or a letter alone in an abbreviation (Ε.Π.Ε.).
    // From 1 to 5 nothing in the words or lists moves.
    .glued_letter = 3,
    // An ASCII letter or symbol glued alone after Chinese text: the second byte of a GBK character read as UTF-8
    // (瀚凱 as 嫄P). At 4, 28 Chinese words alone are misread (杞縣, 鏈條); at 11, 2 more foreign names; at 13, a
    // list test fails.
    .lone_stray = 12,
    // The same before other ASCII letters or digits, as a suffix glued to a name (…X5, …P100). At 3, 6 more foreign
    // names alone are misread; at 5, 23 fewer.
    .stray = 4,
    // A byte that does not decode, in the reading of a stretch that the other encoding decodes, so that a damaged
    // UTF-8 record, which reads as GBK only as a jumble, favours neither. At 3, two lists in two encodings pass and a
    // list test fails; at 5, one foreign name fewer.
    .dropped_byte = 4,
    // Four characters of the other encoding gave this much in every sample, and one short value seldom does. At 7, a
    // one-name list of UTF-8 צ׳כיה under its declaration is refused; at 9, UTF-8 万达 under a declaration of GBK is
    // read as 涓囪揪.
    .strong_evidence = 8,
    // A run of evidence with fewer bytes beyond ASCII comes from one short value, which may read either way. At 7, a
    // run of 7 bytes makes a mix; at 9, one of 8 bytes no longer does, and the worked example above changes.
    .strong_run_bytes = 8,
    // Evidence against a mark or declaration comes from one short value, which may read either way, where the
    // stretches that favour the other encoding hold fewer bytes beyond ASCII than this many Chinese characters take in
    // it: 4 in GBK, 6 in UTF-8. So GBK 陆A, 毛Pro and 一元A stand, though they read better as UTF-8 ½A, ëPro and
    // һԪA, and UTF-8 亜S stands against GBK 浜淪, while UTF-8 北京 under a declaration of GBK is refused.
    // A stretch of fewer bytes is one short value in a run too, and counts in none: so GBK 盛Max and 源S, as UTF-8
    // ʢMax and ԵS, make no run of UTF-8 in a GBK catalogue, however many of them stand together.
    // At 1, lists of one name, GBK 一元A and UTF-8 亜S, are refused; at 3, UTF-8 万达 under a declaration of GBK is
    // read as 涓囪揪, GBK 藠头 under a declaration of UTF-8 as ˊͷ, and a list in two encodings passes.
    .short_value_characters = 2,
};

/// What the GBK and UTF-8 readings of a text weigh.
struct TextEvidence {
    bool gbk_valid = true;
    bool utf8_valid = true;
    /// Bits by which the stretches that read better in each encoding favour it, over the whole text.
    int gbk = 0;
    int utf8 = 0;
    /// The most that a run of stretches favours each, and the line (from 1) where that run starts. A file put together
    /// from two has a long run of each; in one file, a name that reads a little better the other way stands alone. A
    /// stretch that decodes as UTF-8 is no evidence of GBK in a run: GBK text of any length hardly ever decodes as
    /// UTF-8, while UTF-8 in a script that GBK lacks often reads as GBK characters.
    int gbk_run = 0;
    int utf8_run = 0;
    int gbk_line = 0;
    int utf8_line = 0;
    /// The bytes beyond ASCII of the stretches that read better in each encoding.
    int gbk_bytes = 0;
    int utf8_bytes = 0;
    /// Whether a stretch that decodes as UTF-8 reads as GBK with a Chinese character between two Latin letters of one
    /// word, as UTF-8 Müller reads as M眉ller: it holds UTF-8 letters, not GBK, however short it is.
    bool latin_word_broken_in_gbk = false;
    /// The bits and bytes beyond ASCII of the stretches that read better in GBK although their UTF-8 reading is a word
    /// of letters of one script, as Kříž, Đức or צ׳כית, which GBK reads as Chinese characters (K艡铆啪).
    int gbk_of_utf8_words = 0;
    int gbk_of_utf8_words_bytes = 0;

    /// Whether the text is clearly GBK in one place and clearly UTF-8 in another. A text that decodes as UTF-8
    /// throughout never is, as none of its stretches counts in a run for GBK.
    bool mixed() const;
    /// Whether the other of "GBK" and "UTF-8" overturns the one that a declaration names, for a text that decodes
    /// in it. A declaration stands alike for both against one short value: the other encoding must favour the text
    /// by `strong_evidence` from stretches that hold at least `short_value_characters` Chinese characters' bytes in
    /// it, and a word of letters in UTF-8 is no evidence against UTF-8. A GBK reading that breaks a Latin word
    /// overturns a declaration of GBK alone.
    bool overturns(const QString& named) const;
    /// Whether the text decodes in "GBK" or "UTF-8".
    bool valid(const QString& encoding) const;
    /// The bits that favour "GBK" or "UTF-8".
    int favouring(const QString& encoding) const;
    /// The bytes beyond ASCII of the stretches that favour "GBK" or "UTF-8".
    int bytes_favouring(const QString& encoding) const;
};

/// Weighs the GBK reading of the bytes against their UTF-8 reading, a stretch at a time, in time that grows with
/// their length alone.
TextEvidence weigh_text(const QByteArray& bytes);

/// The one of "GBK" and "UTF-8" that text naming no encoding is in: the one that it favours, unless that one does not
/// decode and the other does, on weak evidence. GBK on a tie.
QString likely_encoding(const TextEvidence& evidence);

/// The one of "GBK" and "UTF-8" that an XML document naming no encoding is in. Where it decodes as UTF-8 and not as
/// GBK it is UTF-8, by the rule of XML itself, however it reads; otherwise it is judged as any text, GBK on a tie, so
/// that a short GBK name that decodes as UTF-8 too (婧昇 as 溕N) is read as GBK.
QString xml_encoding(const TextEvidence& evidence);

} // namespace teskar
