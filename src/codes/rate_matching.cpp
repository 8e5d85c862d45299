#include "codes/rate_matching.h"

#include "base/error.h"
#include "base/text.h"
#include "codes/tax_rates.h"

#include <QSet>

#include <algorithm>

namespace teskar {
namespace {

/// Vegetables (财税〔2011〕137号), and live or fresh meat and eggs (财税〔2012〕75号).
const QSet<QString> duty_free_spbm_list = {
    "1010102010000000000", "1010102020000000000", "1010102030000000000", "1010112010000000000", "1010112020000000000",
    "1010112030000000000", "1010112040000000000", "1010112050000000000", "1010112060000000000", "1010112070000000000",
    "1010112080000000000", "1010112090000000000", "1010112100000000000", "1010112110000000000", "1010112120000000000",
    "1010112130000000000", "1010112140000000000", "1010301010000000000", "1010301020000000000", "1010301060000000000",
    "1010302010000000000", "1010302020000000000", "1010302030000000000", "1010303020100000000", "1010303020200000000",
    "1010303020300000000", "1030107010100000000", "1030107020000000000", "1030107030000000000"};

/// The rate to store, which may be empty; nothing if the code has several and the options choose none of them.
std::optional<QString> decide(const QString& spbm, const QString& zzssl, const RateOptions& options)
{
    if (options.is_part_duty_free && duty_free_spbm_list.contains(spbm))
        return exempt_text;
    if (!options.fix_slv.isEmpty())
        return options.fix_slv;

    CatalogueRates rates = read_catalogue_rates(trim(zzssl));
    if (rates.pieces.size() > 1) {
        if (options.priority_slv.isEmpty() || !rates.pieces.contains(options.priority_slv))
            return std::nullopt;
        rates = read_catalogue_rates(options.priority_slv);
    }
    if (rates.pieces.isEmpty())
        return QString();
    // Taken as no rate, either would erase the rate that the goods have.
    const auto percent = read_percentage(rates.pieces.front());
    if (!percent)
        throw Error(fill("税收分类编码{}的税率“{}”不是数字。", spbm, trim(zzssl)));
    if (percent->exponent() != 0)
        throw Error(fill("税收分类编码{}的税率“{}”不是整数百分比。", spbm, trim(zzssl)));
    if (*percent < Decimal(0) || *percent >= Decimal(100))
        throw Error(fill("税收分类编码{}的税率“{}”不在0%到100%之间。", spbm, trim(zzssl)));
    return double_text((*percent / 100).to_double());
}

} // namespace

bool is_fixed_rate(const QString& text)
{
    return text == exempt_text || std::ranges::any_of(tax_rate, [&](const char* rate) { return text == rate; });
}

RateOutcome fill_library_rates(Database& db, const RateOptions& options)
{
    Transaction transaction(db);
    std::vector<std::pair<qint64, std::optional<QString>>> rates;
    for (auto row = db.query("SELECT spbm.id, spbm.spbm, spbmall.zzssl "
                             "FROM spbm LEFT JOIN spbmall ON spbm.spbm = spbmall.spbm "
                             "WHERE spbm.spbm != '' AND (? OR ifnull(spbm.slv, '') = '')",
                             options.is_overwrite);
         row.next();)
        rates.emplace_back(row.integer(0), decide(row.text(1), row.text(2), options));
    if (rates.empty())
        return RateOutcome::nothing_to_fill;

    bool is_multiple_slv = false;
    auto update = db.query("UPDATE spbm SET slv = ? WHERE id = ?");
    for (const auto& [id, slv] : rates) {
        update.with(slv.value_or(""), id).run();
        is_multiple_slv = is_multiple_slv || !slv;
    }
    transaction.commit();
    return is_multiple_slv ? RateOutcome::left_undecided : RateOutcome::done;
}

} // namespace teskar
