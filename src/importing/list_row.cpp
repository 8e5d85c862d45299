/*
 * Fills a line of a sales list from its cells, sets its tax flags and tidies its texts.
 */
#include "importing/list_row.h"

#include "base/text.h"
#include "codes/tax_rates.h"

namespace teskar {

void ListRow::set(const MainField& field, const Value& value)
{
    const double* number = std::get_if<double>(&value);
    // The rate goes to its own member and leaves slv blank for the checks. The price dj is stored
    // by way of as_stored_text, the other figures by as_stored. A value that is not a number
    // leaves a figure blank.
    if (field.text)
        this->*field.text = value_text(value);
    else if (field.figure == &MainRow::slv)
        rate = value;
    else if (field.figure == &MainRow::dj)
        dj = number ? Figure(as_stored_text(*number)) : Figure();
    else if (field.figure)
        this->*field.figure = number ? Figure(as_stored(Decimal::from_double(*number))) : Figure();
}

bool ListRow::says_exempt() const
{
    const QString* text = std::get_if<QString>(&rate);
    return text && *text == exempt_text;
}

void ListRow::mark_exempt()
{
    syyhzcbz = "1";
    lslbz = "1";
    yhzcsm = exempt_text;
    rate = 0.0;
}

// Unlike mark_exempt, this leaves the rate as it is.
void ListRow::mark_one_percent()
{
    syyhzcbz = "1";
    lslbz.clear();
    yhzcsm.clear();
}

QString cleaned_text_of(const MainField& field, const QString& cell)
{
    return field.text == &MainRow::email ? replace_special_word_parted(cell) : replace_special_word(cell);
}

QString without_category(QString goods_name)
{
    // The second asterisk is optional: "*食品*苹果" and "*苹果" both become "苹果". In "A*B" nothing
    // matches at the start, so nothing is removed.
    static const QRegularExpression prefix = regex(R"(^\s*\*(?:.*?\*)?)");
    if (goods_name.contains('*'))
        goods_name.remove(0, prefix.match(goods_name).capturedLength());
    return goods_name;
}

} // namespace teskar
