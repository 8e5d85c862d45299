#include "code_lists/result_reading.h"

#include "base/encoding.h"
#include "base/text.h"
#include "code_lists/xml_check.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace teskar {
namespace {

using State = ResultReading::State;

constexpr auto invoice_marker = "发票,";
/// Anywhere in a line of the text form, as "开具结果:10" too.
constexpr auto success_marker = "开具结果:1";
constexpr auto reason_marker = "开具失败原因:";
constexpr auto code_tag = "<RETURNCODE>";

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

/// The XML of a result, as far as it is whole: its UTF-8 bytes, and where each whole document of them begins and ends.
struct XmlDocuments {
    State state = State::meaningless;
    QByteArray utf8;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
};

/// The invoicing software may still be writing a result when the batch reads it, and what it has written so far may
/// already hold a whole response that its rest outdoes. So an XML result counts once the root element that holds its
/// last response is closed, and as long as no document after it is cut short: a software may add a second document
/// below the first. The tail of an older, longer file that follows, which begins no document, does not count.
XmlDocuments xml_documents(const QString& content)
{
    XmlDocuments documents{.utf8 = content.toUtf8()};
    const QByteArray& utf8 = documents.utf8;
    const qsizetype last = utf8.lastIndexOf(code_tag);
    bool closed = false;
    for (qsizetype start = next_document(utf8, 0); start >= 0;) {
        const XmlCheck check = check_xml(utf8.mid(start));
        if (!check.root_end) {
            if (check.cut_short) {
                documents.state = State::being_written;
                return documents;
            }
            // No XML from here on, as an older file's tail may be.
            break;
        }
        const qsizetype end = start + *check.root_end;
        documents.spans.emplace_back(start, end);
        closed = closed || last < end;
        start = next_document(utf8, end);
    }
    documents.state = closed ? State::read : State::meaningless;
    return documents;
}

/// The verdict of the XML form, and where the code "0000" that gives it stands in the text, if one does.
struct XmlVerdict {
    KpRes kp_res;
    std::optional<qsizetype> issued_at;
};

std::optional<XmlVerdict> read_xml_form(const QString& content)
{
    // The response by its pattern, which reads it verbatim, not as the parser would. A code without a message of its
    // own takes none from the response after it, whose code would then be lost.
    static const QRegularExpression response =
        regex("<RETURNCODE>((?:(?!<RETURNCODE>).)*?)</RETURNCODE>(?:(?!<RETURNCODE>).)*?<RETURNMSG>(.*?)</RETURNMSG>",
              QRegularExpression::DotMatchesEverythingOption);
    QStringList messages;
    for (auto matches = response.globalMatch(content); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(1) == "0000")
            return XmlVerdict{{1, match.captured(2)}, match.capturedStart()};
        messages << match.captured(2);
    }
    if (messages.isEmpty())
        return std::nullopt;
    const auto repeated = std::ranges::find_if(messages, says_already_issued);
    return XmlVerdict{repeated != messages.end() ? KpRes{1, *repeated} : KpRes{0, messages.last()}};
}

qsizetype elements_named(const XmlElement& element, const QString& name)
{
    qsizetype count = element.name == name;
    for (const XmlElement& child : element.children)
        count += elements_named(child, name);
    return count;
}

/// The response of a whole document that holds the code "0000" at `issued_at` of the text (the same place of a text
/// with the same tags): it is found by how many codes stand before it, counted in the text and among the elements.
std::optional<XmlElement> issued_response(const QString& text, const XmlDocuments& documents, qsizetype issued_at)
{
    const qsizetype codes_before = text.left(issued_at).count(code_tag);
    qsizetype at = -1;
    for (qsizetype code = 0; code <= codes_before; ++code)
        at = documents.utf8.indexOf(code_tag, at + 1);
    const auto span =
        std::ranges::find_if(documents.spans, [&](const auto& span) { return span.first <= at && at < span.second; });
    if (at < 0 || span == documents.spans.end())
        return std::nullopt;
    const QByteArray document = documents.utf8.mid(span->first, span->second - span->first);
    std::optional<XmlElement> root = parse_exchange_xml(QString::fromUtf8(document));
    if (!root || root->name != "business")
        return std::nullopt;
    qsizetype left = document.left(at - span->first).count(code_tag);
    for (XmlElement& response : root->children) {
        const qsizetype codes = elements_named(response, "RETURNCODE");
        if (left < codes) {
            if (response.name != "RESPONSE_COMMON_FPKJ" || response.field("RETURNCODE") != "0000")
                return std::nullopt;
            return std::move(response);
        }
        left -= codes;
    }
    return std::nullopt;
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
    // The fields are read from the text as written; the verdict from the text with the marks that the software
    // writes either way made one. Each mark keeps its length, so a place in one is the same in the other.
    const QString written = with_line_feeds(read_exchange_text(bytes));
    QString content = written;
    content.replace("开具结果：", "开具结果:").replace("发票，", invoice_marker);
    ResultReading reading;
    if (content.contains(code_tag)) {
        const XmlDocuments documents = xml_documents(written);
        reading.state = documents.state;
        if (reading.state != State::read)
            return reading;
        const std::optional<XmlVerdict> verdict = read_xml_form(content);
        if (!verdict) {
            reading.state = State::meaningless;
            return reading;
        }
        reading.kp_res = verdict->kp_res;
        if (verdict->issued_at)
            reading.issued_response = issued_response(written, documents, *verdict->issued_at);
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

} // namespace teskar
