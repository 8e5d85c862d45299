#include "customers/paste_parser.h"

#include "base/error.h"
#include "base/gbk.h"
#include "base/text.h"
#include "customers/paste_keywords.h"
#include "customers/paste_labels.h"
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

/// The invoicing software could not take such a character, and the invoice would lack it.
void refuse_what_gbk_lacks(const Customer& customer)
{
    const std::pair<const char*, const QString*> fields[] = {{"客户名称", &customer.gfmc},
                                                             {"税号", &customer.gfsh},
                                                             {"地址电话", &customer.gfdzdh},
                                                             {"银行账号", &customer.gfyhzh}};
    for (const auto& [caption, value] : fields) {
        if (characters_without_gbk_code(*value).empty())
            continue;
        throw Refusal("添加失败：" + gbk_lacks_sentence(fill("{}“{}”", caption, *value), *value) +
                      "开票软件使用GBK编码，写不进这样的字符，发票上会缺字。\n请删去这样的字符或换成GBK中有的字，"
                      "再添加。生僻字无法替换的，这位客户的发票请在开票软件中手工开具。");
    }
}

/// The values with the characters that stood in for others given back. White space goes from the name and the tax
/// number, as a blank went from the whole text; in the address and the bank, white space that GBK lacks becomes a
/// blank.
Customer restored(const Customer& found, const StandIns& stand_ins)
{
    static const QRegularExpression white_space = regex(R"(\s)");
    const auto blanked = [&](const QString& value) {
        QString text = stand_ins.restored(value);
        for (QChar& character : text)
            if (character.isSpace() && !has_gbk_code(character.unicode()))
                character = ' ';
        return text;
    };
    return {stand_ins.restored(found.gfmc).remove(white_space), stand_ins.restored(found.gfsh).remove(white_space),
            blanked(found.gfdzdh), blanked(found.gfyhzh)};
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

QString normalised(const QString& pasted)
{
    // The twelve digits of a bank's branch code would pass for the account number.
    static const QRegularExpression branch_code = regex(R"([开户\s]*行\s*号[:：]?\s*\d{12})");
    static const QRegularExpression heading = regex(R"(开\s*票\s*[资信]\s*[料息]\s*[:：]?)");

    // A blank before a label parts the value in front from it, as a tab does: "名称：甲　乙公司 税号：", also after a
    // full stop: "209号. 电话：". The other blanks go, also those between a label's words.
    static const QRegularExpression blank_before_label = regex(R"(\.? +()" + blank_label_pattern() + ") *(?=[:：])");

    QString text = trim(pasted).replace(u'\u2028', '\n').replace(u'\u2029', '\n');
    text.replace(blank_before_label, "\t\\1").remove(' ');
    text.remove(branch_code).remove(heading);
    brackets_to_labels(text, u'【', u'】');
    brackets_to_labels(text, '[', ']');
    return without_unkept_fields(text);
}

Customer parse_pasted_customer(const QString& pasted)
{
    if (pasted.toUcs4().size() > longest_paste)
        throw Refusal("内容长度过长，请手动添加。");

    // A zero-width space or a NUL inside a name would end it there.
    const StandIns stand_ins(normalised(without_invisible(pasted)));
    const QString& text = stand_ins.text();
    const bool labelled = text.count(':') >= 2 || text.count(u'：') >= 2;
    std::optional<Customer> customer = labelled ? match_labelled(text) : match_positional(text);
    if (!customer)
        customer = match_keywords(text);
    if (!customer)
        throw Refusal("未匹配到数据，请手动添加。");

    Customer found = restored(*customer, stand_ins);
    weigh_address_and_bank(found);
    found = cleaned(found);
    refuse_what_gbk_lacks(found);
    return found;
}

} // namespace teskar
