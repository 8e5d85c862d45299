#include "codes/code_assignment.h"

#include "base/text.h"
#include "codes/goods_editor.h"
#include "storage/list_mark.h"

namespace teskar {
namespace {

struct NamedRow {
    qint64 id = 0;
    QString slv;
};

/// The rows of a table whose name, trimmed, is `name`; by id.
std::vector<NamedRow> rows_named(Database& db, const QString& table, const QString& name)
{
    std::vector<NamedRow> rows;
    for (auto row = db.query(fill("SELECT rowid, spmc, slv FROM {} ORDER BY rowid", table)); row.next();) {
        if (trim(row.text(1)) == name)
            rows.push_back({row.integer(0), row.text(2)});
    }
    return rows;
}

std::optional<QString> write_library_row(Database& db, qint64 id, const ChosenCode& code)
{
    GoodsEditor editor(db);
    const auto record = editor.find(id);
    return record ? std::optional(editor.set_code(*record, code.spbm, code.spbmjc)) : std::nullopt;
}

bool fits(const QString& slv, const CatalogueRates& rates)
{
    const auto rate = read_double(slv);
    return rate ? rates.allows(Decimal::from_double(*rate)) : rates.zzssl_list.empty();
}

} // namespace

std::optional<QString> assign_to_goods(Database& db, qint64 id, const ChosenCode& code)
{
    Transaction transaction(db);
    auto complaint = write_library_row(db, id, code);
    transaction.commit();
    return complaint;
}

QString assign_to_lines(Database& db, const QString& spmc, const ChosenCode& code, const QString& list_mark)
{
    const QString name = trim(spmc);
    const CatalogueRates rates = read_catalogue_rates(trim(code.zzssl));
    const QString marked = rate_mismatch_marker + code.spbmjc;

    Transaction transaction(db);
    const auto goods = rows_named(db, "spbm", name);
    QString complaint = goods.empty() ? QString() : write_library_row(db, goods.front().id, code).value();
    bool changed = false;
    for (const char* table : {"shadow", "main"}) {
        auto update = db.query(fill("UPDATE {} SET spbm = ?, spbmjc = ? WHERE rowid = ?", table));
        for (const NamedRow& line : rows_named(db, table, name)) {
            update.with(code.spbm, fits(line.slv, rates) ? code.spbmjc : marked, line.id).run();
            changed = true;
        }
    }
    // Another window's list, changed from this one, is no longer the list that the other window imported.
    if (changed && !holds_own_list(db, list_mark))
        mark_working_list(db, new_list_mark());
    transaction.commit();
    return complaint;
}

} // namespace teskar
