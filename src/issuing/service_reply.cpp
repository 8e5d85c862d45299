#include "issuing/service_reply.h"

namespace teskar {

Json reply_object(const HttpReply& reply)
{
    if (reply.status != 200)
        throw Refusal(service_refusal_text + QString::fromUtf8(reply.body));

    Json json = Json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
    if (json.is_discarded())
        throw Error("接口返回的内容不是JSON。");
    if (!json.is_object())
        throw Refusal("返回数据格式错误。json");
    return json;
}

std::optional<QString> text_member(const Json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    return QString::fromStdString(member->get<std::string>());
}

} // namespace teskar
