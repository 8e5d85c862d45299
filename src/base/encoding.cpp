#include "base/encoding.h"

#include "base/decoder.h"
#include "base/gbk.h"

#include <QTextCodec>

#include <uchardet.h>

#include <algorithm>
#include <memory>

namespace teskar {
namespace {

bool holds_hanzi(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

/// Empty if the bytes look like no encoding.
QByteArray guess_encoding(const QByteArray& bytes)
{
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    uchardet_handle_data(detector.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    uchardet_data_end(detector.get());
    return uchardet_get_charset(detector.get());
}

} // namespace

std::optional<QString> decode_utf8(const QByteArray& bytes)
{
    return Decoder("UTF-8").decode(bytes, Decoder::BadBytes::fail);
}

std::optional<QString> decode_dropping(const QByteArray& bytes, const char* encoding)
{
    return Decoder(encoding).decode(bytes, Decoder::BadBytes::drop);
}

std::optional<QString> decode_unknown(const QByteArray& bytes)
{
    // Short texts are often valid both ways: UTF-8 北京 as GBK, and GBK 台 as UTF-8. Only true UTF-8 yields Chinese.
    auto utf8 = decode_utf8(bytes);
    if (utf8 && holds_hanzi(*utf8))
        return utf8;
    if (auto gbk = decode_gbk(bytes))
        return gbk;
    if (utf8)
        return utf8;
    const QByteArray guess = guess_encoding(bytes);
    // GBK is the code page of the users' systems.
    return guess.isEmpty() ? decode_gbk_dropping(bytes) : decode_dropping(bytes, guess.constData());
}

QString with_line_feeds(QString text)
{
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

void use_utf8_file_names()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

} // namespace teskar
