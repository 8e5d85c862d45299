#pragma once

#include "storage/database.h"
#include "storage/main_row.h"

// Which window's list the working tables `main` and `shadow` hold. Two copies of the program may run in one folder,
// and they share the tables. So each import stores a mark of its own beside the lines that it writes, and the window
// that started it keeps that mark. Emptying `main` leaves the empty mark, which is that of a window that has no list;
// changing the lines for a window that does not hold their mark leaves a new mark that no window holds. A window works
// on the lines only while they carry its mark. Every function throws Error.
namespace teskar {

/// A mark that no list has had before.
QString new_list_mark();

/// Gives the lines now in the working tables this mark, within the caller's transaction.
void mark_working_list(Database& db, const QString& mark);

/// Whether the working tables hold the list that carries `own_mark`.
bool holds_own_list(Database& db, const QString& own_mark);

/// What a window is told that finds another window's list in the tables, or its own emptied or changed.
inline constexpr auto list_of_another_window = "工作表中的清单已被另一个窗口导入、清空或修改，不是本窗口导入的清单。\n"
                                               "请重新导入后再操作。";

/// Throws a Refusal with `list_of_another_window` unless the tables hold the list that carries `own_mark`.
void require_own_list(Database& db, const QString& own_mark);

/// The lines of `main`, as `read_main` reads them, all at one moment, after `require_own_list`.
std::vector<MainRow> read_own_list(Database& db, const QString& own_mark);

} // namespace teskar
