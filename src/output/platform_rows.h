#pragma once

#include "sheets/sheet.h"
#include "storage/main_row.h"
#include "storage/settings.h"

// The rows of the 全电 platform's two workbooks. Prices and amounts include tax if the list's did.
// A line whose unit price is blank, rather than 0, is an Error.
namespace teskar {

/// The item-list workbook: a row of 10 values for each line.
std::vector<SheetRow> item_list_rows(std::span<const MainRow> lines, const Settings& settings);

/// The batch workbook, by sheet. Every row begins with its document's serial.
struct BatchRows {
    std::vector<SheetRow> invoice_data;  ///< 24 values for each document
    std::vector<SheetRow> detail_data;   ///< 13 values for each line
    std::vector<SheetRow> business_data; ///< see `read_special_business`
};

/// The invoice rows and the line rows. The buyer and the remark are those of a document's last line.
BatchRows batch_rows(std::span<const MainRow> lines, const Settings& settings, const QString& djh_prefix);

} // namespace teskar
