#include "customers/paste_patterns.h"

#include "base/error.h"
#include "base/gbk.h"
#include "base/text.h"
#include "customers/paste_labels.h"

#include <algorithm>
#include <vector>

namespace teskar {
namespace {

using Patterns = std::vector<QRegularExpression>;

// The private-use characters that stand for those GBK lacks: first the Han ones, then the others.
constexpr char16_t first_han_stand_in = 0xE000;
constexpr char16_t first_other_stand_in = 0xF000;
constexpr char16_t end_of_stand_ins = 0xF900;

/// The Han characters of GBK, those that stand for rare ones, and brackets. 丨 is a stroke that parts fields, not a
/// character of a name.
const QString name_character = R"([\x{4e00}-\x{4e27}\x{4e29}-\x{9fa5}\x{e000}-\x{efff}（）\(\)])";

/// A name, with the white space and the stand-ins that may stand inside it.
const QString& name_value()
{
    static const QString value = [] {
        // What may stand between two characters of a name: the stand-ins of the other characters that GBK lacks, and
        // white space, except where the next field's label and colon follow it, as in "名称：甲公司　税号：". A label
        // ends at white space and at the punctuation that parts fields on one line, as in "名称：甲　乙公司，税号：",
        // unless that punctuation joins the label's own words, as in "名称：甲公司　地址,电话：".
        const QString unknown_label = R"([^\h\x{85}\n，；,;。、|/／｜丨:：]*+[:：])";
        const QString joint =
            R"((?:[\x{f000}-\x{f8ff}]|[\h\x{85}](?!)" + label_pattern() + "[:：]|" + unknown_label + "))+";
        const QString run = name_character + "(?:" + name_character + "|" + joint + "(?=" + name_character + "))*";
        // Digits stand inside a name, with or without white space beside them: "北京　798　艺术有限公司". Seven digits
        // or more beside white space are a telephone number, as in a chat line "甲公司　13800138000　张三".
        const QString digits = "(?:(?:" + joint + ")?" + R"(\d{1,6}(?!\d))" + "(?:" + joint + ")?" + R"(|\d+))";
        return run + "(?:" + digits + ")?" + run;
    }();
    return value;
}

/// A whole run of letters and digits: the first 18 characters of a bank account are no tax number.
const QString tax_number_value = "(?<![0-9A-Za-z])[0-9A-Z]{18}(?![0-9A-Za-z])";

/// A pattern that does not fit backtracks heavily, even on an ordinary paste; at the engine's match limit it counts
/// as no match. The limit holds for each starting position anew, so the search is made a single attempt, which steps
/// over the leading lines itself.
QRegularExpression bounded(const QString& pattern)
{
    return regex(R"((*LIMIT_MATCH=1000000)\A)" + pattern);
}

/// A label, which is any run of the given characters, its colon and the rest of the line.
QString labelled_value(const QString& label_characters, const QString& group)
{
    return fill(R"(\n?.*?[{}\s]+[:：]\n?(?<{}>[^\n:：]*))", label_characters, group);
}

/// The name and the tax number after their labels, with which every labelled pattern begins.
const QString& labelled_base()
{
    static const QString p_base = fill(R"((?:.*\n)*?.*?[购方企业名称单位公司客户购货方抬头对方\s]+[:：]\n?(?<gfmc>{}))"
                                       R"(\n?.*?[统一社会信用编码纳税人识别号信用代码税号\s]+[:：]\n?(?<gfsh>{}))",
                                       name_value(), tax_number_value);
    return p_base;
}

/// The name and the tax number, followed by the other fields in every order that is met with; the fullest first.
Patterns labelled_patterns()
{
    const QString& p_base = labelled_base();
    const QString p_dz = labelled_value("地址", "gfdz");
    const QString p_dh = labelled_value("联系电话手机号码方式", "gfdh");
    const QString p_yh = labelled_value("银行开户行名称", "gfyh");
    const QString p_zh = labelled_value("银行账号户", "gfzh");
    const QString p_dzdh = labelled_value("地址联系电话手机号码方式和、，,", "gfdzdh");
    const QString p_yhzh = labelled_value("银行开户行名称账号户及和", "gfyhzh");
    // The captions of an invoice's own buyer box, which start with "购方".
    const QString buyer_dzdh = labelled_value("购方地址电话和、", "gfdzdh");
    const QString buyer_yhzh = labelled_value("购方银行账号开户行及账号户", "gfyhzh");

    QStringList endings;
    for (const QString& address : {p_dz + p_dh, p_dh + p_dz}) {
        for (const QString& bank : {p_yh + p_zh, p_zh + p_yh})
            endings << address + bank << bank + address;
    }
    endings += {
        p_dzdh + p_yh + p_zh,
        p_dzdh + p_zh + p_yh,
        p_yh + p_zh + p_dzdh,
        p_zh + p_yh + p_dzdh,
        // Before the joined address and telephone, whose pattern would step over a telephone of its own label to
        // reach the joined bank and account.
        p_dz + p_dh + p_yhzh,
        p_dh + p_dz + p_yhzh,
        p_yhzh + p_dz + p_dh,
        p_yhzh + p_dh + p_dz,
        p_dz + p_yhzh + p_dh,
        p_dh + p_yhzh + p_dz,
        // Where one half of the details is missing, the other still keeps both its fields. Before the joined
        // address and telephone, whose label may be the 号 of 账号.
        p_yh + p_zh,
        p_zh + p_yh,
        p_dzdh + p_yhzh,
        p_yhzh + p_dzdh,
        p_dz + p_dh,
        p_dh + p_dz,
        p_dzdh,
        p_yhzh,
        buyer_dzdh + buyer_yhzh,
        buyer_yhzh + buyer_dzdh,
        labelled_value("购方地址电话", "gfdzdh"),
    };

    Patterns patterns;
    for (const QString& ending : endings)
        patterns.push_back(bounded(p_base + ending));
    return patterns;
}

/// That many values, each after a colon, whatever the labels say.
QRegularExpression colon_pattern(int values)
{
    const QString further_value = R"(\n?.*?[:：]\n?([^\s:：]*))";
    return bounded(fill(R"((?s).*?[:：]\n?({})\n?.*?[:：]\n?({}))", name_value(), tax_number_value) +
                   further_value.repeated(values - 2));
}

/// That many values, with white space before each but the first two.
QRegularExpression positional_pattern(int values)
{
    const QString further_value = R"(\s+.*?[:：]?([\x{4e00}-\x{9fa5}\x{e000}-\x{efff}\d][^\s:：]{3,}))";
    return bounded(fill(R"((?s).*?[:：]?({})\s*.*?[:：]?({}))", name_value(), tax_number_value) +
                   further_value.repeated(values - 2));
}

/// Each pattern gets a second try without the tabs, which come with cells copied from a spreadsheet.
std::optional<QRegularExpressionMatch> first_match(const Patterns& patterns, const QString& text)
{
    QStringList tries = {text};
    if (text.contains('\t'))
        tries << QString(text).remove('\t');
    for (const QRegularExpression& pattern : patterns) {
        for (const QString& subject : tries) {
            if (const auto match = pattern.match(subject); match.hasMatch())
                return match;
        }
    }
    return std::nullopt;
}

/// The value of the group, which ends before the whole label that follows it on its line and before the separators
/// in front of that label. The patterns leave that label only the characters that its colon needs, so that
/// "209号电话：" would give "209号电". A bank keeps the 银行 that ends its name: "中国银行账号：" is 中国银行 and 账号,
/// while "某支行银行账号：" is 某支行 and 银行账号.
template <class Group>
QString before_label(const QRegularExpressionMatch& match, const Group& group, bool bank)
{
    static const QRegularExpression colon_or_line_end = regex("[:：\n]");
    static const QRegularExpression whole_label = regex(R"(\A(?:)" + label_pattern() + R"()\z)");
    const QString& subject = *match.capturedRef(0).string();
    const int start = match.capturedStart(group);
    const int end = match.capturedEnd(group);
    const int colon = subject.indexOf(colon_or_line_end, end);
    if (start < 0 || colon < 0 || subject[colon] == '\n')
        return match.captured(group);
    const int label = label_start(subject, colon);
    const int cut = std::clamp(label, start, end);
    // Where no label word ends at the colon, or other text stands between the value and the label, the value ends
    // where the pattern ended it.
    if (label == colon || !std::all_of(subject.begin() + cut, subject.begin() + label, is_separator))
        return match.captured(group);
    int value_end = cut;
    while (value_end > start && is_separator(subject[value_end - 1]))
        --value_end;
    if (bank && value_end > start && !QStringView(u"行社部处").contains(subject[value_end - 1]) &&
        QStringView(subject).mid(label, 2) == u"银行" && label + 2 <= end &&
        whole_label.match(subject.mid(label + 2, colon - label - 2)).hasMatch())
        value_end = label + 2;
    return subject.mid(start, value_end - start);
}

Customer by_group_names(const QRegularExpressionMatch& match)
{
    // A pattern has either the group for a whole field or those for its two halves.
    const auto value = [&](const char* group) { return before_label(match, QString(group), false); };
    const auto bank = [&](const char* group) { return before_label(match, QString(group), true); };
    return {value("gfmc"), match.captured("gfsh"), value("gfdzdh") + joined_halves(value("gfdz"), value("gfdh")),
            bank("gfyhzh") + joined_halves(bank("gfyh"), value("gfzh"))};
}

/// An address with its telephone, or a bank with its account; a number that came first goes last.
QString number_last(const QString& first, const QString& second)
{
    return is_digits(first) ? joined_halves(second, first) : joined_halves(first, second);
}

std::optional<Customer> match_by_order(const Patterns& patterns, const QString& text)
{
    const auto match = first_match(patterns, text);
    if (!match)
        return std::nullopt;
    const int count = match->lastCapturedIndex();
    // The bank is the fifth of six values, and the fourth of four.
    QStringList values;
    for (int group = 1; group <= count; ++group)
        values << before_label(*match, group, group == (count == 6 ? 5 : 4));
    if (values.size() == 6)
        return Customer{values[0], values[1], number_last(values[2], values[3]), number_last(values[4], values[5])};
    return Customer{values[0], values[1], values.value(2), values.value(3)};
}

} // namespace

StandIns::StandIns(const QString& text)
{
    text_.reserve(text.size());
    for (const char32_t character : text.toUcs4()) {
        if (has_gbk_code(character) || QChar::isSpace(character)) {
            text_ += QString::fromUcs4(&character, 1);
            continue;
        }
        const bool han = QChar::script(character) == QChar::Script_Han;
        std::vector<char32_t>& originals = han ? han_ : others_;
        const int stand_in = (han ? first_han_stand_in : first_other_stand_in) + static_cast<int>(originals.size());
        if (stand_in == (han ? first_other_stand_in : end_of_stand_ins))
            throw Error("文本中GBK编码没有的字符过多。");
        originals.push_back(character);
        text_ += QChar(stand_in);
    }
}

QString StandIns::restored(const QString& value) const
{
    QString text;
    text.reserve(value.size());
    for (const QChar character : value) {
        const char16_t code = character.unicode();
        const char32_t original =
            code >= first_other_stand_in && code < end_of_stand_ins     ? others_[code - first_other_stand_in]
            : code >= first_han_stand_in && code < first_other_stand_in ? han_[code - first_han_stand_in]
                                                                        : code;
        text += QString::fromUcs4(&original, 1);
    }
    return text;
}

std::optional<Customer> match_labelled(const QString& text)
{
    // Where no name and tax number follow their labels, none of the labelled patterns fits, and each would only
    // backtrack through the text again.
    static const Patterns base = {bounded(labelled_base())};
    static const Patterns by_label = labelled_patterns();
    static const Patterns by_colon = {colon_pattern(6), colon_pattern(4)};
    if (first_match(base, text)) {
        if (const auto match = first_match(by_label, text))
            return by_group_names(*match);
    }
    return match_by_order(by_colon, text);
}

std::optional<Customer> match_positional(const QString& text)
{
    static const Patterns patterns = {positional_pattern(6), positional_pattern(4), positional_pattern(3),
                                      positional_pattern(2)};
    return match_by_order(patterns, text);
}

} // namespace teskar
