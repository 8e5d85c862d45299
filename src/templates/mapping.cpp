#include "templates/mapping.h"

#include "base/error.h"
#include "base/text.h"

namespace teskar {
namespace {

void require_field(const Mapping& mapping, size_t index)
{
    if (!mapping[index].is_set())
        throw Refusal(fill("{}是必填项目，列标题和固定值不能同时为空。\n解决办法：设置对应的列标题或固定值。",
                           main_fields[index].caption));
}

/// Qt spells the character \u4e00 as \x{4e00}.
QString with_qt_escapes(const QString& pattern)
{
    // Every escape is matched, so that the second backslash of a pair never starts one.
    static const QRegularExpression escape(R"(\\(?|u([0-9a-fA-F]{4})|U([0-9a-fA-F]{8})|.))");
    QString translated;
    int done = 0;
    for (auto matches = escape.globalMatch(pattern); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(1).isEmpty())
            continue;
        translated += pattern.mid(done, match.capturedStart() - done) + "\\x{" + match.captured(1) + '}';
        done = match.capturedEnd();
    }
    return translated + pattern.mid(done);
}

} // namespace

PriceFields PriceFields::of(PriceType price_type)
{
    if (price_type == PriceType::tax_inclusive)
        return {field_index("hsdj"), field_index("hsje")};
    return {field_index("dj"), field_index("je")};
}

std::optional<QString> check_mapping(const Mapping& mapping, const Settings& settings)
{
    const auto [price, amount] = PriceFields::of(settings.djlx);
    if (int(mapping[price].is_set()) + int(mapping[field_index("sl")].is_set()) + int(mapping[amount].is_set()) < 2)
        throw Refusal(fill("当前单价类型为：{}，对应的：单价，数量，金额标题列，必须三选二，否则无法正常计算。",
                           choice_text(settings.djlx)));
    require_field(mapping, field_index("spmc"));
    if (!settings.is_match_slv)
        require_field(mapping, field_index("slv"));

    if (!settings.is_cflj && mapping[field_index("djh")].title.isEmpty())
        return "对应标题未填写单据号，请勾选拆分累加。";
    return std::nullopt;
}

FieldPattern::FieldPattern(const QString& pattern, const MainField& field)
    : pattern_(pattern), field_(field), compiled_(regex(with_qt_escapes(pattern)))
{
    if (!compiled_.isValid())
        refuse(compiled_.errorString());
}

QString FieldPattern::removed_from(const QString& text) const
{
    QString kept;
    int done = 0;
    bool ends_empty = false;
    auto matches = compiled_.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        kept += QStringView(text).mid(done, match.capturedStart() - done);
        done = match.capturedEnd();
        ends_empty = match.capturedLength() == 0 && done == text.size();
    }
    // The iterator ends at an error as it ends after the last match, and only its validity tells the two apart. After
    // an empty match at the end, it is invalid too, since it has looked for the next one beyond the end.
    if (!matches.isValid() && !ends_empty)
        refuse(fill("在“{}”中查找时，正则引擎出错而中止（例如超出了回溯次数的限制）。", text));
    return kept += QStringView(text).mid(done);
}

void FieldPattern::refuse(const QString& reason) const
{
    throw Refusal(fill("“{}”列的正则“{}”不正确，请修改后，重新导入。\n原因：{}", field_.caption, pattern_, reason));
}

} // namespace teskar
