#include "codes/smart_coding.h"

#include "base/text.h"
#include "codes/service_reply.h"
#include "net/http_client.h"
#include "net/json.h"

#include <QSet>

#include <algorithm>

namespace teskar {
namespace {

constexpr auto success_code = "0000";

/// A code as the service may propose it: ASCII digits, or nothing for no proposal. The library pads or cuts it later.
bool is_code(const QString& spbm)
{
    return std::ranges::all_of(spbm, [](QChar c) { return c >= '0' && c <= '9'; });
}

/// The proposals for the names that were asked. Throws if the reply is a refusal or has another shape, or if it
/// proposes something that is no code.
SmartCodes read_search_reply(const QByteArray& body, const QStringList& spmc_list)
{
    // Codes and a quota that the service sends as numbers keep their digits.
    const Json reply = parse_json_keeping_digits(body);
    if (reply.at("code") != success_code)
        throw Error("接口获取数据失败。");
    const QSet<QString> asked(spmc_list.begin(), spmc_list.end());
    SmartCodes found{json_text(reply.at("smart_spbm_amount"))};
    for (const Json& entry : reply.at("data").get_ref<const Json::array_t&>()) {
        if (entry.size() != 2)
            throw Error("接口返回数据错误。");
        const auto& codes = entry.at(1).get_ref<const Json::array_t&>();
        const QString spbm = codes.empty() ? QString() : json_text(codes.front());
        if (!is_code(spbm))
            throw Error("接口返回的商品编码不是数字。");
        // An answer about goods that nobody asked about must not reach the library.
        if (QString spmc = json_string(entry.at(0)); asked.contains(spmc))
            found.spbm_spmc_list.push_back({spbm, std::move(spmc)});
    }
    return found;
}

/// Throws Refusal for the failures that the service names, and something else for a reply of another shape.
QString read_quota_reply(const QByteArray& body)
{
    if (trim(QString::fromUtf8(body)) == "Unauthorized Access")
        throw Refusal("账号或密码错误。");
    const Json reply = parse_json_keeping_digits(body);
    if (reply.is_object() && !reply.contains("code"))
        throw Refusal("接口返回数据错误。");
    if (reply.at("code") != success_code)
        throw Refusal("接口获取数据失败。" + json_string(reply.at("msg")));
    return json_text(reply.at("data").at("smart_spbm_amount"));
}

} // namespace

void SmartAccount::check() const
{
    const auto [shortest, longest] = std::minmax({trim(username).toUcs4().size(), trim(password).toUcs4().size()});
    if (shortest == 0)
        throw Refusal("获取失败。原因：账号或密码为空。");
    if (shortest < 6 || longest > 30)
        throw Refusal("获取失败。原因：账号密码长度要求6-30位。");
}

SmartCodingService::SmartCodingService(const Installation& installation, std::chrono::milliseconds timeout,
                                       std::chrono::milliseconds limit)
    : base_url_(installation.smart_coding_url), user_agent_(installation.smart_coding_user_agent), timeout_(timeout),
      limit_(limit)
{
}

std::optional<SmartCodes> SmartCodingService::my_smart_spbm(const SmartAccount& account,
                                                            const QStringList& spmc_list) const
{
    if (spmc_list.isEmpty())
        return std::nullopt;
    try {
        account.check();
        Json names = Json::array();
        for (const QString& spmc : spmc_list)
            names.push_back(spmc.toStdString());
        const QByteArray body = QByteArray::fromStdString(names.dump(-1, ' ', true));
        const HttpReply reply = HttpClient().post_json(request("/api2/smart_spbm_search/", account), body);
        return read_search_reply(answer_body(reply), spmc_list);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString SmartCodingService::smart_spbm_amount(const SmartAccount& account) const
{
    require_address();
    account.check();
    try {
        return read_quota_reply(answer_body(HttpClient().get(request("/api2/smart_spbm_amount/", account))));
    } catch (const Refusal&) {
        throw;
    } catch (const std::exception&) {
        throw Refusal("获取失败。原因：1.网络连接错误，2.接口返回数据错误。");
    }
}

void SmartCodingService::require_address() const
{
    if (base_url_.isEmpty())
        throw Refusal("获取失败。原因：没有设置智能编码服务的地址。\n"
                      "请在程序文件夹中“组件/installation.ini”的[services]一节，于smart_coding_url处填写服务的地址。");
}

HttpRequest SmartCodingService::request(const QString& path, const SmartAccount& account) const
{
    return {.url = service_url(base_url_, path),
            .headers = {{"Origin", base_url_}, {"User-Agent", user_agent_}},
            .login = HttpRequest::Login{trim(account.username), trim(account.password)},
            .timeout = timeout_,
            .limit = limit_};
}

SmartCoder smart_coder(const Installation& installation, const Config& config)
{
    const SmartAccount account{config.smart_spbm_username, config.smart_spbm_password};
    return [service = SmartCodingService(installation), account](const QStringList& spmc_list) {
        return service.my_smart_spbm(account, spmc_list);
    };
}

} // namespace teskar
