#pragma once

#include "sheets/sheet.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace teskar {

class SheetSource;

/// How the 8-bit texts of an Excel 5/95 file are decoded. Later formats hold Unicode and are not affected.
/// A text that can't be decoded fails when its sheet is read, so a second attempt must cover `sheet` too.
enum class LegacyEncoding { declared, gbk };

/// An .xls or .xlsx file opened for reading; the format is told from the content, never from the name.
/// The file is read at once and not held open. A sheet is parsed each time it is asked for, and no other.
/// Every failure throws an Error that tells the user what is wrong with the file.
class Workbook {
public:
    explicit Workbook(const QString& path, LegacyEncoding encoding = LegacyEncoding::declared);
    static Workbook from_bytes(const QByteArray& bytes, LegacyEncoding encoding = LegacyEncoding::declared);

    /// The worksheets in the workbook's order, hidden ones included. Chart sheets do not count.
    const QStringList& sheet_names() const;
    int sheet_count() const { return sheet_names().size(); }
    bool has_sheet(const QString& name) const { return sheet_names().contains(name); }

    /// Throws Error if there is no such sheet. The index counts from 0.
    Sheet sheet(int index) const;
    Sheet sheet(const QString& name) const;

private:
    explicit Workbook(std::shared_ptr<SheetSource> source) : source_(std::move(source)) {}

    std::shared_ptr<SheetSource> source_;
};

} // namespace teskar
