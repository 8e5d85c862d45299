#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace teskar {

/// Whether GBK, as the invoicing software knows it, has a code for the character. The euro sign has none.
bool has_gbk_code(char32_t character);

/// The GBK bytes of the text, without the characters that have no code.
QByteArray encode_gbk(const QString& text);

/// The GBK bytes of the text; nothing if a character has no code.
std::optional<QByteArray> encode_gbk_whole(const QString& text);

/// The characters of the text that GBK has no code for, each once, in their order. A lone surrogate is one of them.
std::vector<char32_t> characters_without_gbk_code(QStringView text);

/// The sentence that refuses a text for the characters GBK lacks, which its caller goes on to explain: with the
/// subject "导入文件的GGXH", "导入文件的GGXH中有GBK编码没有的字符“😀”（U+1F600）、“𠀀”（U+20000）。". It names the
/// characters of `text`, and the code point tells a character where the user's type cannot show it.
QString gbk_lacks_sentence(const QString& subject, QStringView text);

/// The text, or nothing if some byte sequence is not GBK.
std::optional<QString> decode_gbk(const QByteArray& bytes);

/// The text, without the bytes that are not GBK.
QString decode_gbk_dropping(const QByteArray& bytes);

/// The same after the characters of `text`, whose room serves again; how many bytes were dropped.
int decode_gbk_dropping(std::string_view bytes, std::u16string& text);

} // namespace teskar
