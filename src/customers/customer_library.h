#pragma once

#include "customers/customer.h"

#include <vector>

// Table `khbm` (客户编码). Every function throws Error if the database refuses, and then has changed nothing.
namespace teskar {

class Database;

/// In the order of their creation.
std::vector<Customer> load_customers(Database& db);

/// Stores the customers in order. Each replaces any of the same name, and gets a new id.
void store_customers(Database& db, const std::vector<Customer>& customers);

/// Stores one customer in place of any of the same name, whose values stay where the customer's fields are empty.
/// Returns the row as stored. Throws Refusal if the table does not take the row.
Customer add_customer(Database& db, const Customer& customer);

enum class Party { buyer, seller };

/// Records the customer as the default buyer or seller, and brings its stored tax number to upper case.
void set_default_party(Database& db, Party party, const Customer& customer);

} // namespace teskar
