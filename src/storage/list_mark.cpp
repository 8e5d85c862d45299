/*
 * Ties the working tables to one window's list by a mark kept in `working_list`, and refuses
 * access when the marks differ. Callers write the lines and their mark in one transaction; readers
 * compare the mark first.
 */
#include "storage/list_mark.h"

#include "base/error.h"

#include <QUuid>

namespace teskar {

QString new_list_mark()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void mark_working_list(Database& db, const QString& mark)
{
    // The old row goes first, so the table holds one row, or none for the empty mark.
    db.run("DELETE FROM working_list");
    if (!mark.isEmpty())
        db.run("INSERT INTO working_list(mark) VALUES(?)", mark);
}

bool holds_own_list(Database& db, const QString& own_mark)
{
    auto stored = db.query("SELECT mark FROM working_list");
    // No row reads as the empty mark, so a window without a list matches emptied tables.
    return (stored.next() ? stored.text(0) : QString()) == own_mark;
}

void require_own_list(Database& db, const QString& own_mark)
{
    if (!holds_own_list(db, own_mark))
        throw Refusal(list_of_another_window);
}

std::vector<MainRow> read_own_list(Database& db, const QString& own_mark)
{
    // Deferred: the mark and the lines are read in one snapshot, and nothing is written.
    db.run("BEGIN");
    try {
        require_own_list(db, own_mark);
        std::vector<MainRow> lines = read_main(db);
        db.run("COMMIT");
        return lines;
    } catch (...) {
        // A refusal also lands here, so the transaction is closed before the error goes on.
        db.run("ROLLBACK");
        throw;
    }
}

} // namespace teskar
