/*
 * Turns checked lines into the rows of the platform's two workbooks. Both kinds of line row take
 * quantity, price and amounts from `shown_figures` and the policy from `policy_type`, but they
 * differ in the rates they count as simple and in how they show exempt lines and empty discounts.
 * `batch_rows` works out one serial for each document and puts it into the invoice row and all its
 * detail rows, which links the sheets. Cells are matched to columns by position alone.
 */
#include "output/platform_rows.h"

#include "base/error.h"
#include "base/tax_number_checker.h"
#include "base/text.h"
#include "output/buyer_details.h"
#include "output/documents.h"

#include <algorithm>

namespace teskar {

namespace {

constexpr int price_places = 13;

/// The figures of a line as both workbooks show them.
struct ShownFigures {
    Value sl; ///< absent if quantity and price are not shown, like the next
    Value dj;
    Value je;
    Decimal zk;
};

Decimal shown_price(const MainRow& line, const Figure& price)
{
    // Organizing gives even a line of only an amount the price 0. A blank means that no figure can be trusted.
    if (price.is_blank())
        throw Error(fill("单据号{}的商品“{}”没有单价。", line.djh, line.spmc));
    // A price of 1.25 has the exponent -2 and stays as it is. One with 14 decimals has the
    // exponent -14 and is rounded to 13, a tie going to the even digit.
    return price.exponent() < -price_places ? price.quantize(price_places, Rounding::half_even) : Decimal(price);
}

ShownFigures shown_figures(const MainRow& line, const Settings& settings)
{
    const bool with_tax = settings.djlx == PriceType::tax_inclusive;
    // Fetched before it is known whether the price will be shown, so a blank price stops the run
    // even when `keep_djsl` is off.
    const Decimal price = shown_price(line, with_tax ? line.hsdj : line.dj);

    ShownFigures figures{.je = stored_number(with_tax ? line.hsje : line.je), .zk = with_tax ? line.hszk : line.zk};
    // If either is zero, both cells stay empty, so a quantity never appears without its price. The
    // amount is shown in any case.
    if (settings.keep_djsl && !line.sl.is_zero() && !price.is_zero()) {
        figures.sl = stored_number(line.sl);
        figures.dj = stored_number(price);
    }
    return figures;
}

QString yes_or_no(bool yes)
{
    return yes ? QStringLiteral("是") : QStringLiteral("否");
}

/// "免税" or "不征税" for a line that bears no tax, else empty.
QString exemption(const MainRow& line)
{
    return line.yhzcsm == u"免税" || line.yhzcsm == u"不征税" ? line.yhzcsm : QString();
}

/// 优惠政策类型: the policy that the rate implies, or else the line's exemption.
QString policy_type(const MainRow& line, const Decimal& rate, std::span<const Decimal> simple_rates)
{
    static const Decimal reduced_rate = 0.015_d;
    // The rate comes before the exemption: a line marked 免税 whose rate is in the list still gets
    // 简易征收.
    if (std::ranges::find(simple_rates, rate) != simple_rates.end())
        return QStringLiteral("简易征收");
    if (rate == reduced_rate)
        return QStringLiteral("按5%简易征收减按1.5%计证"); // spelt with 证, not 征
    return exemption(line);
}

SheetRow item_list_row(const MainRow& line, const Settings& settings)
{
    // Unlike the list in `detail_row`, this one lacks 5 %. A 5 % line is therefore 简易征收 in the
    // batch workbook, while here it can only show an exemption.
    static const std::array simple_rates{0.01_d, 0.03_d};
    const ShownFigures figures = shown_figures(line, settings);
    // An exempt line is shown with the rate 0 whatever its own rate is. As 0 matches none of the
    // policy rates, `policy_type` then returns the exemption.
    const Decimal rate = exemption(line).isEmpty() ? Decimal(line.slv) : Decimal(0);
    return {line.spmc,
            line.spbm,
            line.ggxh,
            line.jldw,
            figures.sl,
            figures.dj,
            figures.je,
            stored_number(rate),
            figures.zk.is_zero() ? Value() : stored_number(figures.zk),
            policy_type(line, rate, simple_rates)};
}

SheetRow detail_row(const QString& serial, const MainRow& line, const Settings& settings)
{
    static const std::array simple_rates{0.01_d, 0.03_d, 0.05_d};
    const ShownFigures figures = shown_figures(line, settings);
    const QString yhzclx = policy_type(line, line.slv, simple_rates);
    // The yes or no comes from the policy text in the next cell, so the two cannot disagree. Here
    // the line's own rate is kept for exempt lines, and a zero discount is written as a figure,
    // not left empty.
    return {serial,
            line.spmc,
            line.spbm,
            line.ggxh,
            line.jldw,
            figures.sl,
            figures.dj,
            figures.je,
            stored_number(line.slv),
            stored_number(figures.zk),
            yes_or_no(!yhzclx.isEmpty()),
            yhzclx,
            Value()};
}

bool is_natural_person(const MainRow& buyer, const Settings& settings)
{
    // Without a tax number, only an ordinary platform invoice with a name of at most five
    // characters counts as a person's. Code points are counted because a rare character takes two
    // units in a QString and would otherwise count twice.
    if (buyer.gfsh.isEmpty())
        return settings.kplx == InvoiceType::platform_ordinary && buyer.gfmc.toUcs4().size() <= 5;
    // With a tax number, neither the name nor the invoice type matters.
    return TaxNumberChecker::check_id_card(buyer.gfsh);
}

/// A small-scale taxpayer who charges 3 % must say why it is not the reduced 1 %.
QString slv_reason(DocumentLines document, const Settings& settings)
{
    if (settings.qylx == TaxpayerType::small_scale && has_three_percent_line(document))
        return "因为实际经营业务需要，放弃享受减按1%征收率征收增值税政策。";
    return {};
}

SheetRow invoice_row(const QString& serial, DocumentLines document, const Settings& settings)
{
    // The last line supplies the buyer, while the serial handed in was built from the first line's
    // number.
    const MainRow& buyer = document.back();
    const auto [gfdz, gfdh] = split_address(buyer.gfdzdh);
    const auto [gfyh, gfzh] = split_bank(buyer.gfyhzh);

    // One cell for each column from A to X. `set` turns the letter into an index, A to 0 and X to
    // 23, so a letter after X would lie outside the row. Columns that are not set keep an empty
    // value.
    SheetRow row(24);
    const auto set = [&row](char column, const QString& text) { row[column - 'A'] = text; };
    set('A', serial);
    set('B', settings.kplx == InvoiceType::platform_special ? "增值税专用发票" : "普通发票");
    set('D', yes_or_no(settings.djlx == PriceType::tax_inclusive));
    set('F', buyer.gfmc);
    set('H', buyer.gfsh);
    set('I', gfdz);
    set('J', gfdh);
    set('K', gfyh);
    set('L', gfzh);
    set('M', buyer.bz);
    set('R', buyer.email);
    set('X', slv_reason(document, settings));
    // A purchase always counts as bought from a person, with the identity card as the document in
    // G, and leaves N empty. Column C may be replaced later by `write_qd_excel`, if the batch has
    // a kind of special business.
    if (settings.is_purchase()) {
        set('C', "农产品收购");
        set('E', yes_or_no(true));
        set('G', "居民身份证");
    } else {
        set('E', yes_or_no(is_natural_person(buyer, settings)));
        set('N', yes_or_no(!gfyh.isEmpty() || !gfzh.isEmpty()));
    }
    return row;
}

} // namespace

std::vector<SheetRow> item_list_rows(std::span<const MainRow> lines, const Settings& settings)
{
    std::vector<SheetRow> rows;
    for (const MainRow& line : lines)
        rows.push_back(item_list_row(line, settings));
    return rows;
}

// Leaves `business_data` empty; `gen_qd_excel` fills it from the full template, with the same
// prefix.
BatchRows batch_rows(std::span<const MainRow> lines, const Settings& settings, const QString& djh_prefix)
{
    BatchRows rows;
    for (const DocumentLines document : documents_of(lines)) {
        const QString serial = document_serial(djh_prefix, document.front().djh);
        rows.invoice_data.push_back(invoice_row(serial, document, settings));
        for (const MainRow& line : document)
            rows.detail_data.push_back(detail_row(serial, line, settings));
    }
    return rows;
}

} // namespace teskar
