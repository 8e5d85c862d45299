#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace teskar {

/// A list of customers or goods as the 航信 software exports it: GBK text, three header lines, then a record a line.
struct HangxinList {
    /// Whether the first line marks a customer list. Nothing marks a goods list.
    bool holds_customers = false;
    /// The lines below the header, without their line ends.
    QStringList records;
};

/// Read as UTF-8 if the file starts with UTF-8's byte-order mark, or if it is valid UTF-8 but not valid GBK; else as
/// GBK without the bytes that are not GBK. Throws Refusal for a byte-order mark before bytes that are not UTF-8, and
/// Error if the file cannot be read.
HangxinList read_hangxin_list(const QString& path);

/// The fields of a record, uncleaned, empty ones included; nothing if the line has no "~~".
std::optional<QStringList> hangxin_fields(const QString& record);

/// Why a list of which no record can be stored is refused. `kind` is what it lists ("商品" or "客户"); `skipped`
/// records had fewer than `field_count` fields.
QString nothing_stored_text(const QString& kind, qsizetype skipped, int field_count);

/// What the user is told once the records are stored, after `done` ("导入完成" or "导入成功").
QString stored_text(const QString& done, qsizetype stored, qsizetype skipped, int field_count);

} // namespace teskar
