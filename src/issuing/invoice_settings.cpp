#include "issuing/invoice_settings.h"

#include "base/cipher.h"
#include "base/error.h"
#include "base/text.h"

namespace teskar {
namespace {

void write_account_row(Database& db, const InvoiceAccount& stored)
{
    db.run("REPLACE INTO invoice_config (id,username,password) VALUES(1,?,?)", stored.username, stored.password);
}

void write_mail_row(Database& db, const MailSettings& stored)
{
    db.run("REPLACE INTO email_config (id,sender,smtp_server,smtp_port,client_password,subject,message_body) "
           "VALUES(1,?,?,?,?,?,?)",
           stored.sender, stored.smtp_server, stored.smtp_port, stored.client_password, stored.subject,
           stored.message_body);
}

QString stored_port(const QString& typed)
{
    if (typed.isEmpty())
        return typed;
    if (!is_digits(typed))
        throw Refusal("smtp端口号请填写数字");

    const QStringList allowed{"25", "465", "587", "2525"};
    const QString port = QString::number(read_integer(typed).value_or(0));
    if (!allowed.contains(port))
        throw Refusal("请填写有效的端口号：" + allowed.join(','));
    return port;
}

} // namespace

bool InvoiceAccount::filled_in() const
{
    return !trim(username).isEmpty() && !trim(password).isEmpty();
}

InvoiceAccount read_account_row(Database& db)
{
    if (Statement row = db.query("SELECT username,password FROM invoice_config WHERE id=1"); row.next())
        return {row.text(0), row.text(1)};
    write_account_row(db, {});
    return {};
}

MailSettings read_mail_row(Database& db)
{
    if (Statement row = db.query(
            "SELECT sender,smtp_server,smtp_port,client_password,subject,message_body FROM email_config WHERE id=1");
        row.next())
        return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)};
    const MailSettings initial{.subject = "电子发票", .message_body = "电子发票，详见附件。"};
    write_mail_row(db, initial);
    return initial;
}

void save_invoice_account(Database& db, const InvoiceAccount& account, const QString& cipher_key)
{
    write_account_row(db, {trim(account.username), EncryptData(cipher_key).to_stored(trim(account.password))});
}

void save_mail_settings(Database& db, const MailSettings& mail, const QString& cipher_key)
{
    if (!mail.sender.isEmpty() && !mail.sender.contains('@'))
        throw Refusal("请填写有效的邮箱。");

    MailSettings stored = mail;
    stored.smtp_port = stored_port(mail.smtp_port);
    stored.client_password = EncryptData(cipher_key).to_stored(mail.client_password);
    write_mail_row(db, stored);
}

std::optional<QString> preset_smtp_server(const QString& sender, const Installation& installation)
{
    for (const auto& [marker, server] : {std::pair(installation.first_mail_marker, installation.first_smtp_server),
                                         std::pair(installation.second_mail_marker, installation.second_smtp_server)}) {
        if (!marker.isEmpty() && sender.contains(marker))
            return server;
    }
    return std::nullopt;
}

} // namespace teskar
