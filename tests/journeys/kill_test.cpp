#include "app/startup.h"
#include "base/text.h"
#include "batch/ui/piliang_falmo_qt.h"
#include "issuing/send_email.h"
#include "journeys/journey.h"
#include "journeys/mailbox_input.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/mail_server.h"
#include "support/outside_programs.h"
#include "support/pdf_services.h"
#include "support/sales_lists.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

// The program is killed at random moments of its work, twice for each kind of work; TESKAR_KILLS=100 makes it a hundred
// in all. Each kill prints where it fell. The victim is this same test in a second process.
namespace teskar::test {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::IsEmpty;

enum class Work { importing, paper, electronic, results, batch };
constexpr const char* work_names[] = {"importing", "paper", "electronic", "results", "batch"};

constexpr auto folder_variable = "TESKAR_VICTIM_FOLDER";
constexpr auto service_variable = "TESKAR_VICTIM_PDF_URL";
constexpr auto begun_mark = "work begun";
constexpr auto ended_mark = "work ended";
constexpr int document_count = 200;
constexpr int result_count = 12;
constexpr int queued_count = 40;
constexpr auto all_issued = "全部xml文件已经导入完成，请检查。";

/// How long a second of the batch's clock lasts, for the batch and the invoicing software beside it alike.
constexpr int second_ms = 10;

/// The batch's clock, whose seconds last `second_ms`.
void pass_seconds(std::chrono::milliseconds duration)
{
    QThread::msleep(static_cast<unsigned long>(duration.count() * second_ms / 1000));
}

/// The invoicing software refuses every third request that it takes for an offline limit.
void answer_next(InvoicingSoftware& software)
{
    software.failure = software.taken.size() % 3 == 2 ? "离线开票时间超限" : "";
}

/// The invoicing software at work in another program, which goes on when Teskar is killed and while it starts again.
/// It takes one to three seconds to issue a request, as one does that speaks to a tax device.
class SoftwareBeside {
public:
    explicit SoftwareBeside(const ProgramFolder& folder) : software_(folder)
    {
        thread_ = std::thread([this] {
            while (!done_) {
                {
                    const std::lock_guard hold(mutex_);
                    answer_next(software_);
                    slow_.second();
                }
                pass_seconds(std::chrono::seconds(1));
            }
        });
    }
    ~SoftwareBeside() { stop(); }

    /// Keeps the software from moving a file while the folders are looked at. It goes on issuing meanwhile.
    std::unique_lock<std::mutex> hold() { return std::unique_lock(mutex_); }

    /// The names of the requests issued so far.
    QStringList issued() const
    {
        const std::lock_guard hold(mutex_);
        return software_.issued;
    }

    /// The requests that a batch handed over again after they had been issued.
    QStringList repeats() const
    {
        const std::lock_guard hold(mutex_);
        return slow_.repeats;
    }

    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    InvoicingSoftware software_;
    SlowInvoicingSoftware slow_{software_, 1, 3};
    mutable std::mutex mutex_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

void PrintTo(Work work, std::ostream* out)
{
    *out << work_names[static_cast<int>(work)];
}

/// The contents of a program folder's files, by their relative paths.
using Files = QMap<QString, QByteArray>;

/// The libraries and the settings: the rows of each table.
using Tables = QMap<QString, QStringList>;

class Killed : public Journey, public testing::WithParamInterface<Work> {
protected:
    /// Beside the last victim, and beside the batch that finishes its work.
    std::optional<SoftwareBeside> software_beside;

    void be_the_victim()
    {
        const ProgramFolder shared(qEnvironmentVariable(folder_variable));
        installation.pdf_url = qEnvironmentVariable(service_variable);
        ASSERT_FALSE(open_default_connection(shared));
        FalmoQt victim(shared, installation, clock);
        victim.show();
        const auto run = [&](QPushButton* button) {
            click(button);
            wait_until([&] { return !victim.jobs().busy(); });
        };

        const Ui_MainWindow& form = victim.ui();
        if (GetParam() == Work::batch)
            return be_the_batch_victim(form);
        QPushButton* command = form.read_data_pushButton;
        if (GetParam() == Work::results) {
            victim.show_page(Page::invoices);
            command = form.pushButton_37;
        } else if (GetParam() != Work::importing) {
            run(form.read_data_pushButton);
            command = form.generate_xml_pushButton;
        }
        std::cout << begun_mark << std::endl;
        run(command);
        std::cout << ended_mark << std::endl;
        EXPECT_THAT(messages().back(), AnyOf("数据读入成功。", Holds("已生成xml文件"), Holds("发送邮件已完成")));
    }

    void be_the_batch_victim(const Ui_MainWindow& form)
    {
        clock.on_pause = pass_seconds;
        click(form.batch_pushButton);
        PiliangFalmoQt& batch = *find_window<PiliangFalmoQt>();
        std::cout << begun_mark << std::endl;
        click(batch.ui().pushButton);
        EXPECT_EQ(closing_line(batch), all_issued);
        std::cout << ended_mark << std::endl;
    }

    /// The last line of the batch that the window has started, once it has come.
    static QString closing_line(PiliangFalmoQt& batch)
    {
        const auto last_line = [&] { return batch.ui().logBrowser->toPlainText().section('\n', -2, -2); };
        const QStringList ends{all_issued, "单张发票导入文件夹不存在xml文件。"};
        wait_until([&] { return ends.contains(last_line()) || last_line().startsWith("开票异常"); });
        return last_line();
    }

    void prepare()
    {
        put_sample_catalogue(folder);
        rebuild_catalogue(folder);
        folder.open().run("INSERT INTO khbm(gfmc,gfsh) VALUES('青禾文具','91110108MA01ABCD2X')");
        folder.open().run("INSERT INTO spbm(spmc,slv,spbm,spbmjc) VALUES('笔0','0.13',?,'文具')", QString(pen_code));
        QString list = "单据号|购方名称|商品名称|商品编码|税率|数量|含税单价";
        // A short list is imported in less time than it takes to show it.
        const int lines_each = GetParam() == Work::importing ? 30 : 3;
        for (int line = 0; line < lines_each * document_count; ++line)
            list += fill("\n{0}|买方{0}|笔{1}|{2}|0.13|3|11.30", line / lines_each + 1, line % 50, pen_code);
        put_full_list(folder, list);

        start();
        set_checked(ui().is_agree_checkBox, true);
        ui().xfmc_label->setText("青禾文具");
        choose(ui().kplx_comboBox, GetParam() == Work::electronic ? "电子" : "专普");
        if (GetParam() == Work::results)
            prepare_results();
        for (int request = 1; request <= queued_count; ++request)
            if (GetParam() == Work::batch)
                folder.put(fill("单张发票导入/{}.xml", request), fill("request {}", request).toUtf8());
        quit();
    }

    void prepare_results()
    {
        open(Page::invoice_settings);
        type_account_and_mailbox(ui());
        open(Page::main);
        for (int djh = 1; djh <= result_count; ++djh)
            InvoiceRequest{.djh = QString::number(djh), .email = djh % 4 ? "" : "buyer@example.com"}.generate(folder);
        InvoicingSoftware(folder).issue_waiting();
    }

    /// Lets a victim work on these files. Returns how long the work took, or nothing if it was killed before its end.
    std::optional<qint64> run_victim(const Files& prepared, std::optional<qint64> kill_after_us)
    {
        software_beside.reset();
        for (const QString& name : files().keys())
            remove_file(folder.path(name));
        for (const QString& name : prepared.keys())
            folder.put(name, prepared[name]);

        const QTemporaryDir litter;
        if (GetParam() == Work::batch)
            software_beside.emplace(folder);
        CopyOfThisTest victim(
            {{folder_variable, folder.root()}, {service_variable, installation.pdf_url}, {"TMPDIR", litter.path()}});
        const auto took = victim.time_work(begun_mark, ended_mark, kill_after_us);
        const bool succeeded = victim.finish();
        if (!kill_after_us && (!took || !succeeded))
            throw Error(victim.output());
        return took;
    }

    Files files() const
    {
        Files all;
        for (QDirIterator entry(folder.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             entry.hasNext();) {
            const QString path = entry.next();
            all[QDir(folder.root()).relativeFilePath(path)] = read_bytes(path);
        }
        return all;
    }

    Tables tables() const
    {
        Tables all;
        for (const QString& table : folder.rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT IN "
                                                "('main','shadow','working_list','invoice','sqlite_sequence')"))
            all[table] = folder.rows("SELECT * FROM " + table);
        return all;
    }

    void start_again()
    {
        prepare_database(folder);
        start();
        // The killed copy runs no more; a run of electronic requests cut off after their rows is told of.
        EXPECT_THAT(messages(), AnyOf(IsEmpty(), ElementsAre(Holds("上次生成xml文件没有完成"))));
        EXPECT_THAT(folder.rows("PRAGMA integrity_check"), ElementsAre("ok"));
    }

    /// Each file in a subfolder is one from before the work or from after it. Temporaries are let pass, but
    /// not where the invoicing software looks.
    void expect_whole_files(const Files& before, const Files& after) const
    {
        const Files now = files();
        for (const QString& name : now.keys()) {
            if (name.contains('/') && (name.startsWith("导入文件/") || !name.endsWith(".part")) &&
                !name.startsWith("日志/")) {
                const Files& known = before.contains(name) ? before : after;
                EXPECT_TRUE(known.contains(name) && known[name] == now[name]) << "unfinished: " << name;
            }
        }
        for (const QString& name : before.keys())
            EXPECT_TRUE(now.contains(name) || now.contains("历史" + name)) << "lost: " << name;
    }

    /// And a request for each row, since none of them has been taken.
    void expect_a_row_for_each_request() const
    {
        const QStringList serials = folder.rows("SELECT fpqqlsh FROM invoice");
        QStringList written;
        for (const QString& name : folder.names("导入文件")) {
            EXPECT_TRUE(serials.contains(name.section('-', 0, 0))) << "no row: " << name;
            written << name.section('-', 0, 0);
        }
        for (const QString& serial : serials)
            EXPECT_TRUE(written.contains(serial)) << "no request: " << serial;
    }

    void expect_the_results_can_be_finished()
    {
        open(Page::invoices);
        // A kill while the server weighed a mail leaves it of unknown fate, which the next mailing asks about once.
        if (!folder.rows(fill("SELECT id FROM invoice WHERE email_send_tip='{}'", mail_uncertain_text)).isEmpty())
            dialogs.answer_button("是");
        for (QPushButton* command : {ui().pushButton_37, ui().pushButton_40}) {
            click(command);
            wait_for_job();
        }
        messages();
        EXPECT_THAT(folder.names("回写文件"), IsEmpty());
        EXPECT_EQ(folder.names("电子发票文件").size(), result_count);
        EXPECT_THAT(folder.rows("SELECT id FROM invoice WHERE email!='' AND email_send_result!=1"), IsEmpty());
    }

    /// A mail to which the victim has said goodbye must not go out again.
    void expect_recorded_as_sent(const QStringList& pdf_names) const
    {
        const QStringList sent = folder.rows("SELECT invoice_code||'_'||invoice_number||'_'||buyer_name||'.pdf' "
                                             "FROM invoice WHERE email_send_result=1");
        for (const QString& name : pdf_names)
            EXPECT_TRUE(name.isEmpty() || sent.contains(name)) << "not recorded as sent: " << name;
    }

    /// The names of the queued requests.
    static QStringList requests()
    {
        QStringList names;
        for (int request = 1; request <= queued_count; ++request)
            names << fill("{}.xml", request);
        names.sort();
        return names;
    }

    /// Each request lies whole in one of the folders that the batch and the invoicing software pass it through.
    void expect_each_request_once(std::unique_lock<std::mutex> /*software_held*/) const
    {
        for (const QString& name : requests()) {
            QStringList holders;
            for (const QString holder : {"单张发票导入", "导入文件", "备份文件"}) {
                if (const QString path = folder.path(holder + '/' + name); QFile::exists(path)) {
                    holders << holder;
                    EXPECT_EQ(read_bytes(path), "request " + name.section('.', 0, 0).toUtf8()) << path;
                }
            }
            EXPECT_EQ(holders.size(), 1) << name << ": " << holders.join(", ");
        }
    }

    /// A new batch issues what the killed one has not, and nothing twice, while the invoicing software goes on with
    /// the request that it may have been issuing at the kill.
    void expect_the_batch_can_be_finished()
    {
        clock.on_pause = pass_seconds;
        click(ui().batch_pushButton);
        PiliangFalmoQt& batch = *find_window<PiliangFalmoQt>();
        click(batch.ui().pushButton);
        EXPECT_THAT(closing_line(batch), AnyOf(all_issued, "单张发票导入文件夹不存在xml文件。"));
        wait_until([&] { return !batch.at_work(); });
        EXPECT_THAT(folder.names("单张发票导入") + folder.names("导入文件"), IsEmpty());
        EXPECT_EQ(folder.names("备份文件"), requests());
        software_beside->stop();
        QStringList issued = software_beside->issued();
        issued.sort();
        EXPECT_EQ(issued, requests()) << "each is issued";
        EXPECT_THAT(software_beside->repeats(), IsEmpty()) << "none is handed over again once issued";
        EXPECT_TRUE(batch.close());
        clock.on_pause = nullptr;
    }

    /// How far the victim had come. A start removes the working lines, but leaves their counter.
    QString progress() const
    {
        if (GetParam() == Work::batch)
            return fill("{} issued, {} still queued", software_beside->issued().size(),
                        folder.names("单张发票导入").size());
        return fill("{} lines stored, {} requests written, {} results archived",
                    folder.open().count("SELECT max(seq) FROM sqlite_sequence WHERE name='main'"),
                    folder.names("导入文件").size(), folder.names("历史回写文件").size());
    }
};

TEST_P(Killed, LosesNothingAndStartsAgain)
{
    if (qEnvironmentVariableIsSet(folder_variable))
        return be_the_victim();

    // The victim may be killed while it waits for the answer to QUIT, after the server has taken a mail.
    const MailServer server("slow-quit");
    const PdfServices services(installation);
    prepare();
    const Files files_before = files();
    const Tables tables_before = tables();
    qint64 duration = run_victim(files_before, std::nullopt).value();
    const Files files_after = files();
    const Tables tables_after = tables();

    const int kills = std::max(2, qEnvironmentVariableIntValue("TESKAR_KILLS") / int(std::size(work_names)));
    for (int done = 0; done < kills && !HasFailure();) {
        // One moment in each equal share of the work. A kill that comes too late does not count.
        const auto moment = qint64((done + QRandomGenerator::global()->generateDouble()) / kills * double(duration));
        const qsizetype goodbyes_before = server.goodbyes().size();
        if (run_victim(files_before, moment)) {
            duration = duration * 4 / 5;
            continue;
        }
        ++done;
        const bool in_transaction = QFile::exists(folder.database() + "-journal");
        expect_recorded_as_sent(server.goodbyes().mid(goodbyes_before));
        if (GetParam() == Work::batch)
            expect_each_request_once(software_beside->hold());
        else
            expect_whole_files(files_before, files_after);
        start_again();
        std::cout << fill("killed at {} of {} ms{}: {}", moment / 1000, duration / 1000,
                          in_transaction ? ", in a transaction" : "", progress())
                  << std::endl;

        const Tables now = tables();
        for (const QString& table : tables_before.keys())
            EXPECT_THAT(now[table], AnyOf(tables_before[table], tables_after[table])) << table;
        if (GetParam() == Work::electronic)
            expect_a_row_for_each_request();
        if (GetParam() == Work::results)
            expect_the_results_can_be_finished();
        if (GetParam() == Work::batch)
            expect_the_batch_can_be_finished();
        quit();
    }
}

INSTANTIATE_TEST_SUITE_P(Program, Killed,
                         testing::Values(Work::importing, Work::paper, Work::electronic, Work::results, Work::batch));

} // namespace
} // namespace teskar::test
