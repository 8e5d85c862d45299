/*
 * Feeds the whole text to expat as unfinished input first, then signals its end, so that damage
 * and a mere lack of an end can be told apart. The handlers count open elements and note where the
 * root closes.
 */
#include "code_lists/xml_check.h"

#include <expat.h>

#include <memory>
#include <new>

namespace teskar {
namespace {

struct Depth {
    XML_Parser parser = nullptr;
    int open = 0;
    bool begun = false;
    std::optional<qsizetype> root_end;
};

void on_start(void* data, const XML_Char* /*name*/, const XML_Char** /*attributes*/)
{
    auto& depth = *static_cast<Depth*>(data);
    ++depth.open;
    depth.begun = true;
}

void on_end(void* data, const XML_Char* /*name*/)
{
    auto& depth = *static_cast<Depth*>(data);
    // In "<a></a>" the closing tag starts at byte 3 and is 4 bytes long, so this gives 7.
    if (--depth.open == 0 && !depth.root_end)
        depth.root_end = XML_GetCurrentByteIndex(depth.parser) + XML_GetCurrentByteCount(depth.parser);
}

} // namespace

XmlCheck check_xml(const QByteArray& utf8)
{
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> expat(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!expat)
        throw std::bad_alloc();
    Depth depth{expat.get()};
    XML_SetUserData(expat.get(), &depth);
    XML_SetElementHandler(expat.get(), on_start, on_end);

    XmlCheck check;
    const auto fault = [&] {
        return XmlCheck::Fault{int(XML_GetCurrentLineNumber(expat.get())),
                               QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(expat.get())))};
    };
    // Not yet the end: bytes that are only cut short are no fault so far.
    const bool sound = XML_Parse(expat.get(), utf8.constData(), int(utf8.size()), false) == XML_STATUS_OK;
    check.root_end = depth.root_end;
    if (!sound) {
        check.fault = fault();
        return check;
    }
    if (XML_Parse(expat.get(), nullptr, 0, true) != XML_STATUS_OK) {
        // With the root closed, as in "<a/><!--", the error lies in what follows it.
        check.cut_short = !check.root_end;
        // Expat gives this error for an unclosed "<a>" too, so `begun` must rule that out.
        check.no_element = !depth.begun && XML_GetErrorCode(expat.get()) == XML_ERROR_NO_ELEMENTS;
        check.fault = fault();
    }
    return check;
}

} // namespace teskar
