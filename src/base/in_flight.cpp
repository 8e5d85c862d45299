#include "base/in_flight.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

#include <QFileInfo>

namespace teskar {
namespace {

/// A name that the folders can hold, without a folder of its own in it.
bool is_plain_file_name(const QString& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    return std::ranges::none_of(name,
                                [](QChar c) { return c == '/' || c == '\\' || c.category() == QChar::Other_Control; });
}

} // namespace

std::optional<QString> InFlight::name() const
{
    const QFileInfo record(path_);
    if (!record.exists() && !record.isSymLink())
        return std::nullopt;

    std::optional<QString> name;
    try {
        if (record.isFile()) {
            QByteArray bytes = read_bytes(path_);
            // As an editor may have saved it by hand.
            if (bytes.startsWith("\xef\xbb\xbf"))
                bytes.remove(0, 3);
            if (const auto text = decode_utf8(bytes))
                name = text->trimmed();
        }
    } catch (const Error&) {
        // Unreadable: no better than a record that names nothing.
    }
    if (!name || !is_plain_file_name(*name))
        throw Refusal(fill("程序文件夹中的{0}记录着上次交给开票软件、尚未判断结果的xml，但无法读取或内容不是文件名。\n"
                           "请在开票软件中查看这个xml（在“导入文件”、“单张发票导入”或“备份文件”中）是否已经开具："
                           "未开具的，请移回“单张发票导入”；已开具的，请移至“备份文件”，自动下载才能找到它。"
                           "然后删除{0}，再重新操作。",
                           file_name));
    return name;
}

void InFlight::hand_over(const QString& name)
{
    // The record is read without the blanks around the name, which would then name another file.
    if (name != name.trimmed() || name.startsWith(QChar(0xfeff)))
        throw Error(fill("无法导入“{}”：文件名的前后不能有空白，请改名后再导入。", name));
    write_durably(path_, name.toUtf8());
}

void InFlight::settle()
{
    remove_file(path_);
}

QString kept_request_text(const QString& name)
{
    return fill("{}是批量导入已交给开票软件、尚未判断结果的xml，已保留，下次在批量导入中点击“开始”时处理。", name);
}

} // namespace teskar
