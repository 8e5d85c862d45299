#pragma once

#include "invoice/document_sums.h"

#include <QDateTime>

namespace teskar {

/// The lines of one invoice. Never empty.
using DocumentLines = std::span<const MainRow>;

/// Whether some line is taxed on a difference (差额征税). A negative deduction does not make it so.
bool has_positive_deduction(std::span<const MainRow> lines);

/// Both the tax devices and the platform want a reason for the rate 0.03.
bool has_three_percent_line(DocumentLines document);

/// The 12 digits, from the year without its century to the second, that all serials of one run begin with.
QString generation_stamp(const QDateTime& now);

/// The key under which the invoicing software, the platform and the invoice log know a document: the stamp, then the
/// document number filled with zeros to seven characters.
QString document_serial(const QString& stamp, const QString& djh);

/// The text without the nine characters that Windows refuses in a file name.
QString without_file_name_characters(QString text);

} // namespace teskar
