/*
 * Tidies customer texts: cleaned works on its own copy of the customer, and joined_halves makes
 * one field of two.
 */
#include "customers/customer.h"

#include "base/text.h"

namespace teskar {

Customer cleaned(Customer customer)
{
    for (QString* field : {&customer.gfmc, &customer.gfsh, &customer.gfdzdh, &customer.gfyhzh})
        *field = replace_special_word(*field);
    customer.gfsh = customer.gfsh.toUpper();
    // A missing address stays missing, so that storing can tell it from an empty one.
    if (customer.email)
        customer.email = replace_special_word_parted(*customer.email);
    return customer;
}

QString joined_halves(const QString& first, const QString& second)
{
    const QString front = trim(first);
    const QString back = trim(second);
    // With one half empty the sum is simply the other, without a stray blank.
    return front.isEmpty() || back.isEmpty() ? front + back : front + ' ' + back;
}

} // namespace teskar
