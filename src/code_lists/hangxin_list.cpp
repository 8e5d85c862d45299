#include "code_lists/hangxin_list.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "base/gbk.h"

namespace teskar {
namespace {

/// The invoicing software writes GBK. A list that was opened and saved again in an editor may come back as UTF-8:
/// read as GBK, its last byte of a character swallows the next "~", and every record loses its fields.
QString decode(const QByteArray& bytes)
{
    static const QByteArray byte_order_mark = "\xEF\xBB\xBF";
    if (bytes.startsWith(byte_order_mark)) {
        const auto text = decode_utf8(bytes.mid(byte_order_mark.size()));
        if (!text)
            throw Refusal("文件开头标明为UTF-8编码，但其中有不是UTF-8的内容，无法读取。\n"
                          "请用记事本打开文件，另存为ANSI（GBK）编码后再导入。");
        return *text;
    }
    if (auto gbk = decode_gbk(bytes))
        return *gbk;
    if (auto utf8 = decode_utf8(bytes))
        return *utf8;
    return decode_gbk_dropping(bytes);
}

} // namespace

HangxinList read_hangxin_list(const QString& path)
{
    constexpr int header_lines = 3;
    QStringList lines = with_line_feeds(decode(read_bytes(path))).split('\n');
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
