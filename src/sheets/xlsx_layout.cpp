/*
 * Finds out which archive entries hold the parts of a workbook. It follows the relationships
 * rather than fixed entry names: those of the archive lead to the workbook, and those of the
 * workbook lead to its sheets, shared strings and calculation chain. The sheet list in the
 * workbook itself then supplies names and order.
 */
#include "sheets/xlsx_layout.h"

#include "sheets/sheet_source.h"
#include "sheets/xlsx_cells.h"
#include "sheets/xml_stream.h"

#include <QDir>

#include <map>

namespace teskar {
namespace {

using ElementVisitor = std::function<void(const XmlAttributes&)>;

void for_each_element(const ZipArchive& archive, const QString& entry, std::string_view name, ElementVisitor visit)
{
    struct Handler : XmlHandler {
        std::string_view wanted;
        ElementVisitor visit;

        void start(std::string_view name, const XmlAttributes& attributes) override
        {
            if (name == wanted)
                visit(attributes);
        }
    } handler;
    handler.wanted = name;
    handler.visit = std::move(visit);
    parse_xml(archive, entry, handler);
}

struct Relationship {
    QString kind; ///< the last word of its type, which the transitional and the strict format share
    QString entry;
};

using Relationships = std::map<QString, Relationship>; // by id

/// `folder` is what relative targets start from: empty, or ending in a slash.
Relationships read_relationships(const ZipArchive& archive, const QString& entry, const QString& folder)
{
    Relationships relationships;
    for_each_element(archive, entry, "Relationship", [&](const XmlAttributes& attributes) {
        // Brings targets to the form of entry names. From the folder "xl/",
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/styles.xml" loses its
        // slash, and "../a.xml" becomes "a.xml". If an id occurs twice, the later one holds.
        const QString target = from_utf8(attributes["Target"]).replace('\\', '/');
        relationships[from_utf8(attributes["Id"])] = {
            from_utf8(attributes["Type"]).section('/', -1),
            QDir::cleanPath(target.startsWith('/') ? target.mid(1) : folder + target)};
    });
    return relationships;
}

// Takes the first match in the order of the ids, not of the file, and gives an empty name if there
// is none.
QString entry_of_kind(const Relationships& relationships, const QString& kind)
{
    for (const auto& [id, relationship] : relationships) {
        if (relationship.kind == kind)
            return relationship.entry;
    }
    return {};
}

} // namespace

XlsxLayout read_xlsx_layout(const ZipArchive& archive)
{
    const QString root = "_rels/.rels";
    const QString workbook =
        archive.contains(root) ? entry_of_kind(read_relationships(archive, root, ""), "officeDocument") : QString();
    // Other office documents have the same kind of root relationship, so the name of the main
    // entry has to tell them apart. A ".bin" entry is a binary workbook, which has no XML to
    // parse.
    if (workbook.isEmpty() || workbook.endsWith(".bin") || workbook.startsWith("word/") || workbook.startsWith("ppt/"))
        throw Error("文件是压缩包或其他文档，不是xlsx格式的excel文件。");

    XlsxLayout layout;
    const QString folder = workbook.left(workbook.lastIndexOf('/') + 1);
    // A part's relationships lie in a "_rels" folder beside it: "xl/workbook.xml" has
    // "xl/_rels/workbook.xml.rels".
    layout.workbook_relationships = folder + "_rels/" + workbook.mid(folder.size()) + ".rels";
    const Relationships relationships = read_relationships(archive, layout.workbook_relationships, folder);
    layout.shared_strings = entry_of_kind(relationships, "sharedStrings");
    layout.calculation_chain = entry_of_kind(relationships, "calcChain");

    for_each_element(archive, workbook, "sheet", [&](const XmlAttributes& attributes) {
        const QString id = from_utf8(attributes["id"]);
        if (id.isEmpty()) // a macro module, left over from an .xls file
            return;
        const auto found = relationships.find(id);
        if (found == relationships.end())
            throw damaged_workbook("找不到表页的内容");
        // Sheets of other kinds, such as chart sheets, are passed over. Name and entry are added
        // together, so one index fits both lists.
        if (found->second.kind == "worksheet") {
            layout.sheet_names.push_back(unescaped_text(attributes["name"]));
            layout.sheet_entries.push_back(found->second.entry);
        }
    });
    return layout;
}

} // namespace teskar
