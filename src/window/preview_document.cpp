#include "window/preview_document.h"

#include "base/text.h"
#include "storage/database.h"

namespace teskar {
namespace {

constexpr auto select_lines = "SELECT gfmc,gfsh,gfdzdh,gfyhzh,bz,spmc,ggxh,jldw,spbmjc,syyhzcbz,lslbz,yhzcsm,"
                              "sl,dj,je,slv,se,kce,zk,hszk FROM main WHERE djh=? ORDER BY id";

namespace column {
enum {
    gfmc,
    gfsh,
    gfdzdh,
    gfyhzh,
    bz,
    spmc,
    ggxh,
    jldw,
    spbmjc,
    syyhzcbz,
    lslbz,
    yhzcsm,
    sl,
    dj,
    je,
    slv,
    se,
    kce,
    zk,
    hszk
};
}

/// Both figures are negative.
struct Discount {
    Decimal amount;
    Decimal tax;
};

std::optional<Discount> discount_of(const Statement& line, const Decimal& rate, PriceType djlx)
{
    const bool inclusive = djlx == PriceType::tax_inclusive;
    const Decimal given = line.decimal(inclusive ? column::hszk : column::zk);
    if (given <= 0)
        return std::nullopt;
    if (!inclusive)
        return Discount{-given, my_round(-given * rate)};
    // Unrounded until the totals, so that amount and tax add up to exactly the discount that the list gave.
    const Decimal amount = -given / (1 + rate);
    return Discount{amount, -(given + amount)};
}

QString percent_text(const Decimal& rate)
{
    const Decimal percent = rate * 100;
    return my_round(percent, percent.to_integer() ? 0 : 1).plain_text() + '%';
}

void add_line(PreviewDocument& document, const Statement& line, const Settings& settings)
{
    const Decimal rate = my_round(line.decimal(column::slv), 3);
    const bool exempt = line.text(column::syyhzcbz) == "1" && line.text(column::lslbz) == "1" &&
                        line.text(column::yhzcsm) == "免税" && rate.is_zero();
    const auto row_of = [&](const Decimal& amount, const Decimal& tax) {
        return PreviewRow{.xmmc = '*' + line.text(column::spbmjc) + '*' + line.text(column::spmc),
                          .je = amount.text(),
                          .slv = exempt ? "免税" : percent_text(rate),
                          .se = exempt ? "***" : tax.text()};
    };

    const Decimal je = line.decimal(column::je);
    const Decimal se = line.decimal(column::se);
    PreviewRow& goods = document.rows.emplace_back(row_of(je, se));
    goods.ggxh = line.text(column::ggxh);
    goods.jldw = line.text(column::jldw);
    if (settings.keep_djsl && line.text(column::sl) != "0" && line.text(column::dj) != "0") {
        goods.sl = line.value(column::sl);
        goods.dj = line.text(column::dj);
    }
    document.je_sum += my_round(je);
    document.se_sum += my_round(se);

    if (const auto discount = discount_of(line, rate, settings.djlx)) {
        document.rows.push_back(row_of(discount->amount, discount->tax));
        document.je_sum += discount->amount;
        document.se_sum += discount->tax;
    }
}

} // namespace

std::vector<Value> document_numbers(Database& db)
{
    std::vector<Value> numbers;
    for (auto row = db.query("SELECT djh FROM main GROUP BY djh ORDER BY MIN(id)"); row.next();)
        numbers.push_back(row.value(0));
    return numbers;
}

PreviewDocument read_preview_document(Database& db, const Value& djh, const Settings& settings)
{
    PreviewDocument document;
    QString kce_remark;
    for (auto line = db.query(select_lines, djh); line.next();) {
        if (document.rows.empty())
            document = {.gfmc = line.text(column::gfmc),
                        .gfsh = line.text(column::gfsh),
                        .gfdzdh = line.text(column::gfdzdh),
                        .gfyhzh = line.text(column::gfyhzh),
                        .remark = line.text(column::bz)};
        add_line(document, line, settings);
        if (const Decimal kce = my_round(line.decimal(column::kce)); kce > 0)
            kce_remark = fill("差额征税：{}。\n", kce);
    }
    document.remark.prepend(kce_remark);
    document.je_sum = my_round(document.je_sum);
    document.se_sum = my_round(document.se_sum);
    return document;
}

void write_preview(Database& db, std::span<const PreviewRow> rows)
{
    Transaction transaction(db);
    db.run("DELETE FROM preview");
    Statement insert = db.query("INSERT INTO preview (xmmc,ggxh,jldw,sl,dj,je,slv,se) VALUES(?,?,?,?,?,?,?,?)");
    for (const PreviewRow& row : rows)
        insert.with(row.xmmc, row.ggxh, row.jldw, row.sl, row.dj, row.je, row.slv, row.se).run();
    transaction.commit();
}

} // namespace teskar
