/*
 * Checks the storage layer against real SQLite files, each in a scratch folder of its own. The
 * Database tests cover rollback, the error texts of my_sqlite, and the error codes that tell a
 * broken table rule from a locked file. The WorkingTable tests write rows and read them back, and
 * compare them with what as_stored and as_stored_text predict without a database. The last one
 * follows the row ids after the working tables are emptied.
 */
#include "base/text.h"
#include "storage/database.h"
#include "storage/main_row.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>
#include <random>

namespace teskar::test {
namespace {

using testing::ElementsAre;

TEST(Database, ATransactionThatIsNotCommittedLeavesNothing)
{
    const ScratchFolder folder;
    Database db = folder.open();
    // The second insert breaks the UNIQUE rule and throws, so commit is not reached and the
    // transaction ends with the lambda. The count of 0 below shows that the first insert, which
    // had succeeded, went with it.
    const auto add_twice = [&] {
        Transaction transaction(db);
        for (int i = 0; i < 2; ++i)
            db.run("INSERT INTO khbm(gfmc) VALUES(?)", "甲");
        transaction.commit();
    };
    EXPECT_THAT(error_of(add_twice), Holds("UNIQUE"));
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM khbm"), 0);
}

// Success is nullopt and a failure is SQLite's own message. A path without a database must give an
// error, not a new empty file in which the statement would then miss its table.
TEST(Database, TheRunnerReturnsItsErrorAndCreatesNoFile)
{
    const ScratchFolder folder;
    EXPECT_EQ(my_sqlite("INSERT INTO main(spmc) VALUES('煤')", folder.database()), std::nullopt);
    EXPECT_THAT(folder.rows("SELECT spmc FROM main"), ElementsAre("煤"));
    EXPECT_EQ(my_sqlite("DELETE FROM missing", folder.database()), "no such table: missing");
    EXPECT_EQ(my_sqlite("DELETE FROM main", folder.path("other.db")), "unable to open database file");
}

TEST(Database, TellsARefusalByATableRuleFromAFailedWrite)
{
    const ScratchFolder folder;
    Database db = folder.open();
    db.run("INSERT INTO khbm(gfmc) VALUES('甲')");
    // The locked statements break no table rule: 乙 is a new name, and the update touches a single
    // row. Only the other connection's transaction can make them fail.
    const struct {
        const char* sql;
        bool locked, refusal;
    } cases[] = {{"INSERT INTO khbm(gfmc) VALUES('甲')", false, true},
                 {"INSERT INTO khbm(gfmc) VALUES(NULL)", false, true},
                 {"INSERT INTO khbm(gfmc) VALUES('乙')", true, false},
                 {"UPDATE khbm SET gfmc='丙'", true, false}};
    {
        // The codes as the table models of the tabs meet them, through Qt's driver.
        QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE", "refusals");
        connection.setDatabaseName(folder.database());
        // Without a wait, a locked statement fails at once instead of being retried until the
        // timeout runs out.
        connection.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(connection.open());
        for (const auto& [sql, locked, refusal] : cases) {
            // Declared before the query, so it outlives it, and destroyed at the end of each
            // round, so the lock does not reach the next case.
            std::optional<Transaction> writer;
            if (locked)
                writer.emplace(db);
            QSqlQuery query(connection);
            EXPECT_FALSE(query.exec(sql)) << sql;
            const QString code = query.lastError().nativeErrorCode();
            // An empty code counts as no refusal, as the last check of this test shows, so without
            // this line a locked case could pass although the driver reported nothing.
            EXPECT_FALSE(code.isEmpty()) << sql;
            EXPECT_EQ(is_rule_refusal(code), refusal) << sql << " gave " << code.toStdString();
        }
    }
    // Qt wants no QSqlDatabase or query of a connection alive when its name is removed, which is
    // why the block above ends first.
    QSqlDatabase::removeDatabase("refusals");
    EXPECT_FALSE(is_rule_refusal(""));
}

TEST(WorkingTable, GivesBackWhatAsStoredSays)
{
    const ScratchFolder folder;
    Database db = folder.open();
    const MainRow line{.syyhzcbz = "1", .sl = 3.00_d, .slv = 0.130_d, .dj = 8.850_d, .je = 30 / 1.13_d, .zk = -0.00_d};
    write_main(db, {&line, 1});
    // The figures change in different ways: 3.00 comes back as 3 and 0.130 as 0.13, but dj keeps
    // the last zero of 8.850. The quotient is cut to 26.548672566371682, and -0.00 loses its sign
    // and its decimals. The "1" of syyhzcbz has become an integer, and the unset hsdj stays blank.
    EXPECT_THAT(folder.rows("SELECT id, gfmc, typeof(syyhzcbz), sl, hsdj, slv, dj, je, zk FROM main"),
                ElementsAre("1||integer|3||0.13|8.850|26.548672566371682|0"));

    const MainRow read = read_main(db).at(0);
    const MainRow expected = as_stored(line);
    for (const MainField& field : main_fields) {
        // Fields that are no figures have a null member pointer here, which must not be followed.
        if (field.figure) {
            EXPECT_EQ((read.*field.figure).text(), (expected.*field.figure).text()) << field.name;
            // Compared with the line as written, not with as_stored, so that a blank turned into a
            // zero by both sides would still show.
            EXPECT_EQ((read.*field.figure).is_blank(), (line.*field.figure).is_blank()) << field.name;
        }
    }
}

TEST(WorkingTable, StoresNumbersAsSqliteItselfConvertsThem)
{
    const ScratchFolder folder;
    Database db = folder.open();
    // Holds all the inserts in one transaction, whose rows are gone when the test ends.
    const Transaction never_committed(db);
    auto insert = db.query("INSERT INTO main(je, dj) VALUES(?, ?) RETURNING je, dj");

    // Chosen for their edges: exponents, a tiny fraction, quotients that do not end, and
    // 9007199254740993, which is 2 to the power 53 plus 1 and has no exact double.
    std::vector<Decimal> numbers{100.00_d, 1E+3_d, 0.00001_d, 1E+20_d, 9007199254740993_d, 339 / 1.13_d, 1 / 3_d * 3};
    // The fixed seed gives the same numbers in each run. An even count so far adds an amount up to
    // 19999999.99, an odd one a negative number down to -1999.999999.
    for (std::mt19937 random(1); numbers.size() < 3000;)
        numbers.push_back(Decimal(random() % 2'000'000'000) * (numbers.size() % 2 == 0 ? 0.01_d : -0.000001_d));
    for (const Decimal& number : numbers) {
        ASSERT_TRUE(insert.with(number.text(), number.to_double()).next());
        // SQLite's own reading of a text can miss the nearest double by one bit; ours is the same on every machine.
        if (insert.decimal(0) != as_stored(number))
            EXPECT_DOUBLE_EQ(insert.decimal(0).to_double(), as_stored(number).to_double());
        else
            EXPECT_EQ(insert.decimal(0).text(), as_stored(number).text());
        // This column was bound as a double, so no text had to be converted by SQLite and the
        // texts must agree exactly.
        EXPECT_EQ(insert.decimal(1).text(), as_stored_text(number.to_double()).text());
    }
    insert.run();
}

TEST(WorkingTable, EmptiesEitherTableOrBothAndRestartsTheirIdsIfAsked)
{
    using enum WorkingTables;
    using enum Ids;
    const struct {
        WorkingTables tables;
        Ids ids;
        const char *main, *shadow;
    } cases[] = {
        {both, run_on, "3", "3"},
        {both, restart, "1", "1"},
        {main, run_on, "3", "1,2,3"},
        {shadow, restart, "1,2,3", "1"},
    };
    // Both tables hold ids 1 and 2 before they are emptied. The row added afterwards gets id 3 if
    // the ids run on and 1 if they restart, while a table that was left alone shows 1,2,3.
    for (const auto& c : cases) {
        const ScratchFolder folder;
        Database db = folder.open();
        const std::vector<MainRow> lines(2);
        write_main(db, lines);
        copy_main_to_shadow(db);
        empty_working_tables(db, c.tables, c.ids);
        db.run("INSERT INTO main(spmc) VALUES('煤')");
        db.run("INSERT INTO shadow(spmc) VALUES('煤')");
        EXPECT_EQ(folder.rows("SELECT id FROM main").join(','), c.main);
        EXPECT_EQ(folder.rows("SELECT id FROM shadow").join(','), c.shadow);
    }
}

} // namespace
} // namespace teskar::test
