#include "issuing/send_email.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "issuing/mail_message.h"
#include "net/smtp_client.h"

#include <QFileInfo>

namespace teskar {
namespace {

QString clean_recipient(QString address)
{
    // The plus sign stays, so that the address is refused. Without it, the mail would reach somebody else.
    static const QRegularExpression foreign(R"([^a-zA-Z0-9_\-\.@+]+)");
    address.replace("＠", "@").remove(foreign);
    if (address.contains('+') || !looks_like_address(address))
        throw Refusal("收件箱地址不正确，仅支持字母数字-_的邮箱。不支持汉字和/符号");
    return address;
}

SmtpAccount smtp_account(const MailSettings& mail)
{
    const std::optional<qint64> port = read_integer(mail.smtp_port);
    if (port != 25 && port != 465 && port != 587) {
        throw Refusal(fill("端口号错误，允许的端口号：25,465,587。{}.文本：{}", port ? "<整数>" : "<字符>",
                           port ? QString::number(*port) : mail.smtp_port));
    }
    return {.host = trim(mail.smtp_server),
            .port = static_cast<int>(*port),
            .tls = port == 465 ? SmtpAccount::Tls::implicit : SmtpAccount::Tls::starttls,
            .address = trim(mail.sender),
            .password = trim(mail.client_password)};
}

std::vector<MailMessage::Attachment> read_attachments(const ProgramFolder& folder, const QStringList& paths)
{
    std::vector<MailMessage::Attachment> attachments;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QFileInfo file(folder.path(path));
        if (!file.exists())
            throw Refusal("附件文件不存在：" + path);
        attachments.push_back({file.fileName(), read_bytes(file.filePath())});
    }
    return attachments;
}

} // namespace

bool MailSettings::complete() const
{
    return !QStringList{sender, smtp_server, smtp_port, client_password, subject, message_body}.contains(QString());
}

void MailSettings::require_numeric_port() const
{
    if (!read_integer(smtp_port))
        throw Error("发件箱服务器端口不是整数：" + smtp_port);
}

bool looks_like_address(const QString& text)
{
    static const QRegularExpression address(R"(^[a-zA-Z0-9_\-\.]+@[a-zA-Z0-9_\-]+(\.[a-zA-Z0-9_\-]+)+)");
    return address.match(text).hasMatch();
}

MailResult send_email(const MailSettings& mail, const QString& to_addr, const ProgramFolder& folder,
                      const QStringList& attachment_filepath_list, const MailSteps& steps)
{
    bool settling = false;
    const auto settled = [&](MailResult result) {
        settling = true;
        if (steps.settle)
            steps.settle(result);
        return result;
    };
    const MailResult sent{.sent = true, .tip = mail_sent_text};
    const MailResult uncertain{.uncertain = true, .tip = mail_uncertain_text};
    try {
        const QString recipient = clean_recipient(to_addr);
        SmtpAccount account = smtp_account(mail);
        if (steps.prompt_verdict)
            account.data_timeout = account.timeout;
        const SmtpOutcome outcome = smtp_send(
            account, recipient,
            [&] {
                return mime_bytes({.from = account.address,
                                   .to = recipient,
                                   .subject = mail.subject,
                                   .body = mail.message_body,
                                   .attachments = read_attachments(folder, attachment_filepath_list)});
            },
            [&] { settled(sent); },
            [&] {
                settling = true;
                if (steps.before_end)
                    steps.before_end(uncertain);
            },
            steps.stop_requested);
        switch (outcome) {
        case SmtpOutcome::accepted:
            return sent;
        case SmtpOutcome::login_refused:
            return settled({.tip = "邮件服务器登录错误。请检查网络或服务器和账号配置是否正确。"});
        case SmtpOutcome::mail_refused:
            return settled({.tip = "邮件发送失败"});
        case SmtpOutcome::uncertain:
            return settled(uncertain);
        }
        throw Error("未知的发送结果。");
    } catch (const Refusal& refusal) {
        // One of `settle`'s own is no refusal of the mail.
        if (settling)
            throw;
        return settled({.tip = refusal.text()});
    }
}

} // namespace teskar
