#pragma once

#include "base/error.h"
#include "base/value.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Every failure throws an Error with SQLite's own message.
namespace teskar {

/// How long a connection waits for another connection's lock, and for the journal to go after a statement.
inline constexpr std::chrono::milliseconds lock_wait = std::chrono::seconds(5);

/// A prepared statement. It must not outlive its Database.
class Statement {
public:
    /// Starts the statement anew with these values for its "?", in order.
    template <class... Arguments>
    Statement& with(const Arguments&... arguments)
    {
        restart();
        (bind(arguments), ...);
        return *this;
    }

    /// Binds the next "?". An empty text is bound as '', never as NULL.
    void bind(const QString& text);
    void bind(const char* text) { bind(QString::fromUtf8(text)); }
    void bind(double number);
    void bind(std::integral auto number) { bind_integer(static_cast<qint64>(number)); }
    void bind(const Value& value);

    /// Steps to the next row; false when there is none.
    bool next();
    /// Runs the statement to its end and returns how many rows it changed.
    int run();

    /// Columns of the current row, from 0. A double comes with all its digits.
    Value value(int column) const;
    /// As `value_text`: NULL is the empty text.
    QString text(int column) const;
    qint64 integer(int column) const;
    Decimal decimal(int column) const { return text2decimal(value(column)); }
    int column_count() const;

private:
    friend class Database;
    explicit Statement(sqlite3_stmt* statement);
    void restart();
    void bind_integer(qint64 number);
    void check(int status) const;

    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement_;
    int bound_ = 0;
};

/// Thrown when another connection has kept the database locked for the whole wait.
class DatabaseLocked : public Error {
public:
    using Error::Error;
};

/// What the user is told wherever another program holds the database.
inline constexpr auto held_database_words = "数据库正被其他程序占用";
/// Those words with SQLite's own: "数据库正被其他程序占用（database is locked）".
QString held_database_text(const DatabaseLocked& locked);

/// Runs `body`. A DatabaseLocked that it throws becomes a Refusal worded as `form`, with "{}" replaced by
/// `held_database_text`: the form says what has become of the user's command.
template <class Body>
decltype(auto) telling_held_database(const QString& form, Body&& body)
{
    try {
        return body();
    } catch (const DatabaseLocked& locked) {
        throw Refusal(QString(form).replace("{}", held_database_text(locked)));
    }
}

/// Returns once no other connection holds a lock that would keep this program from writing, so that a command
/// can stop before it has done anything. Throws DatabaseLocked after the usual wait.
void wait_for_free_database(const QString& database_path);

/// One connection, for one operation on one thread. A locked database is waited for up to five seconds.
class Database {
public:
    enum class Open { existing, create };
    explicit Database(const QString& path, Open mode = Open::existing);

    /// The statement with the arguments bound, before its first row:
    /// `for (auto row = db.query("SELECT …", name); row.next();)`. Without arguments, also the way to prepare a
    /// statement for many runs: `insert.with(a, b).run()`.
    template <class... Arguments>
    Statement query(const QString& sql, const Arguments&... arguments)
    {
        Statement statement = prepare(sql);
        statement.with(arguments...);
        return statement;
    }

    /// Runs one statement and returns how many rows it changed.
    template <class... Arguments>
    int run(const QString& sql, const Arguments&... arguments)
    {
        return query(sql, arguments...).run();
    }

    /// The first column of the first row as an integer; 0 without a row.
    template <class... Arguments>
    qint64 count(const QString& sql, const Arguments&... arguments)
    {
        Statement statement = query(sql, arguments...);
        return statement.next() ? statement.integer(0) : 0;
    }

    /// Empties the table and lets its ids start again at 1.
    void clear_table(const QString& table);
    /// In the table's order; none if there is no such table.
    QStringList column_names(const QString& table);
    qint64 last_insert_id() const;
    /// Whether a transaction is open on this connection.
    bool in_transaction() const;

private:
    friend class Transaction;
    Statement prepare(const QString& sql);

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection_;
};

/// Takes the write lock at once, and rolls back unless `commit` is reached.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& db_;
    bool committed_ = false;
};

/// "?,?,?" for `count` values.
QString placeholders(int count);

/// Runs one statement on a connection of its own and waits for the journal. Never throws: returns the error's text,
/// or nothing on success.
[[nodiscard]] std::optional<QString> my_sqlite(const QString& sql, const QString& database_path);
/// The same for the change that the function makes.
[[nodiscard]] std::optional<QString> my_sqlite(const std::function<void(Database&)>& change,
                                               const QString& database_path);

/// Waits, five seconds at most, until no connection is writing to the database.
void wait_db_journal(const QString& database_path);

/// Whether SQLite's error code, as Qt's driver gives it in QSqlError::nativeErrorCode, is a refusal by one of a
/// table's rules, such as its unique names. False for a failure to write, as under another connection's lock, and for
/// an empty text.
bool is_rule_refusal(const QString& native_code);

} // namespace teskar
