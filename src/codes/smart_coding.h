#pragma once

#include "base/installation.h"
#include "codes/smart_codes.h"
#include "storage/config.h"

#include <chrono>

namespace teskar {

struct HttpRequest;

/// An account of the smart-coding service. White space around either text does not count.
struct SmartAccount {
    QString username;
    QString password;

    /// Throws Refusal unless both have 6 to 30 characters.
    void check() const;
};

/// The web service that proposes tax classification codes for goods names. Each call blocks for one exchange, whose
/// reply is judged by its body, whatever the HTTP status; but a redirect to another server is a failure. Any thread may
/// call.
class SmartCodingService {
public:
    /// The service may stay silent for `timeout`, and an exchange may take `limit` in all.
    explicit SmartCodingService(const Installation& installation,
                                std::chrono::milliseconds timeout = std::chrono::seconds(30),
                                std::chrono::milliseconds limit = std::chrono::seconds(30));

    /// The proposals for the names of the list; what the service says of other names is dropped. Nothing on any
    /// failure, a proposal that is no code among them; never throws. No request is sent for an unfit account or an
    /// empty list.
    std::optional<SmartCodes> my_smart_spbm(const SmartAccount& account, const QStringList& spmc_list) const;

    /// What is left of the account's quota. Throws Refusal with the reason.
    QString smart_spbm_amount(const SmartAccount& account) const;

    /// Throws Refusal, saying where it is set, if the installation gives the service no address.
    void require_address() const;

private:
    HttpRequest request(const QString& path, const SmartAccount& account) const;

    QString base_url_;
    QString user_agent_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds limit_;
};

/// The service, for a list job to ask under the stored account.
SmartCoder smart_coder(const Installation& installation, const Config& config);

} // namespace teskar
