#pragma once

#include "base/error.h"
#include "sheets/workbook.h"

namespace teskar {

constexpr int xls_max_rows = 65536;
constexpr int xls_max_columns = 256;
constexpr int xlsx_max_rows = 1048576;
constexpr int xlsx_max_columns = 16384;

/// One file format behind Workbook.
class SheetSource {
public:
    virtual ~SheetSource() = default;

    virtual const QStringList& sheet_names() const = 0;

    /// The index is one of `sheet_names()`.
    virtual Sheet read_sheet(int index) const = 0;
};

/// Lets the cells of one sheet share the workbook's strings.
class StringIds {
public:
    StringIds(const std::vector<QString>& strings, Sheet& sheet)
        : strings_(strings), sheet_(sheet), ids_(strings.size())
    {
    }

    /// Throws Error if the workbook has no string with that index.
    Sheet::ValueId at(size_t index);

private:
    const std::vector<QString>& strings_;
    Sheet& sheet_;
    std::vector<Sheet::ValueId> ids_;
};

/// Takes a compound file or a bare workbook stream.
std::shared_ptr<SheetSource> open_xls(QByteArray file, LegacyEncoding encoding);
std::shared_ptr<SheetSource> open_xlsx(QByteArray file);

inline Error damaged_workbook(const QString& reason, std::source_location where = std::source_location::current())
{
    return Error("excel文件已损坏或不完整：" + reason + "。", where);
}

inline Error encrypted_workbook(std::source_location where = std::source_location::current())
{
    return Error("excel文件已加密，请取消密码后另存再试。", where);
}

inline Error missing_sheet(const QString& name, std::source_location where = std::source_location::current())
{
    return Error("excel文件中没有名为“" + name + "”的表页。", where);
}

} // namespace teskar
