#include "issuing/result_file.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "code_lists/result_reading.h"

#include <QFileInfo>

#include <chrono>
#include <cstdlib>

namespace teskar {
namespace {

constexpr int shortest_serial = 19;
// A result that has not changed for this long is as the invoicing software leaves it.
constexpr std::chrono::seconds writing_time{10};

std::optional<QString> read_open_date(const QString& kprq)
{
    if (kprq.size() == 8 || kprq.size() == 14)
        return kprq.left(8);

    static const QRegularExpression written_out = regex(R"(\A(\d{4})年(\d{2})月(\d{2})日\z)");
    const QRegularExpressionMatch date = written_out.match(kprq);
    if (!date.hasMatch())
        return std::nullopt;
    return date.captured(1) + date.captured(2) + date.captured(3);
}

std::optional<ResData> read_invoice(const XmlElement& response)
{
    const XmlField code = response.field("FP_DM");
    const XmlField number = response.field("FP_HM");
    const std::optional<QString> open_date = read_open_date(response.field("KPRQ").value_or(""));
    if (!code || !number || !open_date)
        return std::nullopt;

    QString serial = response.field("FPQQLSH").value_or("");
    if (serial.isEmpty())
        serial = *code + *number;
    if (serial.size() < shortest_serial)
        return std::nullopt;

    return ResData{.fpqqlsh = serial,
                   .invoice_code = *code,
                   .invoice_number = *number,
                   .open_date = *open_date,
                   .machine_number = response.field("JQBH"),
                   .cipher_text = response.field("FP_MW"),
                   .check_code = response.field("JYM"),
                   .comment = response.field("BZ")};
}

/// Whether the invoicing software may still be writing the file: it was changed within seconds of `now`, either way
/// round, for a clock that is a little ahead of the disk's or behind it.
bool lately_changed(const QString& res_file, const QDateTime& now)
{
    const qint64 age = QFileInfo(res_file).lastModified().msecsTo(now);
    return std::abs(age) < std::chrono::milliseconds(writing_time).count();
}

} // namespace

ResultFile read_res_file(const QString& res_file, const QDateTime& now)
{
    using Says = ResultFile::Says;
    QByteArray bytes;
    try {
        bytes = read_bytes(res_file);
    } catch (const Error&) {
        return {};
    }
    const ResultReading reading = read_result(bytes);
    switch (reading.state) {
    case ResultReading::State::being_written:
    case ResultReading::State::meaningless:
        // As an empty file that the software has only just made.
        return {lately_changed(res_file, now) ? Says::not_whole : Says::unreadable};
    case ResultReading::State::read:
        break;
    }
    if (!reading.kp_res.issued())
        return {Says::refused, std::nullopt, reading.kp_res.text};
    return {Says::issued, reading.issued_response ? read_invoice(*reading.issued_response) : std::nullopt,
            reading.kp_res.text};
}

std::optional<ResData> parse_res_file(const QString& res_file)
{
    return read_res_file(res_file, QFileInfo(res_file).lastModified()).res_data;
}

} // namespace teskar
