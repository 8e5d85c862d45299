/*
 * Turns bytes of one named encoding into a QString, chunk by chunk, through an iconv converter
 * held for the object's lifetime.
 */
#include "base/decoder.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>

namespace teskar {

// Naming the byte order keeps iconv from writing a byte-order mark and gives units that fit
// char16_t.
Decoder::Decoder(const char* encoding)
    : converter_(iconv_open(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", encoding))
{
}

Decoder::~Decoder()
{
    if (is_valid())
        iconv_close(converter_);
}

bool Decoder::is_valid() const
{
    return reinterpret_cast<std::intptr_t>(converter_) != -1;
}

std::optional<QString> Decoder::decode(const QByteArray& bytes, BadBytes bad_bytes)
{
    if (!is_valid())
        return std::nullopt;
    QString text;
    auto* in = const_cast<char*>(bytes.constData());
    auto in_left = static_cast<std::size_t>(bytes.size());
    while (in_left > 0) {
        std::array<char16_t, 4096> chunk;
        auto* out = reinterpret_cast<char*>(chunk.data());
        std::size_t out_left = sizeof chunk;
        const bool stopped = iconv(converter_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1);
        // E2BIG only means that the chunk is full; the next round goes on from where iconv left
        // `in`.
        const bool bad_byte = stopped && errno != E2BIG;
        // Text before a bad byte is kept. out_left counts bytes: 8190 left of 8192 is one unit.
        text.append(reinterpret_cast<const QChar*>(chunk.data()), static_cast<int>(chunk.size() - out_left / 2));
        if (bad_byte && bad_bytes == BadBytes::fail)
            return std::nullopt;
        // Skips a single byte, as the next may start a character. A character cut off at the end
        // also comes here.
        if (bad_byte && in_left > 0) {
            ++in;
            --in_left;
        }
    }
    return text;
}

} // namespace teskar
