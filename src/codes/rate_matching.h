#pragma once

#include "storage/database.h"

namespace teskar {

/// The user's answers to the four questions of the automatic rates.
struct RateOptions {
    bool is_overwrite = false;      ///< replace the rates that are filled in, too
    bool is_part_duty_free = false; ///< vegetables and some fresh meat and eggs are exempt
    QString fix_slv;                ///< the rate of all other goods; empty to take it from the catalogue
    QString priority_slv;           ///< "9%" or "13%": the choice where a code has several rates; or empty
};

enum class RateOutcome {
    nothing_to_fill,
    done,
    left_undecided ///< done, but some code has several rates and its goods got none
};

/// Whether the text is a legal rate in exactly the spelling that the library stores, or "免税".
bool is_fixed_rate(const QString& text);

/// Fills the rates of the goods that have a code, in one transaction. A rate that cannot be decided becomes empty.
/// Throws Error with the library unchanged, also where the catalogue gives a rate whose number cannot be read.
RateOutcome fill_library_rates(Database& db, const RateOptions& options);

} // namespace teskar
