#pragma once

#include "base/files.h"
#include "base/gbk.h"
#include "codes/catalogue.h"
#include "importing/list_template.h"
#include "importing/template_layout.h"
#include "support/outside_programs.h"
#include "support/pen_code.h"

// Lists and a catalogue for a test's program folder. A test that includes this header links teskar_importing.
// A table is written as `filled_with` takes it: "商品名称|数量|含税单价|税率\n笔|3|10|0.13".
namespace teskar::test {

inline void put_full_list(const ProgramFolder& folder, const QString& table)
{
    write_workbook(ListTemplate::full().path(folder), filled_with(blank_full_template(), table));
}

inline void put_simple_list(const ProgramFolder& folder, const QString& table)
{
    write_workbook(ListTemplate::simple().path(folder), filled_with(blank_simple_template(), table));
}

/// The catalogue file of the demo folder. The first import loads it, and says so.
inline void put_sample_catalogue(const ProgramFolder& folder)
{
    QString xml = QString::fromUtf8(read_bytes(source_path("examples/catalogue.xml")));
    replace_file(folder.path(catalogue_file_name), encode_gbk(xml.replace("utf-8", "gbk")));
}

} // namespace teskar::test
