#include "customers/paste_parser.h"

#include "base/error.h"
#include "base/gbk.h"
#include "base/text.h"
#include "customers/paste_keywords.h"
#include "customers/paste_patterns.h"
#include "customers/paste_scores.h"

namespace teskar {
namespace {

constexpr int longest_paste = 300;

/// Turns "【名称】甲【税号】乙" into labelled lines. A single pair of brackets is more likely part of a value.
void brackets_to_labels(QString& text, QChar open, QChar close)
{
    if (text.count(close) >= 2)
        text.replace(open, '\n').replace(close, ':');
}

/// The patterns know only the characters of GBK, and would end a name at any other. The invoicing software could not
/// take it either.
void refuse_what_gbk_lacks(const QString& text)
{
    static const QRegularExpression white_space = regex(R"(\s)");
    for (const QString& line : text.split('\n')) {
        const std::vector missing = characters_without_gbk_code(QString(line).remove(white_space));
        if (missing.empty())
            continue;
        throw Refusal(
            fill("添加失败：“{}”中有GBK编码没有的字符{}。开票软件使用GBK编码，写不进这样的字符，发票上会缺字。\n"
                 "请删去这样的字符或换成GBK中有的字，再添加。生僻字无法替换的，这位客户的发票请在开票软件中"
                 "手工开具。",
                 trim(line), shown_characters(missing)));
    }
}

QString normalised(const QString& pasted)
{
    // The twelve digits of a bank's branch code would pass for the account number.
    static const QRegularExpression branch_code = regex(R"([开户\s]*行\s*号[:：]?\s*\d{12})");
    static const QRegularExpression heading = regex(R"(开\s*票\s*[资信]\s*[料息]\s*[:：]?)");

    QString text = trim(pasted).remove(' ').remove(branch_code).remove(heading);
    brackets_to_labels(text, u'【', u'】');
    brackets_to_labels(text, '[', ']');
    return text;
}

/// Sets right an address and a bank that stand in each other's field. A lone suspect only ever fills an empty field,
/// since many banks are named after places and many buildings after banks.
void weigh_address_and_bank(Customer& customer)
{
    QString& address = customer.gfdzdh;
    QString& bank = customer.gfyhzh;
    const bool address_is_bank = bank_point(address) > address_point(address);
    const bool bank_is_address = address_point(bank) > bank_point(bank);
    if (address_is_bank && (bank_is_address || bank.isEmpty()))
        address.swap(bank);
    else if (bank_is_address && address.isEmpty())
        address = bank;
}

} // namespace

Customer parse_pasted_customer(const QString& pasted)
{
    if (pasted.toUcs4().size() > longest_paste)
        throw Refusal("内容长度过长，请手动添加。");

    // A zero-width space or a NUL inside a name would end it there.
    const QString visible = without_invisible(pasted);
    refuse_what_gbk_lacks(visible);
    const QString text = normalised(visible);
    const bool labelled = text.count(':') >= 2 || text.count(u'：') >= 2;
    std::optional<Customer> customer = labelled ? match_labelled(text) : match_positional(text);
    if (!customer)
        customer = match_keywords(text);
    if (!customer)
        throw Refusal("未匹配到数据，请手动添加。");

    weigh_address_and_bank(*customer);
    return cleaned(*customer);
}

} // namespace teskar
