#include "issuing/send_email.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "issuing/mail_message.h"
#include "net/smtp_client.h"

#include <QFileInfo>

namespace teskar {
namespace {

// A local part, "@" and a domain of two labels or more.
constexpr auto address_pattern = R"([a-zA-Z0-9_\-\.]+@[a-zA-Z0-9_\-]+(\.[a-zA-Z0-9_\-]+)+)";
constexpr auto address_refusal = "收件箱地址不正确，仅支持字母数字-_的邮箱。不支持汉字和/符号";

Refusal one_address_refusal()
{
    return Refusal(QString(address_refusal) + "。只能填写一个邮箱地址；地址前有姓名时，请把地址写在<>中");
}

/// The text without what an address cannot hold. The plus sign stays, so that the address is refused: without it,
/// the mail would reach somebody else.
QString cleaned(QString text)
{
    static const QRegularExpression foreign(R"([^a-zA-Z0-9_\-\.@+]+)");
    return text.remove(foreign);
}

/// The address that the buyer's text holds: the one in angle brackets after a name, or else what the cleaning leaves,
/// where the text has it as written, with only Chinese, blanks and the like around it. Cleaning alone would glue a
/// Latin name or a second address into a mailbox that nobody wrote: `Li Lei <lilei@…>` would go to LiLeililei@….
QString recipient_address(QString text)
{
    // Typed in full width, a letter or a digit is part of the address as much as its ASCII twin: dropped as
    // decoration, it would leave a shorter mailbox than the one written.
    for (QChar& character : text) {
        const char16_t code = character.unicode();
        if (code == u'＠' || code == u'＜' || code == u'＞' || (code >= u'０' && code <= u'９') ||
            (code >= u'Ａ' && code <= u'Ｚ') || (code >= u'ａ' && code <= u'ｚ'))
            character = QChar(code - (u'＠' - u'@'));
    }
    QString address = text;
    const qsizetype open = text.indexOf('<');
    const qsizetype close = text.indexOf('>');
    const bool in_brackets = open >= 0 && close > open && text.count('<') == 1 && text.count('>') == 1;
    if (in_brackets)
        address = text.mid(open + 1, close - open - 1);
    const QString recipient = cleaned(address);
    // The name may be the address once more; another address beside it is a second recipient.
    if (const QString around = in_brackets ? cleaned(text.left(open) + text.mid(close + 1)) : QString();
        around.contains('@') && around != recipient)
        throw one_address_refusal();
    if (recipient.contains('+') || !looks_like_address(recipient))
        throw Refusal(address_refusal);
    static const QRegularExpression one_address(QRegularExpression::anchoredPattern(address_pattern));
    if (!address.contains(recipient) || !one_address.match(recipient).hasMatch())
        throw one_address_refusal();
    return recipient;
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
    static const QRegularExpression address(QString("^") + address_pattern);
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
        const QString recipient = recipient_address(to_addr);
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
