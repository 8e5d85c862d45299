/*
 * Keeps the setup of the custom import in two tables: `custom_model`, with a row per kind of entry
 * and a column per field, and `custom_config`, with the last folder. Seeding or clearing makes the
 * mapping rows; storing only updates what is there, so one of the two has to come first. The sheet
 * and title row numbers are written to every mapping row and read from the first.
 */
#include "templates/mapping_store.h"

#include "base/error.h"
#include "base/text.h"

#include <span>

namespace teskar {
namespace {

/// The rows are told apart by their ids, from 1; the names are only labels. Nothing reads the fourth.
constexpr std::array row_names{"标题列", "固定值", "正则", "替换为"};
// Position n belongs to the row with id n + 1, so the order must match `row_names`.
constexpr std::array row_members{&FieldMapping::title, &FieldMapping::fixed, &FieldMapping::pattern};

void replace_rows(Database& db, std::span<const char* const> names, SheetChoice choice)
{
    Transaction transaction(db);
    db.clear_table("custom_model");
    for (const char* name : names)
        db.run("INSERT INTO custom_model(name, sheet, row) VALUES(?, ?, ?)", name, choice.sheet_num, choice.sheet_row);
    transaction.commit();
}

} // namespace

void seed_mapping(Database& db)
{
    // A mapping that is already there is left alone; a new one gets just the three rows that are
    // read.
    if (db.count("SELECT COUNT(*) FROM custom_model WHERE id = 1") == 0)
        replace_rows(db, std::span(row_names).first(row_members.size()), {});
}

void clear_mapping(Database& db, SheetChoice choice)
{
    replace_rows(db, row_names, choice);
}

Mapping read_mapping(Database& db)
{
    Mapping mapping;
    for (size_t kind = 0; kind < row_members.size(); ++kind) {
        Statement row = db.query("SELECT * FROM custom_model WHERE id = ?", kind + 1);
        if (!row.next())
            throw Refusal(kind == 0 ? "custom_model 参数异常。"
                                    : fill("配置区缺少“{}”行，请点击“清空配置”后重新设置。", row_names[kind]));
        // Takes the columns by position, so the table must list the fields in the order of
        // `main_fields`, starting at `first_field_column`.
        for (int column = first_field_column; FieldMapping & field : mapping)
            field.*row_members[kind] = row.text(column++);
    }
    return mapping;
}

void store_titles(Database& db, const PerField<QString>& titles)
{
    QStringList assignments;
    for (const MainField& field : main_fields)
        assignments << fill("{} = ?", field.name);
    Statement update = db.query(fill("UPDATE custom_model SET {} WHERE id = 1", assignments.join(',')));
    for (const QString& title : titles)
        update.bind(title);
    update.run();
}

void exchange_fields(Database& db, size_t first, size_t second)
{
    // SQL takes both right-hand sides from the old row, so no temporary is needed. With no WHERE,
    // titles, fixed values and patterns change places together.
    db.run(
        fill("UPDATE custom_model SET {0} = {1}, {1} = {0}", main_fields.at(first).name, main_fields.at(second).name));
}

SheetChoice read_sheet_choice(Database& db)
{
    Statement row = db.query("SELECT sheet, row FROM custom_model WHERE id = 1");
    if (!row.next())
        throw Refusal("标题行号为空，请检查补充后重新操作。");
    return {static_cast<int>(row.integer(0)), static_cast<int>(row.integer(1))};
}

void store_sheet_num(Database& db, int sheet_num)
{
    db.run("UPDATE custom_model SET sheet = ?", sheet_num);
}

void store_sheet_row(Database& db, int sheet_row)
{
    db.run("UPDATE custom_model SET row = ?", sheet_row);
}

QString last_workbook_folder(Database& db)
{
    if (Statement row = db.query("SELECT zdy_dir FROM custom_config"); row.next())
        return row.text(0);
    // `store_workbook_folder` only updates, so it needs this row to exist.
    db.run("INSERT INTO custom_config(zdy_dir) VALUES('')");
    return {};
}

void store_workbook_folder(Database& db, const QString& zdy_dir)
{
    db.run("UPDATE custom_config SET zdy_dir = ?", zdy_dir);
}

} // namespace teskar
