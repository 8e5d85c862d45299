#include "issuing/pdf_download.h"

#include "base/cipher.h"
#include "base/text.h"
#include "issuing/cloud_query.h"
#include "issuing/service_reply.h"

namespace teskar {
namespace {

// The length of the check code tells which vendor's device has issued the invoice.
constexpr int check_code_length = 20;
constexpr int baiwang_check_code_length = 18;

Json to_json(const XmlField& value)
{
    return value ? Json(value->toStdString()) : Json();
}

Json to_json(const std::vector<XmlField>& values)
{
    Json list = Json::array();
    for (const XmlField& value : values)
        list.push_back(to_json(value));
    return list;
}

QByteArray request_body(const PdfLogin& login, const ResData& res, const IssuedRequest& request,
                        const std::optional<QString>& xml_hash)
{
    Json goods = Json::array();
    for (const std::vector<XmlField>& line : request.invoice_goods_row_list)
        goods.push_back(to_json(line));

    Json body;
    body["username"] = login.invoice_username.toStdString();
    body["password_hash"] = login.invoice_password_hash.toStdString();
    body["res_data"] = to_json({res.fpqqlsh, res.invoice_code, res.invoice_number, res.open_date, res.machine_number,
                                res.cipher_text, res.check_code, res.comment});
    body["invoice_head_list"] = to_json(request.invoice_head_list);
    body["invoice_goods_row_list"] = std::move(goods);
    body["xml_hash"] = to_json(xml_hash);
    return QByteArray::fromStdString(body.dump(-1, ' ', true));
}

QByteArray decode_pdf(const Json& reply)
{
    static const QRegularExpression outside_alphabet("[^A-Za-z0-9+/=]+");
    const QByteArray base64 = text_member(reply, "data").value_or("").remove(outside_alphabet).toLatin1();
    const auto pdf = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (base64.size() % 4 != 0 || !pdf || pdf.decoded.isEmpty())
        throw Error("接口返回的data不是有效的pdf数据。");
    return checked_pdf(pdf.decoded);
}

} // namespace

PdfLogin make_pdf_login(const QString& username, const QString& password, const Installation& installation)
{
    if (trim(username).isEmpty() || trim(password).isEmpty())
        throw Refusal("电票接口账号未配置。请进入“电票设置”，设置：电票接口。");
    return {trim(username), cal_md5(trim(password) + installation.password_suffix)};
}

QByteArray PdfService::download_pdf(const ResData& res_data, const IssuedRequest& request,
                                    const std::optional<QString>& xml_hash)
{
    const HttpRequest call{.url = service_url(installation_.pdf_url, "/api/invoice_pdf/"),
                           .headers = {{"User-Agent", installation_.pdf_user_agent}},
                           .limit = limit_};
    client_.forget_cookies();
    const Json reply = reply_object(client_.post_json(call, request_body(login_, res_data, request, xml_hash)));
    if (text_member(reply, "code") != "000")
        throw Refusal(service_refusal_text + QString::fromStdString(reply.dump()));

    const QString check_code = res_data.check_code.value_or("");
    if (check_code.size() == baiwang_check_code_length)
        return query_cloud_pdf(installation_, res_data, request.head("JSHJ").value_or(""), limit_);
    if (check_code.size() != check_code_length)
        throw Refusal(fill("【操作中断】校验码长度错误。{}，长度：{}", check_code, check_code.size()));
    return decode_pdf(reply);
}

} // namespace teskar
