#pragma once

#include "issuing/xml_element.h"

#include <QDateTime>

namespace teskar {

/// What the invoicing software reports about an invoice that it has issued.
struct ResData {
    QString fpqqlsh; ///< 发票请求流水号, the request's serial number
    QString invoice_code;
    QString invoice_number;
    QString open_date; ///< YYYYMMDD
    XmlField machine_number;
    XmlField cipher_text;
    XmlField check_code;
    XmlField comment; ///< the remark as issued
};

/// Reads a result file. Nothing if it is missing or damaged, or reports no issued invoice.
std::optional<ResData> parse_res_file(const QString& res_file);

/// Whether the invoicing software may still be writing a result file: it was changed within seconds of `now`, and
/// what it holds so far is not a whole XML document.
bool is_being_written(const QString& res_file, const QDateTime& now);

} // namespace teskar
