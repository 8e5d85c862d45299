#pragma once

#include "base/decimal.h"

#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace teskar {

/// The legal rates, each in its shortest form.
inline constexpr std::array tax_rate{"0",    "0.01", "0.015", "0.02", "0.03", "0.05",
                                     "0.06", "0.09", "0.1",   "0.13", "0.16"};

/// Stands in place of a rate for goods that are exempt from the tax.
inline constexpr auto exempt_text = "免税";

/// Goes before the short name of a line whose rate is not among those of its code.
inline constexpr auto rate_mismatch_marker = "【税率和编码不匹配】";

/// Whether the fraction is one of `tax_rate`.
bool is_legal_rate(const Decimal& slv);

/// What the catalogue says about the rates of one code.
struct CatalogueRates {
    /// The items between the "、", as they are written.
    QStringList pieces;
    /// The items that are percentages, as fractions: "1.5%" gives 0.015.
    std::vector<Decimal> zzssl_list;

    /// A code that names no rate allows every rate.
    bool allows(const Decimal& slv) const;
};

/// The number of one item of a catalogue rate text, as it is written: "13%" gives 13, and "13.0%" gives 13.0. Nothing
/// if it is no number.
std::optional<Decimal> read_percentage(QString piece);

/// Reads a rate text of the catalogue, such as "13%" or "9%、13%". A text that does not end in "%" has no pieces.
CatalogueRates read_catalogue_rates(const QString& zzssl);

} // namespace teskar
