#pragma once

#include <QString>

#include <chrono>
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

/// What the bytes of a result say, as far as they are whole.
struct ResultReading {
    enum class State {
        being_written, ///< XML whose last response is not yet inside a closed root element
        meaningless,   ///< whole, but it says nothing that can be read, as an empty file
        read
    };

    State state = State::meaningless;
    KpRes kp_res; ///< if read
    /// Text whose last line lacks its line end. Whether that line is finished only time can tell: the caller counts it
    /// as whole once it has stood unchanged for a while.
    bool unended = false;
    /// Text whose verdict a line that says issued gives. Such a line wins over every other, so nothing that is added
    /// to the file can change the verdict.
    bool success_line = false;
};

/// Reads a result in the XML or the text form; the content tells which, not the name. The bytes are read in the
/// encoding that their byte-order mark or declaration names, or else as UTF-8 or GBK (`read_exchange_text`). XML is
/// read by its tags, and counts once the root element that holds its last response is closed: what follows it, such
/// as the tail of an older, longer file, does not hide it, but a second document that is still being written does.
ResultReading read_result(const QByteArray& bytes);

/// The result file as it is now, whole or not. Content that makes no sense, or XML that is not whole, gives flag 0
/// and a text that names the file. Throws an Error only if the file cannot be read.
KpRes get_kp_res(const QString& filename);

/// The offline limit that this reason for not issuing speaks of, by the name that the run log gives it. Such a limit
/// lifts by itself as invoices are uploaded, so the batch waits `offline_wait` and tries again.
std::optional<QString> offline_limit(const QString& reason);
inline constexpr std::chrono::seconds offline_wait{5};

/// What `get_kp_res` gives for content that makes no sense.
KpRes unreadable_kp_res(const QString& filename);

} // namespace teskar
