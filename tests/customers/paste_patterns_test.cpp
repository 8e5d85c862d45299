#include "base/text.h"
#include "customers/paste_parser.h"
#include "customers/paste_patterns.h"
#include "printed_customer.h"
#include "support/testing.h"

#include <random>

namespace teskar::test {
namespace {

/// The patterns of pasted details as first written down, without the mends since: a value there runs up to the
/// colon of the next label and leaves that label one character, and a name holds no white space.
class FirstPatterns {
public:
    FirstPatterns()
    {
        const QString name = R"(([\x{4e00}-\x{9fa5}（）\(\)]+\d*[\x{4e00}-\x{9fa5}（）\(\)]+))";
        const QString base = R"(.*?[购方企业名称单位公司客户购货方抬头对方\s]+[:：]\n?(?<gfmc>)" + name.mid(1) +
                             R"(\n?.*?[统一社会信用编码纳税人识别号信用代码税号\s]+[:：]\n?(?<gfsh>[0-9A-Z]{18}))";
        const auto field = [](const char* label, const char* group) {
            return fill(R"(\n?.*?[{}\s]+[:：]\n?(?<{}>[^\n:：]*))", label, group);
        };
        const QString dz = field("地址", "gfdz"), dh = field("联系电话手机号", "gfdh"),
                      yh = field("银行开户行名称", "gfyh"), zh = field("银行账号户", "gfzh"),
                      dzdh = field("地址联系电话手机号和、，,", "gfdzdh"),
                      yhzh = field("银行开户行名称账号户及和", "gfyhzh");
        QStringList endings;
        for (const QString& address : {dz + dh, dh + dz}) {
            for (const QString& bank : {yh + zh, zh + yh})
                endings << address + bank << bank + address;
        }
        endings << dzdh + yh + zh << dzdh + zh + yh << yh + zh + dzdh << zh + yh + dzdh << dzdh + yhzh << dz + dh + yhzh
                << dh + dz + yhzh << yhzh + dz + dh << yhzh + dh + dz << yhzh + dzdh << dzdh << yhzh;
        const QString full_dzdh = field("购方地址电话和、", "gfdzdh"),
                      full_yhzh = field("购方银行账号开户行及账号户", "gfyhzh");
        endings << full_dzdh + full_yhzh << full_yhzh + full_dzdh << field("购方地址电话", "gfdzdh");
        // As the patterns under test: one attempt from the start, which steps over the leading lines itself, and a
        // bound on the backtracking.
        for (const QString& ending : endings)
            labelled_ << regex(R"((*LIMIT_MATCH=1000000)\A(?:.*\n)*?)" + base + ending);

        const QString colon_value = R"(\n?.*?[:：]\n?([^\s:：]*))";
        const QString colon_start = R"(.*?[:：]\n?)" + name + R"(\n?.*?[:：]\n?([0-9A-Z]{18}))";
        colon_ << regex(R"((*LIMIT_MATCH=1000000)\A)" + colon_start + colon_value.repeated(4),
                        QRegularExpression::DotMatchesEverythingOption)
               << regex(R"((*LIMIT_MATCH=1000000)\A)" + colon_start + colon_value.repeated(2),
                        QRegularExpression::DotMatchesEverythingOption);
        const QString bare_value = R"(\s+.*?[:：]?([\x{4e00}-\x{9fa5}\d][^\s:：]{3,}))";
        const QString bare_start = R"(.*?[:：]?)" + name + R"(\s*.*?[:：]?([0-9A-Z]{18}))";
        for (int further : {4, 2, 1, 0})
            positional_ << regex(R"((*LIMIT_MATCH=1000000)\A)" + bare_start + bare_value.repeated(further),
                                 QRegularExpression::DotMatchesEverythingOption);
    }

    std::optional<Customer> read(const QString& text) const
    {
        if (text.count(':') >= 2 || text.count(u'：') >= 2) {
            if (const auto match = first(labelled_, text)) {
                const auto value = [&](const char* group) { return match->captured(group); };
                return Customer{value("gfmc"), value("gfsh"), value("gfdzdh") + value("gfdz") + value("gfdh"),
                                value("gfyhzh") + value("gfyh") + value("gfzh")};
            }
            return by_order(colon_, text);
        }
        return by_order(positional_, text);
    }

private:
    static std::optional<QRegularExpressionMatch> first(const QList<QRegularExpression>& patterns, const QString& text)
    {
        for (const QRegularExpression& pattern : patterns) {
            for (const QString& subject : {text, QString(text).remove('\t')}) {
                if (auto match = pattern.match(subject); match.hasMatch())
                    return match;
            }
        }
        return std::nullopt;
    }

    static std::optional<Customer> by_order(const QList<QRegularExpression>& patterns, const QString& text)
    {
        const auto match = first(patterns, text);
        if (!match)
            return std::nullopt;
        const QStringList values = match->capturedTexts().mid(1);
        const auto joined = [](const QString& first, const QString& second) {
            return is_digits(first) ? second + first : first + second;
        };
        if (values.size() == 6)
            return Customer{values[0], values[1], joined(values[2], values[3]), joined(values[4], values[5])};
        return Customer{values[0], values[1], values.value(2), values.value(3)};
    }

    QList<QRegularExpression> labelled_;
    QList<QRegularExpression> colon_;
    QList<QRegularExpression> positional_;
};

/// The text as the patterns get it: no blanks, and headings and branch codes gone.
QString prepared(const QString& pasted)
{
    QString text = trim(pasted).remove(' ');
    text.remove(regex(R"([开户\s]*行\s*号[:：]?\s*\d{12})")).remove(regex(R"(开\s*票\s*[资信]\s*[料息]\s*[:：]?)"));
    if (text.count(u'】') >= 2)
        text.replace(u'【', '\n').replace(u'】', ':');
    return text;
}

/// Buyer details laid out as accountants pass them on, with the values that they hold.
class Pastes {
public:
    explicit Pastes(std::uint64_t seed) : random_(seed) {}

    struct Paste {
        QString text;
        /// The same with no white space inside the name.
        QString plain;
        Customer values;
        /// The address and telephone, and the bank and account, where they were pasted apart.
        std::optional<std::pair<QString, QString>> address_apart;
        std::optional<std::pair<QString, QString>> bank_apart;
    };

    Paste next()
    {
        const QString name = pick({"北京甲乙科技有限公司", "上海浦东发展有限公司", "北京798艺术有限公司",
                                   "苏州工业园区（中国）电子有限公司", "甲贸易有限公司", "杭州58同城信息技术有限公司"});
        // White space in a name, as a chat or a sheet may leave it.
        const QString written_name = chance(6) ? QString(name).insert(2, pick({"\u3000", "\t"})) : name;
        QString tax_number;
        for (int index = 0; index < 18; ++index)
            tax_number += "0123456789ABCDEFGHJKLMNPQRTUWXY"[draw(index < 2 ? 10 : 31)];
        const QString address = pick({"北京市海淀区中关村大街1号", "苏州市高新区竹园路209号",
                                      "上海市浦东新区世纪大道100号环球金融中心", "深圳市南山区科技园南区8栋"});
        const QString phone = pick({"010-62345678", "0512-66668888", "13800138000", "021-12345678转123"});
        const QString bank = pick({"中国工商银行苏州高新支行", "中国银行北京分行", "中国银行", "招商银行",
                                   "交通银行上海分行营业部", "中国建设银行股份有限公司深圳科技园支行"});
        QString account;
        for (int index = 0, length = 16 + draw(4); index < length; ++index)
            account += QChar('0' + draw(10));
        const bool positional = chance(3);
        const std::uint64_t layout = random_();
        const auto written = [&](const QString& as_name) {
            random_.seed(layout);
            return positional ? bare(as_name, tax_number, address, phone, bank, account)
                              : labelled(as_name, tax_number, address, phone, bank, account);
        };
        Paste paste{written(written_name), written(name), {name, tax_number, address + phone, bank + account}};
        if (address_apart_)
            paste.address_apart = {address, phone};
        if (bank_apart_)
            paste.bank_apart = {bank, account};
        random_.seed(layout + 1);
        return paste;
    }

private:
    QString labelled(const QString& name, const QString& tax_number, const QString& address, const QString& phone,
                     const QString& bank, const QString& account)
    {
        QStringList fields = {
            pick({"名称", "单位名称", "公司名称", "购方名称", "客户名称"}) + "：" + name,
            pick({"税号", "纳税人识别号", "统一社会信用代码", "购方税号", "信用代码", "企业税号", "单位税号"}) + "：" +
                tax_number};
        QStringList rest;
        address_apart_ = !chance(2);
        if (!address_apart_) {
            rest << pick({"地址电话", "地址、电话", "地址,电话", "地址和电话", "购方地址电话"}) + "：" + address +
                        pick({"", " "}) + phone;
        } else {
            rest << pick({"地址", "联系地址"}) + "：" + address
                 << pick({"电话", "联系电话", "手机", "电话号码", "手机号码", "联系方式", "公司电话", "财务电话"}) +
                        "：" + phone;
        }
        bank_apart_ = !chance(2);
        if (!bank_apart_) {
            rest << pick({"开户行及账号", "开户行和账号", "购方银行账号", "银行账号"}) + "：" + bank + pick({"", " "}) +
                        account;
        } else {
            rest << pick({"开户行", "开户银行", "银行名称"}) + "：" + bank
                 << pick({"账号", "银行账号", "帐号", "账户", "公司账号"}) + "：" + account;
        }
        if (chance(3))
            std::rotate(rest.begin(), rest.begin() + rest.size() / 2, rest.end());
        fields += rest;
        // Each field on a line of its own, all on one line, or a mixture, parted as people part them.
        const QString one_line =
            pick({" ", "\t", "\u3000", "，", "；", ",", ";", "|", "/", "  ", "。", "／", "｜", "丨", ". "});
        const int lines = draw(3);
        QString text = chance(5) ? pick({"开票信息：\n", "您好，开票资料如下\n"}) : "";
        for (int index = 0; index < fields.size(); ++index) {
            if (index > 0)
                text += lines == 0 || (lines == 2 && chance(2)) ? QString("\n") : one_line;
            text += fields[index];
        }
        return text;
    }

    QString bare(const QString& name, const QString& tax_number, const QString& address, const QString& phone,
                 const QString& bank, const QString& account)
    {
        const QString parting = pick({"\n", "\t", "\u3000"});
        address_apart_ = bank_apart_ = chance(2);
        const QStringList values = address_apart_ ? QStringList{name, tax_number, address, phone, bank, account}
                                                  : QStringList{name, tax_number, address + phone, bank + account};
        return values.join(parting);
    }

    int draw(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool chance(int one_in) { return draw(one_in) == 0; }
    QString pick(std::initializer_list<const char*> choices)
    {
        return QString(std::data(choices)[draw(choices.size())]);
    }

    std::mt19937_64 random_;
    bool address_apart_ = false;
    bool bank_apart_ = false;
};

QString without_white_space(QString text)
{
    return text.remove(regex(R"(\s)"));
}

/// What the first patterns may leave of a label, and of the separators in front of it.
const QString label_characters =
    "购方企业名称单位公司客户统一社会信用代码纳税人识别号税地址联系电话手机码方式财务开户银行及和账帐号";
const QString separators = "，；,;、|/。／｜丨.\t\u3000";

/// Whether the first patterns' address, but for a label's front at its end, is only the address or only the
/// telephone of the whole.
bool drops_address_or_telephone(QString first, const QString& whole)
{
    static const QRegularExpression label_end = regex("[" + separators + label_characters + R"(\s]+$)");
    first.remove(label_end);
    return !first.isEmpty() && first.size() < whole.size() && (whole.startsWith(first) || whole.endsWith(first));
}

/// Whether the first patterns' value is the pasted one with the front of the next label, or the separators in
/// front of it, put in.
bool holds_a_label_front(const QString& first, const QString& pasted)
{
    int at = 0;
    for (const QChar character : first) {
        if (at < pasted.size() && pasted[at] == character)
            ++at;
        else if (!label_characters.contains(character) && !separators.contains(character))
            return false;
    }
    return at == pasted.size() && first.size() > pasted.size();
}

std::optional<Customer> ours(const QString& pasted)
{
    const QString text = normalised(pasted);
    return text.count(':') >= 2 || text.count(u'：') >= 2 ? match_labelled(text) : match_positional(text);
}

/// Whether the characters of the value all stand in the pasted field, in the same order.
bool is_part_of(const QString& value, const QString& pasted)
{
    int at = 0;
    for (const QChar character : value) {
        at = pasted.indexOf(character, at) + 1;
        if (at == 0)
            return false;
    }
    return true;
}

TEST(PastePatterns, DifferFromTheFirstPatternsOnlyWhereThoseTakeALabelsFrontCutANameOrRunTwoHalvesTogether)
{
    const std::uint64_t seed =
        qEnvironmentVariableIsSet("TESKAR_SEED") ? qEnvironmentVariable("TESKAR_SEED").toULongLong() : 44;
    const FirstPatterns first_patterns;
    Pastes pastes(seed);
    int differing = 0;
    for (int draw = 0; draw < 250; ++draw) {
        const auto [pasted, plain, values, address_apart, bank_apart] = pastes.next();
        const std::string context = fill("TESKAR_SEED={}, draw {}:\n{}", seed, draw, pasted).toStdString();
        const std::optional<Customer> found = ours(plain);
        // White space inside a name changes nothing but the name's white space.
        const std::optional<Customer> with_white_space = ours(pasted);
        ASSERT_EQ(with_white_space.has_value(), found.has_value()) << context;
        if (found) {
            EXPECT_EQ(without_white_space(with_white_space->gfmc), found->gfmc) << context;
            EXPECT_EQ(with_white_space->gfsh + with_white_space->gfdzdh + with_white_space->gfyhzh,
                      found->gfsh + found->gfdzdh + found->gfyhzh)
                << context;
        }
        const std::optional<Customer> first = first_patterns.read(prepared(plain));
        ASSERT_EQ(first.has_value(), found.has_value()) << context;
        // Halves pasted apart and found whole stand with one blank between them.
        for (const auto& [apart, value] :
             {std::pair(address_apart, found ? found->gfdzdh : ""), {bank_apart, found ? found->gfyhzh : ""}}) {
            if (apart && QString(value).remove(' ') == apart->first + apart->second) {
                EXPECT_EQ(value, apart->first + ' ' + apart->second) << context;
            }
        }
        if (found == first)
            continue;
        ++differing;
        const auto fields = [](const Customer& customer) {
            return QStringList{customer.gfmc, customer.gfsh, customer.gfdzdh, customer.gfyhzh};
        };
        for (int index = 0; index < 4; ++index) {
            QString value = fields(*found)[index];
            const QString taken = fields(*first)[index];
            // Halves pasted apart are joined with one blank, where the first patterns ran them together.
            if (const auto& apart = index == 2 ? address_apart : bank_apart;
                index >= 2 && apart && value == apart->first + ' ' + apart->second)
                value.remove(apart->first.size(), 1);
            if (value == taken)
                continue;
            // Ours adds nothing to what was pasted in the field, and the first patterns' holds a label's front more;
            // or they dropped the address or the telephone, or a whole field where they did not know the label of
            // the telephone, and ours is whole.
            EXPECT_TRUE((holds_a_label_front(taken, value) && is_part_of(value, fields(values)[index])) ||
                        (index == 2 && value == values.gfdzdh && drops_address_or_telephone(taken, value)) ||
                        (index >= 2 && taken.isEmpty() && value == fields(values)[index]))
                << context << "\nfirst: " << taken.toStdString() << "\nours: " << value.toStdString();
        }
        // Where the first patterns took a label's front, the value pasted comes whole.
        EXPECT_EQ(found->gfmc, values.gfmc) << context;
    }
    // Most one-line pastes differ; those with each field on a line of its own do not.
    EXPECT_GT(differing, 60);
}

} // namespace
} // namespace teskar::test
