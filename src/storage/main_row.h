#pragma once

#include "base/decimal.h"
#include "base/value.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

namespace teskar {

class Database;

/// A number of a working line, or a blank where the list gave none. A blank counts as 0 in all arithmetic.
class Figure : public Decimal {
public:
    Figure() = default;
    Figure(const Decimal& number) : Decimal(number), given_(true) {}
    Figure(std::integral auto number) : Figure(Decimal(number)) {}

    bool is_blank() const { return !given_ && is_zero(); }

private:
    bool given_ = false;
};

/// One line of the working table `main`, and of its copy `shadow` that the working view shows.
struct MainRow {
    qint64 id = 0;    ///< 0 lets the table give the next one
    QString djh;      ///< 单据号: document number
    QString gfmc;     ///< 购方名称: buyer's name
    QString gfsh;     ///< 购方税号: buyer's tax number
    QString gfdzdh;   ///< 购方地址电话: buyer's address and telephone
    QString gfyhzh;   ///< 购方银行账号: buyer's bank and account
    QString bz;       ///< 备注: remark
    int xh = 0;       ///< 序号: line number within the document; 0 until the line is numbered
    QString email;    ///< 邮箱: where the buyer wants the invoice
    QString spbmjc;   ///< 商品编码简称: short name of the classification code
    QString spmc;     ///< 商品名称: goods name
    QString ggxh;     ///< 规格型号: specification
    QString jldw;     ///< 计量单位: unit
    QString spbm;     ///< 商品编码: tax classification code, 19 digits
    QString syyhzcbz; ///< 优惠政策标识: preferential-policy flag
    QString lslbz;    ///< 零税率标识: zero-rate flag
    QString yhzcsm;   ///< 优惠政策说明: preferential-policy text
    Figure sl;        ///< 数量: quantity
    Figure hsdj;      ///< 含税单价: unit price with tax
    Figure slv;       ///< 税率: rate, as a fraction
    Figure kce;       ///< 扣除额: deduction
    Figure dj;        ///< 单价: unit price without tax
    Figure je;        ///< 金额: amount without tax
    Figure se;        ///< 税额: tax
    Figure hsje;      ///< 含税金额: amount with tax
    Figure zk;        ///< 折扣: discount without tax
    Figure hszk;      ///< 含税折扣: discount with tax
    Figure zklv;      ///< 折扣率: discount rate
};

/// A column of the working table.
struct MainField {
    const char* name;
    const char* caption;               ///< in the templates and views
    QString MainRow::*text = nullptr;  ///< the member, if it is a text
    Figure MainRow::*figure = nullptr; ///< the member, if it is a figure
};

/// The 27 columns after `id`, in the table's order. `xh` has neither kind of member.
inline constexpr std::array<MainField, 27> main_fields{{
    {"djh", "单据号", &MainRow::djh},
    {"gfmc", "购方名称", &MainRow::gfmc},
    {"gfsh", "购方税号", &MainRow::gfsh},
    {"gfdzdh", "购方地址电话", &MainRow::gfdzdh},
    {"gfyhzh", "购方银行账号", &MainRow::gfyhzh},
    {"bz", "备注", &MainRow::bz},
    {"xh", "序号"},
    {"email", "邮箱", &MainRow::email},
    {"spbmjc", "商品编码简称", &MainRow::spbmjc},
    {"spmc", "商品名称", &MainRow::spmc},
    {"ggxh", "规格型号", &MainRow::ggxh},
    {"jldw", "计量单位", &MainRow::jldw},
    {"spbm", "商品编码", &MainRow::spbm},
    {"syyhzcbz", "优惠政策标识", &MainRow::syyhzcbz},
    {"lslbz", "零税率标识", &MainRow::lslbz},
    {"yhzcsm", "优惠政策说明", &MainRow::yhzcsm},
    {"sl", "数量", nullptr, &MainRow::sl},
    {"hsdj", "含税单价", nullptr, &MainRow::hsdj},
    {"slv", "税率", nullptr, &MainRow::slv},
    {"kce", "扣除额", nullptr, &MainRow::kce},
    {"dj", "单价", nullptr, &MainRow::dj},
    {"je", "金额", nullptr, &MainRow::je},
    {"se", "税额", nullptr, &MainRow::se},
    {"hsje", "含税金额", nullptr, &MainRow::hsje},
    {"zk", "折扣", nullptr, &MainRow::zk},
    {"hszk", "含税折扣", nullptr, &MainRow::hszk},
    {"zklv", "折扣率", nullptr, &MainRow::zklv},
}};

/// What a numeric column holds for the number: an integer if it is whole, else the nearest double.
Value stored_number(const Decimal& number);

/// The number as a numeric column gives it back: 100.00 returns as 100, and a quotient of 28 digits as its double's
/// shortest text. Pricing, splitting and the import files all depend on this round trip.
Decimal as_stored(const Decimal& number);

/// The line as the table gives it back. `dj` is a text column and keeps every digit.
MainRow as_stored(MainRow line);

/// What the text column `dj` makes of a double from a spreadsheet: 15 significant digits.
Decimal as_stored_text(double number);

/// All lines of `main`, by id. NULL reads as the empty text or a blank.
std::vector<MainRow> read_main(Database& db);

/// The lines of `main` with this document number, by id, read as `read_main` reads them.
std::vector<MainRow> read_document(Database& db, const QString& djh);

/// The document numbers of `main`, each once, in the order of their first lines.
QStringList document_numbers(Database& db);

/// Replaces the lines of `main`, within the caller's transaction. They carry the empty list mark until the caller
/// marks them (see storage/list_mark.h). The id counter runs on.
void write_main(Database& db, std::span<const MainRow> lines);

/// Makes `shadow` a copy of `main`, within the caller's transaction.
void copy_main_to_shadow(Database& db);

/// `main`, its copy `shadow`, or both.
enum class WorkingTables { main, shadow, both };
/// Whether the ids of an emptied table start again at 1, or run on from the last one given.
enum class Ids { restart, run_on };

/// Empties the working tables, within the caller's transaction, or in one of its own if the caller has none. An emptied
/// `main` carries the empty list mark (see storage/list_mark.h). Throws Error.
void empty_working_tables(Database& db, WorkingTables tables, Ids ids);

} // namespace teskar
