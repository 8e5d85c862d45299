/*
 * Wraps SQLite connections, statements and transactions so that failures arrive as exceptions. A
 * Database opens the connection and prepares Statements; a Statement has its parameters bound from
 * left to right, is then stepped by `next` or `run`, and must be restarted before it is bound
 * anew. Failing result codes end in `fail`, which tells a held lock from other errors. The free
 * functions build on this: `my_sqlite` makes one change on a connection of its own and returns the
 * error's text, and two others wait until a database is free or its journal gone.
 */
#include "storage/database.h"

#include "base/error.h"
#include "base/text.h"

#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace teskar {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds journal_poll = 100ms;

[[noreturn]] void fail(sqlite3* connection, std::source_location where = std::source_location::current())
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
    // Extended codes keep the primary one in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // which is SQLITE_BUSY.
    if ((sqlite3_errcode(connection) & 0xff) == SQLITE_BUSY)
        throw DatabaseLocked(message, where);
    throw Error(message, where);
}

} // namespace

Statement::Statement(sqlite3_stmt* statement) : statement_(statement, sqlite3_finalize) {}

void Statement::restart()
{
    // The result is ignored because a reset only repeats the error of the last step, which `next`
    // has already thrown. Old values stay bound until they are overwritten; resetting `bound_`
    // makes the next `bind` start at the first parameter.
    sqlite3_reset(statement_.get());
    bound_ = 0;
}

void Statement::check(int status) const
{
    if (status != SQLITE_OK)
        fail(sqlite3_db_handle(statement_.get()));
}

void Statement::bind(const QString& text)
{
    // A null QString is empty too, so it is stored as an empty text and not as NULL.
    if (text.isEmpty()) {
        check(sqlite3_bind_text(statement_.get(), ++bound_, "", 0, SQLITE_STATIC));
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // SQLite must make its own copy, since `bytes` is gone when this returns.
    check(sqlite3_bind_text(statement_.get(), ++bound_, bytes.constData(), bytes.size(), SQLITE_TRANSIENT));
}

void Statement::bind(double number)
{
    check(sqlite3_bind_double(statement_.get(), ++bound_, number));
}

void Statement::bind_integer(qint64 number)
{
    check(sqlite3_bind_int64(statement_.get(), ++bound_, number));
}

void Statement::bind(const Value& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        bind(*text);
    else if (const auto* number = std::get_if<double>(&value))
        bind(*number);
    else if (const auto* integer = std::get_if<qint64>(&value))
        bind_integer(*integer);
    else
        check(sqlite3_bind_null(statement_.get(), ++bound_));
}

bool Statement::next()
{
    const int status = sqlite3_step(statement_.get());
    // SQLITE_ROW and SQLITE_DONE are not SQLITE_OK, so `check` would take them for errors.
    if (status != SQLITE_ROW && status != SQLITE_DONE)
        check(status);
    return status == SQLITE_ROW;
}

// Discards any rows. The count is that of the connection's latest INSERT, UPDATE or DELETE, so
// after a statement such as BEGIN it belongs to an earlier one.
int Statement::run()
{
    while (next()) {
    }
    return sqlite3_changes(sqlite3_db_handle(statement_.get()));
}

Value Statement::value(int column) const
{
    switch (sqlite3_column_type(statement_.get(), column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_.get(), column);
    default:
        // The text must be fetched before its length: fetching may convert the value to UTF-8, and
        // the length is wanted in that form. Blobs take this path as well.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_.get(), column));
    }
}

QString Statement::text(int column) const
{
    return value_text(value(column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(statement_.get(), column);
}

int Statement::column_count() const
{
    return sqlite3_column_count(statement_.get());
}

// Unless `mode` is `create`, a file that does not exist is an error. The connection has no mutex,
// so two threads must not use it at once. Its deleter puts off closing until the last Statement is
// finalized.
Database::Database(const QString& path, Open mode) : connection_(nullptr, sqlite3_close_v2)
{
    sqlite3* connection = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Open::create ? SQLITE_OPEN_CREATE : 0);
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &connection, flags, nullptr);
    // SQLite usually hands out a connection even when opening fails. It must be owned before the
    // check, as `fail` reads the message from it and it still has to be closed.
    connection_.reset(connection);
    if (status != SQLITE_OK)
        fail(connection);
    sqlite3_busy_timeout(connection, static_cast<int>(lock_wait.count()));
}

// Only the first statement in `sql` is compiled; whatever follows it is ignored.
Statement Database::prepare(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection_.get(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(connection_.get());
    return Statement(statement);
}

void Database::clear_table(const QString& table)
{
    // A table name cannot be a bound parameter, so it goes into the SQL as it stands. The two
    // statements are atomic only inside a caller's Transaction, and the second needs
    // `sqlite_sequence`, which exists once a table uses AUTOINCREMENT.
    run("DELETE FROM " + table);
    run("UPDATE sqlite_sequence SET seq = 0 WHERE name = ?", table);
}

QStringList Database::column_names(const QString& table)
{
    QStringList names;
    for (auto row = query("SELECT name FROM pragma_table_info(?)", table); row.next();)
        names << row.text(0);
    return names;
}

qint64 Database::last_insert_id() const
{
    return sqlite3_last_insert_rowid(connection_.get());
}

bool Database::in_transaction() const
{
    return sqlite3_get_autocommit(connection_.get()) == 0;
}

Transaction::Transaction(Database& db) : db_(db)
{
    // Takes the write lock at once, so a rival writer is met here and not halfway through the
    // changes. SQLite refuses a BEGIN inside a transaction, so these cannot be nested.
    db_.run("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // After some errors SQLite has rolled back by itself, so a failure here means nothing.
    if (!committed_)
        sqlite3_exec(db_.connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.run("COMMIT");
    // Reached only if COMMIT succeeded; otherwise the destructor still rolls back.
    committed_ = true;
}

QString placeholders(int count)
{
    // For 3, ",?,?,?" loses its first comma and becomes "?,?,?"; for 0 the result is empty.
    return QString(",?").repeated(count).mid(1);
}

std::optional<QString> my_sqlite(const QString& sql, const QString& database_path)
{
    return my_sqlite([&](Database& db) { db.run(sql); }, database_path);
}

std::optional<QString> my_sqlite(const std::function<void(Database&)>& change, const QString& database_path)
{
    try {
        // Lives only inside the try block, so this connection is closed before the wait for the
        // journal begins.
        Database db(database_path);
        change(db);
    } catch (const Error& error) {
        return error.text();
    }
    wait_db_journal(database_path);
    return std::nullopt;
}

QString held_database_text(const DatabaseLocked& locked)
{
    return fill("{}（{}）", held_database_words, locked.text());
}

void wait_for_free_database(const QString& database_path)
{
    // The busy timeout set on opening does the waiting; if it runs out, BEGIN throws
    // DatabaseLocked. Nothing is changed, so the lock is simply given back.
    Database db(database_path);
    // The lock that a commit needs, which waits for readers as well as writers.
    db.run("BEGIN EXCLUSIVE");
    db.run("ROLLBACK");
}

void wait_db_journal(const QString& database_path)
{
    const QString journal = database_path + "-journal";
    // Gives up silently after `lock_wait`, so a return does not prove that the journal is gone.
    for (auto waited = 0ms; waited < lock_wait && QFile::exists(journal); waited += journal_poll)
        std::this_thread::sleep_for(journal_poll);
}

// The code comes as decimal text: "2067", a unique constraint, leaves 19, which is
// SQLITE_CONSTRAINT. Text that is not a number counts as 0 and gives false.
bool is_rule_refusal(const QString& native_code)
{
    // An extended code, as SQLITE_CONSTRAINT_UNIQUE, keeps its primary code in the low byte.
    return (native_code.toInt() & 0xff) == SQLITE_CONSTRAINT;
}

} // namespace teskar
