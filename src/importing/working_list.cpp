/*
 * Reads table `main` for the main page: as text for the clipboard, and to find which columns are
 * worth showing. Both functions take the columns as the table gives them and rely on their
 * positions.
 */
#include "importing/working_list.h"

#include "base/text.h"

namespace teskar {

QString clipboard_text(Database& db)
{
    QString text;
    for (auto row = db.query("SELECT * FROM main ORDER BY id"); row.next();) {
        for (int column = 1, end = row.column_count(); column < end; ++column) {
            const Value value = row.value(column);
            text += is_null(value) ? "None" : value_text(value);
            text += column + 1 < end ? '\t' : '\n';
        }
    }
    return text;
}

std::map<int, bool> column_visibility(Database& db, PriceType price_type)
{
    const QStringList untouched{"id", "kce"};
    const QStringList never_hidden{"gfmc", "gfsh", "spbmjc", "spbm", "ggxh", "jldw"};
    const QStringList discounts{"zk", "hszk", "zklv"};
    const QStringList with_tax{"hsdj", "hszk"};

    const QStringList names = db.column_names("main");
    QStringList tests;
    // max yields 1 as soon as one row holds data; for the discounts 0 counts as empty.
    for (const QString& name : names)
        tests << fill("max({} != {})", name, discounts.contains(name) ? "0" : "''");
    Statement holds_data = db.query(fill("SELECT {} FROM main", tests.join(',')));
    // An aggregate query gives one row even for an empty table, so this needs no test.
    holds_data.next();

    std::map<int, bool> visible;
    for (int column = 0; column < names.size(); ++column) {
        const QString& name = names[column];
        const bool shown =
            holds_data.integer(column) > 0 && (price_type == PriceType::tax_inclusive || !with_tax.contains(name));
        // A never_hidden column is listed only to be shown; when empty, it is left as it is.
        if (!untouched.contains(name) && (shown || !never_hidden.contains(name)))
            visible[column] = shown;
    }
    return visible;
}

} // namespace teskar
