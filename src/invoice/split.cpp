#include "invoice/split.h"

#include "base/error.h"
#include "base/text.h"
#include "invoice/document_sums.h"
#include "invoice/special_levies.h"
#include "invoice/split_rest.h"

namespace teskar {
namespace {

/// No sale comes near this. An account number in the amount column does, and would fill the memory.
constexpr int max_pieces_per_line = 1'000'000;

/// Fills invoices, one after the other, with the lines it is given.
class Splitter {
public:
    Splitter(const SplitRules& rules, std::size_t expected_rows) : rules_(rules), limit_(my_round(rules.fpsx))
    {
        new_data_.reserve(expected_rows);
    }

    void place(MainRow line);
    /// Whatever comes next goes on a new invoice.
    void close_invoice();
    std::vector<MainRow> take_rows() { return std::move(new_data_); }

private:
    bool is_empty() const { return c_xh_ == 1; }
    bool fits(const MainRow& row) const { return c_fpje_ + net_amount(row) < rules_.fpsx; }
    bool stays_within_limit(const MainRow& row) const { return c_fpje_ + net_amount(row) <= limit_; }

    void write_new_data(MainRow row);
    void cut(const MainRow& line);
    bool place_piece(SplitRest& rest);
    bool fill_invoice(SplitRest& rest, MainRow last);
    void give_up_invoice(const MainRow& line);

    const SplitRules& rules_;
    const Decimal limit_; ///< `fpsx` without the noise of the doubles that it was formed in
    std::vector<MainRow> new_data_;
    qint64 c_id_ = 1;
    int n_djh_ = 1;  ///< the number of the open invoice
    int c_xh_ = 1;   ///< its next line number
    Decimal c_fpje_; ///< its net amount so far
};

void Splitter::place(MainRow line)
{
    const bool includes_tax = rules_.djlx == PriceType::tax_inclusive;
    const Decimal& discount = includes_tax ? line.hszk : line.zk;
    line.zklv = discount > 0 ? discount / (includes_tax ? line.hsje : line.je) : 0;

    // A discount is a line of its own, and must follow its goods on the same invoice.
    if (has_discount(line) && c_xh_ >= rules_.cflj_max_row)
        close_invoice();
    // The next invoice may hold the whole of a line that cannot be cut.
    while (!fits(line) && !SplitRest::can_cut(line, rules_))
        give_up_invoice(line);
    if (fits(line))
        write_new_data(std::move(line));
    else
        cut(line);
}

void Splitter::close_invoice()
{
    if (is_empty())
        return;
    ++n_djh_;
    c_xh_ = 1;
    c_fpje_ = 0;
}

void Splitter::write_new_data(MainRow row)
{
    row.id = c_id_++;
    row.djh = QString::number(n_djh_);
    row.xh = c_xh_;
    c_fpje_ += net_amount(row);
    c_xh_ += row.zk.is_zero() ? 1 : 2;
    new_data_.push_back(std::move(row));
    if (c_xh_ > rules_.cflj_max_row)
        close_invoice();
}

void Splitter::cut(const MainRow& line)
{
    refuse_special_levy(line, Treatment::splitting);
    SplitRest rest(line, rules_);
    for (int pieces = 1; !place_piece(rest); ++pieces)
        if (pieces == max_pieces_per_line)
            throw Refusal(fill("【拆分失败】购方“{}”的商品“{}”拆分出的发票超过{}张，请检查金额和发票上限。", line.gfmc,
                               line.spmc, max_pieces_per_line));
}

/// Places the last piece and returns true, or else finishes the open invoice.
bool Splitter::place_piece(SplitRest& rest)
{
    MainRow last = rest.last_piece();
    if (fits(last)) {
        write_new_data(std::move(last));
        return true;
    }
    if (rules_.cflj_mode == SplitMode::whole_quantity && c_fpje_ > 0) {
        // An invoice that has lines gets no fraction of a step.
        if (!rest.step_fits(rules_.fpsx - c_fpje_)) {
            give_up_invoice(last);
            return false;
        }
        if (rules_.is_small_no_chaifen && net_amount(rest.uncut()) < rules_.fpsx) {
            close_invoice();
            write_new_data(rest.uncut());
            return true;
        }
    }
    return fill_invoice(rest, std::move(last));
}

/// Cuts the piece that fills the open invoice. Returns true if the whole rest, `last`, went in after all.
bool Splitter::fill_invoice(SplitRest& rest, MainRow last)
{
    bool repriced = false;
    Decimal margin; // grows until the roundings no longer spoil the piece
    while (auto piece = rest.cut_piece(rules_.fpsx - c_fpje_ - margin, c_fpje_)) {
        const bool leaves_rest = rest.outlasts(*piece);
        if (leaves_rest && stays_within_limit(*piece)) {
            rest.remove(*piece);
            write_new_data(std::move(*piece));
            close_invoice();
            return false;
        }
        if (!leaves_rest && stays_within_limit(last)) {
            write_new_data(std::move(last));
            return true;
        }
        if (!leaves_rest && !std::exchange(repriced, true))
            rest.reprice();
        else
            margin += margin + 0.01_d;
    }
    give_up_invoice(last);
    return false;
}

/// Nothing of the line goes into the open invoice.
void Splitter::give_up_invoice(const MainRow& line)
{
    if (is_empty())
        throw Refusal(fill("【拆分失败】购方“{}”的商品“{}”无法拆分到发票上限{}元以内，请检查数量、单价和发票上限。",
                           line.gfmc, line.spmc, limit_));
    ++c_id_;
    close_invoice();
}

} // namespace

std::vector<MainRow> chaifen(std::span<const MainRow> lines, const SplitRules& rules)
{
    Splitter splitter(rules, lines.size());
    for (const MainRow* former = nullptr; const MainRow& line : lines) {
        if (former && (line.gfmc != former->gfmc || line.djh != former->djh))
            splitter.close_invoice();
        splitter.place(line);
        former = &line;
    }
    return splitter.take_rows();
}

} // namespace teskar
