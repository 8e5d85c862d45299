/*
 * Merges new values into the rows of an existing worksheet's XML, and can also drop chosen
 * children from the root of an XML document. The sheet is parsed into a tree whose rows and cells
 * are indexed by position; the merged rows are then written as text and put where the tree's own
 * rows stood. Indexing has to be complete before filling starts. Filling empties the data element
 * that the index points into, so a filler serves for a single call. Shared formulas lost to new
 * values are noted along the way, and old cells written later consult that record.
 */
#include "sheets/xlsx_sheet_filler.h"

#include "sheets/sheet_source.h"
#include "sheets/write_checks.h"
#include "sheets/xlsx_cells.h"
#include "sheets/xml_stream.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>

namespace teskar {
namespace {

void load(pugi::xml_document& document, const std::string& xml)
{
    // The extra flag keeps text that consists of blanks only, which the default flags drop; a cell
    // whose text is a single space would otherwise come back empty.
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        throw damaged_workbook("模板的XML格式有误");
}

void append_node(std::string& xml, const pugi::xml_node& node)
{
    struct Appender : pugi::xml_writer {
        explicit Appender(std::string& xml) : xml(xml) {}
        void write(const void* data, size_t size) override { xml.append(static_cast<const char*>(data), size); }
        std::string& xml;
    } appender(xml);
    // Raw format adds no line breaks or indentation, so nothing is inserted between the elements.
    node.print(appender, "", pugi::format_raw, pugi::encoding_utf8);
}

std::string document_text(const pugi::xml_document& document)
{
    // The parse flags leave the declaration out of the tree, so it is written anew.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    append_node(xml, document.document_element());
    return xml;
}

void set_attribute(pugi::xml_node element, const char* name, const std::string& value)
{
    (element.attribute(name) ? element.attribute(name) : element.append_attribute(name)).set_value(value.c_str());
}

/// A row of the template, with its cells by column.
struct OldRow {
    pugi::xml_node element;
    std::map<int, pugi::xml_node> cells;
};

class SheetFiller {
public:
    SheetFiller(const std::string& xml, const std::map<int, SheetRow>& rows) : new_rows_(rows)
    {
        load(document_, xml);
        const std::string_view root_name = document_.document_element().name();
        // For "x:worksheet" this yields "x:". Without a colon, npos + 1 wraps to 0 and the prefix
        // is empty. It must be set before the first call of child(), which puts it in front of
        // each name.
        prefix_ = root_name.substr(0, root_name.find(':') + 1);
        data_ = child(document_.document_element(), "sheetData");
        if (!data_)
            throw damaged_workbook("模板的表页没有数据区");
        read_column_styles();
        read_rows();
    }

    FilledSheet fill()
    {
        // The set puts old and new row numbers in ascending order, and a number found in both maps
        // is written once.
        std::set<int> rows;
        for (const auto& [row, old] : old_rows_)
            rows.insert(row);
        for (const auto& [row, cells] : new_rows_)
            rows.insert(row);
        std::string content;
        for (const int row : rows)
            append_row(content, row);

        // The extent is known only after all rows have been written: a last_ of {4, 2} gives
        // "A1:C5".
        if (const auto dimension = child(document_.document_element(), "dimension"))
            set_attribute(dimension, "ref", "A1:" + reference_to(last_));

        // The rows are spliced in as text: as nodes, those of a long list would take several times the memory.
        const std::string_view mark = "<!--rows-->"; // unique, since comments are not loaded
        // This invalidates the nodes held in old_rows_, so the rows must already be in `content`.
        data_.remove_children();
        data_.append_child(pugi::node_comment).set_value("rows");
        std::string xml = document_text(document_);
        xml.replace(xml.find(mark), mark.size(), content);
        return {std::move(xml), replaced_formula_};
    }

private:
    pugi::xml_node child(pugi::xml_node parent, const char* name) const
    {
        return parent.child((prefix_ + name).c_str());
    }

    void read_column_styles()
    {
        for (const pugi::xml_node range : child(document_.document_element(), "cols")) {
            // Columns count from 1 in the file and from 0 here: min 2 and max 3 set entries 1 and
            // 2. The bounds are clamped to the vector, and a missing max reads as 0, which skips
            // the range.
            const int last = std::min(range.attribute("max").as_int(), xlsx_max_columns);
            for (int column = std::max(range.attribute("min").as_int(), 1); column <= last; ++column)
                column_styles_[column - 1] = range.attribute("style").as_int();
        }
    }

    /// Gives every row and cell its reference, so that new ones can go between them.
    void read_rows()
    {
        CellPlace place;
        for (pugi::xml_node row : data_) {
            if (local_name(row.name()) != "row")
                continue;
            place = {row_of(row.attribute("r").value(), place.row), -1};
            set_attribute(row, "r", std::to_string(place.row + 1));
            // The attribute states which columns the row covers, which added cells could make
            // untrue; the format lets it be absent.
            row.remove_attribute("spans");
            OldRow& old = old_rows_[place.row];
            old.element = row;
            for (const pugi::xml_node cell : row) {
                if (local_name(cell.name()) != "c")
                    continue;
                place = place_of(cell.attribute("r").value(), place);
                set_attribute(cell, "r", reference_to(place));
                old.cells[place.column] = cell;
            }
        }
    }

    void append_row(std::string& xml, int row)
    {
        const auto found = old_rows_.find(row);
        const OldRow& old = found != old_rows_.end() ? found->second : no_row_;
        xml += "<" + prefix_ + "row";
        if (!old.element)
            xml += " r=\"" + std::to_string(row + 1) + "\"";
        // The tree holds decoded values, so they are escaped again. An old row already has its
        // number among them, put there by read_rows.
        for (const pugi::xml_attribute attribute : old.element.attributes())
            xml += " " + std::string(attribute.name()) + "=\"" + escaped_text(attribute.value()) + "\"";
        xml += ">";

        int column = 0;
        if (const auto values = new_rows_.find(row); values != new_rows_.end()) {
            for (const Value& value : values->second)
                append_new_cell(xml, {row, column++}, value, old);
        }
        // New values cover the columns from 0 up, and old cells follow from the first column after
        // them. With two values and old cells in columns 0, 1 and 4, only the one in column 4 is
        // copied.
        for (auto cell = old.cells.lower_bound(column); cell != old.cells.end(); ++cell) {
            append_old_cell(xml, cell->second);
            column = cell->first + 1;
        }
        xml += "</" + prefix_ + "row>";
        // Rows arrive in ascending order, so the current one is the lowest so far. A row without
        // cells gives column -1, which leaves the maximum alone.
        last_ = {row, std::max(last_.column, column - 1)};
    }

    /// The cell gets the style that it would get from typing into it: its own, else its row's, else its column's.
    void append_new_cell(std::string& xml, CellPlace place, const Value& value, const OldRow& old)
    {
        int style = column_styles_[place.column];
        if (const auto cell = old.cells.find(place.column); cell != old.cells.end()) {
            style = cell->second.attribute("s").as_int();
            const pugi::xml_node formula = child(cell->second, "f");
            replaced_formula_ |= !formula.empty();
            // Of the cells sharing a formula, the one with a `ref` holds its text and the others
            // name only its `si`. Overwriting the holder leaves them nothing to refer to.
            if (formula.attribute("si") && formula.attribute("ref"))
                lost_shared_formulas_.insert(formula.attribute("si").value());
        } else if (old.element.attribute("customFormat").as_bool()) {
            style = old.element.attribute("s").as_int();
        } else if (is_empty_cell(value)) {
            // With no old cell and no row format, leaving the cell out keeps the column's style in
            // force.
            return;
        }
        append_cell(xml, place, value, style, prefix_);
    }

    void append_old_cell(std::string& xml, pugi::xml_node cell)
    {
        // Excel refuses a file in which a cell borrows the formula of one that was overwritten; the value stays.
        const pugi::xml_node formula = child(cell, "f");
        if (lost_shared_formulas_.contains(formula.attribute("si").value()))
            cell.remove_child(formula);
        append_node(xml, cell);
    }

    const std::map<int, SheetRow>& new_rows_;
    // Owns the nodes that data_ and old_rows_ refer to.
    pugi::xml_document document_;
    std::string prefix_;
    pugi::xml_node data_;
    // Style 0 applies to columns that no range mentions.
    std::vector<int> column_styles_ = std::vector<int>(xlsx_max_columns);
    std::map<int, OldRow> old_rows_;
    const OldRow no_row_{};
    std::set<std::string> lost_shared_formulas_;
    bool replaced_formula_ = false;
    CellPlace last_{0, 0};
};

} // namespace

FilledSheet fill_sheet_xml(const std::string& xml, const std::map<int, SheetRow>& rows)
{
    return SheetFiller(xml, rows).fill();
}

std::string without_elements(const std::string& xml, const char* attribute, const std::string& ending)
{
    pugi::xml_document document;
    load(document, xml);
    pugi::xml_node root = document.document_element();
    const auto matches = [&](pugi::xml_node element) {
        return std::string_view(element.attribute(attribute).value()).ends_with(ending);
    };
    // Removing a child invalidates its node, so the search starts over each time. Only direct
    // children are looked at.
    while (const pugi::xml_node element = root.find_child(matches))
        root.remove_child(element);
    return document_text(document);
}

} // namespace teskar
