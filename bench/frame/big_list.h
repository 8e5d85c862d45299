#pragma once

#include "sheets/workbook_writer.h"

// The big list: a full template of 60,000 lines in 10,000 documents, with 5,000 goods names, 2,000 buyers and a
// catalogue of 4,200 codes. Its lines give quantity, price with tax, rate and code; no document reaches 10,000 yuan.

namespace teskar::test {

constexpr int big_list_documents = 10'000;
constexpr int big_catalogue_codes = 4'200;

/// The sheets "完整模板" and "特定业务信息", or those of the list's first documents, six lines to each.
std::vector<NewSheet> big_list(int documents = big_list_documents);

/// The path of the big list in each format. The files are written once and last until the program ends.
QString big_list_xls();
QString big_list_xlsx();

/// The content of the list's "spfwssflbm.xml".
QByteArray big_catalogue_xml();

/// The catalogue's code with this index; all have the rate 13%.
QString big_catalogue_code(int index);

/// A unified social credit code with the right check character, another for each index.
QString sample_tax_number(int index);

} // namespace teskar::test
