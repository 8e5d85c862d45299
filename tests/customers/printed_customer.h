/*
 * Prints a Customer's fields in braces with bars between them, and "(none)" for an absent email,
 * which thus differs from an empty one.
 */
#pragma once

#include "customers/customer.h"

#include <ostream>

namespace teskar {

inline std::ostream& operator<<(std::ostream& out, const Customer& customer)
{
    return out << '{' << customer.gfmc.toStdString() << '|' << customer.gfsh.toStdString() << '|'
               << customer.gfdzdh.toStdString() << '|' << customer.gfyhzh.toStdString() << '|'
               << (customer.email ? customer.email->toStdString() : "(none)") << '}';
}

} // namespace teskar
