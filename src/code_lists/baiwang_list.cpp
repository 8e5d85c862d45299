#include "code_lists/baiwang_list.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

#include <expat.h>

#include <cstring>
#include <memory>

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

/// pugixml takes much that is no XML, such as a second root or a repeated attribute, and drops part of it unnoticed.
void require_well_formed(const QByteArray& utf8)
{
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> expat(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!expat)
        throw std::bad_alloc();
    if (XML_Parse(expat.get(), utf8.constData(), utf8.size(), true) != XML_STATUS_OK)
        throw Error(fill("XML文件第{}行格式错误：{}", XML_GetCurrentLineNumber(expat.get()),
                         XML_ErrorString(XML_GetErrorCode(expat.get()))));
}

} // namespace

pugi::xml_document read_baiwang_list(const QString& path)
{
    const QByteArray utf8 = decode(read_bytes(path)).toUtf8();
    require_well_formed(utf8);
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(utf8.constData(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        throw Error(fill("XML文件格式错误：{}", result.description()));
    return document;
}

} // namespace teskar
