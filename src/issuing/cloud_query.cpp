#include "issuing/cloud_query.h"

#include "base/text.h"
#include "issuing/service_reply.h"

#include <iostream>

namespace teskar {
namespace {

// The cloud serves the vendor's own query page, so both calls carry the headers that a browser sends from there.
HttpFields browser_headers(const Installation& installation, const HttpFields& of_this_call)
{
    HttpFields headers{{"accept-encoding", "gzip, deflate"},
                       {"accept-language", "zh-CN,zh;q=0.9"},
                       {"cache-control", "no-cache"},
                       {"pragma", "no-cache"},
                       {"sec-ch-ua", installation.cloud_brand_list},
                       {"sec-ch-ua-mobile", "?0"},
                       {"sec-ch-ua-platform", "\"Windows\""},
                       {"user-agent", installation.cloud_user_agent}};
    headers.insert(headers.end(), of_this_call.begin(), of_this_call.end());
    std::ranges::sort(headers);
    return headers;
}

HttpRequest query_request(const Installation& installation, std::chrono::milliseconds limit)
{
    const QString& site = installation.cloud_url;
    const HttpFields headers{{"accept", "application/json, text/javascript, */*; q=0.01"},
                             {"content-type", "application/x-www-form-urlencoded;charset=UTF-8"},
                             {"origin", site},
                             {"referer", site + "/cloudpages/cterminal-res/cterminal/check.html"},
                             {"sec-fetch-dest", "empty"},
                             {"sec-fetch-mode", "cors"},
                             {"sec-fetch-site", "same-origin"},
                             {"x-requested-with", "XMLHttpRequest"}};
    return {.url = service_url(site, "/cloudapi/cterminal/api/service/queryfpbyfpxx"),
            .headers = browser_headers(installation, headers),
            .limit = limit};
}

HttpRequest pdf_request(const Installation& installation, const QString& url, std::chrono::milliseconds limit)
{
    const HttpFields headers{
        {"accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/*;q=0.8,"
                   "application/signed-exchange;v=b3;q=0.9"},
        {"sec-fetch-dest", "document"},
        {"sec-fetch-mode", "navigate"},
        {"sec-fetch-site", "none"},
        {"sec-fetch-user", "?1"},
        {"upgrade-insecure-requests", "1"}};
    return {.url = url, .headers = browser_headers(installation, headers), .limit = limit};
}

QString pdf_address(const Json& reply)
{
    if (text_member(reply, "rtnCode") == "0") {
        if (const auto url = text_member(reply.value("rtnData", Json()), "pdfurl"))
            return *url;
    } else if (const auto message = text_member(reply, "rtnMsg"); message && reply.contains("rtnCode")) {
        throw Refusal(*message);
    }
    throw Error("发票查询返回的内容不完整：" + QString::fromStdString(reply.dump()));
}

} // namespace

QByteArray query_cloud_pdf(const Installation& installation, const ResData& res_data, const QString& jshj,
                           std::chrono::milliseconds limit)
{
    const QString& date = res_data.open_date;
    const HttpFields form{{"jshj", jshj},
                          {"fphm", res_data.invoice_number},
                          {"fpdm", res_data.invoice_code},
                          {"kprq", fill("{}-{}-{}", date.left(4), date.mid(4, 2), date.mid(6))},
                          {"cxlx", "0"}};

    // One client for both calls: the PDF is served only with the cookies of the query.
    HttpClient client;
    const QString url = pdf_address(reply_object(client.post_form(query_request(installation, limit), form)));
    std::cout << "pdf_url: " << url.toStdString() << std::endl;

    const HttpReply pdf = client.get(pdf_request(installation, url, limit));
    if (pdf.status != 200)
        throw Refusal("下载pdf，网络连接错误。");
    return checked_pdf(pdf.body);
}

} // namespace teskar
