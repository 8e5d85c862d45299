#pragma once

#include <QString>

namespace teskar {

/// How much the text reads like a bank with an account number, in tenths of a point: 0 to 15.
int bank_point(const QString& text);

/// How much the text reads like an address with a telephone number, in tenths of a point: 0 to 33.
int address_point(const QString& text);

} // namespace teskar
