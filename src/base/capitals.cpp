#include "base/capitals.h"

#include "base/console.h"
#include "base/error.h"
#include "base/text.h"

namespace teskar {
namespace {

constexpr int max_integer_digits = 16;

struct Numerals {
    QString digits;
    QString units; ///< by position, from the ones upward

    QChar word(QChar digit) const { return digits[digit.digitValue()]; }
    QChar zero() const { return digits[0]; }
};

Numerals numerals_for(const CapitalsOptions& options)
{
    const QString yuan = options.classical.value_or(options.capital) ? "元" : "圆";
    if (options.capital)
        return {"零壹贰叁肆伍陆柒捌玖", yuan + "拾佰仟万拾佰仟亿拾佰仟万拾佰仟"};
    return {"〇一二三四五六七八九", yuan + "十百千万十百千亿十百千万十百千"};
}

/// Puts the words of the whole yuan in front of `words`. `haszero`: a zero digit needs no word just now.
QString with_yuan(QString words, const QString& digits, bool haszero, const Numerals& numerals)
{
    for (int position = 0; position < digits.size(); ++position) {
        const QChar digit = digits[digits.size() - 1 - position];
        // A group of four zeros has no 万 after 亿.
        if (position == 8 && words.startsWith(numerals.units[4]))
            words.remove(0, 1);
        if (digit == '0' && !haszero)
            words.prepend(numerals.zero());
        if (digit != '0' || position % 4 == 0)
            words.prepend(numerals.units[position]);
        if (digit != '0')
            words.prepend(numerals.word(digit));
        haszero = digit == '0';
    }
    return words;
}

} // namespace

QString cncurrency(const Decimal& value, const CapitalsOptions& options)
{
    const Decimal amount = value.quantize(2, Rounding::half_even);
    const QString lead = QString(options.prefix ? "人民币" : "") + (amount < 0 ? "负" : "");
    const QString text = amount.abs().plain_text();
    const QString yuan = text.chopped(3);
    if (yuan.size() > max_integer_digits)
        throw Error("金额太大了，不知道该怎么表达。");

    const Numerals numerals = numerals_for(options);
    if (amount.is_zero())
        return lead + numerals.zero() + numerals.units[0];

    const QChar jiao = text[text.size() - 2];
    const QChar fen = text.back();
    QString words = fen == '0' ? QString("整") : numerals.word(fen) + QString("分");
    if (jiao != '0')
        words.prepend(numerals.word(jiao) + QString("角"));
    if (yuan == "0")
        return lead + words;
    if (jiao == '0' && fen != '0')
        words.prepend(numerals.zero());
    return lead + with_yuan(words, yuan, jiao == '0', numerals);
}

QString cncurrency(const QString& value, const CapitalsOptions& options)
{
    if (trim(value).isEmpty())
        throw Error("金额为空（InvalidOperation）。");
    return cncurrency(text2decimal(value), options);
}

QString cncurrency(double value, const CapitalsOptions& options)
{
    print_line("浮点数金额可能带有精度误差，请改用文本或十进制数。由此类误差造成的损失，软件作者不承担责任。");
    // Sixty places hold the exact value of any double that can round to a cent.
    return cncurrency(QString::number(value, 'f', 60), options);
}

} // namespace teskar
