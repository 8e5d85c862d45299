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
    /// How long the server may stay silent at any point of the exchange.
    std::chrono::milliseconds timeout = std::chrono::seconds(10);
};

enum class SmtpOutcome {
    accepted,      ///< the server has taken the message, whatever became of the connection afterwards
    login_refused, ///< it gave no greeting, or lacks or refused STARTTLS or the login
    mail_refused   ///< it refused the sender, the recipient or the message
};

/// Sends one message on a connection of its own, having verified the server's certificate and host name.
/// `compose` gives the message, with CR LF line ends, once the login has succeeded; what it throws reaches the caller.
/// Throws Error if the server is unreachable, not trusted or silent, or breaks off.
SmtpOutcome smtp_send(const SmtpAccount& account, const QString& recipient, const std::function<QByteArray()>& compose);

} // namespace teskar
