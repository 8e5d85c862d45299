/*
 * Splits the joined buyer texts by looking for a number at their end and falling back on a blank.
 */
#include "output/buyer_details.h"

#include "base/text.h"

namespace teskar {

AddressAndPhone split_address(const QString& gfdzdh)
{
    // A mobile number, a fixed line with optional area code and extension, or a 400 or 800 service number.
    static const QRegularExpression phone =
        regex(R"(^.*?((1\d{10})|((0\d{2,3})?[\-—]*[1-9]\d{5,7}(?:[\-—转]\d{1,4})?)|([48]0{2}\d{7}))$)");

    AddressAndPhone parts;
    // The lazy start of the pattern finds the earliest place from which a number runs to the end:
    // “中山路8号 010-62345678” gives “中山路8号” and “010-62345678”.
    if (const auto match = phone.match(gfdzdh); match.hasMatch())
        parts = {trim(gfdzdh.left(match.capturedStart(1))), match.captured(1)};
    else if (const int blank = gfdzdh.lastIndexOf(' '); blank >= 0 && is_digits(gfdzdh.mid(blank + 1)))
        parts = {trim(gfdzdh.left(blank)), gfdzdh.mid(blank + 1)};
    return parts.gfdz.isEmpty() ? AddressAndPhone{gfdzdh, {}} : parts;
}

BankAndAccount split_bank(const QString& gfyhzh)
{
    static const QRegularExpression account = regex(R"([\d\s\-—]+$)");

    // The blanks belong to the run that reaches the end, so “工商银行 6222 0212” is cut after the name
    // and gives “工商银行” and “62220212”; hyphens stay.
    int cut = gfyhzh.indexOf(account);
    if (cut < 0)
        cut = gfyhzh.indexOf(' ');
    if (cut < 0)
        cut = gfyhzh.size();
    const auto packed = [](QString part) { return part.remove(' ').remove('\t'); };
    return {packed(gfyhzh.left(cut)), packed(gfyhzh.mid(cut))};
}

} // namespace teskar
