#include "window/figure_delegate.h"

namespace teskar {

QString FigureDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // A view by itself keeps six digits, and shows the quantity 12345.678 as 12345.7.
    if (value.type() == QVariant::Double)
        return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return QStyledItemDelegate::displayText(value, locale);
}

void FigureDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Right-aligned, a price too long for its cell would lose its leading digits rather than its last places.
    constexpr int margins = 6;
    if (option->fontMetrics.horizontalAdvance(option->text) + margins > option->rect.width())
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace teskar
