/*
 * Matches titles to fields in two passes over one keyword table: first the titles that equal a
 * word, then those that contain one, tried rank by rank. Both passes write into the same
 * `title_match`, where an empty text marks a field as open, so the second pass fills only what the
 * first left. The join of the buyer's columns comes last, because it depends on the buyer's match
 * and replaces single titles. A result with every field empty ends in a Refusal.
 */
#include "templates/title_matching.h"

#include "base/error.h"

#include <algorithm>
#include <vector>

namespace teskar {
namespace {

using Matches = PerField<QString>;

struct Keywords {
    const char* field;
    QStringList words; ///< the most telling first
};

/// An earlier field has the first pick, so 商品编码 stands before 商品名称, whose word 商品 would take its column.
std::vector<Keywords> title_keywords(PriceType price_type)
{
    std::vector<Keywords> table{
        {"djh", {"单据号", "流水号", "订单编号", "订单号", "单据", "发票号"}},
        {"gfmc", {"购方企业名称", "购方名称", "客户名称", "发票抬头", "客户", "购货方", "抬头", "对方单位"}},
        {"gfsh", {"购方税号", "识别号", "税号", "身份证"}},
        {"gfdzdh", {"购方地址电话", "地址电话", "地址"}},
        {"gfyhzh", {"购方银行账号", "账户", "开户行", "银行账号"}},
        {"bz", {"备注"}},
        {"email", {"邮箱"}},
        {"spbmjc", {"商品编码简称"}},
        {"spbm", {"商品编码", "税收分类编码"}},
        {"spmc",
         {"商品名称", "商品名", "存货名称", "货物名称", "物料名称", "货物", "品名", "产品", "项目", "商品", "存货"}},
        {"ggxh", {"规格型号", "规格", "型号", "产品参数"}},
        {"jldw", {"计量单位", "单位", "计量"}},
        {"syyhzcbz", {"优惠政策标志", "优惠政策标识"}},
        {"lslbz", {"零税率标识", "零税率标志"}},
        {"yhzcsm", {"优惠政策说明"}},
        {"sl", {"数量"}},
        {"hsdj", {"含税单价", "含税价格", "单价"}},
        {"slv", {"税率"}},
        {"kce", {"扣除额"}},
        {"dj", {"单价"}},
        {"je", {"不含税金额", "金额不含税", "金额"}},
        {"se", {"税额"}},
        {"hsje", {"含税金额", "价税合计", "金额含税", "商品金额", "总金额", "销售额", "价税", "金额"}},
        {"zk", {"折扣", "折扣额"}},
        {"hszk", {"含税折扣"}},
        {"zklv", {"折扣率"}},
    };
    // `hsdj` and `dj` both list 单价, and `hsje` and `je` both list 金额. With the other price type's
    // two entries gone, such a title can go only to the field in use.
    const PriceFields unused =
        PriceFields::of(price_type == PriceType::tax_inclusive ? PriceType::tax_exclusive : PriceType::tax_inclusive);
    std::erase_if(table, [&](const Keywords& entry) {
        const size_t index = field_index(entry.field);
        return index == unused.price || index == unused.amount;
    });
    return table;
}

// Works on a copy, for the comparison alone: "单 价" meets the word 单价, yet the match keeps the
// title as the sheet spells it.
QString plain_title(QString raw_title)
{
    return raw_title.remove(' ').remove('\t');
}

/// Each field takes the longest title that is one of its words.
void match_equal(Matches& title_match, const QStringList& titles, const std::vector<Keywords>& keywords)
{
    for (const auto& [field, words] : keywords) {
        QString& match = title_match[field_index(field)];
        // Of 订单号 and 订单编号, `djh` takes the second, as 4 characters beat 3. Among equally long
        // titles the first stays.
        for (const QString& title : titles)
            if (title.size() > match.size() && words.contains(plain_title(title)))
                match = title;
    }
}

/// Each field still open takes the first free title that holds its word of this rank.
void match_containing(Matches& title_match, const QStringList& titles, const std::vector<Keywords>& keywords, int rank)
{
    for (const Keywords& entry : keywords) {
        QString& match = title_match[field_index(entry.field)];
        if (!match.isEmpty() || rank >= entry.words.size())
            continue;
        // A title is free if no field holds the same text, from either pass. Two columns with one
        // title therefore count as one.
        const auto found = std::ranges::find_if(titles, [&](const QString& title) {
            return plain_title(title).contains(entry.words[rank]) && std::ranges::count(title_match, title) == 0;
        });
        if (found != titles.end())
            match = *found;
    }
}

/// Lists whose buyer is titled "*发票抬头" keep address, telephone, bank and account in four columns.
void join_buyer_columns(Matches& title_match, const QStringList& titles)
{
    // Replaces what the passes found: `gfyhzh` goes from 开户行 to 开户行&开户账号. If either title is
    // missing, the earlier match stays.
    const auto join = [&](const char* field, const QString& first, const QString& second) {
        if (titles.contains(first) && titles.contains(second))
            title_match[field_index(field)] = first + '&' + second;
    };
    if (title_match[field_index("gfmc")] != "*发票抬头")
        return;
    join("gfdzdh", "企业地址", "企业电话");
    join("gfyhzh", "开户行", "开户账号");
}

} // namespace

PerField<QString> match_titles(const QStringList& titles, PriceType price_type)
{
    const std::vector<Keywords> keywords = title_keywords(price_type);
    int ranks = 0;
    for (const Keywords& entry : keywords)
        ranks = std::max(ranks, entry.words.size());

    Matches title_match;
    match_equal(title_match, titles, keywords);
    // Every field tries its word of one rank before any field tries its next. With exclusive
    // prices, 货物金额 goes to `je`, whose 金额 has rank 2, although `spmc` stands earlier with 货物 at
    // rank 5.
    for (int rank = 0; rank < ranks; ++rank)
        match_containing(title_match, titles, keywords, rank);
    join_buyer_columns(title_match, titles);

    if (std::ranges::all_of(title_match, &QString::isEmpty))
        throw Refusal("未匹配到任何数据，请确认表页和行号选择是否正确。");
    return title_match;
}

} // namespace teskar
