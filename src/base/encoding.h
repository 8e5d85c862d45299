#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace teskar {

/// The text, or nothing if the bytes are not valid UTF-8. A byte-order mark stays, as U+FEFF.
std::optional<QString> decode_utf8(const QByteArray& bytes);

/// The text in the named encoding, without the bytes that do not decode; nothing if the encoding is unknown.
std::optional<QString> decode_dropping(const QByteArray& bytes, const char* encoding);

/// How outside text was read: in which encoding, and what named it.
struct TextReading {
    enum class Named { by_content, by_mark, by_declaration };

    Named named = Named::by_content;
    /// "GBK", "UTF-8", "UTF-16LE", "UTF-16BE" or the name that a declaration gives; for bytes that name none, the one
    /// that their text reads as, or empty if they are valid neither as GBK nor as UTF-8.
    QString encoding;
    /// Without the byte-order mark. Nothing if some bytes do not decode in the encoding, none being dropped, if the
    /// text is in two encodings, or if it is in the other of GBK and UTF-8 than the one named.
    std::optional<QString> text;
    /// For a text in two encodings: the lines (from 1) where each is seen first. For a text in the other encoding
    /// than the one named: that encoding's line alone.
    int gbk_line = 0;
    int utf8_line = 0;
};

/// Whether the bytes start with the byte-order mark of UTF-8 or UTF-16.
bool has_byte_order_mark(const QByteArray& bytes);

/// The byte-order mark of UTF-8 or UTF-16 that the bytes start with; empty if none.
QByteArray byte_order_mark(const QByteArray& bytes);

/// Reads bytes in the encoding that their byte-order mark names, if they decode in it. Reads them in the one that
/// their XML declaration names, unless the other of GBK and UTF-8 overturns it (`TextEvidence::overturns`): more
/// than one short value reads as everyday Chinese in the other and as unlikely text in the one named, or UTF-8
/// letters declared GBK read as Chinese inside a Latin word. Bytes that name no encoding are read in the one that
/// their whole text reads better in. Text that is clearly GBK in some place and clearly UTF-8 in another is not read.
TextReading read_text(const QByteArray& bytes);

/// The one of GBK and UTF-8 that bytes naming no encoding are read in, by the rule of `read_text`; empty if neither.
QString unmarked_encoding(const QByteArray& bytes);

/// The one of GBK and UTF-8 that a text whose lines are read apart is in, by the rule of `read_text`, even if some
/// lines do not decode. Throws a Refusal (`encoding_refusal_text`) for a text clearly in both.
QString list_encoding(const QByteArray& bytes);

/// The text of bytes in that encoding ("GBK" is the invoicing software's, without the euro sign); nothing if some
/// bytes do not decode.
std::optional<QString> decode_strictly(const QByteArray& bytes, const QString& encoding);

/// Why a reading that gave no text is refused, in words for the user: that the encoding is the problem, and which
/// encodings are read. Ends with the advice to save the file as GBK.
QString encoding_refusal_text(const TextReading& reading);

/// The text as `read_text` reads it. Throws a Refusal that says why (`encoding_refusal_text`) if it gives none.
QString readable_text(const QByteArray& bytes);

/// The advice that ends every refusal for the encoding.
QString encodings_read_text();

/// The text of a file that the invoicing software wrote: as `read_text` reads it; if it cannot, as if nothing named
/// the encoding; and if the bytes are valid neither as GBK nor as UTF-8, in the one of the two that keeps more of
/// them, without the rest. A damaged byte must not hide an issued invoice, which would then be issued again.
QString read_exchange_text(const QByteArray& bytes);

/// The text with every CR LF and lone CR turned into a line feed.
QString with_line_feeds(QString text);

/// The first call of every `main`. Without it, Chinese file names are lost under a locale such as "C".
void use_utf8_file_names();

} // namespace teskar
