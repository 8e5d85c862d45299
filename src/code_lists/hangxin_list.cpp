#include "code_lists/hangxin_list.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "base/gbk.h"
#include "base/text.h"

#include <algorithm>

namespace teskar {
namespace {

constexpr int header_lines = 3;
// Beyond these, the box names no more lines.
constexpr std::size_t lines_named = 10;

QList<QByteArray> byte_lines(QByteArray bytes)
{
    // Neither GBK nor UTF-8 has a CR or LF inside a character.
    QList<QByteArray> lines = bytes.replace("\r\n", "\n").replace('\r', '\n').split('\n');
    // The last line end starts no further line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

/// Whether a GBK record lost a separator to a stray lead byte, which takes the first "~" for the second byte of a
/// character: that character then stands before an odd number of "~". Characters such as 銅 and 葉 end in the byte
/// of "~" too, but the separators after them come in pairs.
bool lost_a_separator(const QString& record)
{
    for (int i = 0; i + 1 < record.size(); ++i) {
        if (record[i].unicode() < 0x80 || record[i + 1] != '~' || !encode_gbk(record.mid(i, 1)).endsWith('~'))
            continue;
        int end = i + 1;
        while (end < record.size() && record[end] == '~')
            ++end;
        if ((end - i - 1) % 2 != 0)
            return true;
    }
    return false;
}

QString named_lines(const std::vector<UnreadRecord>& unread)
{
    QStringList named;
    for (std::size_t i = 0; i < std::min(unread.size(), lines_named); ++i)
        named << fill("第{}行（{}）", unread[i].line, unread[i].reason);
    return named.join("、") + (unread.size() > lines_named ? "等" : "");
}

} // namespace

HangxinList read_hangxin_list(const QString& path)
{
    const QByteArray bytes = read_bytes(path);
    HangxinList list;
    QStringList lines;
    if (has_byte_order_mark(bytes)) {
        lines = with_line_feeds(readable_text(bytes)).split('\n');
        if (lines.last().isEmpty())
            lines.removeLast();
    } else {
        // The invoicing software writes GBK. A list that was opened and saved again in an editor may come back as
        // UTF-8: read as GBK, its last byte of a character swallows the next "~", and every record loses its fields.
        // A list that was put together from two files may hold both, and no record of it can be trusted.
        const QString encoding = list_encoding(bytes);
        const QList<QByteArray> raw = byte_lines(bytes);
        for (int i = 0; i < raw.size(); ++i) {
            std::optional<QString> line = decode_strictly(raw[i], encoding);
            // The record would lose a field, and be skipped for a reason that is not the true one.
            if (line && encoding == "GBK" && lost_a_separator(*line))
                line.reset();
            if (!line && i == 0)
                throw Refusal(encoding_refusal_text({.encoding = encoding}));
            if (!line && i >= header_lines)
                list.unread.push_back({.line = i + 1, .reason = fill("不是有效的{}编码", encoding)});
            else
                lines << line.value_or("");
        }
    }
    list.holds_customers = lines.value(0).mid(1).startsWith("客户编码");
    list.records = lines.mid(header_lines);
    return list;
}

std::optional<QStringList> hangxin_fields(const QString& record)
{
    QStringList fields = record.split("~~");
    if (fields.size() < 2)
        return std::nullopt;
    return fields;
}

QString nothing_stored_text(const QString& kind, qsizetype skipped, int field_count,
                            const std::vector<UnreadRecord>& unread)
{
    if (!unread.empty())
        return fill(
            "导入失败，没有导入任何{}：{}条记录的编码无法读取，{}条记录少于{}个字段。\n无法读取的记录：{}。\n{}", kind,
            unread.size(), skipped, field_count, named_lines(unread), encodings_read_text());
    if (skipped == 0)
        return fill("导入失败，文件中没有{}记录。", kind);
    return fill("导入失败，文件中的{1}条记录都少于{2}个字段，没有导入任何{0}。\n"
                "请确认选择的是航信导出的{0}编码文件，且以ANSI（GBK）编码保存。",
                kind, skipped, field_count);
}

QString stored_text(const QString& done, qsizetype stored, qsizetype skipped, int field_count,
                    const std::vector<UnreadRecord>& unread)
{
    const QString unread_text =
        unread.empty() ? QString()
                       : fill("\n另有{}条记录的编码无法读取，没有导入：{}。", unread.size(), named_lines(unread));
    return fill("{}，共导入{}条，跳过{}条（少于{}个字段）。{}\n如有重复，则替换。", done, stored, skipped, field_count,
                unread_text);
}

} // namespace teskar
