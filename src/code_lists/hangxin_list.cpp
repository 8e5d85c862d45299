#include "code_lists/hangxin_list.h"

#include "base/encoding.h"
#include "base/files.h"
#include "base/gbk.h"

namespace teskar {

HangxinList read_hangxin_list(const QString& path)
{
    constexpr int header_lines = 3;
    QStringList lines = with_line_feeds(decode_gbk_dropping(read_bytes(path))).split('\n');
    // The last line end starts no further line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return {.holds_customers = lines.value(0).mid(1).startsWith("客户编码"), .records = lines.mid(header_lines)};
}

std::optional<QStringList> hangxin_fields(const QString& record)
{
    QStringList fields = record.split("~~");
    if (fields.size() < 2)
        return std::nullopt;
    return fields;
}

} // namespace teskar
