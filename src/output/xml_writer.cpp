/*
 * Lays out XML as GBK bytes in one string, beside a stack of the names of the open elements. The
 * stack's depth gives the indentation and its top the next closing tag, so close() needs an open
 * element, and finish() closes whatever is left. Names go in as they are, while attributes, values
 * and the trailer pass through encoded(), which throws on a character that GBK lacks.
 */
#include "output/xml_writer.h"

#include "base/error.h"
#include "base/gbk.h"
#include "base/product.h"
#include "base/text.h"

namespace teskar {

namespace {

/// The text of the element `name`.
QByteArray encoded(std::string_view name, const QString& text)
{
    if (std::optional<QByteArray> bytes = encode_gbk_whole(text))
        return *std::move(bytes);
    throw Error(gbk_lacks_sentence("导入文件的" + QString::fromUtf8(name.data(), int(name.size())), text));
}

} // namespace

XmlWriter::XmlWriter(std::string_view encoding_name)
{
    bytes_.append(R"(<?xml version="1.0" encoding=")").append(encoding_name).append("\"?>\r\n");
}

void XmlWriter::open(std::string_view name, const QString& attributes)
{
    indent();
    bytes_.append("<").append(name);
    if (!attributes.isEmpty())
        bytes_.append(" ").append(encoded(name, attributes).toStdString());
    bytes_.append(">\r\n");
    open_.push_back(name);
}

void XmlWriter::close()
{
    const std::string_view name = open_.back();
    // Popped before indenting, so that the closing tag stands as deep as its opening one, which
    // was indented before the push.
    open_.pop_back();
    indent();
    bytes_.append("</").append(name).append(">\r\n");
}

void XmlWriter::add_item(std::string_view name, const QString& value)
{
    indent();
    bytes_.append("<").append(name).append(">");
    if (!value.isEmpty())
        append_escaped(name, value);
    bytes_.append("</").append(name).append(">\r\n");
}

QByteArray XmlWriter::finish(const QString& soft_qq)
{
    while (!open_.empty())
        close();
    const QString trailer = fill("<!--本文件由{0}自动生成，想保持更新，请加QQ{1}。-->", my_soft_name, soft_qq);
    return QByteArray::fromStdString(bytes_) + encoded("trailer", trailer);
}

void XmlWriter::indent()
{
    // The root, written with nothing open, gets one tab; its child gets two.
    bytes_.append(open_.size() + 1, '\t');
}

void XmlWriter::append_escaped(std::string_view name, const QString& text)
{
    // The second byte of a GBK character is at least 0x40, so it is never taken for one of these.
    for (const char byte : encoded(name, text)) {
        // Each source byte is looked at once, so the ampersand that an entity brings in is not
        // escaped again.
        switch (byte) {
        case '&':
            bytes_ += "&amp;";
            break;
        case '<':
            bytes_ += "&lt;";
            break;
        case '>':
            bytes_ += "&gt;";
            break;
        case '"':
            bytes_ += "&quot;";
            break;
        case '\n':
            bytes_ += "\r\n";
            break;
        default:
            bytes_ += byte;
        }
    }
}

} // namespace teskar
