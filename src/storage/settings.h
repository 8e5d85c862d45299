#pragma once

#include "base/decimal.h"
#include "storage/config.h"

namespace teskar {

/// 销方: the default seller's details.
struct Seller {
    QString xfmc;   ///< name
    QString xfsh;   ///< tax number
    QString xfdzdh; ///< address and telephone
    QString xfyhzh; ///< bank and account
};

/// Whether the name is empty or stands for a seller who has not been set yet.
bool is_placeholder_seller(const QString& name);

/// The customer of that name as a seller; only the name if the library has none. Throws Error.
Seller find_seller(Database& db, const QString& name);

/// What steers a job: the user's choices, normalised, and what follows from them. Each job works on its own copy.
///
/// Here `kplx` is never `electronic_purchase` or `platform_purchase` (see `sgbz`), `cflj_mode` is never `keep_lines`
/// (see `is_small_no_chaifen`), and `cflj_max_row` is within what the invoicing software takes.
struct Settings : Config {
    explicit Settings(const Config& config = {}, Seller default_seller = {}, QString support_contact = {});

    QString soft_qq; ///< the support contact
    QString kpr;     ///< the drawer; one blank if none is chosen, like the next two
    QString skr;     ///< the payee
    QString fhr;     ///< the reviewer
    Seller seller;
    QString sgbz = "0";               ///< 收购标志: "1" or "02" for a purchase invoice, as the software spells it
    Decimal fp_up;                    ///< the upper limit of an invoice's net amount, in yuan
    bool is_small_no_chaifen = false; ///< a line that fits an empty invoice is never cut

    bool is_purchase() const { return sgbz != "0"; }
    /// Whether the invoices are issued on the 全电 platform.
    bool is_platform() const { return kplx == InvoiceType::platform_ordinary || kplx == InvoiceType::platform_special; }
};

} // namespace teskar
