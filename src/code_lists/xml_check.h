#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace teskar {

/// How far a text is well-formed XML, by expat. pugixml takes much that is no XML, such as a second root or a repeated
/// attribute, so this is the one judge of whether XML is whole.
struct XmlCheck {
    /// Where it first stops being well-formed, counting an end before its root element is closed.
    struct Fault {
        int line = 0; ///< from 1
        QString reason;
    };

    /// The bytes up to the end of the root element's closing tag, if that element is closed and all before it is
    /// well-formed. What follows it, such as a second document, is not looked at for this.
    std::optional<qsizetype> root_end;
    /// Well-formed as far as it goes, but ending before its root element does, as a file still being written does.
    bool cut_short = false;
    /// Cut short before any element, all markup before it being closed, as a declaration alone is.
    bool no_element = false;
    /// Nothing if the whole text is one well-formed document.
    std::optional<Fault> fault;
};

/// Checks UTF-8 bytes; the encoding that a declaration names does not count.
XmlCheck check_xml(const QByteArray& utf8);

} // namespace teskar
