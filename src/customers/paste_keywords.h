#pragma once

#include "customers/customer.h"

#include <QStringList>

namespace teskar {

/// The last resort for pasted details: gives each "label: content" line to the field that its label resembles.
/// Nothing if that yields neither a name nor a tax number.
std::optional<Customer> match_keywords(const QString& text);

/// Every label of the keyword fallback, of every field.
QStringList keyword_labels();

} // namespace teskar
