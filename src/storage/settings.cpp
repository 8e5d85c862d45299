/*
 * Turns the stored configuration into the values that a job runs by. The constructor copies the
 * configuration first and derives the names and the limit from it, then folds the purchase kinds
 * and the keep-lines mode into simpler choices plus a mark or flag.
 */
#include "storage/settings.h"

#include "storage/database.h"

#include <algorithm>

namespace teskar {
namespace {

/// The most lines that 百望 and Ukey take on an electronic invoice.
constexpr int electronic_line_cap = 100;

QString chosen_name(const NameList& list)
{
    return list.current().isEmpty() ? " " : list.current();
}

Decimal upper_limit(const Config& config)
{
    // With `fp_bb` 10 and `fp_up_per` 90 the limit is 10 * 10000 * 90 / 100 = 90000; at 100
    // percent it is 99999.99.
    const Decimal maximum = Decimal::from_double(config.fp_bb) * 10'000;
    // The tax device refuses an invoice of exactly the maximum.
    if (config.fp_up_per == 100)
        return maximum - 0.01_d;
    return Decimal::from_double((maximum * Decimal::from_double(config.fp_up_per) / 100).to_double());
}

} // namespace

bool is_placeholder_seller(const QString& name)
{
    return name.isEmpty() || name == "地球科技" || name == "宇宙银行";
}

Seller find_seller(Database& db, const QString& name)
{
    auto row = db.query("SELECT gfmc, gfsh, gfdzdh, gfyhzh FROM khbm WHERE gfmc = ?", name);
    return row.next() ? Seller{row.text(0), row.text(1), row.text(2), row.text(3)} : Seller{name};
}

Settings::Settings(const Config& config, Seller default_seller, QString support_contact)
    : Config(config), soft_qq(std::move(support_contact)), kpr(chosen_name(kpr_list)), skr(chosen_name(skr_list)),
      fhr(chosen_name(fhr_list)), seller(std::move(default_seller)), fp_up(upper_limit(config))
{
    if (kprj != Software::hangxin && kplx == InvoiceType::electronic)
        cflj_max_row = std::min(cflj_max_row, electronic_line_cap);

    if (kplx == InvoiceType::paper_purchase || kplx == InvoiceType::electronic_purchase)
        sgbz = kprj == Software::hangxin ? "1" : "02";
    // The purchase mark has to be set before this, since the purchase kind is lost here.
    if (kplx == InvoiceType::electronic_purchase)
        kplx = InvoiceType::electronic;
    if (kplx == InvoiceType::platform_purchase) {
        kplx = InvoiceType::platform_ordinary;
        sgbz = "1";
    }

    // The flag must be taken before the mode is overwritten, or keep-lines jobs would look like
    // plain whole-quantity ones.
    is_small_no_chaifen = cflj_mode == SplitMode::keep_lines;
    if (is_small_no_chaifen)
        cflj_mode = SplitMode::whole_quantity;
}

} // namespace teskar
