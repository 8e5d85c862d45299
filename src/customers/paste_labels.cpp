#include "customers/paste_labels.h"

#include "base/text.h"
#include "customers/paste_keywords.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace teskar {
namespace {

/// The labels of fields that a customer does not keep. People send them with the others, and their values belong to
/// no field: 户名 names the account's holder, not the bank.
const QStringList unkept_words = {"邮箱",   "电子邮箱", "E-mail", "e-mail",   "E-MAIL", "Email",   "email", "EMAIL",
                                  "联系人", "传真",     "微信",   "QQ",       "qq",     "网址",    "备注",  "户名",
                                  "开户名", "开户名称", "账户名", "账户名称", "帐户名", "帐户名称"};

/// The longest first, so that a pattern tries the whole word before a word that ends it.
QStringList longest_first(QStringList words)
{
    words.removeDuplicates();
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return words;
}

/// The labels of the keyword fallback, and the other words that people put before a name, a tax number, a telephone
/// or an account, or before a field that is not kept. "银行" alone is no such word: it ends a bank's name as often as
/// it begins a label.
const QStringList& label_words()
{
    static const QStringList words = [] {
        QStringList all = keyword_labels();
        all += {"客户名称",     "客户名",       "企业名称", "购买方名称",   "发票抬头",    "统一社会信用代码",
                "社会信用代码", "纳税人识别码", "单位地址", "公司地址",     "注册地址",    "联系地址",
                "电话",         "联系电话",     "电话号码", "联系电话号码", "固定电话",    "手机",
                "手机号",       "手机号码",     "联系方式", "开户银行",     "开户行名称",  "银行名称",
                "账号",         "帐号",         "银行帐号", "开户账号",     "开户行及帐号"};
        all += unkept_words;
        return longest_first(all);
    }();
    return words;
}

/// Words that say whose a field is, before a label word: "企业税号", "财务电话", "开票地址". After a separator they
/// belong to the label; directly after a value they may end it, as in "甲贸易有限公司税号：".
const QStringList& qualifiers()
{
    static const QStringList words =
        longest_first({"企业", "公司", "单位", "财务", "开票", "购方", "购买方", "购货方", "客户", "纳税", "注册"});
    return words;
}

constexpr QChar joints[] = {u'、', u'，', u',', u'和', u'及'};

/// No label has more words, and a label is read no further back, however the text goes on.
constexpr int most_words = 4;

/// As in "购方企业税号".
constexpr int most_qualifiers = 2;

bool is_joint(QChar character)
{
    return std::ranges::find(joints, character) != std::end(joints);
}

/// The word of `words` that ends at `end` in the text, if any.
const QString* word_before(const QStringList& words, const QString& text, int end)
{
    const auto found = std::ranges::find_if(words, [&](const QString& word) {
        return end >= word.size() && QStringView(text).mid(end - word.size(), word.size()) == word;
    });
    return found == words.end() ? nullptr : &*found;
}

int words_start(const QString& text, int end, int words)
{
    int start = end;
    if (words == 0)
        return start;
    for (const QString& word : label_words()) {
        const int word_start = end - word.size();
        if (word_start < 0 || QStringView(text).mid(word_start, word.size()) != word)
            continue;
        // A word before it, directly or across a joint, belongs to the same label.
        start = std::min({start, word_start, words_start(text, word_start, words - 1)});
        if (word_start > 0 && is_joint(text[word_start - 1])) {
            const int joined = words_start(text, word_start - 1, words - 1);
            if (joined < word_start - 1)
                start = std::min(start, joined);
        }
    }
    return start;
}

/// The label's start with the qualifiers in front of it, where a separator or the text's start stands before them.
int with_qualifiers(const QString& text, int start)
{
    int front = start;
    for (int count = 0; count < most_qualifiers; ++count) {
        const QString* qualifier = word_before(qualifiers(), text, front);
        if (!qualifier)
            break;
        front -= qualifier->size();
        if (front == 0 || is_separator(text[front - 1]))
            return front;
    }
    return start;
}

QString alternatives(const QStringList& words)
{
    QStringList escaped;
    for (const QString& word : words)
        escaped << QRegularExpression::escape(word);
    return "(?:" + escaped.join('|') + ")";
}

/// The label pattern, with `blanks` around each joint.
QString label_pattern_with(const QString& blanks)
{
    const QString word = alternatives(label_words());
    const QString joint = blanks + "[" + QString(std::begin(joints), std::size(joints)) + "]?" + blanks;
    return word + fill("(?:{}{})", joint, word) + "{0," + QString::number(most_words - 1) + "}";
}

/// Where the value that follows a label's colon at `from` ends: before the next label on its line and the separators
/// in front of that label, or at the line's end.
int value_end(const QString& text, int from)
{
    static const QRegularExpression colon = regex("[:：]");
    const int line_end = text.indexOf('\n', from) < 0 ? text.size() : text.indexOf('\n', from);
    for (int next = text.indexOf(colon, from); next >= 0 && next < line_end; next = text.indexOf(colon, next + 1)) {
        int end = label_start(text, next);
        if (end == next || end < from)
            continue;
        while (end > from && is_separator(text[end - 1]))
            --end;
        return end;
    }
    return line_end;
}

} // namespace

const QString& label_pattern()
{
    static const QString pattern = label_pattern_with("");
    return pattern;
}

const QString& blank_label_pattern()
{
    static const QString pattern =
        fill("(?:{} *){0,{}}", alternatives(qualifiers()), most_qualifiers) + label_pattern_with(" *");
    return pattern;
}

bool is_separator(QChar character)
{
    return character.isSpace() || QStringView(u"，；,;、|/。／｜丨").contains(character);
}

int label_start(const QString& text, int colon)
{
    const int start = words_start(text, colon, most_words);
    return start == colon ? colon : with_qualifiers(text, start);
}

QString without_unkept_fields(const QString& text)
{
    static const QRegularExpression colon = regex("[:：]");
    static const QRegularExpression unkept_label = regex(
        fill(R"(\A{}{0,{}}{}(?:[{}]?{})*\z)", alternatives(qualifiers()), most_qualifiers, alternatives(unkept_words),
             QString(std::begin(joints), std::size(joints)), alternatives(unkept_words)));
    QString kept = text;
    for (int next = kept.indexOf(colon); next >= 0; next = kept.indexOf(colon, next + 1)) {
        const int label = label_start(kept, next);
        if (label == next || (label > 0 && !is_separator(kept[label - 1])) ||
            !unkept_label.match(QStringView(kept).mid(label, next - label)).hasMatch())
            continue;
        int front = label;
        while (front > 0 && kept[front - 1] != '\n' && is_separator(kept[front - 1]))
            --front;
        int end = value_end(kept, next + 1);
        // A line that held nothing else goes whole.
        if ((front == 0 || kept[front - 1] == '\n') && end < kept.size() && kept[end] == '\n')
            ++end;
        kept.remove(front, end - front);
        next = front - 1;
    }
    return kept;
}

} // namespace teskar
