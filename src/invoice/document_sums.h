#pragma once

#include "storage/choices.h"
#include "storage/main_row.h"

#include <span>
#include <vector>

namespace teskar {

/// The documents of organized lines, in order: each is a run of lines with one document number.
std::vector<std::span<const MainRow>> documents_of(std::span<const MainRow> lines);
/// The same, for changing the lines.
std::vector<std::span<MainRow>> editable_documents_of(std::span<MainRow> lines);

/// What counts against the invoice limit: the amount less the discount, both without tax and as printed, in cents.
Decimal net_amount(const MainRow& line);
Decimal net_amount(std::span<const MainRow> document);

/// Whether amount plus tax is within one cent of the amount with tax on every line.
/// A list with a deduction on any line is not tested, and passes.
bool amounts_add_up(std::span<const MainRow> lines);

/// Whether no document's net amount is above `fp_up`.
bool documents_within_limit(std::span<const MainRow> lines, const Decimal& fp_up);

/// The totals of a list, each a sum of cents.
struct ListSums {
    int fp_sl = 0;     ///< the number of documents
    Decimal sum_je;    ///< amounts without tax, before discounts
    Decimal sum_se;    ///< tax, before discounts
    Decimal sum_zk_je; ///< discounts without tax
    Decimal sum_zk_se; ///< the tax on the discounts

    Decimal sum_all_je() const { return sum_je - sum_zk_je; }
    Decimal sum_all_se() const { return sum_se - sum_zk_se; }
};

ListSums sum_list(std::span<const MainRow> lines, PriceType djlx);

/// A sum as the user reads it: rounded to the cent, with the thousands grouped.
QString money_text(const Decimal& amount);

/// The count and the net totals of the documents in four lines, as the reports of generated files show them.
QString fp_sum_msg(std::span<const MainRow> lines, PriceType djlx);

} // namespace teskar
