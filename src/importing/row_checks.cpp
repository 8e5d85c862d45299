/*
 * Turns the raw rows of an imported list into working lines, or refuses the whole list at the
 * first check that fails. check_rows runs the helpers in a fixed order: nameless rows go first,
 * then each row gets its id, its remark is measured and its texts are cut, and only then are
 * flags, levies and rates judged. Buyers and remarks are completed last. The helpers change the
 * rows in place, and check_rows owns its copy, so a refusal leaves the caller without half-checked
 * lines.
 */
#include "importing/row_checks.h"

#include "base/text.h"
#include "codes/tax_rates.h"
#include "invoice/special_levies.h"

#include <algorithm>
#include <span>

namespace teskar {
namespace {

constexpr int remark_limit = 230;
// The mark is two characters, a backslash and an n, as a user types them in a cell.
constexpr QLatin1String line_break_mark("\\n", 2);

QString with_line_breaks(QString remark)
{
    return remark.replace(line_break_mark, "\n");
}

void drop_nameless_rows(std::vector<ListRow>& rows, const RowRules& rules, MessageSink& sink)
{
    const auto dropped = std::erase_if(rows, [](const ListRow& row) { return row.spmc.isEmpty(); });
    if (dropped > 0 && rules.warn_of_nameless_rows)
        sink.notice("已删除商品名称为空的行，注意检查数据是否完整。");
    if (rows.empty())
        throw Refusal("没有导入任何有效数据。请检查。");
}

/// Measures the remark as it will stand on the invoice. A long one keeps that form, or its marks would get it cut.
void require_fitting_remark(QString& remark)
{
    // A character takes at most two GBK bytes, so 115 characters can't exceed 230 and needn't be
    // measured. Their marks stay until break_remarks.
    if (remark.size() <= remark_limit / 2)
        return;
    // With 229 letters and one mark the typed text has 231 bytes but the prepared one 230, so it
    // passes here, while cut_texts would shorten the typed form.
    const QString prepared = with_line_breaks(trim(remark));
    if (my_len(prepared) > remark_limit)
        throw Refusal(fill("导入失败。\n原因：备注超过限定的长度{}字节，请删减后再导入。\n备注内容：\n{}", remark_limit,
                           prepared));
    remark = prepared;
}

void cut_texts(ListRow& row, const ByteLimits& limits)
{
    const std::pair<QString&, int> head_len[] = {{row.djh, 20},
                                                 {row.gfmc, 100},
                                                 {row.gfsh, 20},
                                                 {row.gfdzdh, limits.buyer_details},
                                                 {row.gfyhzh, limits.buyer_details},
                                                 {row.bz, remark_limit},
                                                 {row.spmc, limits.goods_name},
                                                 {row.ggxh, limits.specification},
                                                 {row.jldw, limits.unit},
                                                 {row.spbm, 19},
                                                 {row.syyhzcbz, 1},
                                                 {row.lslbz, 1},
                                                 {row.yhzcsm, 50}};
    for (const auto& [text, limit] : head_len)
        text = reduce_str(text, limit);
}

/// The rate as a fraction: 13 is taken for 13 %. Nothing if the list gives no number.
std::optional<double> fraction_of(const Value& rate)
{
    const double* number = std::get_if<double>(&rate);
    const std::optional<double> typed = number ? *number : read_double(value_text(rate));
    // 13 becomes 0.13 and 0.13 stays, but exactly 1 also stays and means 100 %. An empty optional
    // compares as less than any number and is passed on as it is.
    return typed > 1.0 ? *typed / 100 : typed;
}

// An empty text passes, so a buyer without a tax number is not refused.
bool is_letters_and_digits(const QString& text)
{
    return std::ranges::all_of(text.toUcs4(), [](uint character) { return QChar::isLetterOrNumber(character); });
}

bool is_flag(const QString& text, char highest)
{
    return text.isEmpty() || (text.size() == 1 && text[0] >= '0' && text[0] <= highest);
}

void check_line(const ListRow& row, const RowRules& rules)
{
    if (rules.refuse_deduction_with_discount && has_deduction(row) && has_discount(row))
        throw Refusal("【导入失败】如果填了扣除额，则折扣必须为0。");
    if (rules.check_tax_number && !is_letters_and_digits(row.gfsh))
        throw Refusal(fill("税号{}的内容不正确，税号必须是字母或数字。", row.gfsh));
    if (!is_flag(row.syyhzcbz, '1'))
        throw Refusal(fill(rules.bad_policy_flag, row.syyhzcbz));
    if (!is_flag(row.lslbz, '3'))
        throw Refusal(fill("零税率标识{}内容不正确，可选范围（空,0,1,2,3）", row.lslbz));
}

/// Judged by the rates that the list names, also where the goods-code library is to replace them.
ListTraits traits_of_rows(std::span<const ListRow> rows)
{
    // Exact comparison works here: 1.5 and 100 are exact as doubles, so 1.5 / 100 rounds to the
    // same double as the literal 0.015. A rate that can't be read compares unequal.
    const auto names_reduced_levy = [](const ListRow& row) { return fraction_of(row.rate) == 0.015; };
    return {.is_kce = std::ranges::any_of(rows, has_deduction),
            .is_jazs = std::ranges::any_of(rows, names_reduced_levy),
            .is_zk = std::ranges::any_of(rows, has_discount)};
}

void accept_rate(ListRow& row, const RowRules& rules, Software software)
{
    if (row.says_exempt())
        row.mark_exempt();
    const std::optional<double> rate = fraction_of(row.rate);
    if (!rate)
        throw Refusal(fill(rules.unreadable_rate, row.rate));
    const Decimal slv = Decimal::from_double(*rate);
    if (!slv.is_finite() || !is_legal_rate(slv))
        throw Refusal(fill(rules.illegal_rate, row.id, *rate));
    row.slv = as_stored(slv);
    if (rules.mark_one_percent && software == Software::hangxin && *rate == 0.01)
        row.mark_one_percent();
}

// Works from the top, so a buyer passes down through a run of rows: with a name in row 1 only, row
// 2 copies row 1 and row 3 then copies row 2.
void fill_buyers_down(std::span<ListRow> rows, const RowRules& rules)
{
    for (size_t i = 1; i < rows.size(); ++i) {
        ListRow& row = rows[i];
        const ListRow& above = rows[i - 1];
        if (!row.gfmc.isEmpty() || (rules.fill_down_remark && above.gfmc.isEmpty()))
            continue;
        row.gfmc = above.gfmc;
        row.gfsh = above.gfsh;
        row.gfdzdh = above.gfdzdh;
        row.gfyhzh = above.gfyhzh;
        if (rules.fill_down_remark && row.bz.isEmpty())
            row.bz = above.bz;
    }
}

void break_remarks(std::span<ListRow> rows, bool trimmed)
{
    for (ListRow& row : rows)
        if (row.bz.contains(line_break_mark))
            row.bz = with_line_breaks(trimmed ? trim(row.bz) : row.bz);
}

} // namespace

// Limits not named in a result keep the defaults of the struct: an electronic invoice under
// hangxin gets 100, 90, 40 and 20. The platform is asked for first, so kprj and kplx don't matter
// there.
ByteLimits ByteLimits::of(const Settings& settings)
{
    if (settings.is_platform())
        return {.buyer_details = 200, .goods_name = 100, .specification = 40, .unit = 22};
    const int specification = settings.kprj == Software::hangxin ? 40 : 36;
    if (settings.kplx == InvoiceType::electronic)
        return {.goods_name = 90, .specification = specification, .unit = 20};
    return {.specification = specification};
}

std::vector<MainRow> check_rows(std::vector<ListRow> rows, const RowRules& rules, const Settings& settings,
                                MessageSink& sink)
{
    drop_nameless_rows(rows, rules, sink);
    qint64 id = 0;
    for (ListRow& row : rows) {
        // Ids count the rows that are left: if the second of three was nameless, the others get 1
        // and 2.
        row.id = ++id;
        // Must precede cut_texts, which would shorten an overlong remark and so hide it from this
        // check.
        if (rules.refuse_long_remark)
            require_fitting_remark(row.bz);
        cut_texts(row, rules.limits);
    }
    for (const ListRow& row : rows)
        check_line(row, rules);

    // The two places differ in which refusal the user meets first when a list has both a forbidden
    // combination and a bad rate.
    if (rules.special_levies == SpecialLevyCheck::before_rates)
        check_special_levies(traits_of_rows(rows), settings);
    for (ListRow& row : rows) {
        if (settings.is_match_slv)
            row.slv = 0;
        else
            accept_rate(row, rules, settings.kprj);
    }
    if (rules.special_levies == SpecialLevyCheck::after_rates)
        check_special_levies(traits_of_rows(rows), settings);

    fill_buyers_down(rows, rules);
    break_remarks(rows, rules.trim_broken_remark && settings.kprj != Software::hangxin);
    return {std::move_iterator(rows.begin()), std::move_iterator(rows.end())};
}

} // namespace teskar
