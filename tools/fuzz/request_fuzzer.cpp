#include "fuzzer.h"
#include "input_file.h"
#include "issuing/request_checks.h"

namespace teskar {

void fuzz(const QByteArray& input)
{
    // With a result that fits the request, the checks get as far as its amounts and its remark.
    if (const auto request = parse_invoice_xml_file(input_file(input)))
        check_issued_request(*request, {.fpqqlsh = request->head("FPQQLSH").value_or(""), .comment = "订单1"});
}

} // namespace teskar
