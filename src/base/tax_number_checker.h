#pragma once

#include <QString>

namespace teskar {

/// The layout and check character of the two kinds of 18-character tax number. Both checks ignore letter case and
/// white space at the ends, and trace their verdict on the standard output.
class TaxNumberChecker {
public:
    /// A unified social credit code (GB 32100-2015).
    static bool check_tax_number(const QString& tax_number);
    /// A mainland citizen's identity number (GB 11643-1999).
    static bool check_id_card(const QString& id_card);
};

} // namespace teskar
