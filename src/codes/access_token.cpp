#include "codes/access_token.h"

#include "base/files.h"
#include "base/text.h"
#include "codes/service_reply.h"
#include "net/http_client.h"
#include "net/json.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace teskar {
namespace {

constexpr auto cache_name = "my_token.txt";
/// Keeps the sum with the current time from overflowing.
constexpr qint64 longest_life = qint64(1) << 60;

/// One line of ASCII, with a blank after every comma and colon. A number that parse_json_keeping_digits has kept comes
/// with its own digits.
std::string spaced_json(const Json& value)
{
    if (const auto digits = long_whole_digits(value))
        return digits->toStdString();
    if (!value.is_structured())
        return value.dump(-1, ' ', true);
    std::string members;
    for (const auto& member : value.items()) {
        if (!members.empty())
            members += ", ";
        if (value.is_object())
            members += Json(member.key()).dump(-1, ' ', true) + ": ";
        members += spaced_json(member.value());
    }
    return value.is_object() ? '{' + members + '}' : '[' + members + ']';
}

void write_cache(const QString& path, const Json& reply)
{
    const QByteArray bytes = QByteArray::fromStdString(spaced_json(reply));
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written)
        throw Error(fill("{}: {}", path, file.errorString()));
}

/// The moment at which a token that lasts so many seconds from now expires. A lifetime beyond any sense is cut, so
/// that the sum neither overflows nor wraps round to the past. Throws if the lifetime is no number.
Json limit_time(qint64 now, const Json& expires_in)
{
    // Beyond 64 bits, and so beyond the longest.
    if (const auto digits = long_whole_digits(expires_in))
        return now + (digits->startsWith('-') ? -longest_life : longest_life);
    if (expires_in.is_number_unsigned())
        return now + qint64(std::min(expires_in.get<std::uint64_t>(), std::uint64_t(longest_life)));
    if (expires_in.is_number_integer())
        return now + std::clamp(expires_in.get<qint64>(), -longest_life, longest_life);
    return double(now) + std::clamp(expires_in.get<double>(), -double(longest_life), double(longest_life));
}

/// The cached token while it lasts. A cache that is missing or damaged counts as stale.
std::optional<QString> get_local_token(const QString& path, const Clock& clock)
{
    try {
        const Json cache = parse_json_keeping_digits(read_bytes(path));
        if (static_cast<double>(clock.now().toSecsSinceEpoch()) <= cache.at("limit_time").get<double>())
            return json_text(cache.at("access_token"));
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

HttpRequest token_request(const Installation& installation)
{
    return {.url = service_url(installation.token_url, "/accessToken"),
            .headers = {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"},
                        {"Accept-Encoding", "gzip, deflate, sdch, br"},
                        {"Accept-Language", "zh-CN,zh;q=0.8"},
                        {"Cache-Control", "no-cache"},
                        {"Connection", "keep-alive"},
                        {"Host", QUrl(installation.token_url).host(QUrl::FullyEncoded)},
                        {"Pragma", "no-cache"},
                        {"Upgrade-Insecure-Requests", "1"},
                        {"User-Agent", installation.token_user_agent}}};
}

QString get_web_token(const PlatformCredentials& credentials, const QString& path, const Installation& installation,
                      const Clock& clock)
{
    const HttpFields form = {{"client_id", credentials.app_key},
                             {"client_secret", credentials.app_secret},
                             {"grant_type", "client_credentials"}};
    Json reply = parse_json_keeping_digits(answer_body(HttpClient().post_form(token_request(installation), form)));

    // A reply without a token must not reach the cache, where it would block every call until it expires.
    QString token = json_text(reply.at("access_token"));
    reply["limit_time"] = limit_time(clock.now().toSecsSinceEpoch(), reply.at("expires_in"));
    write_cache(path, reply);
    return token;
}

} // namespace

PlatformCredentials get_config(const ProgramFolder& folder)
{
    const QString path = folder.path("config.txt");
    if (!QFileInfo::exists(path))
        throw Refusal("找不到config.txt文件。");
    const QByteArray bytes = read_bytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        throw Error("config.txt不能以BOM开头。");
    try {
        const Json config = parse_json(bytes);
        return {json_text(config.at("tax_num")), json_text(config.at("app_key")), json_text(config.at("app_secret"))};
    } catch (const std::exception&) {
        throw Error("config.txt应是包含tax_num、app_key和app_secret的JSON对象。");
    }
}

std::optional<QString> get_token(const PlatformCredentials& credentials, const ProgramFolder& folder,
                                 const Installation& installation, const Clock& clock)
{
    const QString path = folder.path(cache_name);
    if (auto token = get_local_token(path, clock))
        return token;
    try {
        return get_web_token(credentials, path, installation, clock);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace teskar
