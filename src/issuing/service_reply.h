#pragma once

#include "net/http_client.h"
#include "net/json.h"

// What the clients of the invoice-PDF service and of the cloud query have in common.
namespace teskar {

/// Followed by what the service has answered.
inline constexpr auto service_refusal_text = "【操作中断】从接口获取发票pdf错误。";

/// The JSON object of a reply. Throws a Refusal for a status other than 200 and for JSON that is no object, and Error
/// for a body that is not JSON.
Json reply_object(const HttpReply& reply);

/// The bytes, if they begin as a PDF file does and end with its end-of-file mark. Otherwise throws a Refusal that says
/// what came instead, so that an error page or half a file is neither filed nor mailed as the invoice.
QByteArray checked_pdf(QByteArray bytes);

} // namespace teskar
