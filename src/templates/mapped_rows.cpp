/*
 * Turns sheet rows into list rows in two passes. The first goes down the sheet, reads the mapped
 * cells field by field, leaves out total rows and folds negative amounts into the line above. The
 * second works on the collected lines: fixed values, then patterns, then the prices of folded
 * lines. At the end goods names are reworked, and codes that are to come from the library are
 * cleared.
 */
#include "templates/mapped_rows.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "codes/tax_rates.h"
#include "templates/mapped_columns.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace teskar {
namespace {

constexpr auto not_a_number = "自定义模板的\"{}\"列，数字类型错误：“{}”\n请修改后，重新导入。";

constexpr size_t spmc_index = field_index("spmc");
constexpr size_t yhzcsm_index = field_index("yhzcsm");
constexpr size_t slv_index = field_index("slv");
constexpr int max_reserved_rows = 100'000;

// Relies on `main_fields` listing the text fields before `sl` and the others from there on.
constexpr bool is_text_field(size_t field)
{
    return field < field_index("sl");
}

// Inner blanks and tabs go first, so "合 计" counts, while "合计金额" does not, since the whole name has
// to match.
bool names_a_total(const Value& goods_name)
{
    static const QStringList totals{"合计", "小计"};
    return totals.contains(trim(cell_text(goods_name).remove(' ').remove('\t')));
}

bool is_same_sale(const ListRow& a, const ListRow& b)
{
    const auto sale = [](const ListRow& row) {
        return std::tie(row.djh, row.gfmc, row.gfsh, row.spmc, row.ggxh, row.jldw, row.rate);
    };
    return sale(a) == sale(b);
}

QString without_control_characters(QString text)
{
    static const QRegularExpression control(R"([\x00-\x1f\x7f])");
    return text.remove(control);
}

class RowReader {
public:
    RowReader(const MappedColumns& columns, const Mapping& mapping, const Settings& settings)
        : columns_(columns), mapping_(mapping), settings_(settings), price_fields_(PriceFields::of(settings.djlx))
    {
    }

    std::vector<ListRow> read(int first_row, int end_row) &&
    {
        // The difference must not be negative, as it would turn into a huge size; a title row that
        // lies within the sheet makes it 0 at the least.
        rows_.reserve(std::min(end_row - first_row, max_reserved_rows));
        for (int sheet_row = first_row; sheet_row < end_row; ++sheet_row)
            read_row(sheet_row);
        // Fixed values and patterns come after folding, which therefore compares the texts as the
        // first pass read them.
        for (size_t field = 0; field < mapping_.size(); ++field)
            if (!columns_.has_title(field) && !mapping_[field].fixed.isEmpty())
                apply_fixed_value(field);
        for (size_t field = 0; is_text_field(field); ++field)
            if (columns_.has_title(field) && mapping_[field].fixed.isEmpty() && !mapping_[field].pattern.isEmpty())
                apply_pattern(field);
        // Has to be the last step: a fixed price applied later would undo it, and the quantity
        // that it tests may itself be a fixed one.
        drop_prices_of_folded_rows();
        return std::move(rows_);
    }

private:
    void read_row(int sheet_row)
    {
        ListRow row;
        // Fields are read in the order of `main_fields`, and the fold at the amount sees only
        // those read so far.
        for (size_t field = 0; field < main_fields.size(); ++field) {
            if (!columns_.has_title(field))
                continue;
            const Value cell = columns_.cell_value(sheet_row, field);
            // A total row is dropped without being kept, so it does not part a negative line below
            // it from the sale above.
            if (field == spmc_index && names_a_total(cell))
                return;
            if (is_text_field(field))
                row.set(main_fields[field], cleaned_text_of(main_fields[field], cell_text(cell)));
            else if (field == slv_index)
                read_rate(row, cell);
            else
                row.set(main_fields[field], number_in(cell, columns_.col_title(field), not_a_number));
            if (field == price_fields_.amount && fold(row, sheet_row))
                return;
        }
        keep(std::move(row));
    }

    /// Nameless rows matter only in that they part a negative line from the sale above, so the last of a run will do.
    /// A stray cell at the foot of a sheet would otherwise make a million of them.
    void keep(ListRow row)
    {
        // Without a mapped name column each name is still blank here, and the list would shrink to
        // one row if that were not tested.
        if (columns_.has_title(spmc_index) && row.spmc.isEmpty() && !rows_.empty() && rows_.back().spmc.isEmpty())
            rows_.pop_back();
        rows_.push_back(std::move(row));
    }

    void read_rate(ListRow& row, const Value& cell) const
    {
        // The rate is left to the library, so the policy fields read so far are cleared and the
        // cell is not even checked to be a number.
        if (settings_.is_match_slv) {
            row.syyhzcbz = row.lslbz = row.yhzcsm = QString();
            return;
        }
        const QString* text = std::get_if<QString>(&cell);
        row.rate = text ? replace_special_word(*text) : cell;
        // Has to precede the number check, because an exempt line has a word in place of a rate.
        if (row.says_exempt())
            return row.mark_exempt();
        // Compares the cell as read, so only a numeric 0.01 matches; a text is another alternative
        // of `Value` and differs.
        if (settings_.kprj == Software::hangxin && cell == Value(0.01))
            row.mark_one_percent();
        row.rate = number_in(row.rate, columns_.col_title(slv_index), not_a_number);
    }

    /// Takes a negative amount off the line above. False if the row is to stand by itself.
    bool fold(const ListRow& row, int sheet_row)
    {
        const auto amount = main_fields[price_fields_.amount].figure;
        if (row.*amount >= 0 || rows_.empty() || !is_same_sale(rows_.back(), row))
            return false;
        // A sale of 100 followed by -30 and -70 goes to 70 and then to 0, and the line stays in
        // the list.
        Figure& former = rows_.back().*amount;
        if (former.is_blank())
            throw Refusal(fill("表格第{}行的“{}”是负数，但上一行明细的这一列为空，无法合并。\n请修改后，重新导入。",
                               sheet_row + 1, columns_.col_title(price_fields_.amount)));
        // Added as decimals: doubles would leave a crumb where a sale is cancelled in two steps.
        former = former + row.*amount;
        folded_.insert(rows_.size() - 1);
        return true;
    }

    /// Pricing would otherwise restore the amount from quantity and price.
    void drop_prices_of_folded_rows()
    {
        // A sale of 10 pieces at 10 with -20 folded in keeps quantity 10 and amount 80 but loses
        // its price. With a zero quantity the price stays.
        for (const size_t index : folded_)
            if (ListRow& row = rows_[index]; !row.sl.is_zero())
                row.*main_fields[price_fields_.price].figure = Figure();
    }

    void apply_fixed_value(size_t field)
    {
        const QString& fixed_content = mapping_[field].fixed;
        if (field == slv_index && trim(fixed_content) == exempt_text) {
            // The library may give the line a rate, and then it must not go out marked as exempt.
            if (!settings_.is_match_slv)
                for (ListRow& row : rows_)
                    row.mark_exempt();
            return;
        }
        const Value value = fixed_value(fixed_content, field);
        for (ListRow& row : rows_)
            row.set(main_fields[field], value);
    }

    static Value fixed_value(const QString& fixed_content, size_t field)
    {
        if (field == yhzcsm_index)
            return cell_text(fixed_content);
        if (is_text_field(field))
            return without_control_characters(cell_text(fixed_content));
        if (field == slv_index && is_null(cell2type(fixed_content, CellType::number)))
            throw Refusal(fill("【自定义模板】税率固定值“{}”填写不正确，或未填写，请检查。", fixed_content));
        return number_in(fixed_content, main_fields[field].caption, not_a_number);
    }

    void apply_pattern(size_t field)
    {
        // Compiling comes before the loop, so an invalid pattern is refused even when no line was
        // read.
        const FieldPattern pattern(mapping_[field].pattern, main_fields[field]);
        if (const auto text = main_fields[field].text)
            for (ListRow& row : rows_)
                row.*text = pattern.removed_from(row.*text);
    }

    const MappedColumns& columns_;
    const Mapping& mapping_;
    const Settings& settings_;
    const PriceFields price_fields_;
    std::vector<ListRow> rows_;
    std::set<size_t> folded_;
};

} // namespace

std::vector<ListRow> read_mapped_rows(const Sheet& sheet, int sheet_row, const Mapping& mapping,
                                      const Settings& settings)
{
    const MappedColumns columns(sheet, sheet_row, mapping);
    if (!columns.has_title(spmc_index) && mapping[spmc_index].fixed.isEmpty())
        throw Refusal("商品名称列为空，此列为必填项目，请先进行补充。");

    std::vector<ListRow> rows = RowReader(columns, mapping, settings).read(sheet_row + 1, sheet.row_count());
    // If the name is a fixed value and not a column, the codes that were read stay in force even
    // with library matching on.
    const bool codes_from_library = settings.is_match_spbm && columns.has_title(spmc_index);
    for (ListRow& row : rows) {
        row.spmc = without_category(row.spmc);
        if (codes_from_library)
            row.spbm.clear();
    }
    return rows;
}

} // namespace teskar
