#include "issuing/request_checks.h"

#include "base/error.h"
#include "base/text.h"
#include "storage/settings.h"

namespace teskar {
namespace {

bool names_real_seller(const IssuedRequest& request)
{
    const QStringList placeholder_numbers{"123456789012345678", "123456789012345679", ""};
    // A name that is absent is not an empty one; the service is left to judge it.
    const XmlField& name = request.head("XSF_MC");
    return !(name && is_placeholder_seller(*name)) && !placeholder_numbers.contains(*request.head("XSF_NSRSBH"));
}

Decimal read_amount(const XmlField& text)
{
    const auto amount = Decimal::parse(ascii_digits(trim(text.value_or(""))).toStdString());
    if (!amount || !amount->is_finite())
        throw Error("金额不是数字。");
    return *amount;
}

bool adds_up(const IssuedRequest& request)
{
    try {
        return read_amount(request.head("JSHJ")) ==
               read_amount(request.head("HJJE")) + read_amount(request.head("HJSE"));
    } catch (const Error&) {
        return false;
    }
}

bool remark_was_issued(const IssuedRequest& request, const ResData& res_data)
{
    // The invoicing software may add its own words to the remark and break its lines anew.
    const auto one_line = [](const XmlField& remark) { return remark.value_or("").remove('\n'); };
    return one_line(res_data.comment).contains(one_line(request.head("BZ")));
}

} // namespace

std::optional<Objection> check_issued_request(const IssuedRequest& request, const ResData& res_data)
{
    if (request.head("FPQQLSH") != res_data.fpqqlsh)
        return Objection{.text = "发票请求流水号不同，跳过。"};
    if (request.head("KPLX") != "0")
        return Objection{.text = "仅支持蓝字发票，跳过。", .shown = true};
    if (!names_real_seller(request))
        return Objection{.text = "无效的销方名称和税号，跳过。", .shown = true};
    if (!adds_up(request))
        return Objection{.text = "金额核对错误:"};
    if (!remark_was_issued(request, res_data))
        return Objection{.text = "备注检查错误，请检查:"};
    return std::nullopt;
}

} // namespace teskar
