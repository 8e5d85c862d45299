#pragma once

#include "customers/customer.h"

// The patterns for pasted details, each of which needs a Chinese name and then a tax number of 18 characters.
// The first that fits decides. The text must hold no blanks; the values come uncleaned.
namespace teskar {

/// For values that follow colons: by their labels if those are known, else by their order.
std::optional<Customer> match_labelled(const QString& text);

/// For bare values in the usual order, set apart by line ends or tabs.
std::optional<Customer> match_positional(const QString& text);

} // namespace teskar
