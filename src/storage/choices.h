#pragma once

#include <QString>

#include <array>
#include <optional>

// The closed choices of the settings. Each has one text, which the form shows and the database stores.
namespace teskar {

/// 开票软件: the invoicing software, by tax device.
enum class Software { hangxin, baiwang, ukey };
/// 开票类型
enum class InvoiceType {
    paper,
    paper_purchase,
    electronic,
    electronic_purchase,
    platform_purchase,
    platform_ordinary,
    platform_special
};
/// 企业类型
enum class TaxpayerType { general, small_scale };
/// 单价类型: whether the list's prices include tax.
enum class PriceType { tax_inclusive, tax_exclusive };
/// 单价算法: how the unit price without tax is found.
enum class PriceMethod { from_amount, from_inclusive_price, from_inclusive_price_exact };
/// 拆分模式
enum class SplitMode {
    whole_quantity,
    quantity_1_place,
    quantity_2_places,
    quantity_3_places,
    quantity,
    unit_price,
    keep_lines
};

/// The texts of a choice, in the order of its enumerators.
template <class Choice>
inline constexpr auto choice_texts = nullptr;
template <>
inline constexpr std::array choice_texts<Software>{"航信", "百望", "Ukey"};
template <>
inline constexpr std::array choice_texts<InvoiceType>{"专普", "收购", "电子", "电收", "全电收购", "全电普", "全电专"};
template <>
inline constexpr std::array choice_texts<TaxpayerType>{"一般", "小规模"};
template <>
inline constexpr std::array choice_texts<PriceType>{"含税", "不含税"};
template <>
inline constexpr std::array choice_texts<PriceMethod>{"数量金额", "含税倒算", "含税精准"};
template <>
inline constexpr std::array choice_texts<SplitMode>{"数量取整", "数量1位",  "数量2位", "数量3位",
                                                    "数量模式", "单价模式", "原数模式"};

template <class Choice>
QString choice_text(Choice choice)
{
    return choice_texts<Choice>.at(static_cast<std::size_t>(choice));
}

/// The choice that has this text, if any.
template <class Choice>
std::optional<Choice> find_choice(const QString& text)
{
    for (std::size_t i = 0; i < choice_texts<Choice>.size(); ++i)
        if (text == choice_texts<Choice>[i])
            return static_cast<Choice>(i);
    return std::nullopt;
}

} // namespace teskar
