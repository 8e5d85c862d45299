#include "invoice/remarks.h"

#include "base/text.h"
#include "invoice/document_sums.h"

#include <QHash>

#include <algorithm>

namespace teskar {

namespace {

/// Document numbers have up to 20 digits, which is more than an integer holds.
std::optional<Decimal> whole_number(const QString& djh)
{
    static const QRegularExpression pattern = regex(R"(^[+-]?\d{1,27}$)");
    const QString text = trim(djh);
    return pattern.match(text).hasMatch() ? std::optional(text2decimal(text)) : std::nullopt;
}

/// Makes up document numbers. A list's "007" rules out 7 as well: the two would give their invoices one serial.
class FreeNumbers {
public:
    explicit FreeNumbers(std::span<const MainRow> lines)
    {
        for (const auto document : documents_of(lines))
            if (const auto number = whole_number(document.front().djh))
                next_candidate_.insert(number->text(), *number + 1);
    }

    /// The first free whole number above `djh`, or above 0 if that is no whole number.
    QString take_after(const QString& djh)
    {
        Decimal number = whole_number(djh).value_or(0) + 1;
        QStringList passed{number.text()};
        while (next_candidate_.contains(passed.last())) {
            number = next_candidate_.value(passed.last());
            passed << number.text();
        }
        for (const QString& taken : passed)
            next_candidate_.insert(taken, number + 1);
        return passed.last();
    }

private:
    /// For each number in use, where the search goes on; so no stretch of numbers is walked twice.
    QHash<QString, Decimal> next_candidate_;
};

/// Whether the lines before the first numbered one simply lead up to document 1 of the same buyer.
bool leads_up_to_one(std::span<const MainRow> lines)
{
    const auto next = std::ranges::find_if(
        lines, [&](const MainRow& line) { return !line.djh.isEmpty() || line.gfmc != lines.front().gfmc; });
    return next != lines.end() && next->djh == "1" && next->gfmc == lines.front().gfmc;
}

void fill_buyer_names(std::span<MainRow> lines)
{
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].gfmc.isEmpty())
            lines[i].gfmc = lines[i - 1].gfmc;
}

void fill_document_numbers(std::span<MainRow> lines)
{
    FreeNumbers free_numbers(lines);
    if (leads_up_to_one(lines))
        lines.front().djh = "1";

    QString listed; // what the list calls the current document
    QString c_djh;  // the number that it gets
    for (std::size_t i = 0; i < lines.size(); ++i) {
        MainRow& line = lines[i];
        if (!line.djh.isEmpty() && line.djh != listed) {
            listed = c_djh = line.djh;
        } else if (i == 0 || line.gfmc != lines[i - 1].gfmc) {
            listed = line.djh;
            c_djh = free_numbers.take_after(c_djh);
        }
        line.djh = c_djh;
    }
}

void fill_remarks(std::span<MainRow> lines)
{
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].djh == lines[i - 1].djh && trim(lines[i].bz).isEmpty())
            lines[i].bz = lines[i - 1].bz;
}

QString joined_remarks(std::span<const MainRow> document)
{
    QString text = document.front().bz;
    for (std::size_t i = 1; i < document.size(); ++i)
        if (!document[i].bz.isEmpty() && document[i].bz != document[i - 1].bz)
            text += ';' + document[i].bz;
    return text;
}

} // namespace

void fill_bz(std::span<MainRow> lines)
{
    fill_buyer_names(lines);
    fill_document_numbers(lines);
    fill_remarks(lines);
}

void add_bz(std::span<MainRow> lines)
{
    QHash<QString, QString> djh_bz_dict;
    for (const auto document : documents_of(lines))
        djh_bz_dict.insert(document.front().djh, joined_remarks(document));
    for (MainRow& line : lines)
        line.bz = djh_bz_dict.value(line.djh);
}

} // namespace teskar
