#include "output/ui/generate_commands.h"

#include "base/in_flight.h"
#include "base/job_lock.h"
#include "base/text.h"
#include "output/import_files.h"
#include "output/main_checks.h"
#include "output/paper_lists.h"
#include "output/platform_workbooks.h"
#include "storage/database.h"
#include "storage/list_mark.h"
#include "ui_main_window.h"
#include "widgets/message_box.h"

namespace teskar {

GenerateCommands::GenerateCommands(Ui_MainWindow& ui, Host& host, std::function<QString()> list_mark,
                                   std::function<bool()> batch_at_work, std::function<bool()> has_invoice_account)
    : host_(host), list_mark_(std::move(list_mark)), batch_at_work_(std::move(batch_at_work)),
      has_invoice_account_(std::move(has_invoice_account))
{
    host_.on_click(ui.generate_xml_pushButton, "{trace}", &GenerateCommands::run, this, &GenerateCommands::gen_fp_xml);
    host_.on_click(ui.generate_excel_pushButton, "{trace}", &GenerateCommands::run, this,
                   &GenerateCommands::gen_paper_lists);
}

void GenerateCommands::run(Command command)
{
    if (!host_.agree_detect())
        return;
    // Until a list job ends, the working lines have no amounts or tax yet.
    if (host_.jobs().list_job_running())
        throw Refusal(busy_text);
    // Each command reads the lines, and enters electronic requests, before its first file: a lock that stops it has
    // written none.
    telling_held_database("生成失败：{}，没有生成任何文件。\n请关闭占用数据库的程序后，再次生成。", [&] {
        wait_for_free_database(host_.folder().database());
        host_.get_config_from_interface();
        try {
            (this->*command)();
        } catch (const LinesWithoutCode&) {
            emit working_lines_changed();
            throw;
        }
    });
}

void GenerateCommands::gen_fp_xml()
{
    const Settings settings = host_.settings();
    if (settings.is_platform())
        host_.msgbox(gen_qd_excel(host_.folder(), settings, host_.clock().now(), list_mark_()));
    else
        gen_import_files(settings);
}

void GenerateCommands::gen_import_files(const Settings& settings)
{
    // Generating would delete the request that the batch has handed over, and slip new ones past it.
    if (batch_at_work_())
        throw Refusal(busy_text);
    const ProgramFolder& folder = host_.folder();
    // Before the import folder is emptied: the files there may be those of the window whose list the table holds.
    {
        Database db(folder.database());
        require_own_list(db, list_mark_());
    }
    const bool electronic = settings.kplx == InvoiceType::electronic;
    if (electronic && is_placeholder_seller(settings.seller.xfmc))
        host_.msgbox("【注意】当前销方信息未设置。\n请切换到“客户编码”界面，修改1行，点：设置销方。\n"
                     "设置完成后，将不再有此提示。");

    // From emptying the import folder to its last new request, so that no batch of another copy starts in between.
    auto lock = JobLock::take(folder, JobLock::Work::batch);
    if (!lock)
        throw Refusal(busy_text);
    if (const auto told = settle_cut_run(folder))
        host_.msgbox(*told);
    const std::optional<QString> kept = prepare_import_folder(folder, settings);
    const std::vector<MainRow> lines = check_main_table(folder, settings, OutputKind::import_files, list_mark_());
    if (electronic && has_invoice_account_() && !confirm_seller(settings.seller))
        return;
    check_single_line_rules(lines);
    write_import_files(folder, lines, start_xml_run(folder, settings, host_.clock().now()), host_.installation());
    lock.reset();
    show_box(host_.widget(), QMessageBox::Information, "提示",
             import_files_summary(folder, lines, settings) +
                 (kept ? fill("\n【“导入文件”中的{}】", kept_request_text(*kept)) : ""),
             QMessageBox::Yes);
}

void GenerateCommands::tell_of_cut_run()
{
    host_.guarded("{trace}", [this] {
        if (!run_was_cut(host_.folder()))
            return;
        // Where a batch or another copy's run holds the lock, the next 生成 settles it.
        if (const auto lock = JobLock::take(host_.folder(), JobLock::Work::batch))
            if (const auto told = settle_cut_run(host_.folder()))
                host_.msgbox(*told);
    });
}

void GenerateCommands::gen_paper_lists()
{
    host_.msgbox(gen_fp_excel(host_.folder(), host_.settings(), list_mark_()));
}

bool GenerateCommands::confirm_seller(const Seller& seller)
{
    const QString text = fill("【注意】请检查销方信息是否正确，将直接影响开票结果！\n"
                              "销方名称：{}\n销方税号：{}\n地址电话：{}\n银行账号：{}\n"
                              "正确点“是”，将继续生成xml；错误点“否”，请重新设置销方。",
                              seller.xfmc, seller.xfsh, seller.xfdzdh, seller.xfyhzh);
    return confirm_despite_warning(host_.widget(), "提示：", text);
}

} // namespace teskar
