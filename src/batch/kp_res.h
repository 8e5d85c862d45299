#pragma once

#include "code_lists/result_reading.h"

#include <QString>

#include <chrono>
#include <optional>

namespace teskar {

/// The result file as it is now, whole or not. Content that makes no sense, or XML that is not whole, gives flag 0
/// and a text that names the file. Throws an Error only if the file cannot be read.
KpRes get_kp_res(const QString& filename);

/// The offline limit that this reason for not issuing speaks of, by the name that the run log gives it. Such a limit
/// lifts by itself as invoices are uploaded, so the batch waits `offline_wait` and tries again.
std::optional<QString> offline_limit(const QString& reason);
inline constexpr std::chrono::seconds offline_wait{5};

/// What `get_kp_res` gives for content that makes no sense.
KpRes unreadable_kp_res(const QString& filename);

} // namespace teskar
