#pragma once

#include "base/installation.h"
#include "issuing/result_file.h"

#include <chrono>

namespace teskar {

/// Looks an invoice up in the cloud of 百望 and returns its PDF. `jshj` is the total with tax, as the request has it;
/// `limit` bounds each of the two requests. Throws as `PdfService::download_pdf` does.
QByteArray query_cloud_pdf(const Installation& installation, const ResData& res_data, const QString& jshj,
                           std::chrono::milliseconds limit);

} // namespace teskar
