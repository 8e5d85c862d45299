#pragma once

#include "templates/mapping.h"

#include <QStringList>

namespace teskar {

/// Guesses from their words which of a sheet's titles feeds each field; the empty text where none does.
/// Of the prices and amounts, only those of the price type are filled. Throws a Refusal if no title fits any field.
PerField<QString> match_titles(const QStringList& titles, PriceType price_type);

} // namespace teskar
