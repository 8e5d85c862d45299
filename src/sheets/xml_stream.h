#pragma once

#include "sheets/zip_archive.h"

#include <memory>

namespace teskar {

/// A name without its namespace prefix. Writers choose prefixes freely, and the local names we need are unambiguous.
inline std::string_view local_name(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == name.npos ? name : name.substr(colon + 1);
}

class XmlAttributes {
public:
    /// Names and values in turn, ending with a null pointer.
    explicit XmlAttributes(const char* const* pairs) : pairs_(pairs) {}

    /// The value by local name; empty if there is none.
    std::string_view operator[](std::string_view name) const
    {
        for (const char* const* pair = pairs_; *pair; pair += 2) {
            if (local_name(pair[0]) == name && !std::string_view(pair[0]).starts_with("xmlns"))
                return pair[1];
        }
        return {};
    }

    /// All of them: names and values in turn, ending with a null pointer.
    const char* const* pairs() const { return pairs_; }

private:
    const char* const* pairs_;
};

/// Receives a document as it is parsed: local names, and UTF-8 text in arbitrary pieces. It may throw.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;

    virtual void start(std::string_view name, const XmlAttributes& attributes) = 0;
    virtual void end(std::string_view /*name*/) {}
    virtual void text(std::string_view /*piece*/) {}
};

/// Parses one document that comes in pieces of any size. A document in UTF-8 is read by a scanner of our own, which
/// takes sheet data several times as fast as expat; one in another encoding goes to expat.
class XmlStream {
public:
    enum class Reader { fastest, expat };

    /// `name` says which document is meant in an error.
    XmlStream(const QString& name, XmlHandler& handler, Reader reader = Reader::fastest);
    ~XmlStream();

    /// Throws Error if the document is malformed, and whatever the handler throws.
    void feed(std::string_view piece);
    void finish();

    class Parser;

private:
    void take(std::string_view piece, bool last);

    QString name_;
    XmlHandler& handler_;
    std::string head_; ///< the first bytes, until they tell the encoding
    std::unique_ptr<Parser> parser_;
};

/// Parses an entry while it is being unpacked. Throws Error if it is missing or malformed.
void parse_xml(const ZipArchive& archive, const QString& name, XmlHandler& handler);

inline QString from_utf8(std::string_view text)
{
    const QString decoded = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // Qt takes a leading U+FEFF for a byte order mark, but here it is part of the text.
    return text.starts_with("\uFEFF") ? QChar(QChar::ByteOrderMark) + decoded : decoded;
}

} // namespace teskar
