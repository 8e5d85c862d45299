#pragma once

#include "base/installation.h"
#include "issuing/send_email.h"
#include "storage/database.h"

// The two rows that bring the page 电票设置 back at the next start. Passwords are stored enciphered.
// A failure of the database throws Error.
namespace teskar {

/// The account at the invoice-PDF service.
struct InvoiceAccount {
    QString username;
    QString password;

    /// Whether both are filled in, blanks aside.
    bool filled_in() const;
};

/// The account as stored, its password still enciphered. A missing row is first written with the initial values.
InvoiceAccount read_account_row(Database& db);

/// The same for the mail settings.
MailSettings read_mail_row(Database& db);

/// Stores the account, trimmed.
void save_invoice_account(Database& db, const InvoiceAccount& account, const QString& cipher_key);

/// Stores the mail settings. Throws a Refusal, and stores nothing, if the sender or the port is filled in wrongly.
void save_mail_settings(Database& db, const MailSettings& mail, const QString& cipher_key);

/// The SMTP server of a sender at one of the well-known providers. Both listen on `preset_smtp_port`.
std::optional<QString> preset_smtp_server(const QString& sender, const Installation& installation);
inline constexpr auto preset_smtp_port = "465";

} // namespace teskar
