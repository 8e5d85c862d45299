#pragma once

#include "issuing/mail_jobs.h"
#include "issuing/pdf_download.h"

namespace teskar {

/// The job that works through the results of the invoicing software. It records each issued invoice, fetches and files
/// its PDF, moves its result and request to the history folders, and mails the buyer.
///
/// A failed or unreadable result is set aside with its request. One that fails a check stays, and is met again at the
/// next run. When a service turns an invoice down, the job leaves that result and all later ones where they are, and
/// sends the reason ahead of its closing report.
WorkerMessage auto_invoice(const MailContext& context, const Installation& installation, const PdfLogin& login,
                           MessageSink& sink);

/// The invoices of the results that the job would read, whose last mail the server took whole but never confirmed,
/// each with the address that this mail went to in place of the buyer's.
std::vector<LoggedInvoice> uncertain_mails_of_results(const ProgramFolder& folder);

} // namespace teskar
