#pragma once

#include "base/installation.h"
#include "issuing/request_file.h"
#include "issuing/result_file.h"
#include "net/http_client.h"

namespace teskar {

/// The account at the invoice-PDF service, as it is sent.
struct PdfLogin {
    QString invoice_username;
    QString invoice_password_hash;
};

/// Trims both texts and hashes the password. Throws a Refusal if either is blank.
PdfLogin make_pdf_login(const QString& username, const QString& password, const Installation& installation);

/// How long one request to the invoice-PDF service or to the cloud may take in all. It is reached as an unreachable
/// service is.
inline constexpr std::chrono::milliseconds service_limit = std::chrono::seconds(120);

/// The client of the invoice-PDF service. It keeps its connection from one invoice to the next, and nothing else.
class PdfService {
public:
    PdfService(const Installation& installation, const PdfLogin& login, std::chrono::milliseconds limit = service_limit)
        : installation_(installation), login_(login), limit_(limit)
    {
    }

    /// Presents an issued invoice and returns its PDF, which comes with the reply or, for an invoice of 百望, from that
    /// vendor's cloud. `xml_hash` is the stored fingerprint of the request. Throws a Refusal if a service turns the
    /// invoice down, and Error if one is unreachable or its reply makes no sense.
    QByteArray download_pdf(const ResData& res_data, const IssuedRequest& request,
                            const std::optional<QString>& xml_hash);

private:
    const Installation& installation_;
    const PdfLogin& login_;
    std::chrono::milliseconds limit_;
    HttpClient client_;
};

} // namespace teskar
