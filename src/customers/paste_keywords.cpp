#include "customers/paste_keywords.h"

#include "base/text.h"

#include <algorithm>

namespace teskar {
namespace {

struct LabelledField {
    QString Customer::*value;
    bool takes_several_lines;
    QStringList labels;
};

const LabelledField label_dict[] = {
    {&Customer::gfmc,
     false,
     {"购方企业名称", "购方名称", "单位名称", "公司名称", "名称", "客户", "购货方", "抬头", "对方单位"}},
    {&Customer::gfsh, false, {"统一社会信用编码", "纳税人识别号", "信用代码", "购方税号", "识别号", "税号", "身份证"}},
    {&Customer::gfdzdh, true, {"购方地址电话", "地址电话", "地址"}},
    {&Customer::gfyhzh, true, {"购方银行账号", "开户行及账号", "账户", "开户行", "银行账号", "银行账户"}},
};

/// A telephone or an account number, also with its area code parted by a hyphen or in brackets, or an extension:
/// "0731-81013289", "(010)62345678转123".
bool is_number(const QString& content)
{
    static const QRegularExpression number = regex(R"(\A(?=.*\d)[\d\-—－()（）+转]+\z)");
    return number.match(trim(content)).hasMatch();
}

void take_line(Customer& customer, const QString& label, const QString& content)
{
    const auto resembles = [&](const QString& known) { return known.contains(label) || label.contains(known); };
    for (const LabelledField& field : label_dict) {
        QString& value = customer.*field.value;
        if ((field.takes_several_lines || value.isEmpty()) && std::ranges::any_of(field.labels, resembles)) {
            // A telephone or account number belongs after the address or the bank, whichever line came first.
            value = is_number(content) ? joined_halves(value, content) : joined_halves(content, value);
            return;
        }
    }
}

} // namespace

std::optional<Customer> match_keywords(const QString& text)
{
    Customer customer;
    for (const QString& line : text.split('\n')) {
        const QStringList parts = trim(line).split(line.contains(':') ? u':' : u'：');
        if (parts.size() == 2)
            take_line(customer, parts[0], parts[1]);
    }
    for (const LabelledField& field : label_dict)
        customer.*field.value = trim(customer.*field.value).remove('\t');
    if (customer.gfmc.isEmpty() && customer.gfsh.isEmpty())
        return std::nullopt;
    return customer;
}

QStringList keyword_labels()
{
    QStringList labels;
    for (const LabelledField& field : label_dict)
        labels += field.labels;
    return labels;
}

} // namespace teskar
