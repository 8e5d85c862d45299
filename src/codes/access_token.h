#pragma once

#include "base/clock.h"
#include "base/installation.h"

#include <optional>

// The client of an open platform that issues access tokens by the OAuth 2.0 client-credentials grant.
namespace teskar {

struct PlatformCredentials {
    QString tax_num;    ///< the taxpayer number; the platform is not told it
    QString app_key;    ///< sent as `client_id`
    QString app_secret; ///< sent as `client_secret`
};

/// Reads `config.txt`. Throws Refusal if there is no such file, and Error if it is no JSON object with the three keys.
PlatformCredentials get_config(const ProgramFolder& folder);

/// The token kept in `my_token.txt` while it lasts, else a new one, which is then kept there. The one cache serves
/// every `app_key`. Nothing on any failure; never throws.
std::optional<QString> get_token(const PlatformCredentials& credentials, const ProgramFolder& folder,
                                 const Installation& installation, const Clock& clock);

} // namespace teskar
