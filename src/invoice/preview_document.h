#pragma once

#include "storage/main_row.h"
#include "storage/preview_row.h"
#include "storage/settings.h"

#include <span>
#include <vector>

namespace teskar {

/// One document of the working table, as its invoice would show it.
struct PreviewDocument {
    QString gfmc;
    QString gfsh;
    QString gfdzdh;
    QString gfyhzh;
    QString remark;
    std::vector<PreviewRow> rows;
    Decimal je_sum; ///< after discounts and to the cent, like `se_sum`
    Decimal se_sum;
};

/// The document of these lines, which share their document number. Throws Error if a line lacks its amount, tax or
/// rate.
PreviewDocument preview_document(std::span<const MainRow> lines, const Settings& settings);

} // namespace teskar
