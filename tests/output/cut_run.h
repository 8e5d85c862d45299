#pragma once

#include "output/import_files.h"
#include "working_lines.h"

#include <sys/resource.h>

#include <csignal>

namespace teskar::test {

/// The serial of the pens' document `djh` in a run at the time of `FakeClock`.
inline QString cut_serial(int djh)
{
    return stamp + QString::number(djh).rightJustified(7, '0');
}

/// The import file of that document.
inline QString cut_file_name(int djh)
{
    return cut_serial(djh) + "-甲公司.xml";
}

/// Writes electronic requests for the pens' documents 11 to 14 until the system ends the process: in the file of the
/// third, which is longer than the database, once the rows of all four are in the log and the files of the first two
/// are in the import folder. To be run in a process of its own, which it ends with SIGKILL.
inline void write_until_cut(const ProgramFolder& folder)
{
    const rlimit size{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &size);
    std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
    std::vector lines{pens("11"), pens("12")};
    for (int line = 1; line <= 800; ++line)
        lines.push_back(pens("13", [&](MainRow& pen) { pen.xh = line; }));
    lines.push_back(pens("14"));
    const Settings settings({.kplx = InvoiceType::electronic}, {"销方公司", "91abc"});
    prepare_import_folder(folder, settings);
    write_import_files(folder, lines, start_xml_run(folder, settings, FakeClock().now()), {});
}

/// What the next start or run says of it.
inline QString cut_run_told(int kept)
{
    return fill("上次生成xml文件没有完成。\n已写入xml文件的{}张电子发票，发票记录保留；"
                "没有写入xml文件的{}张，发票记录已撤回。",
                kept, 4 - kept);
}

} // namespace teskar::test
