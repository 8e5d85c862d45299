#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace teskar {

/// A record whose bytes do not decode in the encoding of its file. It is not stored.
struct UnreadRecord {
    int line = 0; ///< from 1, the header included
    QString reason;
};

/// A list of customers or goods as the 航信 software exports it: GBK text, three header lines, then a record a line.
struct HangxinList {
    /// Whether the first line marks a customer list. Nothing marks a goods list.
    bool holds_customers = false;
    /// The lines below the header that decode, without their line ends.
    QStringList records;
    /// The lines below the header that do not.
    std::vector<UnreadRecord> unread;
};

/// Reads the whole file in the encoding that its byte-order mark names. A file without one is read a line at a time:
/// in the one of GBK and UTF-8 that its whole text reads better in (`list_encoding`). Throws Refusal for a mark before
/// bytes that are not in its encoding, for a file whose lines are in two encodings, or for a first line that does not
/// decode; and Error if the file cannot be read.
HangxinList read_hangxin_list(const QString& path);

/// The fields of a record, uncleaned, empty ones included; nothing if the line has no "~~".
std::optional<QStringList> hangxin_fields(const QString& record);

/// Why a list of which no record can be stored is refused. `kind` is what it lists ("商品" or "客户"); `skipped`
/// records had fewer than `field_count` fields.
QString nothing_stored_text(const QString& kind, qsizetype skipped, int field_count,
                            const std::vector<UnreadRecord>& unread);

/// What the user is told once the records are stored, after `done` ("导入完成" or "导入成功").
QString stored_text(const QString& done, qsizetype stored, qsizetype skipped, int field_count,
                    const std::vector<UnreadRecord>& unread);

} // namespace teskar
