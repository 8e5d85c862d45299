/*
 * Carries the user's settings between Config and the tables `config` and `smart_spbm_config`.
 * `for_each_column` pairs column names with members and serves both directions, with `to_column`
 * and `from_column` converting the values, so loading and storing cannot disagree on a name.
 * Loading is lenient: a column that is missing or invalid is noted as a problem and its member
 * keeps the initial value. Storing replaces the rows of both tables in one transaction. The
 * account's password is encrypted on the way in and decrypted on the way out.
 */
#include "storage/config.h"

#include "base/cipher.h"
#include "base/error.h"
#include "base/installation.h"
#include "base/product.h"
#include "base/text.h"
#include "storage/database.h"

#include <cmath>
#include <limits>

namespace teskar {
namespace {

/// Calls `visit(column, member)` for each choice that table `config` keeps.
template <class SomeConfig, class Visit>
void for_each_column(SomeConfig& config, Visit visit)
{
    // A new setting needs a line here and a column in the table: without the column, loading notes
    // a problem and storing fails. `SomeConfig` is deduced as const when storing, so the same list
    // serves for reading and writing members.
    visit("kprj", config.kprj);
    visit("kplx", config.kplx);
    visit("qylx", config.qylx);
    visit("spbm_bbh", config.spbm_bbh);
    visit("djlx", config.djlx);
    visit("djsf", config.djsf);
    visit("kpr_index", config.kpr_list.index);
    visit("kpr", config.kpr_list.names);
    visit("skr_index", config.skr_list.index);
    visit("skr", config.skr_list.names);
    visit("fhr_index", config.fhr_list.index);
    visit("fhr", config.fhr_list.names);
    visit("fp_bb", config.fp_bb);
    visit("fp_low_per", config.fp_low_per);
    visit("fp_up_per", config.fp_up_per);
    visit("cflj_mode", config.cflj_mode);
    visit("cflj_max_row", config.cflj_max_row);
    visit("keep_djsl", config.keep_djsl);
    visit("is_match_gfxx", config.is_match_gfxx);
    visit("is_match_spbm", config.is_match_spbm);
    visit("is_match_slv", config.is_match_slv);
    visit("current_gfmc", config.current_gfmc);
    visit("current_xfmc", config.current_xfmc);
    visit("is_cflj", config.is_cflj);
    visit("is_djhb", config.is_djhb);
    visit("hbsw", config.hbsw);
    visit("is_no_oil", config.is_no_oil);
}

// Flags count as integral and are stored as 0 or 1. Names are joined into one text, "A,B" for A
// and B, which `from_column` splits again; this holds only while no name contains an ASCII comma,
// as `NameList::of` ensures.
template <class Member>
Value to_column(const Member& member)
{
    if constexpr (std::is_enum_v<Member>)
        return choice_text(member);
    else if constexpr (std::is_same_v<Member, QStringList>)
        return member.join(',');
    else if constexpr (std::is_integral_v<Member>)
        return static_cast<qint64>(member);
    else
        return member;
}

/// False if the value is of the wrong kind. A text that names no choice is no fault: an upgrade leaves `qylx` NULL.
template <class Member>
bool from_column(const QString& text, Member& member)
{
    if constexpr (std::is_enum_v<Member>) {
        member = find_choice<Member>(text).value_or(member);
    } else if constexpr (std::is_same_v<Member, QStringList>) {
        // An empty text gives a list with one empty name, not an empty list.
        member = text.split(',');
    } else if constexpr (std::is_same_v<Member, QString>) {
        member = text;
    } else {
        const auto number = read_double(text);
        // Flags, whole numbers and fractions all come this way. A magnitude above 2147483647 is
        // refused because its conversion to int would be undefined. Within it, an int member drops
        // the fraction, so 8.7 becomes 8, and a flag is true for anything but 0.
        if (!number || std::abs(*number) > std::numeric_limits<int>::max())
            return false;
        member = static_cast<Member>(*number);
    }
    return true;
}

void load_account(Database& db, const Installation& installation, LoadedConfig& loaded)
{
    auto account = db.query("SELECT username, password FROM smart_spbm_config");
    if (!account.next())
        throw Error("smart_spbm_config 没有记录。");
    // Set before the password is decrypted, so the name stands even if decryption throws.
    loaded.config.smart_spbm_username = account.text(0);
    if (const QString stored = account.text(1); !stored.isEmpty())
        loaded.config.smart_spbm_password = EncryptData(installation.cipher_key).decrypt(stored);
}

} // namespace

// Repeats are looked for after cleaning: items " A ", "B" and "A" with the text "C" give the names
// A, B, C and index 2.
NameList NameList::of(const QStringList& items, const QString& current)
{
    // The stored list is joined by ASCII commas.
    const auto clean = [](const QString& name) { return trim(name).replace(',', "，"); };
    NameList list;
    for (const QString& item : items)
        if (const QString name = clean(item); !name.isEmpty() && !list.names.contains(name))
            list.names << name;
    // Unlike an empty item, an empty text is kept as a name, so that `index` always points at what
    // the box showed.
    const QString chosen = clean(current);
    if (!list.names.contains(chosen))
        list.names << chosen;
    list.index = list.names.indexOf(chosen);
    return list;
}

std::optional<LoadedConfig> load_config(Database& db, const Installation& installation)
{
    if (db.count("SELECT COUNT(*) FROM config") != 1)
        return std::nullopt;
    // Both this list and SELECT * follow the table's column order, so a name's position here is
    // its column number in `row`.
    const QStringList columns = db.column_names("config");
    auto row = db.query("SELECT * FROM config");
    row.next();

    LoadedConfig loaded;
    for_each_column(loaded.config, [&](const char* name, auto& member) {
        const int column = columns.indexOf(name);
        if (column < 0)
            loaded.problems << fill("config 缺少 {}。", name);
        else if (!from_column(row.text(column), member))
            loaded.problems << fill("{} 的值“{}”无效。", name, row.text(column));
    });
    guarded(
        "{}", [&] { load_account(db, installation, loaded); },
        [&](const QString& problem) { loaded.problems << problem; });
    return loaded;
}

void store_config(Database& db, const Config& config, const Installation& installation)
{
    // The stored purchase flag is always "0": the true one follows from `kplx`.
    QStringList columns{"id", "soft_name", "soft_qq", "sgbz"};
    // `columns` and `values` must grow in step, since the values are bound by position. The old
    // row is deleted first, so the fixed id 1 is free, and `load_config` accepts exactly one row.
    std::vector<Value> values{1, my_soft_name, installation.my_soft_qq, "0"};
    for_each_column(config, [&](const char* name, const auto& member) {
        columns << name;
        values.push_back(to_column(member));
    });
    const QString& password = config.smart_spbm_password;
    // Done before the transaction begins, so a failure here leaves the database untouched and
    // unlocked. An empty password is stored as it is, and `load_account` does not try to decrypt
    // it.
    const QString stored_password = password.isEmpty() ? "" : EncryptData(installation.cipher_key).encrypt(password);

    // If a statement below throws, the destructor rolls back and the old settings remain, in spite
    // of the DELETE.
    Transaction transaction(db);
    db.run("DELETE FROM config");
    auto insert = db.query(fill("INSERT INTO config({}) VALUES({})", columns.join(','), placeholders(columns.size())));
    for (const Value& value : values)
        insert.bind(value);
    insert.run();
    db.run("DELETE FROM smart_spbm_config");
    // With no column list, SQLite demands exactly three columns here, in the order of id, user
    // name and password.
    db.run("INSERT INTO smart_spbm_config VALUES(1,?,?)", config.smart_spbm_username, stored_password);
    transaction.commit();
}

} // namespace teskar
