#pragma once

#include <QString>

// The tax devices keep two of a buyer's details in one text; the platform wants a column for each.
namespace teskar {

struct AddressAndPhone {
    QString gfdz;
    QString gfdh;
};

struct BankAndAccount {
    QString gfyh;
    QString gfzh;
};

/// Takes a telephone number off the end. Without one, or with nothing before it, the whole text is the address.
AddressAndPhone split_address(const QString& gfdzdh);

/// Takes the digits off the end or, failing that, splits at the first blank. Neither part keeps blanks or tabs.
BankAndAccount split_bank(const QString& gfyhzh);

} // namespace teskar
