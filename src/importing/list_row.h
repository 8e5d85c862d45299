#pragma once

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "storage/main_row.h"

namespace teskar {

/// A line of a sales list between reading and checking. `slv` stays blank until the checks have accepted `rate`.
struct ListRow : MainRow {
    Value rate; ///< as the list gives it: a number, or a text that may be empty or say 免税

    /// Sets a field to what `cell2type` made of its cell. A number is taken as table `main` would give it back.
    /// The list's own line numbers are ignored, since organizing numbers the lines.
    void set(const MainField& field, const Value& value);

    /// Whether `rate` is the text 免税.
    bool says_exempt() const;
    /// Gives the line the rate 0 and the flags of a tax-exempt sale.
    void mark_exempt();
    /// Gives the line the flags with which 航信 wants a sale at 1 %.
    void mark_one_percent();
};

/// The cell as `cell2type` makes it a number. If it is none, throws a Refusal: `complaint`, filled with the column's
/// caption and the cell.
Value number_in(const Value& cell, const auto& caption, const char* complaint)
{
    Value number = cell2type(cell, CellType::number);
    if (is_null(number))
        throw Refusal(teskar::fill(complaint, caption, cell));
    return number;
}

/// A text cell of a list, cleaned for the field: the buyer's e-mail keeps its words apart, since the recipient is read
/// from them.
QString cleaned_text_of(const MainField& field, const QString& cell);

/// The goods name without a leading "*category*", which the invoicing software adds by itself.
QString without_category(QString goods_name);

} // namespace teskar
