/*
 * Small questions about invoice lines, and the text forms of stamps, serials and file names that
 * the writers and the checks share.
 */
#include "output/documents.h"

#include <QLocale>

#include <algorithm>

namespace teskar {

bool has_positive_deduction(std::span<const MainRow> lines)
{
    return std::ranges::any_of(lines, [](const MainRow& line) { return line.kce > 0; });
}

bool has_three_percent_line(DocumentLines document)
{
    return std::ranges::any_of(document, [rate = 0.03_d](const MainRow& line) { return line.slv == rate; });
}

QString generation_stamp(const QDateTime& now)
{
    return QLocale::c().toString(now, "yyMMddHHmmss");
}

QString document_serial(const QString& stamp, const QString& djh)
{
    // Only fills up, never cuts: “12” becomes “0000012”, eight characters stay eight, and “12” and
    // “012” end up alike.
    return stamp + djh.rightJustified(7, '0');
}

QString without_file_name_characters(QString text)
{
    for (const QChar character : QStringView(u"\\/:*?\"<>|"))
        text.remove(character);
    return text;
}

} // namespace teskar
