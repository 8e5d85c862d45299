/*
 * Turns the lines of one document number into the rows, totals and remark of a preview, and stores
 * such rows in the preview table. read_preview_document takes the heading from the first line and
 * hands each line to add_line, which appends a goods row, perhaps a discount row, and adds to the
 * running sums. Those sums get their final rounding after the last line. A line without rate,
 * amount or tax throws and ends the reading.
 */
#include "window/preview_document.h"

#include "base/console.h"
#include "base/error.h"
#include "base/text.h"
#include "storage/database.h"

namespace teskar {
namespace {

constexpr auto select_lines = "SELECT gfmc,gfsh,gfdzdh,gfyhzh,bz,spmc,ggxh,jldw,spbmjc,syyhzcbz,lslbz,yhzcsm,"
                              "sl,dj,je,slv,se,kce,zk,hszk FROM main WHERE djh=? ORDER BY id";

namespace column {
// Positions in the result of select_lines, from gfmc at 0 to hszk at 19. A column added to or
// moved in the query must change here too.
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

/// A line that has not been priced yet must not pass for one at 0.00 or 0%.
Decimal required_figure(const Statement& line, int column, const char* caption)
{
    if (line.text(column).isEmpty())
        throw Error(fill("“{}”的{}为空，无法预览。", line.text(column::spmc), caption));
    return line.decimal(column);
}

/// Both figures are negative.
struct Discount {
    Decimal amount;
    Decimal tax;
};

std::optional<Discount> discount_of(const Statement& line, const Decimal& rate, PriceType djlx)
{
    const bool inclusive = djlx == PriceType::tax_inclusive;
    // The price type decides which column holds the discount; zero or less means no discount row.
    const Decimal given = line.decimal(inclusive ? column::hszk : column::zk);
    if (given <= 0)
        return std::nullopt;
    // Here the tax comes on top: 100 at a rate of 0.13 gives -100 and -13.
    if (!inclusive)
        return Discount{-given, my_round(-given * rate)};
    // Unrounded until the totals, so that amount and tax add up to exactly the discount that the list gave.
    const Decimal amount = -given / (1 + rate);
    // The tax is what remains of the given discount: 113 at 0.13 gives an amount of -100 and a tax
    // of -(113 - 100) = -13.
    return Discount{amount, -(given + amount)};
}

QString percent_text(const Decimal& rate)
{
    const Decimal percent = rate * 100;
    // add_line has rounded the rate to three places, so one decimal of a percent is enough: 0.13
    // becomes 13% and 0.015 becomes 1.5%.
    return my_round(percent, percent.to_integer() ? 0 : 1).plain_text() + '%';
}

void add_line(PreviewDocument& document, const Statement& line, const Settings& settings)
{
    const Decimal rate = my_round(required_figure(line, column::slv, "税率"), 3);
    // All four conditions are needed; a zero rate alone is still shown as a percentage. The
    // exemption masks only the tax text, and the line's tax still enters the sum.
    const bool exempt = line.text(column::syyhzcbz) == "1" && line.text(column::lslbz) == "1" &&
                        line.text(column::yhzcsm) == "免税" && rate.is_zero();
    const QString slv_text = exempt ? "免税" : percent_text(rate);
    print_line("get slv_text: " + slv_text);
    // Shared by the goods row and its discount row. Specification, unit, quantity and price stay
    // unset here, so a discount row has none.
    const auto row_of = [&](const Decimal& amount, const Decimal& tax) {
        return PreviewRow{.xmmc = '*' + line.text(column::spbmjc) + '*' + line.text(column::spmc),
                          .je = amount.text(),
                          .slv = slv_text,
                          .se = exempt ? "***" : tax.text()};
    };

    const Decimal je = required_figure(line, column::je, "金额");
    const Decimal se = required_figure(line, column::se, "税额");
    // This reference must not be used after the discount row is pushed, which may move the rows in
    // memory.
    PreviewRow& goods = document.rows.emplace_back(row_of(je, se));
    goods.ggxh = line.text(column::ggxh);
    goods.jldw = line.text(column::jldw);
    // Quantity and price appear together or not at all: a "0" in either leaves out both.
    if (settings.keep_djsl && line.text(column::sl) != "0" && line.text(column::dj) != "0") {
        goods.sl = line.value(column::sl);
        goods.dj = line.text(column::dj);
    }
    // The row shows the figure as stored, while the sum takes it rounded.
    document.je_sum += my_round(je);
    document.se_sum += my_round(se);

    if (const auto discount = discount_of(line, rate, settings.djlx)) {
        document.rows.push_back(row_of(discount->amount, discount->tax));
        document.je_sum += discount->amount;
        document.se_sum += discount->tax;
    }
}

QString rows_text(std::span<const PreviewRow> rows)
{
    QStringList texts;
    for (const PreviewRow& row : rows)
        texts << fill("({}, {}, {}, {}, {}, {}, {}, {})", row.xmmc, row.ggxh, row.jldw, row.sl, row.dj, row.je, row.slv,
                      row.se);
    return texts.join(", ");
}

} // namespace

QStringList document_numbers(Database& db)
{
    QStringList numbers;
    // Each number comes once, in the order of its first line in the table rather than by its own
    // value.
    for (auto row = db.query("SELECT djh FROM main GROUP BY djh ORDER BY MIN(id)"); row.next();)
        numbers << row.text(0);
    return numbers;
}

PreviewDocument read_preview_document(Database& db, const QString& djh, const Settings& settings)
{
    PreviewDocument document;
    QString kce_remark;
    for (auto line = db.query(select_lines, djh); line.next();) {
        // True for the first line only, since add_line appends a row or throws. The assignment
        // replaces the whole document, so it must come before add_line.
        if (document.rows.empty())
            document = {.gfmc = line.text(column::gfmc),
                        .gfsh = line.text(column::gfsh),
                        .gfdzdh = line.text(column::gfdzdh),
                        .gfyhzh = line.text(column::gfyhzh),
                        .remark = line.text(column::bz)};
        add_line(document, line, settings);
        // A later line with a positive kce replaces the remark of an earlier one.
        if (const Decimal kce = my_round(line.decimal(column::kce)); kce > 0)
            kce_remark = fill("差额征税：{}。\n", kce);
    }
    print_line("goods_data: " + rows_text(document.rows));
    // Done after the loop, because the first line assigns the remark as a whole.
    document.remark.prepend(kce_remark);
    document.je_sum = my_round(document.je_sum);
    document.se_sum = my_round(document.se_sum);
    return document;
}

void write_preview(Database& db, std::span<const PreviewRow> rows)
{
    // The deletion and the new rows are committed together, so the table is not left half filled.
    Transaction transaction(db);
    db.run("DELETE FROM preview");
    Statement insert = db.query("INSERT INTO preview (xmmc,ggxh,jldw,sl,dj,je,slv,se) VALUES(?,?,?,?,?,?,?,?)");
    for (const PreviewRow& row : rows)
        insert.with(row.xmmc, row.ggxh, row.jldw, row.sl, row.dj, row.je, row.slv, row.se).run();
    transaction.commit();
}

} // namespace teskar
