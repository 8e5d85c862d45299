#pragma once

#include "issuing/request_file.h"
#include "issuing/result_file.h"

namespace teskar {

/// Why a result is skipped.
struct Objection {
    QString text;       ///< to be followed by the result file's path
    bool shown = false; ///< in the progress log as well as in the download log
};

/// Checks that the request belongs to the result, is a blue invoice of a real seller, adds up, and carries the remark
/// that was issued. Returns the first objection, if there is one.
std::optional<Objection> check_issued_request(const IssuedRequest& request, const ResData& res_data);

} // namespace teskar
