// Writes the list templates: blank for the program folder, or with the example list for the demo folder.

#include "base/error.h"
#include "base/files.h"
#include "base/gbk.h"
#include "codes/catalogue.h"
#include "importing/list_template.h"
#include "importing/template_layout.h"

#include <iostream>

namespace teskar {
namespace {

constexpr auto usage = "usage: make_lists FOLDER [EXAMPLES]\n"
                       "Writes both list templates into FOLDER. Given the folder of the examples, it types their list\n"
                       "into the full template and adds their sample catalogue.\n";

// An empty `examples` leaves both templates blank; otherwise the full one gets the example list,
// and the simple one stays blank either way.
void make_lists(const ProgramFolder& folder, const QString& examples)
{
    const auto example = [&](const QString& name) { return QString::fromUtf8(read_bytes(examples + '/' + name)); };
    std::vector<NewSheet> full = blank_full_template();
    make_folder(folder.root());
    if (!examples.isEmpty()) {
        full = filled_with(std::move(full), example("list.txt"));
        // The text is read as UTF-8 but written as GBK, so the encoding named inside the XML has
        // to change with it; a reader that believed the old name would garble the Chinese. The
        // replacement is case-sensitive.
        replace_file(folder.path(catalogue_file_name), encode_gbk(example("catalogue.xml").replace("utf-8", "gbk")));
    }
    write_workbook(ListTemplate::full().path(folder), full);
    write_workbook(ListTemplate::simple().path(folder), blank_simple_template());
}

} // namespace
} // namespace teskar

int main(int argc, char** argv)
{
    using namespace teskar;
    // argc counts the program's own name, so one or two arguments make it 2 or 3.
    if (argc < 2 || argc > 3) {
        std::cerr << usage;
        return 2;
    }
    // A failed run exits with 1, which keeps it apart from the 2 for wrong usage.
    const bool done = guarded(
        "make_lists: {}", [&] { make_lists(ProgramFolder(argv[1]), argc == 3 ? argv[2] : ""); },
        [](const QString& message) { std::cerr << message.toStdString() << '\n'; });
    return done ? 0 : 1;
}
