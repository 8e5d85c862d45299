/*
 * Runs a Python SMTP server in a child process and steers the program's mail to it through proxy
 * variables in this process's environment. What the server saw comes back through a record file of
 * JSON events: each query reads that file afresh and keeps the events that hold its own key, so it
 * reports the state at the moment of the call. Orders to the server go the other way, as files
 * beside the record.
 */
#include "support/mail_server.h"

#include "base/error.h"
#include "support/json_lines.h"

#include <QFile>
#include <QVariant>

namespace teskar::test {
namespace {

constexpr const char* proxy_variables[] = {"smtp_proxy", "smtps_proxy"};

} // namespace

// The members are built in the order of their declaration: the folder and the authority must exist
// before the server is started with the record path and the certificate. The server's port is
// known once its constructor returns, so the proxy address can be formed here.
MailServer::MailServer(const QString& quirk)
    : server_("tests/support/mail_server.py", {authority_.server_pem(), record_file(), quirk})
{
    if (quirk != "untrusted")
        authority_.trust();
    for (const char* variable : proxy_variables)
        qputenv(variable, "socks5h://127.0.0.1:" + QByteArray::number(server_.port()));
    // Machines behind a proxy exempt loopback from it, which would lead the mail past this server.
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
}

MailServer::~MailServer()
{
    for (const char* variable : proxy_variables)
        qunsetenv(variable);
}

QStringList MailServer::logins() const
{
    QStringList logins;
    for (const QJsonObject& event : read_json_lines(record_file())) {
        if (event.contains("login"))
            logins << event["login"].toString();
    }
    return logins;
}

std::vector<ReceivedMail> MailServer::mails() const
{
    std::vector<ReceivedMail> mails;
    QHash<int, QString> verdicts;
    const std::vector<QJsonObject> events = read_json_lines(record_file());
    // A verdict is an event of its own, so a first pass gathers them by mail number: {"mail": 2,
    // "verdict": "taken"} belongs to the mail whose "number" is 2. A mail without one gets an
    // empty verdict.
    for (const QJsonObject& event : events) {
        if (event.contains("verdict"))
            verdicts.insert(event["mail"].toInt(), event["verdict"].toString());
    }
    for (const QJsonObject& event : events) {
        if (!event.contains("sender"))
            continue;
        ReceivedMail mail{.port = event["port"].toInt(),
                          .sender = event["sender"].toString(),
                          .to = event["to"].toString(),
                          .subject = event["subject"].toString(),
                          .body = event["body"].toString(),
                          .attachment_names = event["names"].toVariant().toStringList(),
                          .raw = event["raw"].toString(),
                          .verdict = verdicts.value(event["number"].toInt())};
        // JSON cannot carry raw bytes, so attachments come as hex: "255044" becomes "%PD".
        for (const QString& hex : event["files"].toVariant().toStringList())
            mail.attachments << QByteArray::fromHex(hex.toLatin1());
        mails.push_back(mail);
    }
    return mails;
}

QStringList MailServer::recipients() const
{
    QStringList recipients;
    for (const ReceivedMail& mail : mails())
        recipients << mail.to;
    return recipients;
}

QStringList MailServer::goodbyes() const
{
    QStringList goodbyes;
    for (const QJsonObject& event : read_json_lines(record_file())) {
        // A QUIT with no attachment names still adds an entry, an empty one.
        if (event.contains("goodbye"))
            goodbyes << event["goodbye"].toVariant().toStringList().join(',');
    }
    return goodbyes;
}

void MailServer::plan(const QStringList& steps) const
{
    // Opening for writing empties the file, which drops the steps of an earlier plan.
    QFile plan(record_file() + ".plan");
    if (!plan.open(QIODevice::WriteOnly) || plan.write(steps.join('\n').toUtf8()) < 0)
        throw Error("cannot plan the mail server");
}

void MailServer::release() const
{
    QFile released(record_file() + ".release");
    if (!released.open(QIODevice::WriteOnly))
        throw Error("cannot release the mail server");
}

} // namespace teskar::test
