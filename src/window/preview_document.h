#pragma once

#include "base/value.h"
#include "storage/settings.h"

#include <span>
#include <vector>

namespace teskar {

/// A row of table `preview`: a goods line, or the discount that follows it.
struct PreviewRow {
    QString xmmc; ///< 项目名称: the goods name behind the short name of its code
    QString ggxh;
    QString jldw;
    Value sl = QString();
    QString dj;
    QString je;
    QString slv; ///< "13%", or "免税"
    QString se;  ///< "***" if exempt
};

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

/// The document numbers of the working table, in the order of the preview's pages.
QStringList document_numbers(Database& db);

/// Throws Error if a figure of the document is no number, or a line lacks its amount, tax or rate.
PreviewDocument read_preview_document(Database& db, const QString& djh, const Settings& settings);

/// Replaces the rows of table `preview`. Throws Error.
void write_preview(Database& db, std::span<const PreviewRow> rows);

} // namespace teskar
