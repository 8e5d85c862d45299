#include "issuing/result_file.h"

#include "base/text.h"

#include <QFileInfo>

#include <chrono>
#include <cstdlib>

namespace teskar {
namespace {

constexpr int shortest_serial = 19;
// A result that has not changed for this long is as the invoicing software leaves it.
constexpr std::chrono::seconds writing_time{10};

const XmlElement* find_issued_response(const XmlElement& root)
{
    if (root.name != "business")
        return nullptr;
    for (const XmlElement& response : root.children) {
        const XmlField code = response.field("RETURNCODE");
        if (response.name != "RESPONSE_COMMON_FPKJ" || !code)
            return nullptr;
        if (*code == "0000")
            return &response;
    }
    return nullptr;
}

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

} // namespace

std::optional<ResData> parse_res_file(const QString& res_file)
{
    const std::optional<XmlElement> root = read_exchange_xml(res_file);
    const XmlElement* response = root ? find_issued_response(*root) : nullptr;
    if (!response)
        return std::nullopt;

    const XmlField code = response->field("FP_DM");
    const XmlField number = response->field("FP_HM");
    const std::optional<QString> open_date = read_open_date(response->field("KPRQ").value_or(""));
    if (!code || !number || !open_date)
        return std::nullopt;

    QString serial = response->field("FPQQLSH").value_or("");
    if (serial.isEmpty())
        serial = *code + *number;
    if (serial.size() < shortest_serial)
        return std::nullopt;

    return ResData{.fpqqlsh = serial,
                   .invoice_code = *code,
                   .invoice_number = *number,
                   .open_date = *open_date,
                   .machine_number = response->field("JQBH"),
                   .cipher_text = response->field("FP_MW"),
                   .check_code = response->field("JYM"),
                   .comment = response->field("BZ")};
}

bool is_being_written(const QString& res_file, const QDateTime& now)
{
    const QFileInfo file(res_file);
    if (!file.exists())
        return false;
    // Either way round, for a clock that is a little ahead of the disk's or behind it.
    const qint64 age = file.lastModified().msecsTo(now);
    return std::abs(age) < std::chrono::milliseconds(writing_time).count() && !read_exchange_xml(res_file);
}

} // namespace teskar
