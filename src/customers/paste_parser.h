#pragma once

#include "customers/customer.h"

namespace teskar {

/// Picks name, tax number, address and bank out of a buyer's details as people pass them on: labelled lines in any of
/// the usual wordings, or the bare values one after another. The values come cleaned. It is a guess, for the user to
/// check. Lines that give no value are not judged. Throws Refusal for a text of more than 300 characters, one with
/// neither a name nor a tax number, or one whose values hold a character that GBK lacks.
Customer parse_pasted_customer(const QString& pasted);

/// The pasted text as the patterns read it: without blanks, with a tab where a blank stood before a label, with
/// the bracketed labels and the headings of such details turned into lines or dropped, and without the fields that a
/// customer does not keep, such as an e-mail address or the account's holder.
QString normalised(const QString& pasted);

} // namespace teskar
