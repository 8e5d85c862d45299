#pragma once

#include "support/outside_programs.h"
#include "support/test_authority.h"

#include <QByteArrayList>

#include <vector>

namespace teskar::test {

/// A mail as Python's `email` package has read it.
struct ReceivedMail {
    int port = 0;
    QString sender; ///< of the envelope
    QString to;
    QString subject;
    QString body;
    QStringList attachment_names;
    QByteArrayList attachments;
    QString raw;
    /// "taken" or "refused" as the server answered the end of the mail; empty if the connection broke off first or
    /// the answer held no plain reply code, so that the mail may have been delivered.
    QString verdict;
};

/// A real SMTP server, which gets all the program's mail for as long as it lives: with implicit TLS on port 465 and
/// STARTTLS on the others. It refuses the recipient nobody@….
class MailServer {
public:
    static constexpr auto host = "127.0.0.1"; ///< the one name that its certificate holds
    static constexpr auto password = "smtp-secret";

    /// `quirk` is empty, "untrusted" or one of those in mail_server.py: "drops-at-data" takes the whole mail and then
    /// hangs up without a verdict, "mixed-verdict" answers it with a refusal line and then an acceptance,
    /// "slow-verdict" gives it after 1.5 s, "weighs" after 30 s, "slow-quit" answers QUIT after 0.25 s,
    /// "silent-at-rcpt" and "silent-at-quit" never answer RCPT or QUIT, "holds-first" keeps the verdict on the first
    /// mail until `release`, "holds-first-refuses" does so and then refuses every mail, "garbled-verdict" answers
    /// the mail with a line that holds no reply code, "garbled-refusal" answers RCPT with "550x" and hangs up.
    /// "planned" serves each connection by the next step of `plan`.
    explicit MailServer(const QString& quirk = {});
    ~MailServer();

    /// Every attempt, as "user:password".
    QStringList logins() const;
    std::vector<ReceivedMail> mails() const;
    QStringList recipients() const;
    /// For each QUIT, the attachment names of the mail that its connection had sent, or "" if none.
    QStringList goodbyes() const;
    /// Lets the quirk "holds-first" give its verdict on the first mail, which it otherwise keeps for a minute.
    void release() const;
    /// The quirks of the next connections, one each, in place of any left from before; connections beyond them are
    /// served well. Besides the quirks above: "refuses-login", "refuses-rcpt", and "stalls-at-rcpt" and
    /// "stalls-at-data", which answer after the seconds that follow them ("stalls-at-data 1.5").
    void plan(const QStringList& steps) const;

private:
    QString record_file() const { return folder_.filePath("record"); }

    QTemporaryDir folder_;
    TestAuthority authority_;
    PythonServer server_;
};

} // namespace teskar::test
