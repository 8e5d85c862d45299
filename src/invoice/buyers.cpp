/*
 * Settles the buyer of the working lines from the customer table khbm, and warns of doubtful tax
 * numbers. The two filling functions load the table into a hash keyed by the exact name and
 * overwrite the lines in place; warn_of_tax_numbers only reads them, so it judges the numbers as
 * they stand when it is called.
 */
#include "invoice/buyers.h"

#include "base/tax_number_checker.h"
#include "base/text.h"
#include "storage/database.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace teskar {

namespace {

constexpr int most_listed_tax_numbers = 10;

struct BuyerDetails {
    QString gfsh;
    QString gfdzdh;
    QString gfyhzh;
    QString email;
};

QHash<QString, BuyerDetails> read_customers(Database& db)
{
    QHash<QString, BuyerDetails> customers;
    // insert replaces an earlier entry, so of several rows with one name the last one read counts.
    for (auto row = db.query("SELECT gfmc,gfsh,gfdzdh,gfyhzh,email FROM khbm"); row.next();)
        customers.insert(row.text(0), {row.text(1), row.text(2), row.text(3), row.text(4)});
    return customers;
}

// The e-mail is left out; only match_buyer_details copies it.
void copy_printed_details(const BuyerDetails& customer, MainRow& line)
{
    line.gfsh = customer.gfsh;
    line.gfdzdh = customer.gfdzdh;
    line.gfyhzh = customer.gfyhzh;
}

bool is_suspicious(const QString& gfsh)
{
    // Numbers of 15, 17 and 20 characters exist, but have no check character that could vouch for them.
    // A spreadsheet keeps only 15 digits of a number, and turns the last three of 18 into zeros.
    return gfsh.size() != 18 || gfsh.endsWith("000") ||
           !(TaxNumberChecker::check_tax_number(gfsh) || TaxNumberChecker::check_id_card(gfsh));
}

} // namespace

void give_default_buyer(std::span<MainRow> lines, const QString& current_gfmc, Database& db)
{
    // A single line with a buyer is enough to leave all lines alone, even those without one.
    if (std::ranges::any_of(lines, [](const MainRow& line) { return !line.gfmc.isEmpty(); }))
        return;

    const auto customers = read_customers(db);
    const auto customer = customers.constFind(current_gfmc);
    for (MainRow& line : lines) {
        line.gfmc = current_gfmc;
        if (customer != customers.cend())
            copy_printed_details(*customer, line);
    }
}

void match_buyer_details(std::span<MainRow> lines, Database& db, MessageSink& sink)
{
    QHash<QString, BuyerDetails> customers;
    // If reading fails, customers stays empty, the loop finds no match and the lines keep their
    // details.
    guarded(
        "没有成功匹配购方信息。", [&] { customers = read_customers(db); },
        [&](const QString& text) { sink.notice(text); });

    for (MainRow& line : lines) {
        if (const auto customer = customers.constFind(line.gfmc); customer != customers.cend()) {
            copy_printed_details(*customer, line);
            line.email = customer->email;
        }
    }
}

void warn_of_tax_numbers(std::span<const MainRow> lines, MessageSink& sink)
{
    // Starts with the empty text, so lines without a tax number are passed over.
    QSet<QString> seen{QString()};
    QStringList error_gfsh_list;
    for (const MainRow& line : lines) {
        if (error_gfsh_list.size() == most_listed_tax_numbers)
            break;
        // A number shared by many lines is tested and listed once, so the limit of ten counts
        // different numbers.
        if (seen.contains(line.gfsh))
            continue;
        seen.insert(line.gfsh);
        if (is_suspicious(line.gfsh))
            error_gfsh_list << line.gfsh;
    }
    if (!error_gfsh_list.isEmpty())
        sink.notice(fill("税号长度不正确，或填写错误。\n合理的长度范围为：(0, 15, 17, 18, 20)。\n\n"
                         "部分错误的税号如下：\n{}\n如果税号检查正确，可忽略此提示。",
                         error_gfsh_list.join('\n')));
}

} // namespace teskar
