/*
 * Moves lines between `MainRow` and the working tables `main` and `shadow`, and reproduces in
 * memory what a column does to a number. Reading and writing both walk `main_fields`, so its order
 * has to match the table's columns after `id`. Blank figures travel as empty text and stay
 * distinct from a given 0. Emptying `main` goes through `empty_working_tables`, which also clears
 * the list mark.
 */
#include "storage/main_row.h"

#include "base/text.h"
#include "storage/database.h"
#include "storage/list_mark.h"

#include <cmath>
#include <optional>

namespace teskar {
namespace {

bool is_numeric_column(const MainField& field)
{
    // `dj` is a figure but sits in a text column, so it skips the rounding to a double.
    return field.figure && field.figure != &MainRow::dj;
}

Figure read_figure(const Value& value)
{
    const auto* text = std::get_if<QString>(&value);
    // NULL and '' give a blank, while a stored 0 gives a figure that counts as given.
    return is_null(value) || (text && text->isEmpty()) ? Figure() : Figure(text2decimal(value));
}

/// The lines of a document repeat its buyer. One copy of each text halves the memory of a long list.
QString shared(const QString& text, const QString& above)
{
    // Returning `above` makes both lines share one buffer, since QString copies are implicitly
    // shared.
    return text == above ? above : text;
}

Value column_value(const MainRow& line, const MainField& field)
{
    if (field.text)
        return line.*field.text;
    // Only `xh` has neither member pointer. Its 0 is written as '', not as a number.
    if (!field.figure)
        return line.xh == 0 ? Value(QString()) : Value(line.xh);
    const Figure& figure = line.*field.figure;
    if (figure.is_blank())
        return QString();
    return is_numeric_column(field) ? stored_number(figure) : Value(figure.text());
}

/// Reads the rows of a query of whole lines of `main`.
std::vector<MainRow> read_lines(Statement row, std::vector<MainRow> lines = {})
{
    while (row.next()) {
        MainRow& line = lines.emplace_back();
        // Both references are taken after `emplace_back`, which may move the vector's storage. The
        // first line has no predecessor and is compared with its own still empty texts.
        const MainRow& former = lines.size() > 1 ? lines[lines.size() - 2] : line;
        line.id = row.integer(0);
        for (int column = 1; const MainField& field : main_fields) {
            if (field.text)
                line.*field.text = shared(row.text(column), former.*field.text);
            else if (field.figure)
                line.*field.figure = read_figure(row.value(column));
            else
                line.xh = static_cast<int>(row.integer(column));
            ++column;
        }
    }
    return lines;
}

} // namespace

Value stored_number(const Decimal& number)
{
    const double nearest = number.to_double();
    // From 2^63 on, the cast to qint64 below would be undefined, so such a number stays a double.
    if (nearest != std::trunc(nearest) || std::abs(nearest) >= 0x1p63)
        return nearest;
    // Only a number written without places keeps the digits that a double has no room for.
    const auto exact = number.exponent() == 0 ? number.to_integer() : std::nullopt;
    // 9007199254740993 keeps its last digit here, though its double is 9007199254740992. 100.00
    // has a nonzero exponent and takes the double's way to 100.
    return exact.value_or(static_cast<qint64>(nearest));
}

Decimal as_stored(const Decimal& number)
{
    return text2decimal(stored_number(number));
}

MainRow as_stored(MainRow line)
{
    // Blanks are skipped because assigning a Decimal marks a figure as given, which would turn a
    // blank into a 0.
    for (const MainField& field : main_fields)
        if (is_numeric_column(field) && !(line.*field.figure).is_blank())
            line.*field.figure = as_stored(line.*field.figure);
    return line;
}

Decimal as_stored_text(double number)
{
    // SQLite writes at least one place, also before an exponent: 10.0, 1.0e-05.
    QString text = QString::number(number, 'g', 15);
    // The ".0" goes before an exponent, else at the end: 1e+20 becomes 1.0e+20, and 3 becomes 3.0.
    if (!text.contains('.'))
        text.insert(text.contains('e') ? text.indexOf('e') : text.size(), ".0");
    return text2decimal(text);
}

std::vector<MainRow> read_main(Database& db)
{
    std::vector<MainRow> lines;
    lines.reserve(db.count("SELECT COUNT(*) FROM main"));
    return read_lines(db.query("SELECT * FROM main ORDER BY id"), std::move(lines));
}

std::vector<MainRow> read_document(Database& db, const QString& djh)
{
    return read_lines(db.query("SELECT * FROM main WHERE djh=? ORDER BY id", djh));
}

QStringList document_numbers(Database& db)
{
    QStringList numbers;
    for (auto row = db.query("SELECT djh FROM main GROUP BY djh ORDER BY MIN(id)"); row.next();)
        numbers << row.text(0);
    return numbers;
}

void write_main(Database& db, std::span<const MainRow> lines)
{
    empty_working_tables(db, WorkingTables::main, Ids::run_on);
    auto insert = db.query(fill("INSERT INTO main VALUES(?,{})", placeholders(main_fields.size())));
    for (const MainRow& line : lines) {
        // `with` resets the statement and binds only the id; the loop then binds the other 27 in
        // order. A NULL id makes SQLite assign the next one.
        insert.with(line.id == 0 ? Value() : Value(line.id));
        for (const MainField& field : main_fields)
            insert.bind(column_value(line, field));
        insert.run();
    }
}

void copy_main_to_shadow(Database& db)
{
    empty_working_tables(db, WorkingTables::shadow, Ids::run_on);
    // Copying by position works because both tables are created from the same column list. The ids
    // are copied too.
    db.run("INSERT INTO shadow SELECT * FROM main");
}

void empty_working_tables(Database& db, WorkingTables tables, Ids ids)
{
    QStringList names;
    if (tables != WorkingTables::main)
        names << "shadow";
    if (tables != WorkingTables::shadow)
        names << "main";
    std::optional<Transaction> own;
    // SQLite does not nest BEGIN, so a transaction is opened only if none is running. If a step
    // throws, `own` rolls back by itself, while a caller's transaction is left to the caller.
    if (!db.in_transaction())
        own.emplace(db);
    for (const QString& table : names) {
        if (ids == Ids::restart)
            db.clear_table(table);
        else
            db.run("DELETE FROM " + table);
    }
    if (tables != WorkingTables::shadow)
        mark_working_list(db, {});
    if (own)
        own->commit();
}

} // namespace teskar
