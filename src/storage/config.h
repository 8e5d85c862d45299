#pragma once

#include "base/decimal.h"
#include "storage/choices.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace teskar {

class Database;
struct Installation;

/// The names offered for the drawer, the payee or the reviewer, and the one chosen.
struct NameList {
    QStringList names;
    int index = 0;

    /// The list to store for a box with these items and this text: trimmed, without repeats, the text included.
    static NameList of(const QStringList& items, const QString& current);
    /// Empty if `index` lies outside the list.
    QString current() const { return names.value(index); }
};

/// The most merge digits that the window takes: the places that a price below 10 has room for in the digits of money.
/// A larger price is compared with all the places it has room for, which are all that it can have.
inline constexpr int most_merge_digits = Decimal::precision - 1;

/// The user's choices as the window shows them and the tables `config` and `smart_spbm_config` keep them.
/// The initial values are those of a new installation.
struct Config {
    Software kprj = Software::hangxin;
    InvoiceType kplx = InvoiceType::paper;
    TaxpayerType qylx = TaxpayerType::general;
    QString spbm_bbh = "50.0"; ///< 商品编码版本号: version of the code table
    PriceType djlx = PriceType::tax_inclusive;
    PriceMethod djsf = PriceMethod::from_amount;
    NameList kpr_list;      ///< 开票人: drawers
    NameList skr_list;      ///< 收款人: payees
    NameList fhr_list;      ///< 复核人: reviewers
    double fp_bb = 10;      ///< 最大金额: the most that one invoice may hold, in 10,000 yuan
    double fp_low_per = 95; ///< 发票下限: how full a split invoice should be, in percent of `fp_bb`
    double fp_up_per = 100; ///< 发票上限: how full it may be
    SplitMode cflj_mode = SplitMode::whole_quantity;
    int cflj_max_row = 2000;     ///< 最大行数: the most lines of a split invoice
    bool keep_djsl = true;       ///< 保留单价数量: invoices show quantity and unit price
    bool is_match_gfxx = false;  ///< 匹配购方信息: buyers' details come from the customer library
    bool is_match_spbm = false;  ///< 匹配商品编码: codes come from the goods-code library
    bool is_match_slv = false;   ///< 匹配税率: rates come from the goods-code library
    QString current_gfmc = "A";  ///< the default buyer
    QString current_xfmc = "B";  ///< the default seller
    bool is_cflj = true;         ///< 自动拆分累加: split documents under the limit
    bool is_djhb = false;        ///< 单据合并: merge like lines
    int hbsw = 8;                ///< 合并舍位: the places to which prices are rounded before merging compares them
    bool is_no_oil = true;       ///< 非成品油企业: may not issue refined-oil codes
    QString smart_spbm_username; ///< the account of the smart-coding service
    QString smart_spbm_password; ///< in the clear only in memory
};

struct LoadedConfig {
    Config config;
    /// What was wrong with each stored value that could not be used. Those have their initial values.
    QStringList problems;
};

/// The stored choices; nothing unless `config` holds exactly one row. Throws Error if the tables cannot be read.
std::optional<LoadedConfig> load_config(Database& db, const Installation& installation);

/// Rewrites both tables in one transaction. Throws Error.
void store_config(Database& db, const Config& config, const Installation& installation);

} // namespace teskar
