#pragma once

#include "customers/customer.h"

namespace teskar {

/// The last resort for pasted details: gives each "label: content" line to the field that its label resembles.
/// Nothing if that yields neither a name nor a tax number.
std::optional<Customer> match_keywords(const QString& text);

} // namespace teskar
