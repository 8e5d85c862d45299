#include "codes/goods_library.h"

#include "base/text.h"
#include "codes/classification_code.h"

#include <QHash>

namespace teskar {
namespace {

struct CodeColumns {
    Value spbm;
    Value spbmjc;

    bool operator==(const CodeColumns&) const = default;
};

/// Which entry counts if the catalogue repeats a code.
enum class Entry { first, last };

QHash<QString, Value> catalogue_short_names(Database& db, Entry counting)
{
    QHash<QString, Value> short_names;
    for (auto row = db.query("SELECT spbm, spbmjc FROM spbmall ORDER BY id"); row.next();) {
        if (const QString code = row.text(0); counting == Entry::last || !short_names.contains(code))
            short_names.insert(code, row.value(1));
    }
    return short_names;
}

CodeColumns repaired(CodeColumns row, const QHash<QString, Value>& short_names)
{
    QString code = value_text(row.spbm);
    if (!code.isEmpty() && code.size() != code_length) {
        code = trim(code).leftJustified(code_length, '0', true);
        row.spbm = code;
    }
    // An empty catalogue has yet to be loaded, and says nothing against any code.
    if (short_names.isEmpty())
        return row;
    const auto entry = short_names.constFind(code);
    return entry == short_names.cend() ? CodeColumns{} : CodeColumns{row.spbm, *entry};
}

/// The work of repair_goods, within the caller's transaction.
void repair_rows(Database& db)
{
    db.run("DELETE FROM spbm WHERE id NOT IN (SELECT min(id) FROM spbm GROUP BY spmc)");

    const auto short_names = catalogue_short_names(db, Entry::first);
    std::vector<std::pair<qint64, CodeColumns>> changes;
    for (auto row = db.query("SELECT id, spbm, spbmjc FROM spbm"); row.next();) {
        const CodeColumns stored{row.value(1), row.value(2)};
        if (CodeColumns sound = repaired(stored, short_names); sound != stored)
            changes.emplace_back(row.integer(0), std::move(sound));
    }
    auto update = db.query("UPDATE spbm SET spbm = ?, spbmjc = ? WHERE id = ?");
    for (const auto& [id, columns] : changes)
        update.with(columns.spbm, columns.spbmjc, id).run();
}

} // namespace

void replace_goods(Database& db, std::span<const Goods> goods, Repair repair)
{
    Transaction transaction(db);
    auto insert = db.query("INSERT OR REPLACE INTO spbm (spmc,slv,ggxh,jldw,dj,spbm,spbmjc,syyhzcbz,lslbz,yhzcsm) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (const Goods& g : goods)
        insert.with(g.spmc, g.slv, g.ggxh, g.jldw, g.dj, g.spbm, g.spbmjc, g.syyhzcbz, g.lslbz, g.yhzcsm).run();
    if (repair == Repair::yes)
        repair_rows(db);
    transaction.commit();
}

void set_codes_and_rates(Database& db, std::span<const Goods> goods, Repair repair)
{
    Transaction transaction(db);
    // A blank cell carries nothing, and a code given short is compared as the repair will fill it in.
    auto upsert = db.query("INSERT INTO spbm (spmc, spbm, slv) VALUES (?, ?, ?) ON CONFLICT (spmc) DO UPDATE "
                           "SET spbm = CASE WHEN excluded.spbm = '' THEN spbm ELSE excluded.spbm END, "
                           "slv = CASE WHEN excluded.slv = '' THEN slv ELSE excluded.slv END, "
                           "spbmjc = CASE WHEN excluded.spbm = '' OR spbm IS ? THEN spbmjc ELSE '' END");
    for (const Goods& g : goods)
        upsert.with(g.spmc, g.spbm, g.slv, full_code(g.spbm)).run();
    if (repair == Repair::yes)
        repair_rows(db);
    transaction.commit();
}

void replace_goods_with_short_names(Database& db, std::vector<Goods> goods)
{
    const auto short_names = catalogue_short_names(db, Entry::last);
    for (Goods& item : goods)
        item.spbmjc = short_names.value(item.spbm, QString());
    replace_goods(db, goods);
}

bool repair_goods(Database& db)
{
    if (db.count("SELECT EXISTS (SELECT 1 FROM spbm)") == 0)
        return false;

    Transaction transaction(db);
    repair_rows(db);
    transaction.commit();
    return true;
}

qint64 clear_mineral_codes(Database& db)
{
    db.run("UPDATE spbm SET spbm = '', spbmjc = '' "
           "WHERE spbm LIKE ? || '%' OR spbm IN (SELECT spbm FROM spbmall WHERE instr(spbmjc, ?))",
           mineral_code_prefix, rare_earth_word);
    return db.count(fill("SELECT COUNT(*) FROM spbm WHERE {}", blank_code_condition));
}

void unify_oil_codes(Database& db)
{
    db.run("UPDATE spbm SET spbm = ? WHERE spbm LIKE ? || '%'", general_oil_code, oil_code_prefix);
}

QStringList uncoded_goods_names(Database& db)
{
    QStringList names;
    for (auto row = db.query(fill("SELECT DISTINCT spmc FROM spbm WHERE {}", blank_code_condition)); row.next();)
        names << row.text(0);
    return names;
}

void store_proposed_codes(Database& db, std::span<const ProposedCode> codes, OilCodes oil)
{
    Transaction transaction(db);
    auto update = db.query(fill("UPDATE spbm SET spbm = ? WHERE spmc = ? AND ({})", blank_code_condition));
    for (const ProposedCode& code : codes)
        update.with(code.spbm, code.spmc).run();
    if (oil == OilCodes::unify)
        unify_oil_codes(db);
    repair_rows(db);
    transaction.commit();
}

void count_common_codes(Database& db)
{
    db.run("UPDATE spbmall SET count = common.uses "
           "FROM (SELECT spbm, count(spbm) AS uses FROM spbm GROUP BY spbm ORDER BY uses DESC LIMIT 20) AS common "
           "WHERE spbmall.spbm = common.spbm");
}

} // namespace teskar
