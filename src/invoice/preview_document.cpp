/*
 * Builds the preview of one document from its priced lines. The heading comes from the first line,
 * and each line adds a goods row and, if it has a discount, a discount row right after it. The
 * sums grow along with the rows and are rounded at the end. A blank rate, amount or tax stops the
 * preview with an Error.
 */
#include "invoice/preview_document.h"

#include "base/console.h"
#include "base/error.h"
#include "base/text.h"
#include "invoice/discount_line.h"

namespace teskar {
namespace {

/// A line that has not been priced yet must not pass for one at 0.00 or 0%.
const Figure& required_figure(const MainRow& line, const Figure& figure, const char* caption)
{
    if (figure.is_blank())
        throw Error(fill("“{}”的{}为空，无法预览。", line.spmc, caption));
    return figure;
}

/// Whether the table holds the figure as the text "0". A blank is not 0 here.
bool stored_as_zero(const Figure& figure)
{
    // Compares the text and not the value, so a zero written "0.00" does not count.
    return !figure.is_blank() && figure.text() == "0";
}

QString percent_text(const Decimal& rate)
{
    const Decimal percent = rate * 100;
    // 0.13 becomes "13%" and 0.015 becomes "1.5%".
    return my_round(percent, percent.to_integer() ? 0 : 1).plain_text() + '%';
}

void add_line(PreviewDocument& document, const MainRow& line, const Settings& settings)
{
    // Three places keep a rate such as 0.015 whole. The discount row below is worked out with this
    // rounded rate too.
    const Decimal rate = my_round(required_figure(line, line.slv, "税率"), 3);
    // A zero rate alone is not enough: without both flags and the wording, the line shows its
    // percentage and its tax.
    const bool exempt = line.syyhzcbz == "1" && line.lslbz == "1" && line.yhzcsm == "免税" && rate.is_zero();
    const QString slv_text = exempt ? "免税" : percent_text(rate);
    print_line("get slv_text: " + slv_text);
    const auto row_of = [&](const Decimal& amount, const Decimal& tax) {
        return PreviewRow{.xmmc = '*' + line.spbmjc + '*' + line.spmc,
                          .je = amount.text(),
                          .slv = slv_text,
                          .se = exempt ? "***" : tax.text()};
    };

    const Decimal je = required_figure(line, line.je, "金额");
    const Decimal se = required_figure(line, line.se, "税额");
    // The reference points into the vector and may dangle once another row is added, so the goods
    // row must be filled in before the discount row is pushed.
    PreviewRow& goods = document.rows.emplace_back(row_of(je, se));
    goods.ggxh = line.ggxh;
    goods.jldw = line.jldw;
    // Quantity and price are shown together or not at all: a stored "0" in either hides both. A
    // blank hides nothing and gives an empty cell.
    if (settings.keep_djsl && !stored_as_zero(line.sl) && !stored_as_zero(line.dj)) {
        goods.sl = line.sl.is_blank() ? Value(QString()) : stored_number(line.sl);
        goods.dj = line.dj.is_blank() ? QString() : line.dj.text();
    }
    document.je_sum += my_round(je);
    document.se_sum += my_round(se);

    if (const auto discount = preview_discount_line(line, rate, settings.djlx)) {
        document.rows.push_back(row_of(discount->amount, discount->tax));
        // Added unrounded. For goods of 100 plus 13 with a discount of 10 with tax, the sums are
        // 91.1504… and 11.8495…, which end as 91.15 and 11.85 and still make 103.00.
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

PreviewDocument preview_document(std::span<const MainRow> lines, const Settings& settings)
{
    PreviewDocument document;
    QString kce_remark;
    for (const MainRow& line : lines) {
        // True only for the first line, as add_line adds at least one row. The assignment replaces
        // the whole document, so it must come before any row or sum.
        if (document.rows.empty())
            document = {
                .gfmc = line.gfmc, .gfsh = line.gfsh, .gfdzdh = line.gfdzdh, .gfyhzh = line.gfyhzh, .remark = line.bz};
        add_line(document, line, settings);
        // If several lines have a deduction, the remark names the last one.
        if (const Decimal kce = my_round(line.kce); kce > 0)
            kce_remark = fill("差额征税：{}。\n", kce);
    }
    print_line("goods_data: " + rows_text(document.rows));
    // Put in after the loop, so that the deduction stands ahead of the remark taken from the first
    // line.
    document.remark.prepend(kce_remark);
    document.je_sum = my_round(document.je_sum);
    document.se_sum = my_round(document.se_sum);
    return document;
}

} // namespace teskar
