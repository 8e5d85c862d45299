#include "base/encoding.h"
#include "base/gbk.h"
#include "base/text.h"
#include "frame/benchmark.h"

#include <QStringList>

#include <algorithm>

namespace teskar::test {
namespace {

constexpr int field_bytes = 200'000;

/// A 航信 record whose name is one field of about 200 KB, all of the piece, in the encoding's bytes.
QByteArray record_with_field(const QString& piece, bool in_gbk)
{
    const QByteArray bytes = in_gbk ? encode_gbk(piece) : piece.toUtf8();
    return "1~~" + bytes.repeated(field_bytes / static_cast<int>(bytes.size())) + "~~91\r\n";
}

double seconds_to_read(const QByteArray& bytes)
{
    return seconds_of([&] { read_text(bytes); }, 5);
}

/// A field without blanks, digits or punctuation is one stretch, whose every character the judge prices beside its
/// neighbours: letters beyond ASCII, combining marks and the letters of other scripts must cost no more to weigh
/// than Chinese. The figure is the slowest of them in the encoding.
void read_fields_of_letters(benchmark::State& state, bool in_gbk)
{
    // The tables of the judge are built once, at the first reading.
    read_text("1~~北京~~");
    set_goal(state, 2,
             {fill("200 KB of Chinese in {}", in_gbk ? "GBK" : "UTF-8"),
              seconds_to_read(record_with_field("北京甲乙贸易有限公司", in_gbk))});
    const QStringList letters = {"é", "ə",       "\u0301", "e\u0301", "ü",  "Ж",  "λ", "ب",
                                 "א", "क\u093E", "ก",      "ა",       "가", "ア", "ß", "Ω"};
    for (auto _ : state) {
        double slowest = 0;
        for (const QString& piece : letters)
            if (!in_gbk || encode_gbk_whole(piece))
                slowest = std::max(slowest, seconds_to_read(record_with_field(piece, in_gbk)));
        set_figure(state, slowest);
    }
}

void read_long_fields_of_letters_in_utf8(benchmark::State& state)
{
    read_fields_of_letters(state, false);
}
TESKAR_BENCHMARK(read_long_fields_of_letters_in_utf8);

void read_long_fields_of_letters_in_gbk(benchmark::State& state)
{
    read_fields_of_letters(state, true);
}
TESKAR_BENCHMARK(read_long_fields_of_letters_in_gbk);

} // namespace
} // namespace teskar::test
