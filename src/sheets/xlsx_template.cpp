/*
 * Collects the rows set on a template in memory and builds the filled workbook only when it is
 * saved. Saving unpacks the template's bytes, sends each changed sheet through fill_sheet_xml,
 * drops the calculation chain if a formula was overwritten, and zips the entries again. It changes
 * neither the bytes nor the collected rows, so more rows can be set and saved afterwards.
 */
#include "sheets/xlsx_template.h"

#include "base/files.h"
#include "sheets/sheet_source.h"
#include "sheets/write_checks.h"
#include "sheets/xlsx_layout.h"
#include "sheets/xlsx_sheet_filler.h"

#include <algorithm>

namespace teskar {
namespace {

/// Entries are matched as the archive looks them up.
std::string& content_of(std::vector<ZipEntry>& entries, const QString& name)
{
    for (ZipEntry& entry : entries) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.content;
    }
    throw damaged_workbook("缺少" + name);
}

/// Excel takes a chain that lists a cell without a formula for damage, and rebuilds a missing one silently.
void drop_calculation_chain(std::vector<ZipEntry>& entries, const XlsxLayout& layout)
{
    const QString& chain = layout.calculation_chain;
    std::erase_if(entries, [&](const ZipEntry& entry) { return entry.name.compare(chain, Qt::CaseInsensitive) == 0; });
    std::string& types = content_of(entries, "[Content_Types].xml");
    types = without_elements(types, "ContentType", "calcChain+xml");
    std::string& relationships = content_of(entries, layout.workbook_relationships);
    relationships = without_elements(relationships, "Type", "/calcChain");
}

} // namespace

XlsxTemplate::XlsxTemplate(const QString& path) : bytes_(read_bytes(path)), workbook_(Workbook::from_bytes(bytes_))
{
    // A ZIP file begins with these letters; this turns away files that the workbook reader accepts
    // in another format.
    if (!bytes_.startsWith("PK"))
        throw Error("模板不是xlsx格式的excel文件：" + path);
}

Sheet XlsxTemplate::sheet(const QString& title) const
{
    return workbook_.sheet(title);
}

void XlsxTemplate::set_rows(const QString& title, int first_row, std::vector<SheetRow> rows)
{
    // Checking first keeps unknown titles out of new_rows_, on which the title lookup in save_as
    // relies.
    if (!workbook_.has_sheet(title))
        throw missing_sheet(title);
    for (int row = first_row; SheetRow & values : rows) {
        check_row(values, row, xlsx_max_rows, xlsx_max_columns);
        SheetRow& cells = new_rows_[title][row++];
        // A shorter row replaces only the front of what was set before: x over a, b, c leaves x,
        // b, c.
        if (values.size() >= cells.size())
            cells = std::move(values);
        else
            std::ranges::move(values, cells.begin());
    }
}

void XlsxTemplate::save_as(const QString& path) const
{
    const ZipArchive archive(bytes_);
    const XlsxLayout layout = read_xlsx_layout(archive);
    std::vector<ZipEntry> entries;
    for (QString name : archive.names()) {
        // Names ending in a slash are folders, which have no content to copy.
        if (!name.replace('\\', '/').endsWith('/'))
            entries.push_back({name, archive.read(name)});
    }

    bool replaced_formula = false;
    for (const auto& [title, rows] : new_rows_) {
        // The reference points into `entries`, so assigning to it below changes what gets zipped.
        std::string& xml = content_of(entries, layout.sheet_entries[layout.sheet_names.indexOf(title)]);
        FilledSheet filled = fill_sheet_xml(xml, rows);
        xml = std::move(filled.xml);
        replaced_formula |= filled.replaced_formula;
    }
    if (replaced_formula && !layout.calculation_chain.isEmpty())
        drop_calculation_chain(entries, layout);
    // The target is touched last, after every step that reads or fills.
    replace_file(path, zip_bytes(entries));
}

} // namespace teskar
