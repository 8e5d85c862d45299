#pragma once

#include "base/program_folder.h"

#include <QStringList>

namespace teskar {

/// The sender's mailbox and the text of the mails to buyers, as typed.
struct MailSettings {
    QString sender;
    QString smtp_server;
    QString smtp_port;
    QString client_password; ///< the mailbox's SMTP authorisation code
    QString subject;
    QString message_body;

    /// Whether none of the six is empty.
    bool complete() const;
    /// Throws Error unless the port is a whole number.
    void require_numeric_port() const;

    bool operator==(const MailSettings&) const = default;
};

struct MailResult {
    bool sent = false;
    QString tip; ///< for people; never the server's own reply
};

/// Whether the text begins like an address. What follows is left to the server.
bool looks_like_address(const QString& text);

/// Sends one mail to one recipient, with files of the program folder attached, and blocks until it is done.
/// A bad address or port, a missing attachment and whatever the server refuses are results.
/// Throws Error if the network or TLS fails, or an attachment cannot be read.
MailResult send_email(const MailSettings& mail, const QString& to_addr, const ProgramFolder& folder,
                      const QStringList& attachment_filepath_list);

} // namespace teskar
