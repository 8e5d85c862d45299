/*
 * Takes an import from the click on a button to the filled main view. may_import and the checks
 * after it run first, start_import empties the working tables, and start hands the body to the
 * host's job runner. The job's messages come back through show_result, which ends in show_success
 * or show_failure; both reach announce_changes, so the views are told either way. list_mark_
 * identifies the list in the tables, and smart_coded_ carries the news of a quota message to the
 * end of the job.
 */
#include "importing/ui/list_import.h"

#include "base/text.h"
#include "codes/catalogue.h"
#include "importing/import_jobs.h"
#include "importing/list_summary.h"
#include "importing/list_template.h"
#include "importing/working_list.h"
#include "platform/clipboard.h"
#include "storage/list_mark.h"
#include "ui_main_window.h"

#include <QFileInfo>

#include <future>

namespace teskar {
namespace {

constexpr auto importing_text = "正在导入，请耐心等待，导入时不要进行其他操作。";
constexpr auto ready_text =
    "准备就绪。操作步骤提示：1.基础设置；2.导入简易模板/导入完整模板；3.核对数据，生成。4.在发票填开的界面，导入xml";
constexpr auto result_error = "show_result error:{}";
// A position in the view's model, so it has to follow the column order there.
constexpr int spbmjc_column = 9;

// Called before start_import empties the tables, so a missing file leaves the earlier list in
// place.
void require_file(const ListTemplate& list, const ProgramFolder& folder)
{
    if (!QFileInfo::exists(list.path(folder)))
        throw Refusal(fill("{}文件不存在：{}\n注意：请不要修改模板名称。", list.sheet_name,
                           QDir::toNativeSeparators(list.path(folder))));
}

/// Runs `read` in a thread and on a connection of its own. The future throws what `read` threw.
template <class Read>
auto read_meanwhile(const ProgramFolder& folder, Read read)
{
    // launch::async makes the read begin at once; the default policy could put it off until get().
    // The path is copied, so the thread doesn't use folder.
    return std::async(std::launch::async, [path = folder.database(), read] {
        Database db(path);
        return read(db);
    });
}

} // namespace

ListImport::ListImport(Ui_MainWindow& ui, Host& host, SmartCoderSource smart_coder)
    : host_(host), view_(*ui.main_tableView), status_bar_(*ui.statusbar), smart_coder_(std::move(smart_coder))
{
    host_.on_click(ui.read_simple_data_pushButton, "read_simple_data_to_db2 error:{}",
                   &ListImport::read_simple_data_to_db2, this);
    host_.on_click(ui.read_data_pushButton, "read_data_to_db2 error:{}", &ListImport::read_data_to_db2, this);
}

bool ListImport::may_import()
{
    if (!host_.agree_detect() || !check_zip_file())
        return false;
    // Else each step would meet the lock in turn and report it, and leave the user to guess what became of the list.
    telling_held_database(list_not_imported, [this] { wait_for_free_database(host_.folder().database()); });
    // The notice is only shown; it doesn't stop the import.
    if (const auto notice = spbmall_check(host_.folder()))
        host_.msgbox(*notice);
    return true;
}

// Both sides are put into native separators, since a path with backslashes would never contain the
// pattern written with slashes.
bool ListImport::check_zip_file()
{
    // Windows unpacks a program that is opened straight from an archive there, without the files beside it.
    if (!QDir::toNativeSeparators(host_.folder().root()).contains(QDir::toNativeSeparators("/Local/Temp/")))
        return true;
    host_.msgbox("【注意】当前是在压缩包内打开的，会导致无法正常读取模板数据。\n请先解压到文件夹后，再使用。");
    return false;
}

void ListImport::read_simple_data_to_db2()
{
    if (!may_import())
        return;
    host_.get_config_from_interface();
    if (!host_.settings().is_match_spbm)
        throw Refusal("导入失败。\n导入简易模板，需要勾选“匹配商品编码”。");
    require_file(ListTemplate::simple(), host_.folder());
    status_bar_.showMessage(importing_text);
    start_import(WorkerJob::simple_template, read_simple_data_to_db);
}

void ListImport::read_data_to_db2()
{
    if (!may_import())
        return;
    status_bar_.showMessage(importing_text);
    host_.get_config_from_interface();
    require_file(ListTemplate::full(), host_.folder());
    start_import(WorkerJob::full_template, read_data_to_db);
}

void ListImport::start_import(WorkerJob kind, const JobBody& body)
{
    // Comes before the tables are touched, and outside the try, so that a job still running keeps
    // its lines and its importing text.
    host_.jobs().require_idle();
    try {
        Database db(host_.folder().database());
        telling_held_database(list_not_imported, [&] { empty_working_tables(db, WorkingTables::both, Ids::restart); });
    } catch (const Error&) {
        // No job will end and take the importing text away.
        status_bar_.showMessage(ready_text);
        throw;
    }
    emit working_lines_changed();
    start(kind, body);
}

void ListImport::empty_working_list()
{
    Database db(host_.folder().database());
    empty_working_tables(db, WorkingTables::both, Ids::restart);
    // Cleared only once the tables are empty: if that throws, the mark still fits the list that
    // remains.
    list_mark_.clear();
    status_bar_.showMessage(ready_text);
    emit working_lines_changed();
}

void ListImport::start_organizing(std::vector<MainRow> lines)
{
    // Held by pointer, because a job is copied on its way to the worker.
    const auto held = std::make_shared<std::vector<MainRow>>(std::move(lines));
    // The lines are moved out of the shared vector, so this body is good for one run only.
    start(WorkerJob::organize,
          [held](const ListJob& job, MessageSink& sink) { return organize_data(std::move(*held), job, sink); });
}

void ListImport::start(WorkerJob kind, const JobBody& body)
{
    const Settings& settings = host_.settings();
    const QString list_mark = new_list_mark();
    const ListJob job{settings,      host_.folder(),
                      host_.clock(), smart_coder_ ? smart_coder_(settings) : SmartCoder(),
                      set_clipboard, list_mark};
    host_.jobs().start(
        kind, [job, body](MessageSink& sink) { return body(job, sink); }, this,
        [this](const WorkerMessage& message) { host_.guarded(result_error, [&] { show_result(message); }); });
    // Set after the job has been started, so a start that throws leaves the mark of the earlier
    // list.
    list_mark_ = list_mark;
}

void ListImport::show_result(const WorkerMessage& message)
{
    switch (message.code) {
    case WorkerMessage::Code::ended:
        return show_failure(message.text);
    case WorkerMessage::Code::succeeded:
        return show_success();
    case WorkerMessage::Code::notice:
    case WorkerMessage::Code::stopped:
        return host_.msgbox(message.text);
    case WorkerMessage::Code::quota:
        // The job writes the service's codes only after this message, so the library is checked when it has ended.
        smart_coded_ = true;
        emit quota_reported(message.text);
    }
}

void ListImport::show_failure(const QString& reason)
{
    // A failure to empty `main` is kept and thrown at the end, so that the mark, the views and the
    // status line are still put right and the user reads the job's own reason first.
    const auto not_emptied = my_sqlite([](Database& db) { empty_working_tables(db, WorkingTables::main, Ids::run_on); },
                                       host_.folder().database());
    list_mark_.clear();
    announce_changes();
    status_bar_.showMessage(ready_text);
    host_.msgbox(reason);
    if (not_emptied)
        throw Error(*not_emptied);
}

void ListImport::show_success()
{
    // Each of these reads the whole list back, so they do it side by side.
    auto summary = read_meanwhile(host_.folder(), [settings = host_.settings()](Database& db) {
        return summarize_list(read_main(db), settings);
    });
    auto list_text = read_meanwhile(host_.folder(), clipboard_text);

    // Each step has its own guard, so a failure in one, including one rethrown by get(), doesn't
    // keep the next from running.
    host_.guarded("set_view_col error:{}", [this] { set_view_col(); });
    host_.guarded("self.show_sum error:{}", [&] { show_sum(summary.get()); });
    // Must precede the resizing and the search for the mismatch marker, which both work on the
    // rows that the view holds.
    announce_changes();
    view_.resizeColumnsToContents();
    host_.guarded("{trace}", [&] { copy_main_tableview(list_text.get()); });
    host_.msgbox("数据读入成功。");
}

void ListImport::announce_changes()
{
    // The exchange also clears the flag, so the next job reports only codes of its own.
    if (std::exchange(smart_coded_, false))
        emit smart_codes_stored();
    emit working_lines_changed();
    emit goods_codes_changed();
}

void ListImport::set_view_col()
{
    // Positions in table `main` are used as view columns, so the two must keep the same order.
    Database db(host_.folder().database());
    for (const auto& [column, visible] : column_visibility(db, host_.settings().djlx))
        view_.setColumnHidden(column, !visible);
}

void ListImport::show_sum(const ListSummary& summary)
{
    if (!summary.warning.isEmpty())
        host_.msgbox(summary.warning);
    status_bar_.showMessage(summary.status);
}

void ListImport::copy_main_tableview(const QString& list_text)
{
    set_clipboard(list_text);

    const QAbstractItemModel& model = *view_.model();
    // Begins at row 0 and stops at the first hit, which brings the first line with a rate mismatch
    // into sight.
    const QModelIndexList marked = model.match(model.index(0, spbmjc_column), Qt::DisplayRole,
                                               QString(rate_mismatch_marker), 1, Qt::MatchContains);
    if (!marked.isEmpty()) {
        view_.scrollTo(marked.first());
        view_.setCurrentIndex(marked.first());
    }
}

} // namespace teskar
