/*
 * Checks how a database file is created and how files with earlier layouts are upgraded.
 * make_older takes a new database back to an earlier layout by dropping columns and tables, and
 * update_database must then restore what is lacking and keep the data. Whole files are compared
 * byte by byte to show that a second upgrade, or one that fails, changes nothing.
 */
#include "base/files.h"
#include "base/text.h"
#include "storage/schema.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;

/// Turns a new database into one whose `config` lacks these columns. Each setting holds its own column's name.
void make_older(const ScratchFolder& folder, const QStringList& lacking, const QStringList& extra = {})
{
    Database db = folder.open();
    // Leaves out the first column, id, which the new table declares itself.
    QStringList columns = db.column_names("config").mid(1) + extra;
    for (const QString& column : lacking)
        columns.removeAll(column);
    db.run("DROP TABLE config");
    db.run(fill("CREATE TABLE config(id INTEGER PRIMARY KEY AUTOINCREMENT, {})", columns.join(',')));
    // With columns a and b this becomes VALUES(5, 'a','b'). A value that an upgrade moves to the
    // wrong column is then visible by its text.
    db.run(fill("INSERT INTO config VALUES(5, '{}')", columns.join("','")));
    for (const char* sql : {"ALTER TABLE spbmall DROP COLUMN count", "ALTER TABLE khbm DROP COLUMN email",
                            "DROP TABLE preview", "DROP TABLE working_list", "INSERT INTO spbmall(spbm) VALUES('101')",
                            "INSERT INTO khbm(gfmc) VALUES('甲')", "INSERT INTO spbm(spmc) VALUES('煤')"})
        db.run(sql);
}

// Each list contains the one before it, since an older layout lacks the later columns as well.
// They are built from top to bottom, so their order matters.
const QStringList lacking_29{"qylx", "is_match_slv"};
const QStringList lacking_27 = lacking_29 + QStringList{"djsf", "cflj_max_row"};
const QStringList lacking_24 = lacking_27 + QStringList{"kpr_index", "skr_index", "fhr_index", "current_xfmc"};

TEST(Schema, ANewDatabaseReplacesTheOldWithAllItsTables)
{
    const ScratchFolder folder;
    folder.open().run("INSERT INTO khbm(gfmc) VALUES('甲')");
    // The leftover must neither stop the new start nor survive it: the folder holds data.db alone
    // afterwards.
    folder.put("data.db.part", "left by a start that was killed");
    database_init(folder.database());

    EXPECT_THAT(folder.names(""), ElementsAre("data.db"));
    // Gives each table's name with its number of columns, in the order in which SQLite lists them.
    // sqlite_sequence is left out, as SQLite makes that table itself.
    EXPECT_EQ(folder
                  .rows("SELECT name || ':' || (SELECT COUNT(*) FROM pragma_table_info(t.name)) FROM sqlite_master t "
                        "WHERE type = 'table' AND name <> 'sqlite_sequence'")
                  .join(' '),
              "config:31 smart_spbm_config:3 invoice_config:3 email_config:7 khbm:7 spbm:11 spbmall:9 main:28 "
              "shadow:28 invoice:19 custom_model:31 custom_config:2 custom_excel:79 preview:9 working_list:2");
    EXPECT_THAT(folder.rows("SELECT id, name FROM custom_model ORDER BY id"),
                ElementsAre("1|标题列", "2|固定值", "3|正则"));
    EXPECT_THAT(folder.rows("SELECT * FROM sqlite_sequence"), ElementsAre("custom_model|3"));
}

TEST(Schema, EachEarlierLayoutUpgradesOnceAndKeepsItsData)
{
    // filled_in holds the values of the lacking columns in the order of that list, so the oldest
    // layout has eight, the last of them empty. qylx reads 小规模 where it alone was lacking and NULL
    // in the other three. The two newer layouts end with three rows in custom_model, the two older
    // with none.
    const struct {
        QStringList lacking;
        QStringList extra;
        const char* filled_in;
        int mapping_rows;
    } layouts[] = {{{"qylx"}, {}, "小规模", 3},
                   {lacking_29, {}, "NULL|0", 3},
                   {lacking_27, {}, "NULL|0|含税精准|2000", 0},
                   {lacking_24, {"read_data_path"}, "NULL|0|含税精准|2000|0|0|0|", 0}};
    for (const auto& [lacking, extra, filled_in, mapping_rows] : layouts) {
        SCOPED_TRACE(filled_in);
        const ScratchFolder folder;
        // Read before make_older removes columns, and without the lacking ones, so it names just
        // those whose values must survive.
        QStringList kept = folder.open().column_names("config").mid(1);
        for (const QString& column : lacking)
            kept.removeAll(column);
        make_older(folder, lacking, extra);

        update_database(folder.database());
        // The row had id 5 and comes out with id 1, with each kept column still holding its own
        // name.
        EXPECT_THAT(folder.rows(fill("SELECT id, {} FROM config", kept.join(','))), ElementsAre("1|" + kept.join('|')));
        EXPECT_THAT(folder.rows(fill("SELECT {} FROM config", lacking.join(','))), ElementsAre(filled_in));
        // The three tables are joined without a condition. One result row therefore means that
        // each still has exactly one row, and a lost or doubled row would show.
        EXPECT_THAT(folder.rows("SELECT gfmc, email, spbm.spmc, count FROM khbm, spbm, spbmall"),
                    ElementsAre("甲||煤|0"));
        EXPECT_EQ(folder.rows("SELECT * FROM custom_model").size(), mapping_rows);
        EXPECT_THAT(folder.rows("SELECT * FROM preview"), ElementsAre());
        EXPECT_THAT(folder.rows("SELECT * FROM working_list"), ElementsAre());

        // Taken after the first upgrade, so a second one that rewrote anything, even with equal
        // values, would show in the bytes.
        const QByteArray upgraded = read_bytes(folder.database());
        update_database(folder.database());
        EXPECT_TRUE(read_bytes(folder.database()) == upgraded);
    }
}

TEST(Schema, AnUpgradeThatFailsMidwayChangesNothing)
{
    const ScratchFolder folder;
    make_older(folder, lacking_27);
    // Has to follow make_older, which itself alters khbm and inserts into it.
    folder.open().run("DROP TABLE khbm");
    const QByteArray before = read_bytes(folder.database());
    EXPECT_THAT(error_of([&] { update_database(folder.database()); }), Holds("khbm"));
    EXPECT_TRUE(read_bytes(folder.database()) == before);
}

TEST(Schema, AnEarlierConfigWithoutARowStaysEmpty)
{
    const ScratchFolder folder;
    make_older(folder, lacking_29);
    // Removes the row that make_older has put in. The upgrade must then add the lacking columns
    // without making up a row.
    folder.open().run("DELETE FROM config");
    update_database(folder.database());
    EXPECT_THAT(folder.rows("SELECT qylx FROM config"), ElementsAre());
}

} // namespace
} // namespace teskar::test
