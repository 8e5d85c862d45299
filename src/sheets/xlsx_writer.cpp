/*
 * Builds a new workbook from plain sheets by composing its XML parts as strings and zipping them.
 * One pass over the sheets writes each sheet's own part and also its content type, its
 * relationship and its place in the sheet list, all tied together by one number. The parts that
 * describe the package can be completed only after that pass.
 */
#include "sheets/sheet_source.h"
#include "sheets/write_checks.h"
#include "sheets/xlsx_cells.h"
#include "sheets/zip_archive.h"

#include <algorithm>

namespace teskar {
namespace {

const std::string main_namespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string package_namespace = "http://schemas.openxmlformats.org/package/2006";
const std::string relationship_namespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Holds one cell format, number 0. Excel reserves the first two fills for none and gray125, so
// both are listed although the format uses only the first. Each count must match the elements it
// precedes.
constexpr char default_styles[] =
    R"(<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)";

// These apply by file extension. The parts under xl/ end in .xml too, so each needs an override
// from content_type() to say what it is.
constexpr char default_content_types[] =
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)";

// The content goes in as it stands, so whoever builds it must have escaped it.
std::string document(const std::string& root, const std::string& name_space, const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root + " xmlns=\"" + name_space +
           "\">" + content + "</" + root + ">";
}

std::string content_type(const std::string& entry, const std::string& kind)
{
    return "<Override PartName=\"/xl/" + entry +
           "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml." + kind + "+xml\"/>";
}

std::string relationship(const std::string& number, const std::string& kind, const std::string& target)
{
    return "<Relationship Id=\"rId" + number + "\" Type=\"" + relationship_namespace + "/" + kind + "\" Target=\"" +
           target + "\"/>";
}

// The number serves as the sheet's id and, after "rId", as the key of its relationship, so
// relationship() must be given the same one. The `r` prefix is declared on the enclosing sheets
// element.
std::string sheet_element(const std::string& number, const QString& name)
{
    return "<sheet name=\"" + escaped_text(name) + "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
}

std::string relationships_document(const std::string& content)
{
    return document("Relationships", package_namespace + "/relationships", content);
}

std::string sheet_document(const NewSheet& sheet)
{
    // The cells are written first because the dimension in front of them needs the last place.
    // Rows of two and three values end at {1, 2}, hence "A1:C2"; a sheet without cells keeps
    // "A1:A1".
    CellPlace last{0, 0};
    std::string data;
    for (int row = 0; row < std::ssize(sheet.rows); ++row) {
        data += "<row r=\"" + std::to_string(row + 1) + "\">";
        for (int column = 0; column < std::ssize(sheet.rows[row]); ++column) {
            append_cell(data, {row, column}, sheet.rows[row][column]);
            // The row is that of the latest cell, while the column is the largest seen in any row.
            // A row without values still gets its element but does not move this place.
            last = {row, std::max(last.column, column)};
        }
        data += "</row>";
    }
    return document("worksheet", main_namespace,
                    "<dimension ref=\"A1:" + reference_to(last) + "\"/><sheetData>" + data + "</sheetData>");
}

} // namespace

QByteArray xlsx_bytes(const std::vector<NewSheet>& sheets)
{
    // Comes before any output, so the loops below can rely on the limits.
    check_sheets(sheets, xlsx_max_rows, xlsx_max_columns);

    std::vector<ZipEntry> entries(1); // the content types come first, where programs that guess a format look
    std::string types = default_content_types + content_type("workbook.xml", "sheet.main");
    std::string relationships;
    std::string sheet_list;
    for (size_t index = 0; index < sheets.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        const std::string entry = "worksheets/sheet" + number + ".xml";
        entries.push_back({QString::fromStdString("xl/" + entry), sheet_document(sheets[index])});
        types += content_type(entry, "worksheet");
        relationships += relationship(number, "worksheet", entry);
        sheet_list += sheet_element(number, sheets[index].name);
    }
    types += content_type("styles.xml", "styles");
    // The sheets use the ids from 1 to their count, so the styles take the next one: rId3 after
    // two sheets.
    relationships += relationship(std::to_string(sheets.size() + 1), "styles", "styles.xml");
    sheet_list = "<sheets xmlns:r=\"" + relationship_namespace + "\">" + sheet_list + "</sheets>";

    // Fills the place reserved at the start, now that every override is known.
    entries.front() = {"[Content_Types].xml", document("Types", package_namespace + "/content-types", types)};
    // These relationships belong to the package, not to the workbook, so rId1 here does not clash
    // with the first sheet's. The target is relative to the package root, while the workbook's
    // targets are relative to xl/.
    entries.push_back({"_rels/.rels", relationships_document(relationship("1", "officeDocument", "xl/workbook.xml"))});
    entries.push_back({"xl/workbook.xml", document("workbook", main_namespace, sheet_list)});
    entries.push_back({"xl/_rels/workbook.xml.rels", relationships_document(relationships)});
    entries.push_back({"xl/styles.xml", document("styleSheet", main_namespace, default_styles)});
    return zip_bytes(entries);
}

} // namespace teskar
