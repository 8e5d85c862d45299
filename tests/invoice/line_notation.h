#pragma once

#include "storage/main_row.h"
#include "storage/settings.h"
#include "support/testing.h"

#include <QStringList>

#include <algorithm>
#include <span>
#include <vector>

// Tables of cases write a line as "sl=3 hsdj=10.00", and settings by the texts of their choices, as "百望 不含税".
namespace teskar::test {

inline const MainField& field_named(const QString& name)
{
    const auto field = std::ranges::find_if(main_fields, [&](const MainField& each) { return name == each.name; });
    if (field == main_fields.end())
        throw Error("no such column: " + name);
    return *field;
}

/// The rate is 0.13 unless the notation gives one; "slv=" leaves it blank.
inline MainRow line_of(const QString& notation)
{
    MainRow line{.slv = 0.13_d};
    for (const QString& item : notation.split(' ', Qt::SkipEmptyParts)) {
        const MainField& field = field_named(item.section('=', 0, 0));
        const QString value = item.section('=', 1);
        if (field.text)
            line.*field.text = value;
        else
            line.*field.figure = value.isEmpty() ? Figure() : Figure(text2decimal(value));
    }
    return line;
}

/// Each line begins with what `common` says.
inline std::vector<MainRow> lines_of(const QStringList& notations, const QString& common = {})
{
    std::vector<MainRow> lines;
    for (const QString& notation : notations)
        lines.push_back(line_of(common + ' ' + notation));
    return lines;
}

inline QString column_text(const MainRow& line, const QString& name)
{
    const MainField& field = field_named(name);
    if (field.figure)
        return (line.*field.figure).is_blank() ? QString() : (line.*field.figure).text();
    return field.text ? line.*field.text : QString::number(line.xh);
}

/// One column of all lines, joined by ",".
inline QString column_of(std::span<const MainRow> lines, const QString& name)
{
    QStringList texts;
    for (const MainRow& line : lines)
        texts << column_text(line, name);
    return texts.join(',');
}

/// Compares the columns that the notation names, digit for digit.
inline void expect_line(const MainRow& line, const QString& notation)
{
    QStringList actual;
    for (const QString& item : notation.split(' ')) {
        const QString name = item.section('=', 0, 0);
        actual << name + '=' + column_text(line, name);
    }
    EXPECT_EQ(actual.join(' '), notation);
}

inline Config config_of(const QString& choices)
{
    Config config;
    for (const QString& text : choices.split(' ', Qt::SkipEmptyParts)) {
        const auto choose = [&]<class Choice>(Choice& choice) {
            const auto found = find_choice<Choice>(text);
            choice = found.value_or(choice);
            return found.has_value();
        };
        if (!(choose(config.kprj) || choose(config.kplx) || choose(config.djlx) || choose(config.djsf) ||
              choose(config.cflj_mode)))
            throw Error("no such choice: " + text);
    }
    return config;
}

} // namespace teskar::test
