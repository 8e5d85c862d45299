#pragma once

#include "sheets/zip_archive.h"

namespace teskar {

/// A name without its namespace prefix. Writers choose prefixes freely, and the local names we need are unambiguous.
inline std::string_view local_name(const char* name)
{
    const char* end = name;
    for (; *end; ++end) {
        if (*end == ':')
            name = end + 1;
    }
    return {name, end};
}

class XmlAttributes {
public:
    explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}

    /// The value by local name; empty if there is none.
    std::string_view operator[](std::string_view name) const
    {
        for (const char** pair = pairs_; *pair; pair += 2) {
            if (local_name(pair[0]) == name && !std::string_view(pair[0]).starts_with("xmlns"))
                return pair[1];
        }
        return {};
    }

private:
    const char** pairs_;
};

/// Receives a document as it is parsed: local names, and UTF-8 text in arbitrary pieces. It may throw.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;

    virtual void start(std::string_view name, const XmlAttributes& attributes) = 0;
    virtual void end(std::string_view /*name*/) {}
    virtual void text(std::string_view /*piece*/) {}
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
