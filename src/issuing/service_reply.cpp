#include "issuing/service_reply.h"

#include "base/text.h"

#include <QRegularExpression>

namespace teskar {
namespace {

// A writer may put a few bytes after the end-of-file mark, and readers look for it this far back.
constexpr int end_of_file_window = 1024;
constexpr int longest_excerpt = 60;

/// Enough of a text reply for the user to tell an error page or message from another.
QString excerpt(const QByteArray& bytes)
{
    static const QRegularExpression title = regex(R"(<title[^>]*>([^<]*)<)", QRegularExpression::CaseInsensitiveOption);
    QString text = QString::fromUtf8(bytes.left(64 << 10));
    if (const QRegularExpressionMatch page = title.match(text); page.hasMatch())
        text = page.captured(1);
    static const QRegularExpression unreadable = regex(R"([\x{0}-\x{1f}\x{7f}\x{fffd}\s]+)");
    text = text.replace(unreadable, " ").trimmed();
    return text.size() > longest_excerpt ? text.left(longest_excerpt) + "…" : text;
}

QString what_came_instead(const QByteArray& bytes)
{
    if (bytes.startsWith("%PDF-"))
        return fill("收到的pdf不完整（{}字节，结尾没有%%EOF）。", bytes.size());
    const QString text = excerpt(bytes);
    return fill(text.isEmpty() ? "收到的不是pdf（{}字节）。" : "收到的不是pdf（{}字节）：{}", bytes.size(), text);
}

} // namespace

Json reply_object(const HttpReply& reply)
{
    if (reply.status != 200)
        throw Refusal(service_refusal_text + QString::fromUtf8(reply.body));

    Json json = parse_json(reply.body);
    if (!json.is_object())
        throw Refusal("返回数据格式错误。json");
    return json;
}

QByteArray checked_pdf(QByteArray bytes)
{
    if (bytes.startsWith("%PDF-") && bytes.right(end_of_file_window).contains("%%EOF"))
        return bytes;
    throw Refusal(service_refusal_text + what_came_instead(bytes));
}

} // namespace teskar
