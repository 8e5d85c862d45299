#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace teskar {

/// A mailbox at its provider's server. There is no way to log in without TLS.
struct SmtpAccount {
    enum class Tls { implicit, starttls };

    QString host;
    int port = 465;
    Tls tls = Tls::implicit;
    QString address; ///< the login name and the envelope's sender
    QString password;
    /// How long the server may stay silent at any point of the exchange but one.
    std::chrono::milliseconds timeout = std::chrono::seconds(10);
    /// How long it may take to answer the end of the message: RFC 5321 gives it ten minutes, since many servers check
    /// the whole message before they answer.
    std::chrono::milliseconds data_timeout = std::chrono::minutes(10);
};

enum class SmtpOutcome {
    accepted,      ///< the server has taken the message, whatever became of the connection afterwards
    login_refused, ///< it gave no greeting, or lacks or refused STARTTLS or the login
    mail_refused,  ///< it refused the sender, the recipient or the message
    uncertain ///< it had the whole message, but broke off, stayed silent or answered without a reply code at its end
};

/// Sends one message on a connection of its own, having verified the server's certificate and host name.
/// `compose` gives the message, with CR LF line ends, once the login has succeeded. `before_end` is called just before
/// the end of the message goes out, after which the server may take it whatever is heard of it, so that what it
/// records holds however the rest goes; what it throws stops the message before its end. `on_accepted` is called as
/// soon as the server has taken the message, before the goodbye, so that what it records holds however the goodbye
/// goes. The first line of the server's answer to the end of the message decides. What the three of them throw
/// reaches the caller. `stop_requested` is heard within a second, also while the server weighs the message, which
/// then stays of unknown fate; the goodbye that libcurl still says waits a second more at most.
/// Throws Error if the server is unreachable, not trusted or silent, or breaks off before it has the whole message, or
/// if a stop comes before then.
SmtpOutcome smtp_send(const SmtpAccount& account, const QString& recipient, const std::function<QByteArray()>& compose,
                      const std::function<void()>& on_accepted = {}, const std::function<void()>& before_end = {},
                      const std::function<bool()>& stop_requested = {});

} // namespace teskar
