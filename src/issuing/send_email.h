#pragma once

#include "base/program_folder.h"

#include <QStringList>

#include <functional>
#include <optional>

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
    /// Not sent as far as anybody knows, though it may have been: the server had the whole mail, but gave no verdict.
    bool uncertain = false;
    QString tip; ///< for people; never the server's own reply
};

inline constexpr auto mail_sent_text = "邮件发送成功";
inline constexpr auto mail_uncertain_text = "发送结果未知，邮件可能已送达";

/// What is done with the result of a mail, as soon as it is known.
using MailSettle = std::function<void(const MailResult&)>;

/// What a caller does during the sending, and how long it waits. What the two steps throw reaches the caller.
struct MailSteps {
    /// Called with the result of a mail of unknown fate just before the end of the mail goes out: from then on the
    /// server may take it, whatever is heard of it, so that what this stores holds if nothing more is ever heard.
    MailSettle before_end;
    /// Gets the result before it is returned, and that of a sent mail before the goodbye to the server, so that what
    /// it stores holds however the connection ends.
    MailSettle settle;
    /// Whether the server may weigh the whole mail no longer than it may take for every other answer, instead of the
    /// ten minutes of a job: for a caller whose user waits for the answer.
    bool prompt_verdict = false;
    /// Ends the sending within two seconds of saying so. A mail whose end has gone out is then of unknown fate;
    /// before then, the mail is not sent and Error is thrown.
    std::function<bool()> stop_requested;
};

/// Whether the text begins like an address. What follows is left to the server.
bool looks_like_address(const QString& text);

/// Why no mail may go to the buyer's text, as a mail's tip would say; nothing if it holds one address whole.
std::optional<QString> address_fault(const QString& text);

/// Sends one mail to one recipient, with files of the program folder attached, and blocks until it is done.
/// A bad address or port, a missing attachment, whatever the server refuses and a mail without a verdict are results.
/// Throws Error if the network or TLS fails, or an attachment cannot be read.
MailResult send_email(const MailSettings& mail, const QString& to_addr, const ProgramFolder& folder,
                      const QStringList& attachment_filepath_list, const MailSteps& steps = {});

} // namespace teskar
