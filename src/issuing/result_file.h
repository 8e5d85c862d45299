#pragma once

#include "code_lists/xml_element.h"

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

/// What a result file says, read as the batch reads it, so that what the batch has filed as issued is never set aside
/// here as failed.
struct ResultFile {
    enum class Says {
        issued,     ///< `res_data` if the invoice's fields can be read; `text` is the software's message
        refused,    ///< `text` says why
        not_whole,  ///< changed within seconds, and not whole yet: the software may still be writing it
        unreadable, ///< missing, damaged or cut short for good: the invoice may be issued, and nobody can tell
    };

    Says says = Says::unreadable;
    std::optional<ResData> res_data;
    QString text;
};

/// Reads a result file at `now`.
ResultFile read_res_file(const QString& res_file, const QDateTime& now);

/// The invoice of a result file that says issued, if its fields can be read.
std::optional<ResData> parse_res_file(const QString& res_file);

} // namespace teskar
