#pragma once

#include "base/job_lock.h"
#include "issuing/mail_jobs.h"
#include "issuing/ui/invoice_list.h"
#include "issuing/ui/invoice_set_tab.h"
#include "issuing/ui/progress_log.h"

#include <functional>
#include <memory>

namespace teskar {

/// The page 电票下载发送: the invoice log, and the commands that download and mail PDFs. They take the account and the
/// mailbox from the fields of `settings_page`, saved or not.
class InvoiceTab final : public QObject {
public:
    /// `batch_at_work` tells whether a batch is using the exchange folders.
    InvoiceTab(Ui_MainWindow& ui, Host& host, const InvoiceSetTab& settings_page, std::function<bool()> batch_at_work);

private:
    /// Held from a command's busy test until its job has ended.
    using JobsLock = std::shared_ptr<JobLock>;

    void auto_invoice();
    /// `lock` may have been taken already.
    void start_auto_invoice(JobsLock lock);
    void download_invoice();
    void send_invoice_email();
    void auto_send_invoice_email();

    MailContext mail_context() const;
    /// Throws unless the mailbox is filled in.
    MailContext complete_mail_context() const;
    std::optional<QString> ask_for_address(const QString& prefill) const;
    /// Asks whether to mail these invoices of unknown fate again, if there are any. The serials of those to send.
    QSet<QString> ask_to_resend(std::span<const LoggedInvoice> uncertain) const;
    /// Throws a Refusal while a batch runs: the results and requests that it waits for must stay where they are.
    void refuse_during_batch() const;
    /// Throws a Refusal with the busy text while a job of this copy, or one of this page in another copy, runs, and
    /// one that says why if the lock file fails.
    JobsLock take_jobs_lock() const;
    void start(WorkerJob kind, JobsLock lock, Job job);
    void show_invoice_log(const WorkerMessage& msg);

    Host& host_;
    const InvoiceSetTab& settings_page_;
    const std::function<bool()> batch_at_work_;
    InvoiceList list_;
    ProgressLog progress_;
};

} // namespace teskar
