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
constexpr auto address_rule = "邮箱地址只能由英文字母、数字和.-_组成，前后用空格、标点或汉字与其他文字隔开";

Refusal address_refusal(const QString& reason)
{
    return Refusal(fill("收件箱地址不正确：{}。{}", reason, address_rule));
}

/// For a sign on one side of the address that would carry it on into the word beside it.
Refusal joined_refusal(const QString& side, const QString& sign)
{
    return address_refusal(fill("邮箱地址{}紧接着“{}”：请删去它，或用空格把地址与其他文字隔开", side, sign));
}

Refusal one_address_refusal()
{
    return Refusal("收件箱地址不正确：只能填写一个邮箱地址；地址前有姓名时，请把地址写在<>中");
}

/// The signs that an address holds, but that neither begin nor end it.
bool is_inner_sign(QChar character)
{
    return QStringView(u"._-+").contains(character);
}

bool is_address_character(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9') ||
           is_inner_sign(character);
}

/// The character that ends at `end`, a surrogate pair taken whole.
QString character_before(const QString& text, int end)
{
    const bool pair = end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate();
    return text.mid(end - (pair ? 2 : 1), pair ? 2 : 1);
}

/// The character that begins at `begin`, a surrogate pair taken whole.
QString character_from(const QString& text, int begin)
{
    const bool pair = begin + 1 < text.size() && text[begin].isHighSurrogate() && text[begin + 1].isLowSurrogate();
    return text.mid(begin, pair ? 2 : 1);
}

/// How a character beside an address stands to it.
enum class Beside {
    parting, ///< white space, punctuation, a symbol, a Chinese character: the address ends there
    letter,  ///< a letter, digit or mark of another script, which would belong to the word
    glued,   ///< a sign that a local part may hold: the address would go on through it
};

Beside beside(const QString& character, bool before_local_part)
{
    const char32_t code = character.toUcs4().value(0);
    if (QChar::isSpace(code) || QChar::script(code) == QChar::Script_Han)
        return Beside::parting;
    if (QChar::isLetterOrNumber(code) || QChar::isMark(code))
        return Beside::letter;
    // Signs that mail servers take in a local part, as in o'neil@…: the mailbox may begin before them.
    if (before_local_part && QStringView(u"!#$%&'*=?^`{|}~").contains(QChar(code)))
        return Beside::glued;
    return Beside::parting;
}

/// Whether only blanks part the run from more of an address on that side: `ap @corp.test`.
bool blank_inside(const QString& text, int position, int step)
{
    if (position < 0 || position >= text.size() || !text[position].isSpace())
        return false;
    while (position >= 0 && position < text.size() && text[position].isSpace())
        position += step;
    return position >= 0 && position < text.size() && (is_address_character(text[position]) || text[position] == '@');
}

/// What is missing on one side of the "@", and what stands there instead.
QString next_to_at(const char* side, const QString& character, const char* missing)
{
    return character.front().isSpace() ? fill("“@”{}{}", side, missing)
                                       : fill("“@”{}紧接着“{}”，{}", side, character, missing);
}

/// Throws the refusal of what stands beside the address from `begin` to `end`, if it would join the address to a word.
void require_parted(const QString& text, int begin, int end)
{
    const QString address = text.mid(begin, end - begin);
    for (const auto& [side, character, kind] :
         {std::tuple(QString("前"), begin > 0 ? character_before(text, begin) : QString(), true),
          std::tuple(QString("后"), end < text.size() ? character_from(text, end) : QString(), false)}) {
        if (character.isEmpty())
            continue;
        const Beside found = beside(character, kind);
        if (found == Beside::letter)
            throw address_refusal(fill("“{}”不是英文字母或数字，不能用在邮箱地址中", character));
        if (found == Beside::glued)
            throw joined_refusal(side, character);
    }
    for (const auto& [side, character] :
         {std::pair(QString("前"), address.front()), std::pair(QString("后"), address.back())}) {
        if (is_inner_sign(character))
            throw joined_refusal(side, character);
    }
}

/// The one address that the text holds whole, or else a Refusal that says what is wrong with it.
QString address_standing_whole(const QString& text)
{
    const int at = text.indexOf('@');
    if (at < 0)
        throw address_refusal("没有找到邮箱地址");
    if (text.indexOf('@', at + 1) >= 0)
        throw one_address_refusal();
    int begin = at;
    while (begin > 0 && is_address_character(text[begin - 1]))
        --begin;
    int end = at + 1;
    while (end < text.size() && is_address_character(text[end]))
        ++end;
    const QString address = text.mid(begin, end - begin);
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(address_pattern));
    const bool complete =
        whole.match(address).hasMatch() && !is_inner_sign(address.front()) && !is_inner_sign(address.back());
    if (!complete && (blank_inside(text, begin - 1, -1) || blank_inside(text, end, 1)))
        throw address_refusal("邮箱地址中间有空格，请删去空格");
    if (begin == at && at > 0)
        throw address_refusal(next_to_at("前", character_before(text, at), "没有用户名"));
    if (end == at + 1 && end < text.size())
        throw address_refusal(next_to_at("后", character_from(text, end), "没有域名"));
    require_parted(text, begin, end);
    // Without it, the mail would reach somebody else.
    if (address.contains('+'))
        throw address_refusal("不支持带“+”的邮箱地址");
    if (!complete)
        throw address_refusal(fill("“{}”不是完整的邮箱地址", address));
    return address;
}

/// The text as the user sees it: without invisible characters, and with the full-width forms of ASCII as their
/// twins. A letter or a digit typed in full width is part of the address as much as its ASCII twin: dropped as
/// decoration, it would leave a shorter mailbox than the one written.
QString as_seen(const QString& text)
{
    QString seen = without_invisible(text);
    for (QChar& character : seen) {
        if (const char16_t code = character.unicode(); code >= u'！' && code <= u'～')
            character = QChar(code - (u'！' - u'!'));
    }
    return seen;
}

/// The address that the buyer's text holds: the one in angle brackets after a name, or else the one address that
/// stands whole in the text, parted from the words around it. Whatever joins it to them, the text is refused: an
/// address read through a letter, a digit or a hyphen beside it would be a mailbox that nobody wrote.
QString recipient_address(const QString& typed)
{
    const QString text = as_seen(typed);
    const qsizetype open = text.indexOf('<');
    const qsizetype close = text.indexOf('>');
    const bool in_brackets = open >= 0 && close > open && text.count('<') == 1 && text.count('>') == 1;
    if (!in_brackets)
        return address_standing_whole(text);
    const QString recipient = address_standing_whole(text.mid(open + 1, close - open - 1));
    // The name may be the address once more; another address beside it is a second recipient.
    static const QRegularExpression foreign(R"([^a-zA-Z0-9_\-\.@+]+)");
    if (const QString around = QString(text.left(open) + text.mid(close + 1)).remove(foreign);
        around.contains('@') && around != recipient)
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

std::optional<QString> address_fault(const QString& text)
{
    try {
        recipient_address(text);
        return std::nullopt;
    } catch (const Refusal& refusal) {
        return refusal.text();
    }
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
