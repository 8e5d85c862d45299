#pragma once

#include "base/program_folder.h"
#include "codes/tax_rates.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The tax authority's classification codes: the user places their file in the program folder, and table `spbmall`
// keeps its entries, apart from the summary items.
namespace teskar {

class Database;

inline constexpr auto catalogue_file_name = "spfwssflbm.xml";

/// Loads the catalogue if the table is empty. Returns what to tell the user about that, or nothing if it has rows.
/// Never throws.
[[nodiscard]] std::optional<QString> spbmall_check(const ProgramFolder& folder);

/// Replaces the catalogue by the file's entries, in the file's order. Returns what to tell the user: that it is done,
/// that the file is missing, empty, without elements, cut off or followed by more, or the error. Never throws.
[[nodiscard]] QString update_spbmall(const ProgramFolder& folder);

/// Replaces the catalogue by the file's entries, in the order of their codes. Throws a Refusal if the file is missing,
/// empty, without elements or entries, cut off or followed by more, and an Error if it is unusable otherwise; the old
/// catalogue then stays.
void rebuild_catalogue(const ProgramFolder& folder);

/// Table `spbmall` in memory, for looking up many codes.
class Catalogue {
public:
    struct Row {
        QString spbmjc; ///< empty where the file gave none
        CatalogueRates rates;
    };

    /// Throws Error.
    explicit Catalogue(Database& db);

    bool empty() const { return rows_.isEmpty(); }
    bool contains(const QString& code) const { return rows_.contains(code); }
    /// The rows of a code, by id: usually one, and none for an unknown code.
    const std::vector<Row>& rows(const QString& code) const;
    /// That of the code's first row; empty for an unknown code.
    QString short_name(const QString& code) const;

private:
    QHash<QString, std::vector<Row>> rows_;
};

} // namespace teskar
