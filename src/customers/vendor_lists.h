#pragma once

#include "customers/customer.h"

#include <vector>

// The customer lists that the invoicing software exports. Both readers give cleaned values and upper-case tax numbers.
// They throw Refusal for a file of another kind, and Error for one that is broken or cannot be read.
namespace teskar {

/// The 航信 text export. Records of fewer than seven fields are passed over.
std::vector<Customer> read_hx_khbm(const QString& path);

/// The 百望 XML export. Of several customer groups only the last is read.
std::vector<Customer> read_bw_khbm(const QString& path);

} // namespace teskar
