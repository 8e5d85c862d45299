/*
 * Times the writing of invoice import files and of the batch workbook from the big list, without a
 * window. A first step loads the catalogue and imports the list into a scratch folder; the output
 * functions then get the same folder, settings and mark. Only the output is inside the timed
 * loops.
 */
#include "base/files.h"
#include "codes/catalogue.h"
#include "frame/benchmark.h"
#include "frame/big_list.h"
#include "importing/import_jobs.h"
#include "output/import_files.h"
#include "output/main_checks.h"
#include "output/platform_workbooks.h"
#include "support/outside_programs.h"
#include "support/recording_sink.h"
#include "support/scratch_folder.h"

namespace teskar::test {
namespace {

/// The mark that the import gives the big list, as a window's would.
constexpr auto big_list_mark = "big list";

// The catalogue is rebuilt before the list is read. A failed import throws, so no time is taken on
// a table that was not filled.
void import_big_list(const ScratchFolder& folder, const Settings& settings)
{
    folder.put(catalogue_file_name, big_catalogue_xml());
    rebuild_catalogue(folder);
    folder.put(full_template_name, read_bytes(big_list_xls()));
    const SystemClock clock;
    RecordingSink sink;
    const WorkerMessage outcome = read_data_to_db({settings, folder, clock, {}, {}, big_list_mark}, sink);
    if (outcome.code != WorkerMessage::Code::succeeded)
        throw Error(outcome.text);
}

// `history` names the folder that must hold one file per document afterwards, 10,000 in all.
void time_import_files(benchmark::State& state, InvoiceType kplx, const QString& history)
{
    const ScratchFolder folder;
    const Settings settings({.kplx = kplx, .is_cflj = false});
    import_big_list(folder, settings);
    for (auto _ : state) {
        prepare_import_folder(folder, settings);
        const std::vector<MainRow> lines = check_main_table(folder, settings, OutputKind::import_files, big_list_mark);
        check_single_line_rules(lines);
        write_import_files(folder, lines, start_xml_run(folder, settings, QDateTime::currentDateTime()), {});
    }
    if (folder.names(history).size() != big_list_documents)
        throw Error("Files are missing.");

    // With two sources, cp needs a target folder that exists.
    make_folder(folder.path("copy"));
    const auto copy = [&] {
        run_program("cp", {"-r", folder.import_dir(), folder.path(history), folder.path("copy")});
    };
    // The yardstick copies the files just written, in both folders, so it can only be taken after
    // the loop. Setting the goal this late is fine, for the reporter reads the counters when the
    // run is over.
    set_goal(state, 3, {"cp -r", seconds_of(copy)});
}

void write_paper_import_files(benchmark::State& state)
{
    time_import_files(state, InvoiceType::paper, "历史单张发票数据");
}
TESKAR_BENCHMARK(write_paper_import_files);

void write_electronic_import_files(benchmark::State& state)
{
    time_import_files(state, InvoiceType::electronic, "历史单张电子发票数据");
}
TESKAR_BENCHMARK(write_electronic_import_files);

void write_batch_workbook(benchmark::State& state)
{
    const ScratchFolder folder;
    const Settings settings({.kplx = InvoiceType::platform_ordinary, .is_cflj = false});
    import_big_list(folder, settings);
    // Copied from the program folder before the loop, so that the copying is not timed.
    folder.put(QString("组件/") + batch_workbook,
               read_bytes(ProgramFolder(TESKAR_PROGRAM_DIR).component(batch_workbook)));
    set_goal(state, 3, yardstick());
    for (auto _ : state)
        gen_qd_excel(folder, settings, QDateTime::currentDateTime(), big_list_mark);
}
TESKAR_BENCHMARK(write_batch_workbook);

} // namespace
} // namespace teskar::test
