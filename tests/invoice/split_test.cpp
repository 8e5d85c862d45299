#include "base/text.h"
#include "invoice/calculate.h"
#include "invoice/document_sums.h"
#include "invoice/line_notation.h"
#include "invoice/split.h"

#include <random>

namespace teskar::test {
namespace {

/// The lines as the split meets them: priced, and back from the table.
std::vector<MainRow> priced(std::vector<MainRow> lines, const Settings& settings)
{
    calculate(lines, settings);
    for (MainRow& line : lines)
        line = as_stored(line);
    return lines;
}

std::vector<MainRow> split(const Config& config, const QStringList& lines)
{
    const Settings settings(config);
    return chaifen(priced(lines_of(lines, "gfmc=甲 djh=7 spmc=煤"), settings), SplitRules(settings));
}

/// `columns` reads "sl=285,285,30 djh=1,2,3". Figures compare by value: the table drops their trailing zeros.
void expect_columns(std::vector<MainRow> rows, const QString& columns)
{
    for (MainRow& row : rows)
        row = as_stored(row);
    for (const QString& item : columns.split(' ')) {
        const QString name = item.section('=', 0, 0);
        EXPECT_EQ(name + '=' + column_of(rows, name), item);
    }
}

TEST(Split, CutsALineAsItsModeSays)
{
    const struct {
        const char* choices;
        QStringList lines;
        const char* columns;
    } cases[] = {
        {"航信", {"sl=600 hsdj=395.50"}, "sl=285,285,30 hsje=112717.5,112717.5,11865 djh=1,2,3 xh=1,1,1"},
        {"百望", {"sl=1 hsdj=135600"}, "sl=0.8,0.2 je=96000,24000 se=12480,3120 hsje=108480,27120"},
        {"百望", {"sl=1 hsdj=33900", "sl=10 hsdj=11300"}, "sl=1,6,4 djh=1,1,2 xh=1,2,1"},
        {"百望 数量1位", {"sl=1 hsdj=33900", "sl=10 hsdj=11300"}, "sl=1,6.9,3.1"},
        {"百望", {"sl=1 hsdj=107350", "sl=3 hsdj=11300"}, "sl=1,3 djh=1,2"},
        {"百望", {"sl=1 hsdj=67800", "sl=5 hsdj=11300"}, "sl=1,3,2 djh=1,1,2"},
        {"百望 原数模式", {"sl=1 hsdj=67800", "sl=5 hsdj=11300", "sl=1 hsdj=1"}, "sl=1,5,1 djh=1,2,2 xh=1,1,2"},
        {"百望", {"sl=20 hsdj=11300 hszk=11300"}, "sl=10,10 je=100000,100000 zk=5000,5000 hszk=5650,5650"},
        {"百望 数量模式", {"sl=600 hsdj=395.50"}, "sl=285,285,30 se=12967.5,12967.5,1365"},
        {"百望 数量模式",
         {"sl=600 hsdj=395.50 hszk=23730"},
         "je=109999.99,100000.01 zk=11000,10000 hszk=12430,11300 hsje=124299.99,113000.01"},
        {"百望 单价模式",
         {"sl=1000 hsje=282500"},
         "sl=1000,1000,1000 je=99999.98,99999.98,50000.04 dj=99.99998,99.99998,50.00004 "
         "hsdj=112.9999774,112.9999774,56.5000452 se=13000,13000,6500"},
        {"百望 单价模式",
         {"sl=1000 hsje=282500 hszk=28250"},
         "je=111111.08,111111.08,27777.84 hszk=12555.55,12555.55,3138.9"},
        {"航信 不含税",
         {"sl=40 dj=3333.3355"},
         "sl=29,11 je=96666.7295,36666.69 dj=3333.3355,3333.335454545454545454545455 se=12566.67,4766.67"},
        {"百望 不含税", {"sl=43 dj=3333.3355"}, "sl=29,14 je=96666.73,46666.7 hsje=109233.4,52733.37"},
        {"百望 不含税", {"sl=20 dj=10000 zk=10000"}, "sl=10,10 zk=5000,5000 hszk=5650,5650"},
        {"百望 不含税 数量模式", {"sl=1 dj=40000", "sl=300 dj=800"}, "sl=1,74,124,102 djh=1,1,2,3"},
        {"不含税 单价模式", {"sl=10 je=250000"}, "je=99999.98,99999.98,50000.04 se=13000,13000,6500.01"},
        {"不含税 单价模式",
         {"sl=10 je=250000 zk=25000"},
         "je=111111.08,111111.08,27777.84 zk=11111.11,11111.11,2777.78"},
        {"不含税", {"sl=1 dj=99999.98"}, "sl=1"},
        {"不含税 单价模式", {"sl=-2 dj=-60000"}, "sl=-2,-2 je=99999.98,20000.02"},
        // The last cent is a piece too.
        {"不含税 单价模式", {"sl=1 je=199999.97"}, "je=99999.98,99999.98,0.01"},
        // The ideal quantity is "0.5", or "3": no leading part of it will do.
        {"不含税", {"sl=1 dj=199999.98"}, "sl=0.5,0.5 je=99999.99,99999.99"},
        {"不含税 数量模式", {"sl=4 dj=33333.33"}, "sl=3,1"},
        // A full invoice gets no empty piece.
        {"不含税 单价模式", {"sl=1 je=99999.98", "sl=1 je=5"}, "je=99999.98,5 djh=1,2"},
    };
    for (const auto& [choices, lines, columns] : cases) {
        SCOPED_TRACE(fill("{}: {}", choices, lines.join("; ")));
        expect_columns(split(config_of(choices), lines), columns);
    }
}

TEST(Split, FillsInvoicesWhenTheIdealQuantityIsWhole)
{
    Config config = config_of("不含税 数量模式");
    config.fp_up_per = 95;
    expect_columns(split(config, {"sl=2000 dj=100"}), "sl=950,950,100");
    config.djlx = PriceType::tax_inclusive;
    expect_columns(split(config, {"sl=30000 hsdj=5.65"}), "sl=19000,11000");
}

TEST(Split, StartsAnInvoiceForEachBuyerAndDocument)
{
    const auto rows = split(
        {}, {"sl=1 hsdj=10", "sl=1 hsdj=10 zk=1", "sl=1 hsdj=10", "sl=1 hsdj=10 djh=9", "sl=1 hsdj=10 djh=9 gfmc=乙"});
    expect_columns(rows, "djh=1,1,1,2,3 xh=1,2,4,1,1");
}

TEST(Split, CountsDiscountLinesAgainstTheLineCap)
{
    Config config = config_of("收购");
    config.cflj_max_row = 3;
    const QString plain = "sl=1 hsdj=10";
    expect_columns(split(config, {plain, plain, plain, plain}), "djh=1,1,1,2");
    expect_columns(split(config, {plain, plain, plain + " zk=1", plain, plain}), "djh=1,1,2,2,3 xh=1,2,1,3,1");
    expect_columns(split(config, {"sl=15 hsdj=11300 zk=100", plain, plain}), "djh=1,2,2,3 xh=1,1,3,1");
}

// Each of these once passed the limit, lost or made a cent, divided by zero or left a negative discount.
TEST(Split, KeepsTheLimitAndEveryCentWhereItOnceFailed)
{
    Config small_limit = config_of("不含税 数量模式");
    small_limit.fp_bb = 0.1;
    small_limit.fp_up_per = 98;
    Config cap_of_100;
    cap_of_100.cflj_max_row = 100;
    const QStringList hundred_lines = QVector<QString>(100, "sl=1 hsdj=100.00").toList();
    const struct {
        Config config;
        QStringList lines;
    } cases[] = {
        {{}, hundred_lines + QStringList{"sl=2000000 hsdj=0.10"}},
        {cap_of_100, hundred_lines.mid(1) + QStringList{"sl=1 hsdj=100.00 hszk=1", "sl=1 hsdj=100.00"}},
        {config_of("百望 含税倒算 数量2位"), {"sl=1 hsje=435999.93 slv=0.09"}},
        {small_limit, {"sl=698 dj=5.64 zklv=0.0001"}},
        {config_of("航信 不含税 数量模式"), {"sl=3 dj=133333.33 zklv=0.5"}},
    };
    for (const auto& [config, lines] : cases) {
        SCOPED_TRACE(fill("{} lines, the last {}", lines.size(), lines.back()));
        const Settings settings(config);
        const std::vector<MainRow> before = priced(lines_of(lines, "gfmc=甲 djh=7 spmc=煤"), settings);
        std::vector<MainRow> rows = chaifen(before, SplitRules(settings));
        for (MainRow& row : rows)
            row = as_stored(row);

        const auto cents = [](const std::vector<MainRow>& of, Figure MainRow::*amount) {
            Decimal sum;
            for (const MainRow& line : of)
                sum += my_round(line.*amount);
            return sum;
        };
        const bool with_tax = config.djlx == PriceType::tax_inclusive;
        for (Figure MainRow::*kept :
             {with_tax ? &MainRow::hsje : &MainRow::je, with_tax ? &MainRow::hszk : &MainRow::zk})
            EXPECT_EQ(cents(rows, kept), cents(before, kept));
        for (const auto document : documents_of(rows)) {
            EXPECT_LE(net_amount(document), settings.fp_up);
            const auto discounted =
                std::ranges::count_if(document, [](const MainRow& row) { return !row.zk.is_zero(); });
            EXPECT_LE(static_cast<int>(document.size() + discounted), config.cflj_max_row);
        }
        for (const MainRow& row : rows) {
            EXPECT_GT(row.je, 0);
            EXPECT_GE(row.zk, 0);
        }
    }
}

TEST(Split, RefusesWhatCannotBeCut)
{
    const auto refusal = [](const Config& config, const QString& line) {
        return error_of<Refusal>([&] { split(config, {line}); });
    };
    EXPECT_THAT(refusal({}, "sl=2 hsdj=105000 slv=0.015"), Holds("自动拆分累加"));
    EXPECT_THAT(refusal({}, "sl=2 hsdj=105000 kce=100"), Holds("自动拆分累加"));
    EXPECT_THAT(refusal({}, "sl=-2 hsdj=-105000"), Holds("无法拆分"));
    EXPECT_THAT(refusal({.fp_up_per = 0}, "sl=1 hsdj=1"), Holds("无法拆分"));
}

class RandomLists {
public:
    explicit RandomLists(unsigned seed) : engine_(seed) {}

    Config config()
    {
        return {.kprj = static_cast<Software>(below(3)),
                .djlx = static_cast<PriceType>(below(2)),
                .djsf = static_cast<PriceMethod>(below(3)),
                .fp_bb = one_of({0.1, 1.0, 10.0}),
                .fp_low_per = one_of({95.0, 95.0, 98.5, 100.0, 50.0}),
                .fp_up_per = one_of({100.0, 100.0, 99.99, 98.5, 98.0, 95.0}),
                .cflj_mode = static_cast<SplitMode>(below(7)),
                .cflj_max_row = one_of({2, 3, 8, 2000})};
    }

    /// The goods name of a line is its index.
    std::vector<MainRow> lines(const Config& config)
    {
        std::vector<MainRow> lines(1 + below(6));
        for (int i = 0, document = 1; MainRow & line : lines) {
            document += below(4) == 0 ? 1 : 0;
            line = {
                .djh = QString::number(document), .gfmc = fill("购方{}", document / 2), .spmc = QString::number(i++)};
            fill_figures(line, config);
        }
        return lines;
    }

private:
    int below(int end) { return static_cast<int>(engine_() % static_cast<unsigned>(end)); }
    template <class Choice>
    Choice one_of(std::initializer_list<Choice> choices)
    {
        return std::data(choices)[below(static_cast<int>(choices.size()))];
    }

    void fill_figures(MainRow& line, const Config& config)
    {
        const bool with_tax = config.djlx == PriceType::tax_inclusive;
        line.slv = one_of({0.13_d, 0.13_d, 0.09_d, 0.06_d, 0.04_d, 0.01_d, 0_d});

        // Most faults lie within cents of a whole number of invoices.
        const Decimal limit = Settings(config).fp_up;
        const Decimal near_limit = limit * (1 + below(4)) + 0.01_d * (below(9) - 4);
        const Decimal net =
            one_of({near_limit, limit * below(5000) / 1000, limit * below(1000) / 1000, 0.01_d * below(500)});
        const Decimal amount = my_round((with_tax ? net * (1 + line.slv) : net)) + 0.01_d;
        line.sl = one_of<Decimal>({1, 1 + below(10), 1 + below(3000), 0.001_d * (1 + below(90000))});

        const int kind = below(12);
        if (kind < 5)
            (with_tax ? line.hsdj : line.dj) = my_round(amount / line.sl, one_of({2, 4})) + 0.01_d;
        else
            (with_tax ? line.hsje : line.je) = kind == 5 ? -amount : amount;
        if (kind == 5)
            line.sl = -line.sl;
        else if (kind == 6 && below(3) == 0)
            line.sl = 0;
        else if (below(4) == 0)
            line.zklv = one_of({0.0001_d, 0.01_d * (1 + below(90)), 0.5_d, 1_d});
        else if (below(6) == 0)
            (with_tax ? line.hszk : line.zk) = my_round(amount * below(500) / 1000);
    }

    std::mt19937 engine_;
};

void expect_line_kept(const MainRow& line, const std::vector<MainRow>& pieces, const Config& config)
{
    const bool with_tax = config.djlx == PriceType::tax_inclusive;
    const auto amount = [&](const MainRow& row) { return my_round(with_tax ? row.hsje : row.je); };
    const auto discount = [&](const MainRow& row) { return my_round(with_tax ? row.hszk : row.zk); };
    Decimal amounts;
    Decimal discounts;
    Decimal quantity;
    for (const MainRow& piece : pieces) {
        amounts += amount(piece);
        discounts += discount(piece);
        quantity += piece.sl;
        EXPECT_TRUE(piece.zk >= 0 && piece.hszk >= 0);
        if (pieces.size() > 1) {
            EXPECT_TRUE(my_round(piece.je) > 0 && piece.sl > 0);
            EXPECT_LE(discount(piece), amount(piece));
        }
    }
    EXPECT_EQ(amounts, amount(line));
    EXPECT_EQ(discounts, discount(line));
    // The table keeps quantities as doubles.
    if (config.cflj_mode != SplitMode::unit_price) {
        EXPECT_LE((quantity - line.sl).abs(), line.sl.abs() * 1e-14_d);
    }
}

void expect_sound_invoices(std::span<const MainRow> rows, const Settings& settings)
{
    for (int number = 1; const auto invoice : documents_of(rows)) {
        EXPECT_EQ(invoice.front().djh, QString::number(number++));
        EXPECT_LE(net_amount(invoice), settings.fp_up);
        const auto discounts = std::ranges::count_if(invoice, [](const MainRow& row) { return row.zk != 0; });
        EXPECT_LE(std::ssize(invoice) + discounts, settings.cflj_max_row);
        EXPECT_TRUE(std::ranges::all_of(invoice, [&](const MainRow& row) { return row.gfmc == invoice[0].gfmc; }));
    }
}

// TESKAR_SPLIT_LISTS asks for a longer run.
TEST(Split, KeepsEveryCentAndLimitOnRandomLists)
{
    const int lists = std::max(3000, qEnvironmentVariableIntValue("TESKAR_SPLIT_LISTS"));
    int split_lists = 0;
    for (int seed = 0; seed < lists && !HasFailure(); ++seed) {
        SCOPED_TRACE(seed);
        RandomLists random(seed);
        const Config config = random.config();
        const Settings settings(config);
        std::vector<MainRow> lines;
        std::vector<MainRow> rows;
        try {
            lines = priced(random.lines(config), settings);
            rows = chaifen(lines, SplitRules(settings));
        } catch (const Refusal& refusal) {
            // Of priced lines, only one without a quantity may be beyond cutting.
            const auto amount_only = [](const MainRow& line) { return line.sl.is_zero(); };
            EXPECT_TRUE(lines.empty() || std::ranges::any_of(lines, amount_only)) << refusal.text();
            continue;
        }
        ++split_lists;

        std::vector<std::vector<MainRow>> pieces(lines.size());
        for (MainRow& row : rows)
            pieces[row.spmc.toUInt()].push_back(row = as_stored(row));
        for (std::size_t i = 0; i < lines.size(); ++i)
            expect_line_kept(lines[i], pieces[i], config);
        expect_sound_invoices(rows, settings);
    }
    RecordProperty("split_lists", split_lists);
    EXPECT_GT(split_lists, lists * 8 / 10);
}

} // namespace
} // namespace teskar::test
