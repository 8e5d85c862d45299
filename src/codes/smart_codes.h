#pragma once

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace teskar {

/// The smart-coding service's first proposal for a goods name. The code is empty if it has none.
struct ProposedCode {
    QString spbm;
    QString spmc;
};

/// An answer of the smart-coding service.
struct SmartCodes {
    QString smart_spbm_amount;                ///< what is left of the account's quota
    std::vector<ProposedCode> spbm_spmc_list; ///< only for names that were asked, each code made of digits
};

/// Asks the service about these goods names, under the user's account. Nothing on any failure; never throws.
using SmartCoder = std::function<std::optional<SmartCodes>(const QStringList& spmc_list)>;

} // namespace teskar
