#include "window/preview_table_model.h"

#include "base/console.h"
#include "base/error.h"
#include "base/value.h"
#include "window/money_text.h"

namespace teskar {
namespace {

QVariant money_cell(const QVariant& value)
{
    if (const auto amount = two_decimals(value))
        return *amount;
    const QString text = value.toString();
    if (text.isEmpty() || text.contains('*'))
        return text;

    // A painting view has nobody to report to: what cannot be shown as money leaves its cell empty.
    QVariant cell;
    guarded(
        "{}\n{trace}", [&] { cell = text2decimal(text).quantize(2, Rounding::half_even).plain_text(); }, print_line);
    return cell;
}

} // namespace

PreviewTableModel::PreviewTableModel() : FullTableModel("preview")
{
    const QStringList captions{"id", "项目名称", "规格型号", "计量单位", "数量", "单价", "金额", "税率", "税额"};
    for (int column = 0; column < captions.size(); ++column)
        setHeaderData(column, Qt::Horizontal, captions[column]);
    setSort(id, Qt::AscendingOrder);
    setEditStrategy(OnFieldChange);
}

QVariant PreviewTableModel::data(const QModelIndex& index, int role) const
{
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        const auto side = column < jldw ? Qt::AlignLeft : column == jldw ? Qt::AlignHCenter : Qt::AlignRight;
        return static_cast<int>(side | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const QVariant value = FullTableModel::data(index, role);
    return column == je || column == se ? money_cell(value) : value;
}

} // namespace teskar
