#pragma once

#include "net/http_client.h"

namespace teskar {

/// The body of a reply of one of the program's services, whatever its status, except that a redirect is no reply: the
/// client follows one only to the server that the request was addressed to, and hands the others back. Throws Error
/// for one of those.
inline QByteArray answer_body(const HttpReply& reply)
{
    if (reply.status >= 300 && reply.status < 400)
        throw Error("服务把请求转到了另一个地址。");
    return reply.body;
}

} // namespace teskar
