/*
 * Settles what is common to a run and gives names, numbers and flags the text form that the import
 * files use.
 */
#include "output/import_xml.h"

#include "invoice/special_levies.h"

#include <QFileInfo>

namespace teskar {

XmlRun start_xml_run(const ProgramFolder& folder, const Settings& settings, const QDateTime& now)
{
    const bool buyer_is_payee = settings.is_purchase() && !QFileInfo::exists(folder.path("关闭收购票收款人.txt"));
    return {settings, generation_stamp(now), buyer_is_payee};
}

QString import_file_name(const QString& serial, const QString& gfmc)
{
    return serial + '-' + without_file_name_characters(gfmc) + ".xml";
}

QString cents_text(const Decimal& amount)
{
    const Decimal cents = amount.quantize(2, Rounding::half_even);
    // -0.004 is quantized to a zero that still has its minus sign; abs() makes it 0.00. Half to
    // even turns 0.125 into 0.12.
    return (cents.is_zero() ? cents.abs() : cents).plain_text();
}

QString quantity_text(const Decimal& quantity)
{
    const Decimal whole = round_down(quantity, 0);
    return (whole == quantity ? whole : quantity).plain_text();
}

QString levy_flag(DocumentLines document)
{
    // Asked first, so a document with both a deduction and the reduced levy gets "2".
    if (has_positive_deduction(document))
        return "2";
    return traits_of(document).is_jazs ? "1" : "0";
}

QString three_percent_flag(DocumentLines document)
{
    return has_three_percent_line(document) ? "3" : "";
}

} // namespace teskar
