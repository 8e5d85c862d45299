#pragma once

#include "base/clock.h"
#include "issuing/invoice_log.h"
#include "jobs/worker_message.h"

#include <chrono>

namespace teskar {

/// Followed by the path.
inline constexpr auto missing_pdf_text = "发票pdf文件不存在";

/// The end of a mail job that another program has kept from the database for longer than a write waits, in the words
/// that every command uses for a held database: the invoice at hand stays unsent, and what came before it is recorded.
QString locked_database_text(const DatabaseLocked& locked);

/// What a job needs in order to mail invoices.
struct MailContext {
    ProgramFolder folder;
    const Clock& clock;
    MailSettings mail;
    /// How long the record of a mail that the server may have taken waits for another connection's lock on the
    /// database, by `clock`: as long as the server may have taken to answer.
    std::chrono::milliseconds record_wait = std::chrono::minutes(10);
    /// The serials of the invoices whose mail of unknown fate the user has chosen to send again. Any other mail of
    /// unknown fate is left as it is.
    QSet<QString> resend_uncertain;
};

/// Mails the PDF of an invoice to its buyer, and reports, stores and logs the result. Before the end of the mail goes
/// out, the invoice is stored as mailed with unknown fate, so that a kill while the server weighs the mail leaves
/// that; if another connection keeps the database locked then and the job is asked to stop, the end does not go out,
/// and the invoice stays as it was. A missing PDF, and a mail of unknown fate that the context does not send again,
/// are only reported.
/// Throws Error if the network, the database or the log fails, and a Refusal that names the invoice if the result of
/// a mail that the server may have taken still cannot be stored after `record_wait`, or when the job is asked to stop
/// meanwhile; the mail log has its line all the same.
void mail_to_buyer(const MailContext& context, InvoiceLog& log, const LoggedInvoice& invoice, MessageSink& sink);

/// Those of the invoices whose last mail the server took whole but never confirmed, in their order, each with the
/// address that this mail went to in place of the buyer's.
std::vector<LoggedInvoice> uncertain_mails_among(const ProgramFolder& folder, std::span<const LoggedInvoice> invoices);

/// The question whether to mail these invoices of unknown fate again. It names them if they are few.
QString resend_question(std::span<const LoggedInvoice> uncertain);

/// A line break and a line that says how many downloaded invoices still wait for their mail, which 自动发邮件 sends;
/// empty if none do.
QString waiting_mails_line(const ProgramFolder& folder);

/// The job that sends the PDFs of the invoices in one mail to `email`, leaving out those whose last mail is of unknown
/// fate unless the context sends them again. Its result becomes the mail state of those carried, except that a mail
/// that did not go out leaves a mailed invoice mailed. The closing text says whether the mail went out.
WorkerMessage send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                 const QString& email, MessageSink& sink);

/// The job that mails each of the invoices to its buyer, unless it is marked as sent, or of unknown fate and not to
/// be sent again.
WorkerMessage auto_send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                      MessageSink& sink);

} // namespace teskar
