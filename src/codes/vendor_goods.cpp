/*
 * Turns an exported goods list, as delimited text or as XML in one of two layouts, into a vector
 * of Goods and replaces the library's rows with it. Each layout has its own function that maps its
 * fields to the same Goods members. The file is read completely before the database is opened, so
 * a file refused while reading has changed nothing.
 */
#include "codes/vendor_goods.h"

#include "base/error.h"
#include "base/text.h"
#include "code_lists/baiwang_list.h"
#include "code_lists/hangxin_list.h"
#include "code_lists/xml_nodes.h"
#include "codes/classification_code.h"
#include "codes/goods_library.h"

#include <QFileInfo>

#include <algorithm>

namespace teskar {
namespace {

// This is a lower limit, and longer records are taken too. hangxin_goods reads up to position 15
// without a check of its own, so shorter records must be sorted out before it is called.
constexpr int hangxin_field_count = 17;
constexpr auto wrong_kind_text = "文件格式错误。请选择正确的商品编码文件。";

Goods hangxin_goods(const QStringList& fields)
{
    // Positions count from 0. The flag at position 12 is compared uncleaned: exactly 是 gives 1,
    // and anything else gives 0.
    const auto field = [&](int position) { return replace_special_word(fields[position]); };
    return {.spmc = field(1),
            .slv = field(4),
            .ggxh = field(5),
            .jldw = field(6),
            .dj = field(7),
            .spbm = full_code(field(11)),
            .syyhzcbz = fields[12] == "是" ? "1" : "0",
            .lslbz = field(15),
            .yhzcsm = field(14)};
}

/// The cleaned text of the entry's first element of that name; empty if it has none.
QString get_text(const char* name, pugi::xml_node entry)
{
    // find_node searches the whole subtree depth first, so the element need not be a direct child
    // of the entry.
    return replace_special_word(own_text(entry.find_node([&](pugi::xml_node node) { return is_element(node, name); })));
}

/// The layout whose fields are elements.
std::vector<Goods> business_goods(pugi::xml_node root)
{
    if (required_attribute(root, "id") != "SPBM")
        throw Refusal("商品编码文件格式错误，你选择的可能是客户编码。");
    std::vector<Goods> goods;
    // One ZDYBZ that reads exactly 1 is enough to keep an entry; an entry without that element is
    // passed over.
    for (const pugi::xml_node entry : elements_below(root, "BMXX")) {
        // 自定义标志 tells the user's own goods from the catalogue entries that the file lists as well.
        if (std::ranges::none_of(elements_below(entry, "ZDYBZ"), [](auto flag) { return own_text(flag) == "1"; }))
            continue;
        goods.push_back({.spmc = get_text("SPMC", entry),
                         .slv = get_text("ZZSSL", entry),
                         .ggxh = get_text("GGXH", entry),
                         .jldw = get_text("JLDW", entry),
                         .dj = get_text("DJ", entry),
                         .spbm = get_text("PID", entry),
                         .syyhzcbz = get_text("SYYHBZ", entry),
                         .lslbz = get_text("SLBZ", entry),
                         .yhzcsm = get_text("ZZSTSGL", entry)});
    }
    return goods;
}

/// The layout whose fields are attributes.
std::vector<Goods> data_goods(pugi::xml_node root)
{
    if (required_attribute(root, "TYPE") != "SPBIANMA")
        throw Refusal("错误，您选择的可能是客户编码。");
    std::vector<Goods> goods;
    for (const pugi::xml_node group : elements_below(root, "SPXX")) {
        for (const pugi::xml_node row : elements_below(group, "Row")) {
            // SPFLBMPID wins wherever the row has it, even with an empty value, because the test
            // is for the attribute's presence. A row with neither attribute has the whole file
            // refused.
            const char* code = row.attribute("SPFLBMPID") ? "SPFLBMPID" : "SPFLBM";
            if (!row.attribute(code))
                throw Refusal(wrong_kind_text);
            // Unlike the element layout, where a missing field reads as empty text, this one
            // demands each attribute.
            const auto field = [&](const char* name) { return required_attribute(row, name); };
            goods.push_back({.spmc = replace_special_word(field("MC")),
                             .slv = field("SL"),
                             .ggxh = field("GGXH"),
                             .jldw = field("JLDW"),
                             .dj = field("DJ"),
                             .spbm = field(code),
                             .syyhzcbz = field("SYYHBZ"),
                             .lslbz = field("SLLX"),
                             .yhzcsm = field("YHZC")});
        }
    }
    return goods;
}

} // namespace

QString read_hx_spbm(const ProgramFolder& folder, const QString& filepath)
{
    if (!QFileInfo::exists(filepath))
        throw Refusal("商品编码文件不存在，请检查。");
    const HangxinList list = read_hangxin_list(filepath);
    if (list.holds_customers)
        throw Refusal("您选择的是客户编码，请重新选择。");

    std::vector<Goods> goods;
    qsizetype skipped = 0;
    for (const QString& record : list.records) {
        const auto fields = hangxin_fields(record);
        // A record that cannot be split refuses the whole file and is quoted in the message,
        // whereas one that is merely short is counted and left out.
        if (!fields)
            throw Refusal("没有双波浪线的分隔符，导入失败。" + record);
        if (fields->size() < hangxin_field_count)
            ++skipped;
        else
            goods.push_back(hangxin_goods(*fields));
    }
    // Reached with an empty list when each record was too short or the file had none; the message
    // gives the counts. Of 10 records with 3 too short, 7 would be stored and 3 reported as
    // skipped.
    if (goods.empty())
        throw Refusal(nothing_stored_text("商品", skipped, hangxin_field_count, list.unread));
    // Counted before the move, after which the vector's size can no longer be relied on.
    const auto stored = std::ssize(goods);
    Database db(folder.database());
    replace_goods_with_short_names(db, std::move(goods));
    return stored_text("导入完成", stored, skipped, hangxin_field_count, list.unread);
}

QString read_bw_spbm(const ProgramFolder& folder, const QString& filepath)
{
    if (!QFileInfo::exists(filepath))
        throw Refusal("商品编码.xml文件不存在，请检查。");
    // Must stay alive while the goods are read, since pugixml nodes are only handles into their
    // document.
    const pugi::xml_document document = read_baiwang_list(filepath);
    const pugi::xml_node root = document.document_element();
    if (!is_element(root, "business") && !is_element(root, "Data"))
        throw Refusal(wrong_kind_text);

    std::vector<Goods> goods = is_element(root, "business") ? business_goods(root) : data_goods(root);
    if (goods.empty())
        throw Refusal("未读取到数据。");
    try {
        Database db(folder.database());
        replace_goods_with_short_names(db, std::move(goods));
    } catch (const Error& error) {
        // Passes a storage failure on as a refusal with the same text.
        throw Refusal(error.text());
    }
    return "读入完成";
}

} // namespace teskar
