#pragma once

#include "sheets/xml_stream.h"

#include <string>
#include <vector>

namespace teskar::test {

/// What a parser reports of a document cut into pieces at these places, each text joined up to the next tag; or
/// "malformed", with the error's text in `error` if one is given.
inline std::string xml_events(std::string_view document, XmlStream::Reader reader, std::vector<size_t> cuts = {},
                              QString* error = nullptr)
{
    struct Recorder : XmlHandler {
        void start(std::string_view name, const XmlAttributes& attributes) override
        {
            events += "<" + std::string(name);
            for (const char* const* pair = attributes.pairs(); *pair; pair += 2)
                events += std::string(" ") + pair[0] + "=[" + pair[1] + "]";
            events += ">";
        }

        void end(std::string_view name) override { events += "</" + std::string(name) + ">"; }
        void text(std::string_view piece) override { events += piece; }

        std::string events;
    } recorder;
    try {
        XmlStream stream("x.xml", recorder, reader);
        size_t from = 0;
        cuts.push_back(document.size());
        for (const size_t cut : cuts) {
            stream.feed(document.substr(from, cut - from));
            from = cut;
        }
        stream.finish();
    } catch (const Error& failure) {
        if (error)
            *error = failure.text();
        return "malformed";
    }
    return recorder.events;
}

} // namespace teskar::test
