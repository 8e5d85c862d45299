#pragma once

#include "output/import_xml.h"

namespace teskar {

/// What the invoice log keeps of a request until the invoice is issued. The totals have two decimals.
struct RequestRecord {
    QString fpqqlsh; ///< 发票请求流水号: the request's serial
    QString hash;    ///< its fingerprint
    QString email;
    QString buyer_name;
    QString buyer_tax_number;
    QString seller_name;
    QString seller_tax_number;
    QString hjje; ///< 合计金额: total amount
    QString hjse; ///< 合计税额: total tax
    QString jshj; ///< 价税合计: total with tax
};

struct ElectronicRequest {
    ImportFile file;
    RequestRecord record;
};

/// The request for one electronic invoice. The buyer and the remark are those of the document's first line.
/// Throws a Refusal if the totals do not add up.
ElectronicRequest gen_single_dz_xml(DocumentLines document, const XmlRun& run, const QString& fingerprint_text);

/// The fingerprint of the request's serial, parties, amount and tax. The PDF service computes it in the same way, so
/// the form must not change.
QString hash_xml(const RequestRecord& request, const QString& fingerprint_text);

} // namespace teskar
