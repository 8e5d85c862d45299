#pragma once

#include <QString>

#include <optional>

namespace teskar {

/// 开票结果: what a result file of the invoicing software says about one request.
struct KpRes {
    /// The outcome digit: 1 if the invoice is issued, now or earlier. Only the text form has others than 0 and 1.
    int flag = 0;
    /// The invoice's data, or why there is no invoice.
    QString text;

    bool issued() const { return flag == 1; }
};

/// Reads a result file in the XML or the text form; the content tells which, not the name. The bytes are read in the
/// encoding that their byte-order mark or declaration names, or else as UTF-8 or GBK (`read_exchange_text`). Content
/// that makes no sense gives flag 0 and a text that names the file, and so does a result that is not whole yet: an
/// XML result that is no document, or a text result whose last line lacks its line end and that has changed within
/// the last 30 seconds. Throws an Error only if the file cannot be read.
KpRes get_kp_res(const QString& filename);

/// The same, but nothing for content that makes no sense, or that is not whole yet.
std::optional<KpRes> read_kp_res(const QString& filename);

/// What `get_kp_res` gives for content that makes no sense.
KpRes unreadable_kp_res(const QString& filename);

} // namespace teskar
