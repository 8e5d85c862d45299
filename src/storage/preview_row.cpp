/*
 * Replaces the contents of table `preview` in one transaction, so that a failure partway leaves
 * the former rows in place. One prepared insert serves all rows.
 */
#include "storage/preview_row.h"

#include "storage/database.h"

namespace teskar {

void write_preview(Database& db, std::span<const PreviewRow> rows)
{
    Transaction transaction(db);
    db.run("DELETE FROM preview");
    Statement insert = db.query("INSERT INTO preview (xmmc,ggxh,jldw,sl,dj,je,slv,se) VALUES(?,?,?,?,?,?,?,?)");
    for (const PreviewRow& row : rows)
        insert.with(row.xmmc, row.ggxh, row.jldw, row.sl, row.dj, row.je, row.slv, row.se).run();
    transaction.commit();
}

} // namespace teskar
