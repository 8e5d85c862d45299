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
    if (name.trimmed().isEmpty() || name == "." || name == "..")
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
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            name = decode_utf8(bytes);
        }
    } catch (const Error&) {
        // Unreadable: no better than a record that names nothing.
    }
    if (!name || !is_plain_file_name(*name))
        throw Refusal(fill("程序文件夹中的{0}记录着上次交给开票软件、尚未判断结果的xml，但无法读取或内容不是文件名。\n"
                           "请先检查“导入文件”中的xml是否已被开票软件开具，检查之后可以删除{0}，再重新操作。",
                           file_name));
    return name;
}

void InFlight::hand_over(const QString& name)
{
    write_durably(path_, name.toUtf8());
}

void InFlight::settle()
{
    remove_file(path_);
}

} // namespace teskar
