#include "base/cell.h"

#include "base/decimal.h"
#include "base/text.h"

#include <cmath>

namespace teskar {
namespace {

/// Takes off the noise that a spreadsheet's sums leave behind: 0.1 + 0.2 becomes 0.3.
double to_12_places(double number)
{
    return number == std::trunc(number) ? number : read_double(fixed_text(number, 12)).value();
}

Value convert(QString text, CellType aim_type)
{
    if (text.contains(QChar::ByteOrderMark))
        text.remove(QChar::ByteOrderMark);
    text = trim(text);
    if (aim_type == CellType::integer) {
        const auto integer = read_integer(text);
        return integer ? Value(*integer) : Value();
    }
    if (aim_type == CellType::text || text.isEmpty())
        return text;

    text.remove(',');
    const bool percent = text.endsWith('%');
    const auto number = read_double(percent ? text.chopped(1) : text);
    if (!number)
        return {};
    return percent ? *number / 100 : to_12_places(*number);
}

Value convert(double number, CellType aim_type)
{
    if (!std::isfinite(number))
        return {};
    if (aim_type == CellType::number)
        return to_12_places(number);
    if (aim_type == CellType::integer)
        return std::abs(number) < 0x1p63 ? Value(static_cast<qint64>(number)) : Value();
    if (number == 0)
        return QString('0');
    return number == std::trunc(number) ? fixed_text(number, 0) : double_text(number);
}

Value convert(qint64 integer, CellType aim_type)
{
    if (aim_type == CellType::text)
        return QString::number(integer);
    return aim_type == CellType::number ? Value(static_cast<double>(integer)) : Value(integer);
}

Value convert(std::monostate /*absent*/, CellType /*aim_type*/)
{
    return QString();
}

} // namespace

Value cell2type(const Value& value, CellType aim_type)
{
    return std::visit([aim_type](const auto& held) { return convert(held, aim_type); }, value);
}

QString cell_text(const Value& value)
{
    return value_text(cell2type(value, CellType::text));
}

QString cell_digits(const Value& value)
{
    const double* number = std::get_if<double>(&value);
    return number && std::isfinite(*number) && std::abs(*number) >= 1e16 ? Decimal::from_double(*number).plain_text()
                                                                         : cell_text(value);
}

} // namespace teskar
