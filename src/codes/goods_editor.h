#pragma once

#include "codes/catalogue.h"
#include "storage/database.h"

#include <span>

namespace teskar {

/// The fields of a library row that can be edited.
struct GoodsRecord {
    qint64 id = 0;
    QString spmc;
    QString slv;
    QString spbm;
    QString spbmjc;
};

/// The rules for a single library row. Every call throws Error if the database fails.
class GoodsEditor {
public:
    struct Verdict {
        QString complaint;         ///< about the first rule that is broken; empty if none is
        bool edit_again = false;   ///< the cell should be offered for another try
        bool code_checked = false; ///< the record's code and short name are what the row should hold
    };

    explicit GoodsEditor(Database& db);

    /// Checks the rate, then the name, then the code of a record that is about to be written, and leaves it fit for
    /// writing: a bad rate or code empty, a repeated name with "(1)" appended, a good code full and with its short
    /// name. Writes nothing.
    Verdict spbm_change_item(GoodsRecord& record);

    /// Nothing if the row is gone.
    std::optional<GoodsRecord> find(qint64 id);

    /// Stores a code that a command has chosen for the row, under the same rules. Returns the complaint, if any.
    QString set_code(GoodsRecord record, const QString& spbm, const QString& spbmjc);

private:
    bool is_taken(const GoodsRecord& record);
    Verdict check_code(GoodsRecord& record) const;

    Catalogue catalogue_;
    Statement select_;
    Statement namesake_;
    Statement update_;
};

/// Gives the code, filled with zeros, to those of the rows that have none, in one transaction. Returns the complaints
/// about them. Throws Refusal if the catalogue lacks the code.
QStringList set_blank_codes(Database& db, std::span<const qint64> ids, const QString& code);

} // namespace teskar
