#include "customers/paste_scores.h"

#include "base/text.h"

#include <algorithm>

namespace teskar {

int bank_point(const QString& text)
{
    static const QRegularExpression branch_and_blank = regex("(支行|分行|营业部|分理处) ");
    static const QRegularExpression branch = regex("支行|分行|营业部|分理处");
    static const QRegularExpression account_ending = regex(R"(\d{12}$)");

    int tenths = text.contains("银行") ? 5 : 0;
    if (text.contains(branch))
        tenths += text.contains(branch_and_blank) ? 5 : 3;
    if (tenths > 0 && text.contains(account_ending))
        tenths += 5;
    return tenths;
}

int address_point(const QString& text)
{
    static const QStringList labels =
        QString("市 区 开发区 工业园 县 乡 镇 村 大街 街道 大道 路 号 弄 # 小区 社区 大院 院 幢 栋 楼 单元 层 室")
            .split(' ');
    // A mobile number, a fixed line with its area code and extension, or a 400 or 800 service number.
    static const QRegularExpression telephone_ending =
        regex(R"(((1\d{10})|((0\d{2,3})?[\-—]*[1-9]\d{5,7}(?:[\-—转]\d{1,4})?)|([48]0{2}\d{7}))$)");

    const auto found = std::ranges::count_if(labels, [&](const QString& label) { return text.contains(label); });
    // All the labels together are worth three points.
    const int tenths = qRound(30.0 * static_cast<double>(found) / labels.size());
    return found > 0 && text.contains(telephone_ending) ? tenths + 3 : tenths;
}

} // namespace teskar
