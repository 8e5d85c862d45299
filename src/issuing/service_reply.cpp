#include "issuing/service_reply.h"

namespace teskar {

Json reply_object(const HttpReply& reply)
{
    if (reply.status != 200)
        throw Refusal(service_refusal_text + QString::fromUtf8(reply.body));

    Json json = parse_json(reply.body);
    if (!json.is_object())
        throw Refusal("返回数据格式错误。json");
    return json;
}

} // namespace teskar
