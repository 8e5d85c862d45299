#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace teskar {

/// Decodes one encoding through iconv, which unlike Qt's codecs never substitutes for a bad byte.
class Decoder {
public:
    enum class BadBytes { fail, drop };

    explicit Decoder(const char* encoding);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    /// Whether the encoding is known here.
    bool is_valid() const;
    /// Nothing if the encoding is unknown or a bad byte fails the text.
    std::optional<QString> decode(const QByteArray& bytes, BadBytes bad_bytes);

private:
    void* converter_;
};

} // namespace teskar
