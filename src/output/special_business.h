#pragma once

#include "sheets/sheet.h"

// 特定业务信息: the extra details that the platform wants on invoices for transport, building, real estate and the
// like.
namespace teskar {

inline constexpr int special_business_columns = 77;

/// A kind of business, and the column (from 1) that is filled for it.
struct BusinessMarker {
    int column;
    const char* kind;
};

inline constexpr BusinessMarker special_business_markers[] = {
    {2, "建筑服务"},           {7, "货物运输服务"},  {13, "不动产销售"},       {21, "不动产经营租赁服务"},
    {28, "代收车船税"},        {36, "旅客运输服务"}, {44, "医疗服务（门诊）"}, {57, "医疗服务（住院）"},
    {75, "拖拉机和联合收割机"}};

/// The rows of the sheet 特定业务信息 of the full list template, as texts, each beginning with its document's serial.
/// A row without a document number continues the one above. At most 2,000 rows of 77 columns are read.
///
/// Throws a Refusal if the sheet is missing, or if its first row has no document number or does not suit `first_spbm`,
/// the goods code of the batch's first line. Throws Error if the file cannot be read.
std::vector<SheetRow> read_special_business(const QString& template_path, const QString& first_spbm,
                                            const QString& djh_prefix);

/// The kind of business of the whole batch, by the leftmost marker column that its first row fills; empty if none.
QString special_business_type(const std::vector<SheetRow>& business_data);

} // namespace teskar
