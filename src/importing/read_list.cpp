/*
 * Reads the two list templates into checked lines. The opened sheet is turned row by row into a
 * ListRow, with texts cleaned and figures made numbers, and only the complete set goes on to
 * check_rows. A cell that is no number where one is needed therefore refuses the list before those
 * checks begin. The readers differ in their columns and in the rules they hand to the checks.
 */
#include "importing/read_list.h"

#include "base/cell.h"
#include "base/text.h"
#include "importing/list_template.h"
#include "importing/row_checks.h"

#include <algorithm>

namespace teskar {
namespace {

// The figure must be one that main_fields lists, since the result of the search is used directly.
const MainField& field_of(Figure MainRow::*figure)
{
    return *std::ranges::find(main_fields, figure, &MainField::figure);
}

Value cleaned(const Value& cell)
{
    const QString* text = std::get_if<QString>(&cell);
    return text ? replace_special_word(*text) : cell;
}

/// The simple template's rate: a number if the cell holds or spells one, else its text. Unlike the number columns it
/// takes neither "%" nor commas. "inf" and "nan" count as numbers, and so are refused as rates that are not legal.
Value simple_rate_in(const Value& cell)
{
    // Only an underscore between two digits is dropped: "1_3" is read as 13, while "_13" keeps its
    // underscore.
    static const QRegularExpression digit_grouping = regex(R"((?<=\d)_(?=\d))");
    const QString* text = std::get_if<QString>(&cell);
    if (!text)
        return cell;
    const QString rate = replace_special_word(*text);
    const auto number = Decimal::parse(ascii_digits(trim(rate)).remove(digit_grouping).toStdString());
    // Text that is no number, such as "13%" or "免税", goes on as text for the checks to judge.
    return number ? Value(number->to_double()) : Value(rate);
}

QString goods_name_in(const Value& cell)
{
    // The category is removed from the text as typed, before cleaning can alter it.
    return replace_special_word(without_category(cell_text(cell)));
}

ListRow read_full_row(const Sheet& sheet, int index, const QStringList& head)
{
    constexpr auto complaint = "完整/自定义模板的\"{}\"列，数字类型错误：“{}”\n请修改后，重新导入。";
    ListRow row;
    // The column moves on with each field, whatever branch is taken, because main_fields and the
    // captions have the same order.
    for (int column = 0; const MainField& field : main_fields) {
        const Value& cell = imported_cell(sheet, index, column, head[column]);
        ++column;
        if (field.text == &MainRow::spmc) {
            row.spmc = goods_name_in(cell);
        } else if (field.text == &MainRow::yhzcsm) {
            // This text is taken as it stands, without the cleaning that the other texts get.
            row.yhzcsm = cell_text(cell);
        } else if (field.text) {
            row.*field.text = cleaned_text_of(field, cell_text(cell));
        } else if (field.figure == &MainRow::slv) {
            // Cleaned before the comparison, which needs exactly "免税". An exempt line must not
            // reach number_in, which would refuse the word.
            row.rate = cleaned(cell);
            if (row.says_exempt())
                row.mark_exempt();
            else
                row.rate = number_in(row.rate, field.caption, complaint);
        } else if (field.figure) {
            row.set(field, number_in(cell, field.caption, complaint));
        }
    }
    return row;
}

ListRow read_simple_row(const Sheet& sheet, int index, const QStringList& head, PriceType price_type)
{
    constexpr auto complaint = "简易模板的\"{}\"列，数字类型错误：“{}”。\n请修改后，重新导入。";
    // The price type decides which pair of fields is filled. A price of 113 goes to hsdj if it
    // includes tax, else to dj, and the amount likewise to hsje or je; the reader leaves the other
    // pair unset.
    const bool with_tax = price_type == PriceType::tax_inclusive;
    const auto cell = [&](int column) { return imported_cell(sheet, index, column, head[column]); };
    ListRow row;
    row.djh = "1";
    row.spmc = goods_name_in(cell(0));
    row.ggxh = replace_special_word(cell_text(cell(1)));
    row.jldw = replace_special_word(cell_text(cell(2)));
    row.set(field_of(&MainRow::sl), number_in(cell(3), "数量", complaint));
    row.set(field_of(with_tax ? &MainRow::hsdj : &MainRow::dj), number_in(cell(4), "单价", complaint));
    row.rate = simple_rate_in(cell(5));
    row.set(field_of(with_tax ? &MainRow::hsje : &MainRow::je), number_in(cell(6), "金额", complaint));
    return row;
}

/// The sheet is let go before the checks begin, which matters for the largest lists.
template <class ReadRow>
std::vector<ListRow> read_rows(const ListTemplate& list, const ProgramFolder& folder, ReadRow read_row)
{
    const Sheet sheet = list.open(folder);
    std::vector<ListRow> rows;
    rows.reserve(sheet.row_count());
    // Row 0 holds the captions, so a sheet of 3 rows gives 2 lines.
    for (int index = 1; index < sheet.row_count(); ++index)
        rows.push_back(read_row(sheet, index, list.head));
    return rows;
}

} // namespace

std::vector<MainRow> read_full_list(const ProgramFolder& folder, const Settings& settings, MessageSink& sink)
{
    const RowRules rules{.limits = ByteLimits::of(settings)};
    return check_rows(read_rows(ListTemplate::full(), folder, read_full_row), rules, settings, sink);
}

std::vector<MainRow> read_simple_list(const ProgramFolder& folder, const Settings& settings, MessageSink& sink)
{
    const RowRules rules{
        .limits = ByteLimits::of(settings), .warn_of_nameless_rows = false, .special_levies = SpecialLevyCheck::never};
    // Wraps the simple reader to add the price type, since read_rows passes only the sheet, the
    // row and the captions.
    const auto read_row = [&](const Sheet& sheet, int index, const QStringList& head) {
        return read_simple_row(sheet, index, head, settings.djlx);
    };
    return check_rows(read_rows(ListTemplate::simple(), folder, read_row), rules, settings, sink);
}

} // namespace teskar
