#pragma once

#include "storage/database.h"

// Both assignments are one transaction, and throw Error with nothing changed. They return what the library's rules
// have to say about the library row, usually the empty text.
namespace teskar {

/// The catalogue row that the user has chosen.
struct ChosenCode {
    QString spbm;
    QString spbmjc;
    QString zzssl; ///< its rate text
};

/// Gives the code to a library row. Nothing if the row is gone.
std::optional<QString> assign_to_goods(Database& db, qint64 id, const ChosenCode& code);

/// Gives the code to every working line of that goods name, in `main` and in `shadow`, and to its library row if it
/// has one. Lines whose rate the code does not allow get the mismatch marker before their short name. Changed lines
/// that are not the list of the window whose mark is `list_mark` are no window's list afterwards (see
/// storage/list_mark.h).
QString assign_to_lines(Database& db, const QString& spmc, const ChosenCode& code, const QString& list_mark);

} // namespace teskar
