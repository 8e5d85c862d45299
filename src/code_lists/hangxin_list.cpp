#include "code_lists/hangxin_list.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "base/gbk.h"
#include "base/text.h"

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

QString nothing_stored_text(const QString& kind, qsizetype skipped, int field_count)
{
    if (skipped == 0)
        return fill("导入失败，文件中没有{}记录。", kind);
    return fill("导入失败，文件中的{1}条记录都少于{2}个字段，没有导入任何{0}。\n"
                "请确认选择的是航信导出的{0}编码文件，且以ANSI（GBK）编码保存。",
                kind, skipped, field_count);
}

QString stored_text(const QString& done, qsizetype stored, qsizetype skipped, int field_count)
{
    return fill("{}，共导入{}条，跳过{}条（少于{}个字段）。\n如有重复，则替换。", done, stored, skipped, field_count);
}

} // namespace teskar
