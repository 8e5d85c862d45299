#pragma once

#include <QString>

#include <optional>

namespace teskar {

/// One row of the customer library: a buyer, or the user's own company.
struct Customer {
    QString gfmc;   ///< 购方名称: the name, by which the library finds a customer
    QString gfsh;   ///< 购方税号: the tax number
    QString gfdzdh; ///< 购方地址电话: address and telephone
    QString gfyhzh; ///< 购方银行账号: bank and account
    /// Nothing if the source has no such field. Storing the customer then keeps the address on record.
    std::optional<QString> email;

    bool operator==(const Customer&) const = default;
};

/// The customer with every text cleaned and the tax number in upper case.
Customer cleaned(Customer customer);

/// An address with its telephone, or a bank with its account, as one field: each trimmed, with one blank between
/// them. Run together, "8栋501" and "0755-26660001" could not be told apart again.
QString joined_halves(const QString& first, const QString& second);

} // namespace teskar
