#include "invoice/calculate.h"
#include "invoice/document_sums.h"
#include "invoice/tax_repair.h"
#include "line_notation.h"
#include "support/recording_sink.h"

#include <random>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// At 13 %, this line carries one cent less tax than its amount of 88.50 calls for.
constexpr auto hundred = "sl=1 hsdj=100.00";

std::vector<MainRow> priced(const Settings& settings, int count, const char* line, const QStringList& then = {})
{
    auto lines = lines_of(then);
    lines.insert(lines.begin(), static_cast<std::size_t>(count), line_of(line));
    calculate(lines, settings);
    return lines;
}

Decimal total_of(std::span<const MainRow> lines)
{
    Decimal total;
    for (const MainRow& line : lines)
        total += line.hsje;
    return total;
}

void expect_sound_repair(std::vector<MainRow> lines, Software kprj)
{
    const auto before = lines;
    RecordingSink sink;
    repair_tax_differences(lines, kprj, sink);

    EXPECT_THAT(sink.messages, IsEmpty());
    EXPECT_EQ(total_of(lines), total_of(before));
    EXPECT_LE(tax_difference(lines).abs(), kprj == Software::hangxin ? 1.27_d : 1.12_d);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const MainRow& line = lines[i];
        ASSERT_EQ(my_round(line.je) + line.se, line.hsje) << i;
        ASSERT_GT(line.je * before[i].je, 0) << i;
        ASSERT_TRUE(line.zk.is_zero() || line.je == before[i].je || line.je > line.zk) << i;
        if (line.sl.is_zero())
            continue;
        ASSERT_EQ(my_round(line.sl * line.dj), my_round(line.je)) << i;
        ASSERT_EQ(my_round(line.sl * line.hsdj), line.hsje) << i;
    }
}

TEST(TaxRepair, MeetsTheLimitAndKeepsTheTotal)
{
    const struct {
        const char* software;
        int count;
        const char* line;
        QStringList then;
    } cases[] = {
        {"百望", 128, hundred, {}},
        {"航信", 128, hundred, {}},
        {"百望", 120, "sl=1000 hsdj=0.10", {}},
        {"百望", 300, hundred, {"sl=1 hsdj=1.00"}},
        {"百望", 120, hundred, {"sl=1 hsdj=1.00"}},
        {"Ukey", 300, hundred, {"sl=1 hsdj=10.00 zklv=0.9", "sl=1 hsdj=10.00 zklv=1"}},
        {"百望", 130, "hsje=100.00", {}},
        {"百望", 300, "sl=-1 hsdj=100.00", {"sl=1 hsdj=-1.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.software << ' ' << c.count << " of " << c.line << ' ' << c.then.join(';'));
        const Settings settings(config_of(c.software));
        const auto lines = priced(settings, c.count, c.line, c.then);
        ASSERT_GE(tax_difference(lines).abs(), 1.13_d);
        expect_sound_repair(lines, settings.kprj);
    }
}

TEST(TaxRepair, CopesWithAnyTailOfSmallLines)
{
    std::mt19937 random(5);
    for (int list = 0; list < 100; ++list) {
        SCOPED_TRACE(list);
        QStringList tail;
        for (auto n = random() % 60; n > 0; --n)
            tail << "sl=1 hsdj=" + (Decimal(random() % 150 + 1) / 100).text();
        const Settings settings(config_of(list % 2 ? "百望" : "航信"));
        expect_sound_repair(priced(settings, 130 + 3 * list, hundred, tail), settings.kprj);
    }
}

TEST(TaxRepair, BeginsAtEachSoftwaresLimitAndStopsJustUnderIt)
{
    const struct {
        const char* software;
        int count;
        QStringList then;
        Decimal difference;
    } cases[] = {
        {"航信", 127, {}, 1.27_d},
        {"航信", 128, {}, 1.26_d},
        {"百望", 112, {}, 1.12_d},
        {"百望", 113, {}, 1.11_d},
        {"百望", 128, {"djh=2 hsje=105 slv=0.015"}, 1.28_d},
        {"百望", 128, {"djh=2 hsje=105 kce=5"}, 1.28_d},
    };
    for (const auto& c : cases) {
        const Settings settings(config_of(c.software));
        auto lines = priced(settings, c.count, hundred, c.then);
        RecordingSink sink;
        repair_tax_differences(lines, settings.kprj, sink);
        EXPECT_EQ(tax_difference(documents_of(lines).front()), c.difference) << c.software << ' ' << c.count;
    }
}

TEST(TaxRepair, WarnsWhenNoLineCanRestoreTheTotal)
{
    auto lines = priced(Settings(config_of("百望")), 120, "djh=7 sl=1 hsdj=100.00 zklv=1", {"djh=8 hsje=113"});
    RecordingSink sink;
    repair_tax_differences(lines, Software::baiwang, sink);
    EXPECT_THAT(sink.texts(), ElementsAre("单据号7恢复含税金额，超过范围，没有调整完毕。"));
    expect_line(lines.back(), "hsje=113.00");
}

} // namespace
} // namespace teskar::test
