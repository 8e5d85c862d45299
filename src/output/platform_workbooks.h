#pragma once

#include "base/program_folder.h"
#include "output/platform_rows.h"

#include <QDateTime>

// The workbooks for the 全电 platform. Each is a filled copy, in the program folder, of the platform's template of the
// same name in 组件.
namespace teskar {

inline constexpr auto item_list_workbook = "发票开具项目信息导入模板1.xlsx";
inline constexpr auto item_list_sheet = "1-明细模板";

inline constexpr auto batch_workbook = "NSR-开票业务-批量导入开票-导入开票模板1.xlsx";
inline constexpr auto batch_invoice_sheet = "1-发票基本信息";
inline constexpr auto batch_detail_sheet = "2-发票明细信息";
inline constexpr auto batch_business_sheet = "3-特定业务信息";

/// Checks the working lines and replaces the workbooks of the last run: the batch workbook always, the item list only
/// for a single document. Returns the closing report, which ends with the count and totals of the documents written.
/// `list_mark` is the mark of the window's own list (see storage/list_mark.h).
/// Throws a Refusal for every expected stop (see also `check_main_table`), else Error.
QString gen_qd_excel(const ProgramFolder& folder, const Settings& settings, const QDateTime& now,
                     const QString& list_mark);

/// Fills the item-list workbook. Throws Error, and then has written nothing.
void write_qd_base_excel(const ProgramFolder& folder, std::vector<SheetRow> detail_data);

/// Fills the batch workbook. Every invoice row gets the batch's kind of special business, if it has one, and the
/// seller's bank details that the user keeps in O4:Q4 of the template. Throws Error, and then has written nothing.
void write_qd_excel(const ProgramFolder& folder, BatchRows rows);

} // namespace teskar
