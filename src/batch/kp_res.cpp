#include "batch/kp_res.h"

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"

#include <QDateTime>
#include <QFileInfo>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <optional>

namespace teskar {
namespace {

constexpr auto invoice_marker = "发票,";
constexpr auto reason_marker = "开具失败原因:";

bool says_already_issued(const QString& message)
{
    return message.contains("当前单据已开具") || message.contains("已成功填开");
}

// A text result whose last line lacks its line end has been left as it is, not cut short, once it has not changed
// for this long: longer than the pauses of a software that writes a result in pieces.
constexpr std::chrono::seconds settled_after{30};

/// The invoicing software may still be writing a result when the batch reads it, and what it has written so far may
/// already hold a whole response that its rest outdoes. An XML result therefore counts once it is a document, and a
/// text result once its last line has its line end: a result line is written whole, with its line end, so that a file
/// that ends in the middle of a line is still being written. A software that leaves its last line without a line end
/// is still read, once its file has not changed for `settled_after`.
bool is_whole(const QString& filename, const QString& content, bool xml)
{
    if (!xml) {
        return content.endsWith('\n') ||
               QFileInfo(filename).lastModified().secsTo(QDateTime::currentDateTime()) >= settled_after.count();
    }
    const QByteArray bytes = content.toUtf8();
    pugi::xml_document document;
    return document.load_buffer(bytes.constData(), std::size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8)
               .status == pugi::status_ok;
}

std::optional<KpRes> read_xml_form(const QString& content)
{
    // The response by its pattern, which reads it verbatim, not as the parser would.
    static const QRegularExpression response = regex("<RETURNCODE>(.*?)</RETURNCODE>.*?<RETURNMSG>(.*?)</RETURNMSG>",
                                                     QRegularExpression::DotMatchesEverythingOption);
    QStringList messages;
    for (auto matches = response.globalMatch(content); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(1) == "0000")
            return KpRes{1, match.captured(2)};
        messages << match.captured(2);
    }
    if (messages.isEmpty())
        return std::nullopt;
    const auto repeated = std::ranges::find_if(messages, says_already_issued);
    return repeated != messages.end() ? KpRes{1, *repeated} : KpRes{0, messages.last()};
}

/// The whole line if it lacks the marker, so that no part of a reason is lost.
QString text_after(const QString& line, const QString& marker)
{
    const int position = line.indexOf(marker);
    return position < 0 ? line : trim(line.mid(position + marker.size()));
}

std::optional<KpRes> read_text_form(const QString& content)
{
    static const QString outcome_marker = "开具结果";
    QString deciding;
    for (const QString& line : content.split('\n')) {
        if (line.contains("开具结果:1"))
            return KpRes{1, text_after(trim(line), invoice_marker)};
        if (line.contains(outcome_marker))
            deciding = trim(line);
    }
    if (deciding.contains("已成功填开"))
        return KpRes{1, "该单据已成功填开过发票，不可重复开具！"};

    // One separator, of any kind, stands between the marker and the digit.
    const QString digit = deciding.mid(deciding.indexOf(outcome_marker) + outcome_marker.size() + 1, 1);
    if (!is_digits(digit))
        return std::nullopt;
    const int flag = digit.front().digitValue();
    return KpRes{flag, text_after(deciding, flag == 1 ? invoice_marker : reason_marker)};
}

} // namespace

std::optional<KpRes> read_kp_res(const QString& filename)
{
    QString content = with_line_feeds(read_exchange_text(read_bytes(filename)));
    content.replace("开具结果：", "开具结果:").replace("发票，", invoice_marker);
    const bool xml = content.contains("<RETURNCODE>");
    if (!is_whole(filename, content, xml))
        return std::nullopt;
    return xml ? read_xml_form(content) : read_text_form(content);
}

KpRes unreadable_kp_res(const QString& filename)
{
    return {0, fill("获取开票结果文件：{0}的开票结果失败！", filename)};
}

KpRes get_kp_res(const QString& filename)
{
    return read_kp_res(filename).value_or(unreadable_kp_res(filename));
}

} // namespace teskar
