// Prints every sheet of a workbook as the program reads it: {"sheets":[{"name":…,"rows":[[cell,…],…]}]}

#include "base/encoding.h"
#include "base/error.h"
#include "sheets/workbook.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <iostream>

namespace teskar {
namespace {

using Json = nlohmann::ordered_json;

// Visitor for the alternatives of a cell: an empty one becomes null, text a string, and whatever
// else there is goes to the generic overload with its type kept, so a double of 3 prints as 3.0.
struct CellToJson {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(const QString& text) const { return text.toStdString(); }
    Json operator()(auto number) const { return number; }
};

Json sheet_json(const Sheet& sheet)
{
    Json rows = Json::array();
    for (const SheetRow& row : sheet.rows()) {
        // The reference points into `rows` and is used only until the next row is added, which may
        // move the elements. A row without cells gives [].
        Json& cells = rows.emplace_back(Json::array());
        for (const Value& cell : row)
            cells.push_back(std::visit(CellToJson(), cell));
    }
    return {{"name", sheet.name().toStdString()}, {"rows", std::move(rows)}};
}

void dump(const QString& path)
{
    const Workbook workbook(path);
    Json sheets = Json::array();
    for (int index = 0; index < workbook.sheet_count(); ++index)
        sheets.push_back(sheet_json(workbook.sheet(index)));
    // Everything is read before printing starts, so a sheet that fails to load leaves no half
    // document. endl flushes, which brings a write error to light here.
    if (!(std::cout << Json{{"sheets", std::move(sheets)}} << std::endl))
        throw Error("The output could not be written.");
}

} // namespace
} // namespace teskar

int main(int argc, char** argv)
{
    teskar::use_utf8_file_names();
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::cerr << "Usage: sheet_dump FILE\n";
        return 2;
    }
    const auto report = [](const QString& message) { std::cerr << message.toStdString() << '\n'; };
    // The status is 1 when the dump fails and 2 for wrong usage.
    return teskar::guarded(
               "{}", [&] { teskar::dump(arguments[1]); }, report)
               ? 0
               : 1;
}
