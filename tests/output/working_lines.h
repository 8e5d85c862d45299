#pragma once

#include "base/text.h"
#include "sheets/sheet.h"
#include "storage/list_mark.h"
#include "storage/main_row.h"
#include "storage/settings.h"
#include "support/fake_clock.h"
#include "support/pen_code.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {

/// That of a run at the time of `FakeClock`.
inline constexpr auto stamp = "240102030405";

/// An organized line: two pens for 100.00 and 13.00 tax. `change` may make it another.
inline MainRow pens(const QString& djh = "1", const std::function<void(MainRow&)>& change = {})
{
    MainRow line{
        .djh = djh, .gfmc = "甲公司", .xh = 1, .spmc = "钢笔", .ggxh = "0.5mm", .jldw = "支", .spbm = pen_code};
    line.sl = 2;
    line.hsdj = 56.5_d;
    line.dj = 50;
    line.slv = 0.13_d;
    line.je = 100;
    line.se = 13;
    line.hsje = 113;
    line.kce = line.zk = line.hszk = line.zklv = 0;
    if (change)
        change(line);
    return line;
}

/// The pens with one field changed.
template <class Field, class New>
MainRow pens_with(Field MainRow::*field, const New& value, const QString& djh = "1")
{
    return pens(djh, [&](MainRow& line) { line.*field = value; });
}

/// The mark of the list that `store_lines` stores, as the window's import would.
inline constexpr auto own_list = "own list";

/// Makes the lines those of the working tables, beside a catalogue that knows only pens.
inline void store_lines(const ScratchFolder& folder, const std::vector<MainRow>& lines)
{
    Database db = folder.open();
    Transaction transaction(db);
    db.clear_table("spbmall");
    db.run("INSERT INTO spbmall (spbm,spbmjc,zzssl) VALUES(?,'文具','13%')", pen_code);
    write_main(db, lines);
    copy_main_to_shadow(db);
    mark_working_list(db, own_list);
    transaction.commit();
}

/// The cells joined by "|", with texts in quotes so that they can be told from numbers.
inline QString row_text(const SheetRow& row)
{
    QStringList cells;
    for (const Value& cell : row) {
        const QString text = value_text(cell);
        cells << (std::holds_alternative<QString>(cell) && !text.isEmpty() ? '\'' + text + '\'' : text);
    }
    return cells.join('|');
}

} // namespace teskar::test
