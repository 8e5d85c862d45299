#pragma once

#include "base/installation.h"
#include "support/outside_programs.h"

#include <QTemporaryDir>

#include <chrono>
#include <vector>

namespace teskar::test {

/// Stand-ins on loopback for the invoice-PDF service and the cloud query. Unless told otherwise they accept everything.
class PdfServices {
public:
    struct Call {
        QStringList headers; ///< "name: value", the names in lower case
        QString body;
    };

    /// Puts its address into the installation.
    explicit PdfServices(Installation& installation);

    static QByteArray pdf_of(const QString& invoice_number);
    static QByteArray cloud_pdf_of(const QString& invoice_number) { return pdf_of(invoice_number) + " from the cloud"; }
    /// A reply of the service that accepts the invoice and sends these bytes as its PDF.
    static QByteArray accepted(const QByteArray& data);

    /// Sets the reply to a call about one invoice. The calls are "service", "query" and "pdf".
    void answer(const QString& call, const QString& invoice_number, int status, const QByteArray& body);
    void answer_well(const QString& call, const QString& invoice_number);
    /// Sends the reply with status 200, one byte of its body after the other, each followed by a pause.
    void trickle(const QString& call, const QString& invoice_number, const QByteArray& body,
                 std::chrono::milliseconds pause);
    /// The address of a path at these stand-ins as if they were another host.
    QString url_elsewhere(const QString& path) const;

    std::vector<Call> calls() const;

private:
    QTemporaryDir folder_;
    PythonServer server_;
};

} // namespace teskar::test
