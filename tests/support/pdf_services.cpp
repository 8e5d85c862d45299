/*
 * Starts one Python server for both PDF addresses of an installation and sets its replies through
 * files in a temporary folder. Each file is named after a call and an invoice and holds a status
 * line, then the body; removing it ends the special reply. The calls received are read back from a
 * record in the same folder.
 */
#include "support/pdf_services.h"

#include "base/text.h"
#include "support/json_lines.h"

#include <QVariant>

namespace teskar::test {

PdfServices::PdfServices(Installation& installation) : server_("tests/support/pdf_services.py", {folder_.path()})
{
    installation.pdf_url = installation.cloud_url = fill("http://127.0.0.1:{}", server_.port());
}

QByteArray PdfServices::pdf_of(const QString& invoice_number)
{
    // The literal keeps its length at compile time, so the zero byte inside it does not cut it
    // short.
    return QByteArrayLiteral("%PDF-1.4 \xff\0 ") + invoice_number.toLatin1() + "\n%%EOF\n";
}

void PdfServices::answer(const QString& call, const QString& invoice_number, int status, const QByteArray& body)
{
    replace_file(folder_.filePath(call + '-' + invoice_number), QByteArray::number(status) + '\n' + body);
}

void PdfServices::answer_well(const QString& call, const QString& invoice_number)
{
    remove_file(folder_.filePath(call + '-' + invoice_number));
}

void PdfServices::trickle(const QString& call, const QString& invoice_number, const QByteArray& body,
                          std::chrono::milliseconds pause)
{
    // Dividing by 1000.0 keeps fractions of a second: a pause of 250 ms becomes 0.25 after the
    // status.
    replace_file(folder_.filePath(call + '-' + invoice_number),
                 fill("200 {}\n", pause.count() / 1000.0).toUtf8() + body);
}

QString PdfServices::url_elsewhere(const QString& path) const
{
    return fill("http://localhost:{}{}", server_.port(), path);
}

QByteArray PdfServices::accepted(const QByteArray& data)
{
    // Base64 holds neither quotes nor backslashes, so the data needs no escaping in JSON.
    return R"({"code":"000","data":")" + data.toBase64() + "\"}";
}

std::vector<PdfServices::Call> PdfServices::calls() const
{
    std::vector<Call> calls;
    for (const QJsonObject& call : read_json_lines(folder_.filePath("record")))
        calls.push_back({call["headers"].toVariant().toStringList(), call["body"].toString()});
    return calls;
}

} // namespace teskar::test
