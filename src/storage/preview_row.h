#pragma once

#include "base/value.h"

#include <span>

namespace teskar {

class Database;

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

/// Replaces the rows of table `preview`. Throws Error.
void write_preview(Database& db, std::span<const PreviewRow> rows);

} // namespace teskar
