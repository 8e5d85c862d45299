#pragma once

#include "storage/main_row.h"

#include <span>

namespace teskar {

/// Completes what a list leaves to be read from the line above: buyer names, document numbers and, within a document,
/// remarks. A change of buyer always begins a document, if need be under a number that no line of the list uses.
void fill_bz(std::span<MainRow> lines);

/// Gives every line the remarks of its whole document, joined by ";": an invoice has only one.
void add_bz(std::span<MainRow> lines);

} // namespace teskar
