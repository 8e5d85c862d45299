#include "customers/paste_labels.h"

#include "base/text.h"
#include "customers/paste_keywords.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace teskar {
namespace {

/// The labels of the keyword fallback, and the other words that people put before a name, a tax number, a telephone
/// or an account. "银行" alone is no such word: it ends a bank's name as often as it begins a label.
const QStringList& label_words()
{
    static const QStringList words = [] {
        QStringList all = keyword_labels();
        all += {"客户名称",     "企业名称",     "购买方名称", "发票抬头", "统一社会信用代码",
                "社会信用代码", "纳税人识别码", "单位地址",   "公司地址", "注册地址",
                "联系地址",     "电话",         "联系电话",   "电话号码", "固定电话",
                "手机",         "手机号",       "手机号码",   "开户银行", "开户行名称",
                "银行名称",     "账号",         "帐号",       "银行帐号", "开户账号",
                "开户行及帐号"};
        all.removeDuplicates();
        // The longest first, so that a pattern tries the whole word before a word that ends it.
        std::stable_sort(all.begin(), all.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return all;
    }();
    return words;
}

constexpr QChar joints[] = {u'、', u'，', u',', u'和', u'及'};

/// No label has more words, and a label is read no further back, however the text goes on.
constexpr int most_words = 4;

bool is_joint(QChar character)
{
    return std::ranges::find(joints, character) != std::end(joints);
}

int label_start(const QString& text, int end, int words)
{
    int start = end;
    if (words == 0)
        return start;
    for (const QString& word : label_words()) {
        const int word_start = end - word.size();
        if (word_start < 0 || QStringView(text).mid(word_start, word.size()) != word)
            continue;
        // A word before it, directly or across a joint, belongs to the same label.
        start = std::min({start, word_start, label_start(text, word_start, words - 1)});
        if (word_start > 0 && is_joint(text[word_start - 1])) {
            const int joined = label_start(text, word_start - 1, words - 1);
            if (joined < word_start - 1)
                start = std::min(start, joined);
        }
    }
    return start;
}

} // namespace

const QString& label_words_pattern()
{
    static const QString pattern = [] {
        QStringList escaped;
        for (const QString& word : label_words())
            escaped << QRegularExpression::escape(word);
        return escaped.join('|');
    }();
    return pattern;
}

/// The label pattern, with `blanks` around each joint.
QString label_pattern_with(const QString& blanks)
{
    const QString word = "(?:" + label_words_pattern() + ")";
    const QString joint = blanks + "[" + QString(std::begin(joints), std::size(joints)) + "]?" + blanks;
    return word + fill("(?:{}{})", joint, word) + "{0," + QString::number(most_words - 1) + "}";
}

const QString& label_pattern()
{
    static const QString pattern = label_pattern_with("");
    return pattern;
}

const QString& blank_label_pattern()
{
    static const QString pattern = label_pattern_with(" *");
    return pattern;
}

int label_start(const QString& text, int colon)
{
    return label_start(text, colon, most_words);
}

} // namespace teskar
