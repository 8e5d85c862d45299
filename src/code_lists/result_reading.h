#pragma once

#include "code_lists/xml_element.h"

#include <QByteArray>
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

/// What the bytes of a result say, as far as they are whole. The batch and 自动下载 both go by it, so that neither
/// files as issued what the other sets aside as failed.
struct ResultReading {
    enum class State {
        being_written, ///< XML whose last response is not yet inside a closed root element
        meaningless,   ///< whole, but it says nothing that can be read, as an empty file or damaged XML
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
    /// XML issued by the code "0000": the `RESPONSE_COMMON_FPKJ` that has it, with the invoice's fields, as the XML
    /// parser reads them. Nothing if that response does not stand whole under the root `business` of a document that
    /// is well-formed, so that its fields cannot be trusted.
    std::optional<XmlElement> issued_response;
};

/// Reads a result in the XML or the text form; the content tells which, not the name. The bytes are read in the
/// encoding that their byte-order mark or declaration names, or else as UTF-8 or GBK (`read_exchange_text`). XML is
/// read by its tags, and counts once the root element that holds its last response is closed: what follows it, such
/// as the tail of an older, longer file, does not hide it, but a second document that is still being written does.
/// The first response with the code "0000" wins, in whichever document it stands, as when a software adds its issued
/// result below an earlier refusal.
ResultReading read_result(const QByteArray& bytes);

} // namespace teskar
