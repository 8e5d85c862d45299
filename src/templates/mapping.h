#pragma once

#include "storage/main_row.h"
#include "storage/settings.h"

#include <QRegularExpression>

#include <array>
#include <optional>
#include <string_view>

namespace teskar {

/// The position in `main_fields` of the field with this name.
constexpr size_t field_index(std::string_view name)
{
    size_t index = 0;
    while (main_fields.at(index).name != name)
        ++index;
    return index;
}

/// One value for each of `main_fields`.
template <class Item>
using PerField = std::array<Item, main_fields.size()>;

/// Where one field of a working line comes from. Each text is as the user typed it; a blank counts as set.
struct FieldMapping {
    QString title;   ///< 标题列: the title of the sheet's column, or several joined by "&"
    QString fixed;   ///< 固定值: the value of every line, if there is no title
    QString pattern; ///< 正则: what to delete from a text that has a title and no fixed value

    bool is_set() const { return !title.isEmpty() || !fixed.isEmpty(); }
};

using Mapping = PerField<FieldMapping>;

/// Which part of a workbook holds the list. Both count from 0.
struct SheetChoice {
    int sheet_num = 0;
    int sheet_row = 0; ///< the row of the titles
};

/// The positions of the unit price and the amount that count under a price type.
struct PriceFields {
    size_t price;
    size_t amount;

    static PriceFields of(PriceType price_type);
};

/// Throws a Refusal unless the mapping gives enough to price a line. Returns a warning for the user, if there is one.
std::optional<QString> check_mapping(const Mapping& mapping, const Settings& settings);

/// A pattern of a text field, as users write them ("\u4e00" included), that deletes what it matches.
class FieldPattern {
public:
    /// Throws a Refusal that names the field if the pattern is not valid.
    FieldPattern(const QString& pattern, const MainField& field);

    /// The text without what the pattern matches. Throws the Refusal of a pattern that is not valid if the engine
    /// gives up on the text, at its match limit or for any other reason, rather than keep what was to go.
    QString removed_from(const QString& text) const;

private:
    [[noreturn]] void refuse(const QString& reason) const;

    QString pattern_;
    const MainField& field_;
    QRegularExpression compiled_;
};

} // namespace teskar
