#pragma once

#include "customers/customer.h"

#include <vector>

// The customer workbook: a row of four captions, then a customer a row. It has no column for the e-mail address.
namespace teskar {

/// The cleaned rows of the first sheet, empty ones included. Throws Refusal for other captions, and Error for a file
/// that cannot be read or a sheet without rows.
std::vector<Customer> read_customer_workbook(const QString& path);

/// The format follows the extension. Throws Error, and then leaves an older file whole.
void write_customer_workbook(const QString& path, const std::vector<Customer>& customers);

} // namespace teskar
