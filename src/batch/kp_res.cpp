#include "batch/kp_res.h"

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "code_lists/xml_check.h"

#include <algorithm>
#include <optional>

namespace teskar {
namespace {

constexpr auto invoice_marker = "发票,";
/// Anywhere in a line of the text form, as "开具结果:10" too.
constexpr auto success_marker = "开具结果:1";
constexpr auto reason_marker = "开具失败原因:";

bool says_already_issued(const QString& message)
{
    return message.contains("当前单据已开具") || message.contains("已成功填开");
}

/// Where the next document of the bytes may begin: at its declaration, a comment or its root element.
qsizetype next_document(const QByteArray& utf8, qsizetype from)
{
    static const QRegularExpression start = regex("<[?!A-Za-z_]");
    const QRegularExpressionMatch match = start.match(QString::fromLatin1(utf8), from);
    return match.hasMatch() ? match.capturedStart() : -1;
}

/// The invoicing software may still be writing a result when the batch reads it, and what it has written so far may
/// already hold a whole response that its rest outdoes. So an XML result counts once the root element that holds its
/// last response is closed, and as long as no document after it is cut short: a software may add a second document
/// below the first. The tail of an older, longer file that follows, which begins no document, does not count.
ResultReading::State xml_state(const QString& content)
{
    using State = ResultReading::State;
    const QByteArray utf8 = content.toUtf8();
    const qsizetype last = utf8.lastIndexOf("<RETURNCODE>");
    bool closed = false;
    for (qsizetype start = next_document(utf8, 0); start >= 0;) {
        const XmlCheck check = check_xml(utf8.mid(start));
        if (!check.root_end) {
            if (check.cut_short)
                return State::being_written;
            // No XML from here on, as an older file's tail may be.
            break;
        }
        const qsizetype end = start + *check.root_end;
        closed = closed || last < end;
        start = next_document(utf8, end);
    }
    return closed ? State::read : State::meaningless;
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

/// The verdict of the text form, and whether a success line gave it: such a line wins over every other, so nothing
/// that is added to the file can change the verdict.
struct TextVerdict {
    KpRes kp_res;
    bool by_success_line = false;
};

std::optional<TextVerdict> read_text_form(const QString& content)
{
    static const QString outcome_marker = "开具结果";
    QString deciding;
    for (const QString& line : content.split('\n')) {
        if (line.contains(success_marker))
            return TextVerdict{{1, text_after(trim(line), invoice_marker)}, true};
        if (line.contains(outcome_marker))
            deciding = trim(line);
    }
    if (deciding.contains("已成功填开"))
        return TextVerdict{{1, "该单据已成功填开过发票，不可重复开具！"}};

    // One separator, of any kind, stands between the marker and the digit.
    const QString digit = deciding.mid(deciding.indexOf(outcome_marker) + outcome_marker.size() + 1, 1);
    if (!is_digits(digit))
        return std::nullopt;
    const int flag = digit.front().digitValue();
    return TextVerdict{{flag, text_after(deciding, flag == 1 ? invoice_marker : reason_marker)}};
}

} // namespace

ResultReading read_result(const QByteArray& bytes)
{
    using State = ResultReading::State;
    QString content = with_line_feeds(read_exchange_text(bytes));
    content.replace("开具结果：", "开具结果:").replace("发票，", invoice_marker);
    ResultReading reading;
    if (content.contains("<RETURNCODE>")) {
        reading.state = xml_state(content);
        if (reading.state != State::read)
            return reading;
        if (const auto kp_res = read_xml_form(content))
            reading.kp_res = *kp_res;
        else
            reading.state = State::meaningless;
        return reading;
    }
    // A document that has not come as far as its first response yet.
    if (trim(content).startsWith('<') && check_xml(content.toUtf8()).cut_short) {
        reading.state = State::being_written;
        return reading;
    }
    reading.unended = !content.endsWith('\n');
    const auto verdict = read_text_form(content);
    reading.state = verdict ? State::read : State::meaningless;
    if (verdict) {
        reading.kp_res = verdict->kp_res;
        reading.success_line = verdict->by_success_line;
    }
    return reading;
}

std::optional<QString> offline_limit(const QString& reason)
{
    if (reason.contains("超过离线开票限定金额"))
        return "离线发票累计金额超限";
    for (const char* limit : {"离线发票累计金额超限", "离线开票时间超限", "存在未上传发票"})
        if (reason.contains(limit))
            return limit;
    return std::nullopt;
}

KpRes unreadable_kp_res(const QString& filename)
{
    return {0, fill("获取开票结果文件：{0}的开票结果失败！", filename)};
}

KpRes get_kp_res(const QString& filename)
{
    const ResultReading reading = read_result(read_bytes(filename));
    return reading.state == ResultReading::State::read ? reading.kp_res : unreadable_kp_res(filename);
}

} // namespace teskar
