#include "codes/tax_rates.h"

#include "base/text.h"

#include <algorithm>

namespace teskar {

std::optional<Decimal> read_percentage(QString piece)
{
    const auto percent = Decimal::parse(ascii_digits(trim(piece.remove('%'))).toStdString());
    if (!percent || !percent->is_finite())
        return std::nullopt;
    // "-0%" is the zero rate all the same, and must not come out as "-0.0".
    return percent->is_zero() ? percent->abs() : *percent;
}

bool is_legal_rate(const Decimal& slv)
{
    static const auto legal = [] {
        std::array<Decimal, tax_rate.size()> rates;
        std::ranges::transform(tax_rate, rates.begin(), [](const char* text) { return *Decimal::parse(text); });
        return rates;
    }();
    return std::ranges::find(legal, slv) != legal.end();
}

bool CatalogueRates::allows(const Decimal& slv) const
{
    return zzssl_list.empty() || std::ranges::find(zzssl_list, slv) != zzssl_list.end();
}

CatalogueRates read_catalogue_rates(const QString& zzssl)
{
    const QString text = trim(zzssl);
    if (!text.endsWith('%'))
        return {};

    CatalogueRates rates{.pieces = text.split("、")};
    for (const QString& piece : rates.pieces)
        if (const auto percent = read_percentage(piece))
            rates.zzssl_list.push_back(*percent / 100);
    return rates;
}

} // namespace teskar
