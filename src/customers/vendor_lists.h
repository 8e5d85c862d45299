#pragma once

#include "code_lists/hangxin_list.h"
#include "customers/customer.h"

#include <vector>

// The customer lists that the invoicing software exports. Both readers give cleaned values and upper-case tax numbers,
// and no e-mail address where the field is empty, so that storing keeps the one on record.
// They throw Refusal for a file of another kind, and Error for one that is broken or cannot be read.
namespace teskar {

/// The customers of a 航信 text export, how many records it passed over for having fewer than seven fields, and those
/// whose bytes do not decode.
struct HangxinCustomers {
    std::vector<UnreadRecord> unread;
    std::vector<Customer> customers;
    qsizetype skipped = 0;

    /// What to tell the user once they are stored.
    QString report() const;
};

/// The 航信 text export. Throws Refusal as well if it holds no customer.
HangxinCustomers read_hx_khbm(const QString& path);

/// The 百望 XML export. Of several customer groups only the last is read.
std::vector<Customer> read_bw_khbm(const QString& path);

} // namespace teskar
