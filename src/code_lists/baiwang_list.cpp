#include "code_lists/baiwang_list.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "code_lists/xml_nodes.h"

namespace teskar {
namespace {

bool declares_utf8(const QByteArray& bytes)
{
    static const QRegularExpression declaration(R"(\A(?:\xEF\xBB\xBF)?<\?xml[^>]*encoding\s*=\s*["']utf-?8["'])",
                                                QRegularExpression::CaseInsensitiveOption);
    return declaration.match(QString::fromLatin1(bytes.left(200))).hasMatch();
}

QString decode(const QByteArray& bytes)
{
    // Short UTF-8 texts often pass for GBK, which a guess tries first: "苹果" would become "鑻规灉".
    std::optional<QString> text = declares_utf8(bytes) ? decode_utf8(bytes) : std::nullopt;
    if (!text)
        text = decode_unknown(bytes);
    if (!text)
        throw Error("无法识别文件的文字编码。");
    return *text;
}

} // namespace

pugi::xml_document read_baiwang_list(const QString& path)
{
    return parse_xml(decode(read_bytes(path)));
}

} // namespace teskar
