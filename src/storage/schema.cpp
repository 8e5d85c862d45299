/*
 * Creates the program's SQLite database and brings an existing one to the current layout. Both
 * ways build tables from the same column lists through `create_table`, so a change to a list
 * reaches new databases at once but existing ones only through a step in `update_database`. A new
 * database is built under a temporary name and moved into place when complete. An update works in
 * place inside one transaction, recognises older layouts by their column names and by the width of
 * `config`, and carries the settings over by name.
 */
#include "storage/schema.h"

#include "base/console.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "storage/database.h"
#include "storage/main_row.h"

#include <map>

namespace teskar {
namespace {

struct Table {
    QString name;
    QString columns; ///< those after `id`
};

// The declared types fix how SQLite stores a value, and rows are read by position: neither may change.
// The declared widths are no limits.
constexpr auto config_columns = R"(
    soft_name VARCHAR(100), soft_qq VARCHAR(20), kprj VARCHAR(2), kplx VARCHAR(2), qylx VARCHAR(5), sgbz VARCHAR(1),
    spbm_bbh VARCHAR(5), djlx VARCHAR(10), djsf VARCHAR(10),
    kpr_index INTEGER, kpr VARCHAR(100), skr_index INTEGER, skr VARCHAR(100), fhr_index INTEGER, fhr VARCHAR(100),
    fp_bb DECIMAL(6,1), fp_low_per DECIMAL(2,2), fp_up_per DECIMAL(2,2), cflj_mode VARCHAR(4), cflj_max_row INTEGER,
    keep_djsl INTEGER, is_match_gfxx INTEGER, is_match_spbm INTEGER, is_match_slv INTEGER,
    current_gfmc VARCHAR(100), current_xfmc VARCHAR(100),
    is_cflj INTEGER DEFAULT(1), is_djhb INTEGER DEFAULT(0), hbsw INTEGER DEFAULT(8), is_no_oil INTEGER  DEFAULT(1))";

constexpr auto account_columns = "username VARCHAR(100), password VARCHAR(100)";

constexpr auto email_config_columns = R"(
    sender VARCHAR(100), smtp_server VARCHAR(100), smtp_port VARCHAR(100), client_password VARCHAR(100),
    subject VARCHAR(100), message_body VARCHAR(1000))";

constexpr auto khbm_columns = R"(
    gfmc VARCHAR(100) UNIQUE NOT NULL, gfsh VARCHAR(20) DEFAULT(''), gfdzdh VARCHAR(100) DEFAULT(''),
    gfyhzh VARCHAR(100) DEFAULT(''), verify BOOL DEFAULT(0), email TEXT DEFAULT(''))";

constexpr auto spbm_columns = R"(
    spmc VARCHAR(100) UNIQUE NOT NULL, slv VARCHAR(10) DEFAULT(''), ggxh VARCHAR(100) DEFAULT(''),
    jldw VARCHAR(100) DEFAULT(''), dj DECIMAL(10,2) DEFAULT(''), spbm VARCHAR(19) DEFAULT(''), spbmjc TEXT DEFAULT(''),
    syyhzcbz INT DEFAULT(''), lslbz INT DEFAULT(''), yhzcsm VARCHAR(50) DEFAULT(''))";

constexpr auto spbmall_columns = R"(
    spbm VARCHAR(19) NOT NULL, spmc VARCHAR(100), spbmjc VARCHAR(100), zzssl VARCHAR(3), gjz VARCHAR(200),
    hzx VARCHAR(1), pid VARCHAR(19), count INT DEFAULT(0))";

// The order must follow `main_fields`, because lines are inserted and read by position. DECIMAL
// columns have numeric affinity, so 100.00 comes back as 100, while `dj` is VARCHAR and keeps its
// text digit for digit.
constexpr auto main_columns = R"(
    djh VARCHAR(8) DEFAULT(1), gfmc VARCHAR(100) DEFAULT(''), gfsh VARCHAR(20) DEFAULT(''),
    gfdzdh VARCHAR(100) DEFAULT(''), gfyhzh VARCHAR(100) DEFAULT(''), bz VARCHAR(230) DEFAULT(''), xh INT,
    email VARCHAR(100) DEFAULT(''), spbmjc VARCHAR(100) DEFAULT(''), spmc VARCHAR(100) DEFAULT(''),
    ggxh VARCHAR(40) DEFAULT(''), jldw VARCHAR(32) DEFAULT(''), spbm VARCHAR(19) DEFAULT(''),
    syyhzcbz INT DEFAULT(''), lslbz VARCHAR(1) DEFAULT(''), yhzcsm VARCHAR(50) DEFAULT(''),
    sl DECIMAL(30,18), hsdj DECIMAL(30,18), slv DECIMAL(3,3), kce DECIMAL(14,2), dj VARCHAR(50), je DECIMAL(14,2),
    se DECIMAL(14,2), hsje DECIMAL(14,2), zk DECIMAL(30,18), hszk DECIMAL(14,2) DEFAULT(0),
    zklv DECIMAL(3,3) DEFAULT(0))";

constexpr auto invoice_columns = R"(
    fpqqlsh VARCHAR(20) DEFAULT(''), hash VARCHAR(100) DEFAULT(''), invoice_code VARCHAR(12) DEFAULT(''),
    invoice_number VARCHAR(8) DEFAULT(''), open_date VARCHAR(8) DEFAULT(''),
    buyer_name VARCHAR(100) DEFAULT(''), buyer_tax_number VARCHAR(20) DEFAULT(''),
    seller_name VARCHAR(100) DEFAULT(''), seller_tax_number VARCHAR(20) DEFAULT(''),
    hjje DECIMAL(14,2), hjse DECIMAL(14,2), jshj DECIMAL(14,2),
    email VARCHAR(100) DEFAULT(''), email_send_result INT DEFAULT(0), email_send_tip VARCHAR(100),
    phone VARCHAR(11) DEFAULT(''), phone_send_result INT DEFAULT(0), phone_send_tip VARCHAR(100))";

/// The mark of the import whose lines `main` and `shadow` hold; at most one row.
constexpr auto working_list_columns = "mark VARCHAR(40)";

constexpr auto preview_columns = R"(
    xmmc VARCHAR(100) DEFAULT(''), ggxh VARCHAR(100) DEFAULT(''), jldw VARCHAR(100) DEFAULT(''), sl DECIMAL(30,18),
    dj VARCHAR(50), je DECIMAL(14,2), slv VARCHAR(50), se VARCHAR(50))";

// After three columns of its own, a model has one text column for each entry of `main_fields`. A
// change to that array therefore changes this table as well.
QString custom_model_columns()
{
    QString columns = "name VARCHAR(200) UNIQUE NOT NULL, sheet INTEGER NOT NULL, row INTEGER NOT NULL";
    for (const MainField& field : main_fields)
        columns += fill(", {} VARCHAR(200)", field.name);
    return columns;
}

QString custom_excel_columns()
{
    // Gives 3 × 26 = 78 columns: A to Z, then A_A to A_Z, then B_A to B_Z.
    QStringList columns;
    for (const char* prefix : {"", "A_", "B_"})
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            columns << QString(prefix) + letter + " VARCHAR(200)";
    return columns.join(", ");
}

std::vector<Table> all_tables()
{
    return {{"config", config_columns},
            {"smart_spbm_config", account_columns},
            {"invoice_config", account_columns},
            {"email_config", email_config_columns},
            {"khbm", khbm_columns},
            {"spbm", spbm_columns},
            {"spbmall", spbmall_columns},
            {"main", main_columns},
            {"shadow", main_columns},
            {"invoice", invoice_columns},
            {"custom_model", custom_model_columns()},
            {"custom_config", "zdy_dir VARCHAR(500) DEFAULT('')"},
            {"custom_excel", custom_excel_columns()},
            {"preview", preview_columns},
            {"working_list", working_list_columns}};
}

void create_table(Database& db, const Table& table)
{
    // Each table gets `id` as column 0, which is why the lists start at column 1. AUTOINCREMENT
    // keeps the id of a deleted row from being given again. IF NOT EXISTS leaves an existing table
    // as it is, even if its columns differ from the list.
    db.run(fill("CREATE TABLE IF NOT EXISTS {}(id INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, {})", table.name,
                table.columns));
}

void recreate_table(Database& db, const Table& table)
{
    // The rows are lost with the table, so whatever must survive has to be read beforehand. DROP
    // TABLE fails if the table is not there.
    db.run("DROP TABLE " + table.name);
    create_table(db, table);
}

using NamedValues = std::map<QString, Value>;

QString row_text(const NamedValues& row)
{
    QStringList pairs;
    for (const auto& [name, value] : row)
        pairs << fill("{}={}", name, value);
    return pairs.join(", ");
}

/// Carries the settings of an earlier layout of `config`, which has `old_columns`, into the current one.
void rebuild_config(Database& db, const QStringList& old_columns)
{
    // The count includes `id`.
    const int n = old_columns.size();
    if (n != 29)
        print_line(QString::number(n));

    NamedValues row;
    // The old row is read by name, since the layouts differ in their positions. The statement is
    // confined to the `if`, so it is finished before the table is dropped.
    if (auto old = db.query("SELECT * FROM config"); old.next())
        for (int column = 0; column < n; ++column)
            row[old_columns[column]] = old.value(column);
    // The new row is given the id 1 below, whatever the old one had.
    row.erase("id");
    recreate_table(db, {"config", config_columns});
    print_line("config_data: " + row_text(row));
    // A `config` without a row is only given its new layout and stays empty.
    if (row.empty())
        return;

    // What the earlier layout lacked; `insert` leaves the values that it had.
    row.erase("read_data_path");
    // `qylx` depends on the old width: if the row lacks it, a layout of 30 columns gets "小规模" and
    // the others get NULL.
    row.insert({{"qylx", n == 30 ? Value("小规模") : Value()},
                {"djsf", "含税精准"},
                {"kpr_index", 0},
                {"skr_index", 0},
                {"fhr_index", 0},
                {"cflj_max_row", 2000},
                {"is_match_slv", 0},
                {"current_xfmc", ""}});
    if (n == 24)
        print_line("new_config_data: " + row_text(row));

    // Takes the names from the table just created, without `id`, so that the values are bound in
    // the order in which the insert expects them.
    const QStringList columns = db.column_names("config").mid(1);
    auto insert = db.query(fill("INSERT INTO config VALUES(1,{})", placeholders(columns.size())));
    for (const QString& column : columns) {
        const auto value = row.find(column);
        // The insert supplies every column, so the declared defaults never step in. A column with
        // neither an old value nor one from above stops the update, and the caller's transaction
        // is undone together with the dropped table.
        if (value == row.end())
            throw Error("no such column: config." + column);
        insert.bind(value->second);
    }
    insert.run();
}

/// Every result of issuing is looked up by its serial number, in a log that only grows.
void index_invoices(Database& db)
{
    db.run("CREATE INDEX IF NOT EXISTS invoice_by_serial ON invoice(fpqqlsh)");
}

} // namespace

void database_init(const QString& path)
{
    const QString temporary = path + ".part";
    // An interrupted run may have left these behind. An old journal beside the new temporary file
    // would be played back into it.
    for (const QString& leftover : {temporary, temporary + "-journal"})
        remove_file(leftover);
    {
        // The block ends the connection before the file is moved. `transaction` is declared after
        // `db` and so is destroyed before it.
        Database db(temporary, Database::Open::create);
        Transaction transaction(db);
        for (const Table& table : all_tables())
            create_table(db, table);
        index_invoices(db);
        // A new database starts with these three models, whose field columns stay NULL.
        for (const char* name : {"标题列", "固定值", "正则"})
            db.run("INSERT INTO custom_model(name, sheet, row) VALUES(?, 0, 0)", name);
        transaction.commit();
    }
    // SQLite would play the journal of a former database back into the new one.
    remove_file(path + "-journal");
    // The move comes last, so a failure while building leaves nothing half-made under the final
    // name.
    move_file(temporary, path);
}

void update_database(const QString& path)
{
    Database db(path);
    // Deferred, so that a database in the current layout is only read. Closing the connection rolls back.
    db.run("BEGIN");

    const QStringList spbmall_head = db.column_names("spbmall");
    print_line("spbmall_head: " + spbmall_head.join(", "));
    // ADD COLUMN appends at the end, and `count` is also last in `spbmall_columns`. Updated and
    // new databases thus agree in their positions.
    if (!spbmall_head.contains("count"))
        db.run("ALTER TABLE spbmall ADD COLUMN count INT DEFAULT(0)");

    // The earlier layouts carry no version: they differ in the width of `config`.
    const QStringList config_head = db.column_names("config");
    // No `config` table gives 0 here, which counts as narrower than 29.
    const int n = config_head.size();
    print_line(fill("config_result: {}\nconfig_column_count: {}", config_head.join(", "), n));
    // These three tables are replaced without carrying their rows over, so working lines and
    // models from so early a layout are dropped.
    if (n < 29) {
        recreate_table(db, {"main", main_columns});
        recreate_table(db, {"shadow", main_columns});
        recreate_table(db, {"custom_model", custom_model_columns()});
    }
    // The current `config` has 31 columns, 30 and the `id`, so it matches none of these widths and
    // a second update leaves it alone.
    if (n == 24 || n == 27 || n == 29 || n == 30)
        rebuild_config(db, config_head);

    // `email` is last in `khbm_columns` too, so appending it keeps the positions equal to those of
    // a new table.
    if (!db.column_names("khbm").contains("email"))
        db.run("ALTER TABLE khbm ADD COLUMN email TEXT DEFAULT('')");
    // These two tables are added where they are absent; existing ones keep their rows.
    create_table(db, {"preview", preview_columns});
    create_table(db, {"working_list", working_list_columns});
    // An empty list of names means that there is no such table, and CREATE INDEX would fail on it.
    if (!db.column_names("invoice").isEmpty())
        index_invoices(db);
    // Nothing above is kept until this point: an error thrown earlier skips the COMMIT, and the
    // file stays in its former layout.
    db.run("COMMIT");
}

} // namespace teskar
