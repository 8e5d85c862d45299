#pragma once

#include "codes/smart_codes.h"
#include "storage/database.h"

#include <span>

// The user's goods-code library, table `spbm`: one row for each goods name. Every function that writes is one
// transaction, and throws Error with the library unchanged.
namespace teskar {

/// The condition for a row without a code: some commands leave the empty text, others NULL.
inline constexpr auto blank_code_condition = "spbm = '' OR spbm IS NULL";

/// A library row as an import brings it.
struct Goods {
    QString spmc;             ///< 商品名称: the name, by which the library is looked up
    QString slv;              ///< 税率: the rate, as the file spells it
    QString ggxh;             ///< 规格型号: specification
    QString jldw;             ///< 计量单位: unit
    QString dj;               ///< 单价: unit price
    QString spbm;             ///< 税收分类编码: tax classification code
    Value spbmjc = QString(); ///< the code's short name; the catalogue may hold NULL
    QString syyhzcbz;         ///< preferential-policy flag
    QString lslbz;            ///< zero-rate flag
    QString yhzcsm;           ///< preferential-policy text
};

/// Whether a store also repairs the library as repair_goods does, in the same transaction, so that a kill between the
/// two can't leave codes unrepaired.
enum class Repair { no, yes };

/// Stores the goods. Each takes the place of the whole row of its name, under a new id.
void replace_goods(Database& db, std::span<const Goods> goods, Repair repair = Repair::no);
/// The same, each with the catalogue's short name of its code; with the empty one for a code that it lacks.
void replace_goods_with_short_names(Database& db, std::vector<Goods> goods);

/// Gives each stored name the code and rate of its good, where the good has one, and the empty short name if the code
/// changes; keeps its other columns and its id. Adds the other names with every other column empty.
void set_codes_and_rates(Database& db, std::span<const Goods> goods, Repair repair = Repair::no);

/// Leaves one row for each name and brings every code to 19 characters. Then, unless the catalogue is empty, takes
/// every short name from it and sets the codes that it lacks to NULL. False if the library has no row.
bool repair_goods(Database& db);

/// Empties the codes of minerals and rare earths, and returns how many rows are then without a code.
qint64 clear_mineral_codes(Database& db);

/// Replaces every refined-oil code by the one code that an ordinary business may issue.
void unify_oil_codes(Database& db);

QStringList uncoded_goods_names(Database& db);

enum class OilCodes { keep, unify };

/// Gives each name whose code is still blank the code proposed for it, unifies the refined-oil codes if asked, and
/// repairs the library as repair_goods does: all in one transaction, so that no code is ever left unrepaired.
void store_proposed_codes(Database& db, std::span<const ProposedCode> codes, OilCodes oil);

/// Notes in the catalogue how many goods carry each of the twenty most used codes. Older counts stay.
void count_common_codes(Database& db);

} // namespace teskar
