#include "issuing/auto_invoice.h"

#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "issuing/exchange.h"
#include "issuing/request_checks.h"

#include <QFileInfo>

#include <iostream>

namespace teskar {
namespace {

// Spaces the calls to the PDF service where no mail does.
constexpr std::chrono::milliseconds pause_without_mail{800};

// The batch may have filed such a request as issued: it is not set aside with the failed ones, where the user would
// take it for one to issue again.
constexpr auto unreadable_text =
    "无法读取结果文件{0}：这张发票可能已经开具，没有记录，结果文件留在原处。请在开票软件中查看它是否已经开具："
    "已开具的，请让开票软件重新写出它完整的开票结果，替换{0}，再点击“自动下载+发邮件”；未开具的，请把{0}移到"
    "“历史回写文件”，再重新开具。";
constexpr auto unrecordable_text =
    "结果文件{0}说已开具（{1}），但读不出发票代码、号码和开票日期：这张发票没有记录，结果文件留在原处。请在开票软件"
    "中查到这张发票，让开票软件重新写出它完整的XML开票结果，替换{0}，再点击“自动下载+发邮件”。";

/// A result that has passed the checks, with all that belongs to it.
struct CheckedInvoice {
    QString res_file_path;
    QString invoice_xml_file_path;
    ResData res_data;
    IssuedRequest request;
    LoggedInvoice logged;
};

class IssuingRun {
public:
    IssuingRun(const MailContext& context, const Installation& installation, const PdfLogin& login, MessageSink& sink)
        : context_(context), folder_(context.folder), service_(installation, login), sink_(sink),
          log_(folder_.database()), bak_file_list_(folder_, bak_dir)
    {
    }

    /// Throws a Refusal when the run has to stop.
    void process(const QString& res_file_path)
    {
        // The batch reads it, and moves the request back to its queue if it is not issued.
        if (const auto in_hand = InFlight(folder_).name(); in_hand && is_result_of(res_file_path, *in_hand)) {
            report({.text = "批量导入尚未判断此结果，请先在批量导入中点击“开始”：", .shown = true}, res_file_path);
            return;
        }
        sink_.notice(fill("读取结果文件：{}。", res_file_path));
        const ResultFile result = read_res_file(folder_.path(res_file_path), context_.clock.now());
        switch (result.says) {
        case ResultFile::Says::refused:
            return set_aside(res_file_path);
        case ResultFile::Says::not_whole:
            report({.text = "结果文件可能尚未写完，留待下次读取：", .shown = true}, res_file_path);
            return;
        case ResultFile::Says::unreadable:
            report({.text = fill(unreadable_text, res_file_path), .shown = true}, "");
            return;
        case ResultFile::Says::issued:
            break;
        }
        if (!result.res_data) {
            report({.text = fill(unrecordable_text, res_file_path, result.text), .shown = true}, "");
            return;
        }
        const ResData& res_data = *result.res_data;
        if (const std::optional<LoggedInvoice> filed = other_filed_invoice(res_data))
            return set_aside_second_result(res_file_path, *filed, res_data);
        log_.record_issue(res_data);

        const std::optional<CheckedInvoice> invoice = check(res_file_path, res_data);
        if (!invoice)
            return;
        const QByteArray pdf = download(*invoice);
        archive(*invoice);
        file_second_copy(*invoice, pdf);
        mail(invoice->logged);
    }

    void log(const QString& text) const { write_log(folder_, download_invoice_log_file, text, context_.clock.now()); }

private:
    /// Says why a result goes no further.
    std::nullopt_t report(const Objection& objection, const QString& subject) const
    {
        if (objection.shown)
            sink_.notice(objection.text + subject);
        log(objection.text + subject);
        return std::nullopt;
    }

    void set_aside(const QString& res_file_path)
    {
        report({.text = "解析结果文件错误，或开具失败。", .shown = true}, res_file_path);
        sink_.notice("移动开具失败的结果文件和备份文件。");
        move_into(folder_, res_file_path, old_res_dir);
        if (const auto request_path = bak_file_list_.answered_by(res_file_path))
            bak_file_list_.move(*request_path, old_bak_dir);
    }

    // The invoicing software may issue a request twice. The invoice that has been filed, and perhaps mailed, is the
    // one that the log keeps: the other has no PDF, and the user has to settle it in the software.
    std::optional<LoggedInvoice> other_filed_invoice(const ResData& res_data)
    {
        std::optional<LoggedInvoice> logged = log_.find(res_data.fpqqlsh);
        if (!logged || logged->invoice_number.isEmpty() ||
            (logged->invoice_code == res_data.invoice_code && logged->invoice_number == res_data.invoice_number))
            return std::nullopt;
        if (!QFileInfo::exists(folder_.path(logged->pdf_path())) && !log_.is_mailed(res_data.fpqqlsh))
            return std::nullopt;
        return logged;
    }

    void set_aside_second_result(const QString& res_file_path, const LoggedInvoice& filed, const ResData& res_data)
    {
        report({.text = fill("{}已开具发票{}，又收到发票{}的结果，请在开票软件中核对。", res_data.fpqqlsh,
                             filed.invoice_number, res_data.invoice_number),
                .shown = true},
               "");
        // It has the name of the filed invoice's result, which a re-download brings back.
        move_beside(folder_, res_file_path, old_res_dir, '-' + res_data.invoice_number);
    }

    std::optional<CheckedInvoice> check(const QString& res_file_path, const ResData& res_data)
    {
        const std::optional<QString> request_path = bak_file_list_.find(res_data.fpqqlsh);
        if (!request_path)
            return report({.text = "未找到发票xml。发票请求流水号为：", .shown = true}, res_data.fpqqlsh);
        const std::optional<IssuedRequest> request = parse_invoice_xml_file(folder_.path(*request_path));
        if (!request)
            return report({.text = "读取发票xml错误：", .shown = true}, *request_path);
        if (const auto objection = check_issued_request(*request, res_data))
            return report(*objection, res_file_path);
        const std::optional<LoggedInvoice> logged = log_.find(res_data.fpqqlsh);
        if (!logged)
            return report({.text = "未找到xml_hash:", .shown = true}, res_file_path);
        return CheckedInvoice{res_file_path, *request_path, res_data, *request, *logged};
    }

    // The name comes from the log, where the other commands look it up. The request's buyer name has lost every
    // character that GBK lacks.
    QByteArray download(const CheckedInvoice& invoice)
    {
        QByteArray pdf = service_.download_pdf(invoice.res_data, invoice.request, invoice.logged.hash);
        std::cout << "保存发票文件。" << std::endl;
        replace_file(folder_.path(invoice.logged.pdf_path()), pdf);
        sink_.notice("保存pdf成功。");
        return pdf;
    }

    void archive(const CheckedInvoice& invoice)
    {
        move_into(folder_, invoice.res_file_path, old_res_dir);
        bak_file_list_.move(invoice.invoice_xml_file_path, old_bak_dir);
    }

    void file_second_copy(const CheckedInvoice& invoice, const QByteArray& pdf) const
    {
        const QString new_file_name = get_legal_filename(
            fill("{}-{}-{}-{}.pdf", invoice.request.head("GMF_MC").value_or(""), *invoice.request.head("JSHJ"),
                 invoice.res_data.open_date, invoice.res_data.invoice_number));
        replace_file(folder_.path(exchange_path(invoice_pdf_rename_dir, new_file_name)), pdf);
        sink_.notice("pdf改名");
    }

    void mail(LoggedInvoice invoice)
    {
        sink_.notice("准备发送邮件");
        const std::optional<QString> email = log_.pending_address(invoice.fpqqlsh);
        if (!email)
            return context_.clock.pause(pause_without_mail);
        invoice.email = *email;
        mail_to_buyer(context_, log_, invoice, sink_);
    }

    const MailContext& context_;
    const ProgramFolder& folder_;
    PdfService service_;
    MessageSink& sink_;
    InvoiceLog log_;
    RequestList bak_file_list_;
};

} // namespace

WorkerMessage auto_invoice(const MailContext& context, const Installation& installation, const PdfLogin& login,
                           MessageSink& sink)
{
    return guarded_job("auto_invoice error:traceback:\n{trace}", [&] {
        make_exchange_folders(context.folder);
        // Results are listed before requests, so that a request is missed as rarely as can be while issuing goes on.
        const QStringList res_file_list = list_results(context.folder, res_dir);
        IssuingRun run(context, installation, login, sink);
        try {
            for (const QString& res_file_path : res_file_list) {
                if (sink.stop_requested())
                    break;
                run.process(res_file_path);
            }
        } catch (const Refusal& stop) {
            std::cout << stop.what() << std::endl;
            sink.send({.code = WorkerMessage::Code::stopped, .text = stop.text()});
            run.log(stop.text());
        } catch (const DatabaseLocked& locked) {
            // The closing report would wait for the lock once more.
            run.log(locked_database_text(locked));
            return WorkerMessage{.text = locked_database_text(locked)};
        }
        return WorkerMessage{.text = "下载最近pdf和发送邮件已完成。" + waiting_mails_line(context.folder)};
    });
}

std::vector<LoggedInvoice> uncertain_mails_of_results(const ProgramFolder& folder)
{
    InvoiceLog log(folder.database());
    QHash<QString, QString> uncertain = log.uncertain_mails();
    std::vector<LoggedInvoice> invoices;
    // Mostly there is none, and then no result is read.
    for (const QString& res_file_path : uncertain.isEmpty() ? QStringList() : list_results(folder, res_dir)) {
        const std::optional<ResData> res_data = parse_res_file(folder.path(res_file_path));
        // Each once, however many results name it.
        if (!res_data || !uncertain.contains(res_data->fpqqlsh))
            continue;
        const QString recipient = uncertain.take(res_data->fpqqlsh);
        if (std::optional<LoggedInvoice> logged = log.find(res_data->fpqqlsh)) {
            logged->email = recipient;
            invoices.push_back(*logged);
        }
    }
    return invoices;
}

} // namespace teskar
